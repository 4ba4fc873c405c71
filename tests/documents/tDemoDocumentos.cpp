// Every built-in document issued for the first demonstration member, with the member, the
// entity, the receipts and the appeal read through the services from the local backend.

#include "records/uServicos.h"
#include "server/uDemo.h"
#include "tests/documents/uAjudaDocumentos.h"
#include "tests/records/uAmbienteServidor.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

const TDemo& Demo() {
    // Generated once, on the first call, and shared by the functions below. It is const, so
    // whoever wants to change a document must copy it first.
    static const TDemo demo = GerarDemo(7, TDataDemo{2025, 3, 5});
    return demo;
}

std::string IdDoPrimeiroSocio() {
    const std::string prefixo = "representados/";
    // rfind with position 0 tests only the start of the path. The first match in the order of the
    // list wins, and the id is what follows the prefix.
    for (const TDocumentoDemo& d : Demo().Documentos)
        if (d.Caminho.rfind(prefixo, 0) == 0)
            return d.Caminho.substr(prefixo.size());
    // qFatal ends the program, so no value is needed after it.
    qFatal("the demonstration has no member");
}

// Stored objects become data URLs, so pictures need no download.
void TrocarEnderecos(TJson& AValor) {
    if (AValor.is_string()) {
        const std::string s = AValor.get<std::string>();
        // The opening mark has 6 characters and the closing braces 2, so a length above 8 means
        // that the path is not empty.
        if (s.rfind("{{URL:", 0) == 0 && s.size() > 8) {
            // For "{{URL:a/b}}", 11 characters long, this takes 11 - 8 = 3 characters from
            // position 6: "a/b". A path that matches no object leaves the text as it was.
            const std::string caminho = s.substr(6, s.size() - 8);
            for (const TObjetoDemo& o : Demo().Objetos)
                if (o.Caminho == caminho)
                    AValor = "data:" + o.Tipo + ";base64," +
                             QByteArray::fromStdString(o.Bytes).toBase64().toStdString();
        }
    } else if (AValor.is_structured()) {
        // Goes down into arrays and objects alike, by reference, so the values are replaced in
        // place.
        for (auto& item : AValor)
            TrocarEnderecos(item);
    }
}

// The entity and everything of the first member.
TJson DocumentosDoPrimeiro() {
    const std::string id = IdDoPrimeiroSocio();
    TJson docs = TJson::array();
    for (const TDocumentoDemo& d : Demo().Documentos) {
        // A document belongs to the member if it is the member's own record or names the id in
        // representadoId. is_object comes first because value() throws on other kinds of JSON. The
        // search indexes stay out even when they carry the id.
        const bool doSocio =
            d.Caminho == "representados/" + id ||
            (d.Dados.is_object() && d.Dados.value("representadoId", std::string()) == id &&
             d.Caminho.rfind("search_index_", 0) != 0);
        if (d.Caminho != "settings/configuracoes" && !doSocio)
            continue;
        // A copy, because the demonstration is shared and the addresses are replaced in place.
        TJson dados = d.Dados;
        TrocarEnderecos(dados);
        docs.push_back(Documento(QString::fromStdString(d.Caminho), dados));
    }
    return docs;
}

QString TextoDoPdf(const QString& AArquivo) {
    QProcess processo;
    // The final "-" sends the text to standard output, so no second file is needed.
    processo.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), AArquivo, QStringLiteral("-")});
    // Also false when the program could not start, so the caller checks first that it is
    // installed.
    if (!processo.waitForFinished(60000))
        qFatal("pdftotext não terminou");
    return QString::fromUtf8(processo.readAllStandardOutput());
}

} // namespace

// Loads the member's data once, then issues the documents from copies of it: each row fills in
// what is lacking, prepares the report and checks the printed text, the PDF and the pictures.
class TTesteDemoDocumentos : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TAmbienteServidor> FAmbiente;
    // Holds the report models and the PDFs, and is deleted with the test object.
    QTemporaryDir FPasta;
    TPedido FBase; // member, entity, latest receipt, appeal

