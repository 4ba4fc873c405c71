// tarvelim-relatorio MODELO.fr3 --dados DADOS.json --pdf SAIDA.pdf
//
// For template authors: prepares a template with the data sets of a JSON file (an object from
// data set name to a list of records, each an object from field to value) and writes the PDF,
// or prints the preparation errors and exits non-zero. A value "data:image/...;base64,..." is a
// picture.

#include "backend/uJson.h"
#include "report/uRelatorio.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// The limit in bytes for the JSON file, 64 MiB; a larger one is refused before it is read.
constexpr qint64 MaximoDados = 64 * 1024 * 1024;

// Messages go to stderr, which leaves stdout to the help, the version and the success line.
void Escrever(const QString& ATexto) {
    QTextStream saida(stderr);
    saida << ATexto << Qt::endl;
}

// A null gives an empty text and a string its own content without quotes. Other values give their
// JSON text: true becomes "true", 12.50 becomes "12.5", and a nested list stays in JSON notation.
QString TextoDoValor(const TJson& AValor) {
    if (AValor.is_null())
        return {};
    if (AValor.is_string())
        return QString::fromStdString(AValor.get<std::string>());
    return QString::fromStdString(AValor.dump());
}

// Appends one record to AConjunto. ARegistro must be an object, since its keys are read as field
// names; LerDados checks this before calling.
void AdicionarRegistro(TConjuntoDados& AConjunto, const TJson& ARegistro) {
    const int n = AConjunto.NovoRegistro();
    for (auto campo = ARegistro.begin(); campo != ARegistro.end(); ++campo) {
        const QString nome = QString::fromStdString(campo.key());
        const QString valor = TextoDoValor(campo.value());
        const qsizetype virgula = valor.indexOf(QLatin1Char(','));
        // The test needs both the prefix and ";base64" right before the first comma. In
        // "data:image/png;base64,AAAA" the comma is at index 21, the 21 characters before it end
        // in ";base64", and "AAAA" from index 22 on is decoded. A value that fails the test is
        // stored as plain text.
        if (valor.startsWith(QLatin1String("data:image/")) && virgula > 0 &&
            valor.left(virgula).endsWith(QLatin1String(";base64")))
            AConjunto.DefinirFigura(n, nome,
                                    QByteArray::fromBase64(valor.mid(virgula + 1).toLatin1()));
        else
            AConjunto.Definir(n, nome, valor);
    }
}

// Builds the sets in a local list, so a malformed set later in the file throws before the caller
// has received any of them.
std::vector<std::shared_ptr<TConjuntoDados>> LerDados(const QString& ACaminho) {
    const QByteArray bytes = LerArquivoLimitado(ACaminho, MaximoDados);
    // The last argument turns parse exceptions off: broken JSON gives a discarded value, which is
    // not an object, and so ends in the same error as a wrong top level.
    const TJson raiz =
        TJson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!raiz.is_object())
        throw ERelatorio(QStringLiteral("O arquivo de dados \"%1\" não é um objeto JSON de "
                                        "conjuntos de dados.")
                             .arg(ACaminho));
    std::vector<std::shared_ptr<TConjuntoDados>> conjuntos;
    for (auto item = raiz.begin(); item != raiz.end(); ++item) {
        const QString nome = QString::fromStdString(item.key());
        auto conjunto = std::make_shared<TConjuntoDados>(nome);
        const TJson& registros = item.value();
        // A lone object is taken as a set of one record. An empty list is accepted too and gives a
        // set with no records and no fields.
        if (registros.is_object()) {
            AdicionarRegistro(*conjunto, registros);
        } else if (registros.is_array()) {
            for (const TJson& registro : registros) {
                if (!registro.is_object())
                    throw ERelatorio(
                        QStringLiteral("O conjunto \"%1\" tem um registro que não é um objeto.")
                            .arg(nome));
                AdicionarRegistro(*conjunto, registro);
            }
        } else {
            throw ERelatorio(
                QStringLiteral("O conjunto \"%1\" deve ser uma lista de registros.").arg(nome));
        }
        conjuntos.push_back(std::move(conjunto));
    }
    return conjuntos;
}

