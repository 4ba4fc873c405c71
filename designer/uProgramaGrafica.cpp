// tarvelim-grafica MODELO.json [--socio SOCIO.json] [--entidade ENTIDADE.json] [--imagens DIR]
//                  --pdf SAIDA.pdf [--png DIR]
//
// For design authors: fills a card or form design with a member document and the entity's
// settings document (example data when there is no member), writes the print PDF and, with
// --png, each face as a PNG at 300 dpi ("frente.png", "verso.png"). Pictures stored inline
// (data URLs, bare Base64) are used as they are; any other address is looked up by its file
// name in the --imagens folder. No window and no backend are needed.

#include "designer/uGraficaDados.h"
#include "designer/uGraficaEmissao.h"
#include "report/uRelatorio.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace {

// Byte limits passed to LerArquivoLimitado: 64 * 1024 * 1024 is 67,108,864 bytes for a JSON
// document, and a picture may have half of that.
constexpr qint64 MaximoJson = 64 * 1024 * 1024;
constexpr qint64 MaximoImagem = 32 * 1024 * 1024;

// Messages go to stderr, so that stdout carries only results: the help or version text, the page
// count and the paths of the PNGs.
void Escrever(const QString& ATexto) {
    QTextStream saida(stderr);
    saida << ATexto << Qt::endl;
}

// Refuses JSON whose top level is a list or a plain value, so callers can look up keys straight
// away. AQue completes the sentence and brings its own article, as in "um modelo".
TJson LerObjeto(const QString& ACaminho, const QString& AQue) {
    const TJson objeto = JsonLerObjeto(LerArquivoLimitado(ACaminho, MaximoJson));
    if (!objeto.is_object())
        throw EModelo(QStringLiteral("O arquivo \"%1\" não é %2 em JSON.").arg(ACaminho, AQue));
    return objeto;
}

// The bytes of a picture address: inline data as it is, anything else by its file name in
// the folder (empty when there is no folder or no such file).
QByteArray Imagem(const QString& AEndereco, const QString& APasta) {
    // The prefix is matched in any case, and what follows the first comma is decoded as Base64
    // whatever the header declares. Without a comma there is no data and the result is empty.
    if (AEndereco.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) {
        const qsizetype virgula = AEndereco.indexOf(QLatin1Char(','));
        return virgula < 0 ? QByteArray()
                           : QByteArray::fromBase64(AEndereco.mid(virgula + 1).toLatin1());
    }
    // Bare Base64 is recognised by its opening characters, case included. This has to come before
    // the file lookup, which would take the slashes in such text for a path.
    if (AEndereco.startsWith(QLatin1String("/9j/")) ||
        AEndereco.startsWith(QLatin1String("iVBOR")) ||
        AEndereco.startsWith(QLatin1String("UklGR")))
        return QByteArray::fromBase64(AEndereco.toLatin1());
    if (APasta.isEmpty() || AEndereco.isEmpty())
        return {};
    // Only the last part of the path counts, so folders and any query are dropped:
    // "fotos/a.png?v=2" looks for "a.png". Addresses that end in the same name therefore get the
    // same file.
    const QString nome = QFileInfo(QUrl(AEndereco).path()).fileName();
    if (nome.isEmpty())
        return {};
    const QString arquivo = QDir(APasta).filePath(nome);
    // A missing file is not an error here: the caller receives empty bytes and the run goes on.
    return QFileInfo(arquivo).isFile() ? LerArquivoLimitado(arquivo, MaximoImagem) : QByteArray();
}