private slots:
    void initTestCase() {
        QVERIFY(FPasta.isValid());
        FAmbiente = std::make_unique<TAmbienteServidor>(DocumentosDoPrimeiro());
        const QString id = QString::fromStdString(IdDoPrimeiroSocio());
        FBase.Socio = TSocioServico(FAmbiente->Sessao).Carregar(id, true);
        FBase.Entidade = TEntidadeServico(FAmbiente->Sessao).Carregar();
        const QList<TRecibo> recibos = TReciboServico(FAmbiente->Sessao).DoSocio(id);
        // constFirst needs a list that is not empty.
        QVERIFY(!recibos.isEmpty());
        FBase.Recibo = recibos.constFirst();
        FBase.Complementos.Definir(TRecursoServico(FAmbiente->Sessao).Ultimo(id));
        FBase.Data = QDate(2025, 3, 5);
        // An empty text is contained in any other, so an empty name or CPF would make the checks
        // on the printed page pass without proving anything.
        QVERIFY(!FBase.Socio.Nome.isEmpty() && !FBase.Socio.Cpf.isEmpty());
        QVERIFY(!FBase.Entidade.Logo.isEmpty());
    }

    void cadaDocumento_data() {
        QTest::addColumn<int>("documento");
        QTest::addColumn<bool>("sabeAssinar");
        // The number picks the catalogue item. The tag also becomes the name of the PDF, so it
        // must be unique and fit for a file name.
        QTest::newRow("FILIACAO") << 0 << true;
        QTest::newRow("FILIACAO_ROGO") << 0 << false;
        QTest::newRow("RESIDENCIA") << 1 << true;
        QTest::newRow("RESIDENCIA_ROGO") << 1 << false;
        QTest::newRow("RECIBO") << 2 << true;
        QTest::newRow("PROCURACAO") << 3 << true;
    }

    void cadaDocumento() {
        QFETCH(int, documento);
        QFETCH(bool, sabeAssinar);
        // The catalogue and the emitter share one repository, so both work on the same models.
        auto repositorio =
            std::make_shared<TRepositorioModelos>(FPasta.filePath(QStringLiteral("frx")));
        TCatalogo catalogo(repositorio);
        TEmissor emissor(repositorio);
        const auto d = catalogo.Item(documento);
        // A copy, so that the signature, witnesses and extra fields of one row do not reach the
        // next.
        TPedido pedido = FBase;
        pedido.SabeAssinar = sabeAssinar;
        pedido.Testemunhas[0] = {QStringLiteral("ANTÔNIO FERREIRA LIMA"), QStringLiteral("3344556"),
                                 QStringLiteral("52998224725")};
        pedido.Testemunhas[1] = {QStringLiteral("RAIMUNDA COSTA"), QStringLiteral("7788990"),
                                 QStringLiteral("11144477735")};

        // Asked before the two fields are filled in below; afterwards the proxy, item 3, would
        // have nothing left to ask for.
        const QStringList campos = emissor.ParaCompletar(*d, pedido);
        QCOMPARE(campos, documento == 3 ? (QStringList{"RG", "VIGENCIA"}) : QStringList());
        pedido.Complementos.Definir(QStringLiteral("RG"), QStringLiteral("4455667 SSP/PA"));
        pedido.Complementos.Definir(
            QStringLiteral("VIGENCIA"),
            QStringLiteral("1 de novembro de 2025 a 31 de outubro de 2026"));
        emissor.Preparar(*d, pedido);
        QCOMPARE(emissor.Faltantes(), QStringList());
        const TRelatorio& r = emissor.Relatorio();
        QCOMPARE(r.PaginasPreparadas().size(), size_t(1));

        QStringList esperados{pedido.Socio.Nome, pedido.Socio.Cpf};
        if (documento != 1) // the residence declaration does not name the entity
            esperados << pedido.Entidade.Nome;
        // The witnesses appear when the member cannot sign, and on the proxy in any case. The CPF
        // was given as bare digits and is expected with its punctuation.
        if (!sabeAssinar || documento == 3)
            esperados << QStringLiteral("ANTÔNIO FERREIRA LIMA")
                      << QStringLiteral("529.982.247-25");
        if (documento == 2)
            esperados << FormatarValor(pedido.Recibo.Valor) << pedido.Recibo.Descricao()
                      << ExibirData(pedido.Recibo.Data);
        if (documento == 3)
            esperados << QStringLiteral("4455667 SSP/PA") << pedido.Socio.Rgp;
        const QString impresso = Palavras(TextoImpresso(r));
        for (const QString& e : esperados)
            QVERIFY2(impresso.contains(Palavras(e)), qPrintable(e + " em: " + impresso));

        // The PDF the office saves holds the member, the entity and no field reference (its
        // text comes line by line across the page, so a name that wraps in a cell is split).
        const QString pdf = FPasta.filePath(QTest::currentDataTag() + QStringLiteral(".pdf"));
        // Comes before the skip, so the export runs even where pdftotext is missing.
        r.ExportarPdf(pdf);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext não instalado");
        const QString texto = Palavras(TextoDoPdf(pdf));
        QVERIFY2(texto.contains(pedido.Socio.Nome) && texto.contains(pedido.Socio.Cpf),
                 qPrintable(texto));
        if (documento != 1)
            for (const QString& palavra : pedido.Entidade.Nome.split(QLatin1Char(' ')))
                QVERIFY2(texto.contains(palavra), qPrintable(palavra));
        QVERIFY2(!texto.contains(QLatin1Char('[')) && !texto.contains(QStringLiteral("frxDB")),
                 qPrintable(texto));
        // The pictures the program fills: the entity's logo on the proxy and the receipts.
        const QStringList figuras = documento == 3   ? QStringList{"Logo"}
                                    : documento == 2 ? QStringList{"Picture1", "Picture2"}
                                                     : QStringList{};
        for (const QString& f : figuras) {
            bool achou = false;
            // Several items may share the name; one figure with an actual image is enough.
            for (const TItemPreparado* item : r.PaginasPreparadas().front().ItensDe(f))
                achou = achou || (item->Tipo == TTipoItem::Figura && !item->Imagem.isNull());
            QVERIFY2(achou, qPrintable(f));
        }
    }
};

QTEST_MAIN(TTesteDemoDocumentos)
#include "tDemoDocumentos.moc"