// Returns the exit code 2, so that main can return the call directly; a wrong command line is thus
// told apart from a failed report, which exits with 1.
int Uso(const QString& AMotivo = {}) {
    if (!AMotivo.isEmpty())
        Escrever(AMotivo);
    Escrever(
        QStringLiteral("Uso: tarvelim-relatorio MODELO.fr3 --dados DADOS.json --pdf SAIDA.pdf"));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QGuiApplication, whose constructor chooses the platform plugin. A value
    // already set in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a command: no window is ever shown
    QGuiApplication aplicacao(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelim-relatorio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELIM_VERSAO));
    QCommandLineParser linha;
    linha.setApplicationDescription(QStringLiteral(
        "Monta um modelo de relatório com os dados de um arquivo JSON e grava o PDF."));
    linha.addHelpOption();
    linha.addVersionOption();
    const QCommandLineOption opcaoDados(QStringLiteral("dados"),
                                        QStringLiteral("Conjuntos de dados (JSON)."),
                                        QStringLiteral("DADOS.json"));
    const QCommandLineOption opcaoPdf(QStringLiteral("pdf"), QStringLiteral("PDF a gravar."),
                                      QStringLiteral("SAIDA.pdf"));
    linha.addOptions({opcaoDados, opcaoPdf});
    linha.addPositionalArgument(QStringLiteral("MODELO.fr3"), QStringLiteral("O modelo."));
    // parse() only reports errors, where process() would end the program by itself. This keeps the
    // usage line and exit code 2, but means that help and version have to be answered by hand
    // below.
    if (!linha.parse(QCoreApplication::arguments()))
        return Uso(linha.errorText());
    if (linha.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << linha.helpText();
        return 0;
    }
    if (linha.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QStringLiteral("tarvelim-relatorio %1").arg(TARVELIM_VERSAO)
                            << Qt::endl;
        return 0;
    }
    const QStringList posicionais = linha.positionalArguments();
    const QString dados = linha.value(opcaoDados);
    const QString pdf = linha.value(opcaoPdf);
    // Only the template and --pdf are required; without --dados the report is prepared with no
    // data sets.
    if (posicionais.size() != 1 || pdf.isEmpty())
        return Uso();
    const QString modelo = posicionais.front();
    try {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerArquivoLimitado(modelo, 64 * 1024 * 1024));
        // Has to follow CarregarModelo, which overwrites Nome. A template without a name takes its
        // file's: "lista.v2.fr3" gives "lista.v2", which becomes the PDF title.
        if (relatorio.Nome.isEmpty())
            relatorio.Nome = QFileInfo(modelo).completeBaseName();
        if (!dados.isEmpty())
            for (auto& conjunto : LerDados(dados))
                relatorio.AdicionarConjunto(std::move(conjunto));
        // Template and data problems come back as a list, not as an exception, so they are printed
        // here one per line.
        if (!relatorio.Preparar()) {
            Escrever(QStringLiteral("Não foi possível montar o relatório:"));
            for (const QString& erro : relatorio.Erros())
                Escrever(erro);
            return 1;
        }
        relatorio.ExportarPdf(pdf);
        QTextStream(stdout) << QStringLiteral("%1 página(s) gravada(s) em %2")
                                   .arg(relatorio.PaginasPreparadas().size())
                                   .arg(pdf)
                            << Qt::endl;
        return 0;
    } catch (const EErro& erro) {
        // These messages are shown as they are, without the "unexpected error" prefix used for
        // other exceptions. Both handlers then fall through to exit code 1.
        Escrever(erro.Mensagem());
    } catch (const std::exception& erro) {
        Escrever(
            QStringLiteral("Ocorreu um erro inesperado. %1").arg(QString::fromUtf8(erro.what())));
    }
    return 1;
}