// The entity's record from its settings document, as the entity service reads it.
TEntidade Entidade(const TJson& A, const QString& APasta) {
    TEntidade e;
    e.Nome = JsonTexto(A, "EMPRESA");
    e.Cnpj = JsonTexto(A, "CNPJ");
    e.Presidente = JsonTexto(A, "PRESIDENTE");
    e.CpfPresidente = MascararCpf(JsonTexto(A, "CPF"));
    e.EstadoCivil = JsonTexto(A, "ESTADOCIVIL");
    e.Cep = JsonTexto(A, "CEP");
    e.Endereco = JsonTexto(A, "ENDERECOENTIDADE");
    e.Bairro = JsonTexto(A, "BAIRRO");
    e.Cidade = JsonTexto(A, "CIDADE");
    e.Uf = JsonTexto(A, "UF");
    e.Fone = JsonTexto(A, "FONE");
    e.Email = JsonTexto(A, "EMAIL");
    // The logo's address may sit under any of these five keys, and it is resolved by the same
    // rules as the design's own pictures.
    e.Logo = Imagem(JsonPrimeiroTexto(A, {"LOGO_URL", "logoUrl", "logoURL", "logo_url", "logo"}),
                    APasta);
    return e;
}

// Returns the exit code so that main can return the call directly: 2 for a wrong command line,
// against 1 for a failure during the work and 0 for success.
int Uso(const QString& AMotivo = {}) {
    if (!AMotivo.isEmpty())
        Escrever(AMotivo);
    Escrever(QStringLiteral("Uso: tarvelim-grafica MODELO.json [--socio SOCIO.json] "
                            "[--entidade ENTIDADE.json] [--imagens PASTA] --pdf SAIDA.pdf "
                            "[--png PASTA]"));
    return 2;
}

// QImage::save reports failure only through its result, also for a null image. Throwing takes it
// to main's handler and its exit code.
void GravarPng(const QImage& AImagem, const QString& AArquivo) {
    if (!AImagem.save(AArquivo, "PNG"))
        throw EModelo(QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(AArquivo));
}

} // namespace

int main(int argc, char** argv) {
    // Has to happen before the QGuiApplication is built, because the constructor picks the
    // platform plugin. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a command: no window is ever shown
    QGuiApplication aplicacao(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelim-grafica"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELIM_VERSAO));
    QCommandLineParser linha;
    linha.setApplicationDescription(QStringLiteral(
        "Preenche um modelo de carteirinha ou ficha com os dados de um sócio (ou os de exemplo) "
        "e grava o PDF de impressão e, se pedido, cada face em PNG a 300 dpi."));
    linha.addHelpOption();
    linha.addVersionOption();
    const QCommandLineOption socio(QStringLiteral("socio"),
                                   QStringLiteral("Documento do sócio (JSON)."),
                                   QStringLiteral("SOCIO.json"));
    const QCommandLineOption entidade(QStringLiteral("entidade"),
                                      QStringLiteral("Configurações da entidade (JSON)."),
                                      QStringLiteral("ENTIDADE.json"));
    const QCommandLineOption imagens(
        QStringLiteral("imagens"),
        QStringLiteral("Pasta com as imagens do modelo, achadas pelo nome do arquivo."),
        QStringLiteral("PASTA"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("PDF a gravar."),
                                 QStringLiteral("SAIDA.pdf"));
    const QCommandLineOption png(QStringLiteral("png"),
                                 QStringLiteral("Pasta onde gravar frente.png e verso.png."),
                                 QStringLiteral("PASTA"));
    linha.addOptions({socio, entidade, imagens, pdf, png});
    linha.addPositionalArgument(QStringLiteral("MODELO.json"), QStringLiteral("O modelo."));
    // Unlike process(), parse() does not end the program on an error or on help and version, so
    // those cases are handled by hand here.
    if (!linha.parse(QCoreApplication::arguments()))
        return Uso(linha.errorText());
    // Help and version are answered before the arguments are counted, so they work without a
    // design or a --pdf.
    if (linha.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << linha.helpText();
        return 0;
    }
    if (linha.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QStringLiteral("tarvelim-grafica %1").arg(TARVELIM_VERSAO)
                            << Qt::endl;
        return 0;
    }
    const QStringList posicionais = linha.positionalArguments();
    if (posicionais.size() != 1 || linha.value(pdf).isEmpty())
        return Uso();
    try {
        const QString arquivoModelo = posicionais.front();
        const QString pasta = linha.value(imagens);
        // Checked up front because Imagem returns empty bytes for a file it cannot find; a
        // mistyped folder would otherwise only show as absent pictures.
        if (!pasta.isEmpty() && !QFileInfo(pasta).isDir())
            throw EModelo(QStringLiteral("A pasta de imagens \"%1\" não existe.").arg(pasta));
        const TJson documento = LerObjeto(arquivoModelo, QStringLiteral("um modelo"));
        // The design is named after its file without the last extension: "cartao.v2.json" becomes
        // "cartao.v2". That name also goes into the title below.
        const TModeloGrafico modelo(QFileInfo(arquivoModelo).completeBaseName(),
                                    JsonParaTexto(documento.dump()));
        const TEntidade dadosEntidade =
            linha.isSet(entidade)
                ? Entidade(LerObjeto(linha.value(entidade), QStringLiteral("um objeto")), pasta)
                : TEntidade();
        std::shared_ptr<IDadosGrafica> dados;
        if (linha.isSet(socio)) {
            const TJson ficha = LerObjeto(linha.value(socio), QStringLiteral("um objeto"));
            const QByteArray foto =
                Imagem(JsonPrimeiroTexto(
                           ficha, {"fotoPerfil", "fotografia", "foto", "fotoPerfilUrl", "fotoUrl"}),
                       pasta);
            // A member without a photo, or whose photo is not found, still gets a data object,
            // with empty photo bytes.
            dados = std::make_shared<TDadosGrafica>(ficha, dadosEntidade, foto, false);
        } else {
            dados = TDadosGrafica::Exemplo(dadosEntidade);
        }

        // The painter receives a pointer to this store, so the store is declared first and
        // outlives it. It is filled with the data's own pictures and then the design's before
        // anything is drawn.
        TAcervo acervo;
        acervo.Incluir(*dados);
        for (const QString& endereco : modelo.Imagens())
            acervo.Incluir(endereco, Imagem(endereco, pasta));
        TPintor pintor(dados, &acervo);

        // The member's name is appended only when a member was given and has one; example data
        // leaves the design's name alone.
        const QString titulo = linha.isSet(socio) && !dados->Nome().isEmpty()
                                   ? modelo.Nome() + QStringLiteral(" - ") + dados->Nome()
                                   : modelo.Nome();
        TEmissorGrafica emissor;
        // Preparar comes first: both the export and the page count below read the report it
        // prepares.
        emissor.Preparar(modelo, pintor, titulo);
        emissor.Relatorio().ExportarPdf(linha.value(pdf));
        QTextStream saida(stdout);
        saida << QStringLiteral("%1 página(s) gravada(s) em %2")
                     .arg(emissor.Relatorio().PaginasPreparadas().size())
                     .arg(linha.value(pdf))
              << Qt::endl;

        if (linha.isSet(png)) {
            const QString destino = linha.value(png);
            // mkpath also creates missing parent folders and succeeds when the folder already
            // exists.
            if (!QDir().mkpath(destino))
                throw EModelo(
                    QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(destino));
            // The front is always written; the back joins it only when the design says it is
            // printable.
            QList<TFace> faces{TFace::fcFrente};
            if (modelo.VersoImprimivel())
                faces << TFace::fcVerso;
            for (TFace face : faces) {
                const QString arquivo =
                    QDir(destino).filePath(face == TFace::fcFrente ? QStringLiteral("frente.png")
                                                                   : QStringLiteral("verso.png"));
                // The PDF has been exported by now, so a failure here ends with exit code 1 but
                // does not undo it.
                GravarPng(ImagemDaFace(pintor, modelo, face), arquivo);
                saida << arquivo << Qt::endl;
            }
        }
        return 0;
    } catch (const EErro& erro) {
        // An EErro already carries a message for the user and is shown as it stands; other
        // standard exceptions get an introduction before their text.
        Escrever(erro.Mensagem());
    } catch (const std::exception& erro) {
        Escrever(
            QStringLiteral("Ocorreu um erro inesperado. %1").arg(QString::fromUtf8(erro.what())));
    }
    // Reached only through one of the handlers above, since the try block returns 0 at its end.
    return 1;
}
