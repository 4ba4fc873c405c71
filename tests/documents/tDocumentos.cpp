// The document catalogue, the complements, the field scan and the issuer, with fixture
// templates and the built-in ones, in a temporary template folder.

#include "tests/documents/uAjudaDocumentos.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <set>

// Checks the path from a stored template to a printed page. A test gets a repository over its own
// folder, may save templates there, and hands it to a catalogue, which lists the documents, and to
// an issuer, which joins a document with a request. Results are read back from the issuer: the
// missing fields, the data sets, and the text and pictures of the prepared pages. Templates have
// to be saved before the catalogue is built or reloaded, and the issuer's state describes its
// latest preparation. Slots ending in _data supply the rows that the slot of the same name
// fetches.
Q_DECLARE_METATYPE(TExigencias)

namespace {

// Makes a plain picture in memory, so a test can choose its size and later recognise it on the
// page by that size alone. The buffer writes straight into the byte array, which therefore has to
// be declared first and outlive it.
QByteArray Png(int ALargura, int AAltura, QColor ACor) {
    QImage imagem(ALargura, AAltura, QImage::Format_RGB32);
    imagem.fill(ACor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// Walks the prepared pages in order and gives the size of the first non-null picture printed under
// that object name. Objects that are not pictures are passed over.
QSize TamanhoDaFigura(const TRelatorio& ARelatorio, const QString& AObjeto) {
    for (const TPaginaPreparada& pagina : ARelatorio.PaginasPreparadas())
        for (const TItemPreparado* item : pagina.ItensDe(AObjeto))
            if (item->Tipo == TTipoItem::Figura && !item->Imagem.isNull())
                return item->Imagem.size();
    // A default QSize is invalid (-1 x -1), so comparing with QSize() in the tests means that the
    // object printed no picture.
    return {};
}

// Turns a refusal into text that can be compared. An empty result means the action threw nothing.
QString Mensagem(const std::function<void()>& AAcao) {
    try {
        AAcao();
    } catch (const EModelo& erro) {
        // Just EModelo is caught. Any other exception type leaves the helper and fails the test,
        // so the callers also check that errors reach them as EModelo.
        return erro.Mensagem();
    }
    return {};
}

// A member with every field the built-in templates print, some of them long.
TSocio SocioCompleto() {
    TSocio s;
    s.Nome = QStringLiteral("MARIA APARECIDA DOS SANTOS FERREIRA DE ALBUQUERQUE");
    // The CPF is already masked here, while some witnesses in the tests below give bare digits, so
    // both forms pass through the templates.
    s.Cpf = QStringLiteral("123.456.789-09");
    s.Rg = QStringLiteral("1234567");
    s.OrgaoRg = QStringLiteral("SSP");
    s.Endereco = QStringLiteral("Travessa Coronel Francisco Pereira de Albuquerque Neto");
    s.Numero = QStringLiteral("1250-A");
    s.Bairro = QStringLiteral("Vila Nova da Beira Rio");
    s.Cep = QStringLiteral("57200-000");
    s.Cidade = QStringLiteral("Penedo");
    s.Uf = QStringLiteral("AL");
    // Dates of the member are text in day/month/year order. This one comes back in the built-in
    // affiliation form as "Data de Filiação: 12/03/2015".
    s.DataMatricula = QStringLiteral("12/03/2015");
    s.Celular = QStringLiteral("(82) 99999-1234");
    s.Email = QStringLiteral("maria.aparecida.santos@exemplo.com.br");
    s.Rgp = QStringLiteral("AL00123456");
    return s;
}

// A receipt for three monthly fees. The rows that test a single fee start from this one and set
// Taxa on top of it.
TRecibo ReciboDeMeses() {
    TRecibo r;
    r.Numero = QStringLiteral("1042");
    r.FormaPagamento = QStringLiteral("Pix");
    r.ProximoVencimento = QStringLiteral("10/04/2026");
    // Months are written as year-month, and the receipt's description is worked out from them:
    // these three become "mensalidades de janeiro, fevereiro e março de 2026".
    r.Meses = {QStringLiteral("2026-01"), QStringLiteral("2026-02"), QStringLiteral("2026-03")};
    // The payment date differs on purpose from the 5 March 2026 used as the request's date in
    // several tests, so a printed date shows which of the two it came from.
    r.Data = QDate(2026, 2, 10);
    r.Valor = Currency::DeReais(45);
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, with initTestCase first. The members are shared by all
// of them, so a test must not count on a particular folder number.
class TTesteDocumentos : public QObject {
    Q_OBJECT

private:
    // QTemporaryDir removes the folder and its contents when the test object is destroyed, so the
    // templates saved by the tests need no clean-up of their own.
    QTemporaryDir FRaiz;
    // Counts the repositories made so far. It is raised before use, so the first folder is
    // "caso1".
    int FNumero = 0;

    // Gives a repository over a folder name not used before in this run. Without the counter, a
    // template saved by one data row would turn up in the catalogue of the next and upset the
    // document counts. The pointer is shared because a catalogue and an issuer often work on the
    // same repository.
    std::shared_ptr<TRepositorioModelos> NovoRepositorio() {
        return std::make_shared<TRepositorioModelos>(
            FRaiz.filePath(QStringLiteral("caso%1").arg(++FNumero)));
    }

private slots:
    // When this check fails Qt Test skips the remaining tests, which could not store a template
    // without the folder.
    void initTestCase() { QVERIFY(FRaiz.isValid()); }

    // Names are matched without regard to letter case, and for a name set twice the later value
    // wins.
    void complementos() {
        TComplementos c;
        QCOMPARE(c.Valor(QStringLiteral("RG")), QString());
        c.Definir(QStringLiteral("RG"), QStringLiteral("111 SSP/AL"));
        c.Definir(QStringLiteral("Zona"), QStringLiteral("12"));
        c.Definir(QStringLiteral("vigencia"), QStringLiteral("novembro a março"));
        // This does not replace the entry made as "RG": both stay in the list, and looking the
        // name up gives the newer one.
        c.Definir(QStringLiteral("rg"), QStringLiteral("222 SSP/PA"));
        // An appeal is stored as two ordinary complements, its reason under MotivoRecurso and its
        // grounds under RazaoRecurso.
        c.Definir(TRecurso{QStringLiteral("Sem RGP"), QStringLiteral("O RGP foi pedido")});
        QCOMPARE(c.Valor(QStringLiteral("RG")), QStringLiteral("222 SSP/PA"));
        QCOMPARE(c.Valor(QStringLiteral("MOTIVORECURSO")), QStringLiteral("Sem RGP"));
        QCOMPARE(c.Valor(QStringLiteral("razaoRecurso")), QStringLiteral("O RGP foi pedido"));
        // Keeps the entries that belong to the entity: the two RG entries and "vigencia", three in
        // all and in the order they were set. Zona and the two appeal fields are left out.
        const TComplementos e = c.DaEntidade();
        QCOMPARE(e.Itens().size(), 3);
        QCOMPARE(e.Itens()[0], qMakePair(QStringLiteral("RG"), QStringLiteral("111 SSP/AL")));
        QCOMPARE(e.Itens()[1].first, QStringLiteral("vigencia"));
        QCOMPARE(e.Valor(QStringLiteral("RG")), QStringLiteral("222 SSP/PA"));
        QCOMPARE(e.Valor(QStringLiteral("Zona")), QString());
    }

    // The keys are written in mixed letter case because the lookup must not depend on it. The flag
    // longo is true for the two appeal texts alone, and daEntidade for the RG and the period
    // alone.
    void rotulos_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<bool>("longo");
        QTest::addColumn<bool>("daEntidade");
        QTest::newRow("motivo") << "MotivoRecurso"
                                << "Motivo do recurso" << true << false;
        QTest::newRow("razões") << "razaoRecurso"
                                << "Razões do recurso" << true << false;
        QTest::newRow("zona") << "TITULOZONA"
                              << "Zona do título de eleitor" << false << false;
        QTest::newRow("seção") << "TituloSeccao"
                               << "Seção do título de eleitor" << false << false;
        QTest::newRow("RG") << "rg"
                            << "RG do presidente, com órgão emissor" << false << true;
        QTest::newRow("vigência")
            << "VIGENCIA"
            << "Período do defeso (ex.: 1 de novembro de 2026 a 31 de outubro de 2027)" << false
            << true;
        // A key without a label of its own is shown as it was written, so a field invented in an
        // entity's template can still be asked for.
        QTest::newRow("unknown") << "Barco"
                                 << "Barco" << false << false;
    }

    // Three functions answer for the same key, so a new known complement has to be considered in
    // each of them.
    void rotulos() {
        QFETCH(QString, chave);
        QFETCH(QString, rotulo);
        QFETCH(bool, longo);
        QFETCH(bool, daEntidade);
        QCOMPARE(RotuloDoComplemento(chave), rotulo);
        QCOMPARE(ComplementoLongo(chave), longo);
        QCOMPARE(ComplementoDaEntidade(chave), daEntidade);
    }

    // With an empty folder the catalogue holds the built-in documents alone. Their order matters,
    // since other tests here pick them by index: 0 affiliation, 1 residence, 2 receipt, 3 proxy.
    void catalogoEmbutido() {
        auto repositorio = NovoRepositorio();
        TCatalogo catalogo(repositorio);
        QCOMPARE(catalogo.Quantidade(), 4);
        QStringList linhas;
        for (int i = 0; i < catalogo.Quantidade(); ++i) {
            const auto d = catalogo.Item(i);
            // Flattens documents and their templates to one line each. Four documents give six
            // lines, because affiliation and residence have two templates each, one for members
            // who sign and one with witnesses.
            for (const TModeloEditavel& m : d->Modelos())
                linhas << QStringList{d->Titulo(), d->Descricao(), m.Chave, m.Titulo,
                                      m.DoPrograma ? "programa" : "entidade"}
                              .join(QLatin1Char('|'));
        }
        QCOMPARE(linhas,
                 (QStringList{
                     "Filiação|Declaração de filiado|padrao\\FILIACAO|Filiação (assinada)|programa",
                     "Filiação|Declaração de filiado|padrao\\FILIACAO_ROGO|Filiação (com "
                     "testemunhas)|programa",
                     "Residência|Declaração de endereço|padrao\\RESIDENCIA|Residência "
                     "(assinada)|programa",
                     "Residência|Declaração de endereço|padrao\\RESIDENCIA_ROGO|Residência (com "
                     "testemunhas)|programa",
                     "Recibo|Pagamento registrado|padrao\\RECIBO|Recibo|programa",
                     "Procuração|Procuração particular para o "
                     "seguro-defeso|padrao\\PROCURACAO|Procuração|programa"}));
        // The index is checked at both ends: 4 is one past the last document and -1 lies before
        // the first.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, catalogo.Item(4));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, catalogo.Item(-1));
        // Titles are matched exactly, letter case included, unlike the names of complements. A
        // title that is not found gives -1, which Item would refuse.
        QCOMPARE(catalogo.Indice(QStringLiteral("Procuração")), 3);
        QCOMPARE(catalogo.Indice(QStringLiteral("procuração")), -1);

        TPedido pedido;
        const auto filiacao = catalogo.Item(0);
        QCOMPARE(filiacao->ChavePara(pedido), QStringLiteral("padrao\\FILIACAO"));
        // A request takes the member to be able to sign until told otherwise. Clearing the flag
        // switches to the witness template where the document has one; the proxy has a single
        // template and keeps its key.
        pedido.SabeAssinar = false;
        QCOMPARE(filiacao->ChavePara(pedido), QStringLiteral("padrao\\FILIACAO_ROGO"));
        QCOMPARE(catalogo.Item(3)->ChavePara(pedido), QStringLiteral("padrao\\PROCURACAO"));
    }

    // A document is visible when the session allows its module. Entity templates come after the
    // built-in ones, and their text decides the module they fall under.
    void catalogoPorPermissao_data() {
        QTest::addColumn<QString>("proprio");      // the entity template's text
        QTest::addColumn<QList<int>>("liberados"); // TModulo values the session allows
        QTest::addColumn<QStringList>("titulos");
        const QString simples = QString::fromUtf8(LerFixtura(QStringLiteral("funcao.fr3")));
        const QString recibo = QString::fromUtf8(LerFixtura(QStringLiteral("figuras.fr3")));
        const int docs = int(TModulo::mdDocumentos);
        const int mens = int(TModulo::mdMensalidades);
        QTest::newRow("documents only")
            << simples << QList<int>{docs}
            << QStringList{"Filiação", "Residência", "Procuração", "Proprio"};
        QTest::newRow("documents and fees")
            << simples << QList<int>{docs, mens}
            << QStringList{"Filiação", "Residência", "Recibo", "Procuração", "Proprio"};
        // An own template that reads the receipt data set goes with the fees module: it appears
        // here beside the built-in receipt, and is missing from the next row, where documents
        // alone are allowed.
        QTest::newRow("fees only, an own receipt")
            << recibo << QList<int>{mens} << QStringList{"Recibo", "Proprio"};
        QTest::newRow("documents only, an own receipt")
            << recibo << QList<int>{docs} << QStringList{"Filiação", "Residência", "Procuração"};
        QTest::newRow("nothing") << simples << QList<int>{} << QStringList{};
    }

    // Modules travel through the data table as plain integers, so the predicate converts before it
    // compares.
    void catalogoPorPermissao() {
        QFETCH(QString, proprio);
        QFETCH(QList<int>, liberados);
        QFETCH(QStringList, titulos);
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Proprio"), proprio.toUtf8());
        TCatalogo catalogo(repositorio);
        QStringList obtidos;
        // Visiveis gives positions in the full catalogue, not documents, so they stay valid as
        // arguments to Item. For documents alone the list skips the receipt: 0, 1, 3 and then 4
        // for the own template.
        for (int i : catalogo.Visiveis([&](TModulo m) { return liberados.contains(int(m)); }))
            obtidos << catalogo.Item(i)->Titulo();
        QCOMPARE(obtidos, titulos);
    }

    // The requirements are found by looking for marker names in the template's raw text, in any
    // letter case. The text need not be a whole template, as these fragments show.
    void documentoProprio_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<TExigencias>("exige");
        QTest::addColumn<int>("modulo");
        QTest::newRow("plain") << "<TfrxReport/>" << TExigencias() << int(TModulo::mdDocumentos);
        QTest::newRow("receipt data set, any case")
            << "[FRXDB_RECIBO.\"Valor\"]" << TExigencias(TExigencia::exRecibo)
            << int(TModulo::mdMensalidades);
        QTest::newRow("witness memo, any case")
            << "Name=\"TXTNOMETEST1\"" << TExigencias(TExigencia::exTestemunhas)
            << int(TModulo::mdDocumentos);
        // When both markers are present the receipt decides the module, and the witnesses add a
        // requirement without changing it.
        QTest::newRow("both") << "frxDB_Recibo txtNomeTest1"
                              << (TExigencia::exRecibo | TExigencia::exTestemunhas)
                              << int(TModulo::mdMensalidades);
    }

    // An entity document has one template, whose key is the title itself, without the "padrao\"
    // prefix of the built-in keys.
    void documentoProprio() {
        QFETCH(QString, texto);
        QFETCH(TExigencias, exige);
        QFETCH(int, modulo);
        const TDocumentoProprio d(QStringLiteral("Declaração de pesca"), texto);
        QCOMPARE(d.Titulo(), QStringLiteral("Declaração de pesca"));
        QCOMPARE(d.Descricao(), QStringLiteral("Modelo da entidade"));
        QCOMPARE(d.Exige(), exige);
        QCOMPARE(int(d.Modulo()), modulo);
        QCOMPARE(d.ChavePara(TPedido{}), QStringLiteral("Declaração de pesca"));
        QCOMPARE(d.Modelos().size(), 1);
        QVERIFY(!d.Modelos().constFirst().DoPrograma);
    }

    void reciboDoCatalogo() {
        // An entity template that reads the receipt data set is not the built-in receipt.
        auto repositorio = NovoRepositorio();
        // The name starts with A so that a purely alphabetical listing would put it first. It
        // still lands at index 4, behind the built-in documents.
        GravarProprio(*repositorio, QStringLiteral("A recibo"), LerFixtura("figuras.fr3"));
        TCatalogo catalogo(repositorio);
        QCOMPARE(catalogo.Quantidade(), 5);
        QCOMPARE(catalogo.Recibo(), catalogo.Item(2));
        QVERIFY(catalogo.Item(4)->Exige().testFlag(TExigencia::exRecibo));
    }

    // A template that cannot be used costs the catalogue that one entry and leaves a note with its
    // name and the reason. The others, built-in and own, stay available.
    void modeloIlegivel() {
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Bom"), LerFixtura("varredura.fr3"));
        GravarProprio(*repositorio, QStringLiteral("Quebrado"),
                      "<?xml version=\"1.0\"?>\n<TfrxReport><TfrxReportPage Name=\"P\">");
        GravarProprio(*repositorio, QStringLiteral("Texto"), "apenas um texto\n");
        // This one is well-formed XML, but it holds an object type the engine does not accept. The
        // note names the object, "Grafico", so the user can find it in the template.
        GravarProprio(*repositorio, QStringLiteral("Desconhecido"),
                      "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\">"
                      "<TfrxChartView Name=\"Grafico\"/></TfrxReportTitle></TfrxReportPage>"
                      "</TfrxReport>");
        TCatalogo catalogo(repositorio);
        QCOMPARE(catalogo.Quantidade(), 5);
        QCOMPARE(catalogo.Item(4)->Titulo(), QStringLiteral("Bom"));
        // The notes come in order of template name, not in the order the files were saved:
        // Desconhecido, Quebrado, Texto.
        const QStringList notas = catalogo.Notas();
        QCOMPARE(notas.size(), 3);
        QVERIFY(
            notas[0].startsWith(QStringLiteral("O modelo \"Desconhecido\" ficou fora da lista: ")));
        QVERIFY(notas[0].contains(QStringLiteral("Grafico")));
        QVERIFY(notas[1].startsWith(QStringLiteral("O modelo \"Quebrado\" ficou fora da lista: ")));
        QCOMPARE(notas[2], QStringLiteral("O modelo \"Texto\" ficou fora da lista: O arquivo não "
                                          "é um modelo de relatório."));
        // A reload after the files are mended brings them back and clears the notes.
        QFile::remove(repositorio->Caminho(QStringLiteral("Quebrado")));
        QFile::remove(repositorio->Caminho(QStringLiteral("Texto")));
        QFile::remove(repositorio->Caminho(QStringLiteral("Desconhecido")));
        // The count is 5 before and after, since the three removed files were not among the
        // documents. What the reload changes here is the list of notes.
        catalogo.Recarregar();
        QCOMPARE(catalogo.Quantidade(), 5);
        QCOMPARE(catalogo.Notas(), QStringList());
    }

    void documentosCompartilhados() {
        // A page that kept a document across a reload still holds a live one.
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Ficha"), LerFixtura("varredura.fr3"));
        TCatalogo catalogo(repositorio);
        // A shared pointer keeps the document alive after the reload drops it from the catalogue.
        // A plain reference or an index would not do: index 4 no longer exists afterwards.
        const std::shared_ptr<TDocumento> guardado = catalogo.Item(4);
        QFile::remove(repositorio->Caminho(QStringLiteral("Ficha")));
        catalogo.Recarregar();
        QCOMPARE(catalogo.Quantidade(), 4);
        QCOMPARE(guardado->Titulo(), QStringLiteral("Ficha"));
        TEmissor emissor(repositorio);
        // The document still knows its title, but the issuer gets the template from the repository
        // when it prepares, so a missing file is reported at this point as an ordinary model
        // error.
        QCOMPARE(Mensagem([&] { emissor.Preparar(*guardado, TPedido{}); }),
                 QStringLiteral("O modelo \"Ficha\" não está mais na pasta da entidade."));
    }

    // The sample request lets a template be previewed without a real member. It is dated today and
    // has fictitious people, a signing member and a receipt of ten reais.
    void exemplo() {
        TEntidade entidade = EntidadeDeTeste();
        const TPedido p = TPedido::Exemplo(entidade);
        const QDate hoje = QDate::currentDate();
        QCOMPARE(p.Data, hoje);
        QVERIFY(p.SabeAssinar);
        QCOMPARE(p.Entidade.Nome, entidade.Nome);
        QCOMPARE(p.Socio.Nome, QStringLiteral("SÓCIO DE EXEMPLO DA SILVA"));
        QCOMPARE(p.Socio.Naturalidade, QStringLiteral("Penedo"));
        QCOMPARE(p.Socio.Cidade, QStringLiteral("Penedo"));
        QCOMPARE(p.Socio.Uf, QStringLiteral("AL"));
        QCOMPARE(p.Socio.Mae, QStringLiteral("MÃE DE EXEMPLO"));
        QCOMPARE(p.Socio.Nit, QStringLiteral("000.00000.00-0"));
        QCOMPARE(p.Socio.Apelido, QString());
        QCOMPARE(p.Recibo.Numero, QStringLiteral("0"));
        QCOMPARE(p.Recibo.Data, hoje);
        QCOMPARE(p.Recibo.Valor, Currency::DeReais(10));
        QCOMPARE(p.Recibo.FormaPagamento, QStringLiteral("Dinheiro"));
        // The sample receipt pays for the current month, in the same year-month form as real
        // receipts.
        QCOMPARE(p.Recibo.Meses, QStringList{hoje.toString(QStringLiteral("yyyy-MM"))});
        QCOMPARE(p.Testemunhas[0].Nome, QStringLiteral("TESTEMUNHA DE EXEMPLO 1"));
        QCOMPARE(p.Testemunhas[1].Nome, QStringLiteral("TESTEMUNHA DE EXEMPLO 2"));
        QCOMPARE(p.Testemunhas[1].Cpf, QString());
        // With no complements in the sample, a preview of a template that needs some reports them
        // as missing; embutidosSemComplementos relies on this.
        QVERIFY(p.Complementos.Itens().isEmpty());
    }

    // Checks the data sets the templates read from, after one preparation. Field names are looked
    // up in any letter case, and the field counts have to be updated when a field is added or
    // removed.
    void fontes() {
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Ficha"), LerFixtura("figuras.fr3"));
        TEmissor emissor(repositorio);
        TPedido pedido;
        pedido.Socio = SocioCompleto();
        // The leading space and the small letters are deliberate: the value must still put the X
        // in Feminino and leave Masculino blank.
        pedido.Socio.Sexo = QStringLiteral(" feminino");
        pedido.Socio.Nascimento = QStringLiteral("05/03/1980");
        pedido.Socio.Matricula = QStringLiteral("0042");
        pedido.Entidade = EntidadeDeTeste();
        pedido.Recibo = ReciboDeMeses();
        pedido.Data = QDate(2026, 3, 5);
        // What a document requires comes from the text passed here, not from the saved file. This
        // text names no receipt data set, so the entity's dates follow the request although the
        // file does print receipt fields.
        const TDocumentoProprio d(QStringLiteral("Ficha"), QString());
        emissor.Preparar(d, pedido);
        const TFonteDados& s = emissor.Socio();
        QCOMPARE(s.Nome(), QStringLiteral("frxDBdsSocios"));
        QCOMPARE(s.Campos().size(), 47);
        QCOMPARE(s.Campos().first(), QStringLiteral("Nome"));
        QCOMPARE(s.Campos().last(), QStringLiteral("FotoFicha"));
        // Born on 05/03/1980 with the request dated 05/03/2026, the member turns 46 that very day,
        // so the birthday itself counts as a completed year.
        QCOMPARE(s.Valor(QStringLiteral("idade")), QStringLiteral("46"));
        QCOMPARE(s.Valor(QStringLiteral("Feminino")), QStringLiteral("X"));
        QCOMPARE(s.Valor(QStringLiteral("Masculino")), QString());
        // The registration number is published as ID and stays text, which keeps its leading
        // zeros.
        QCOMPARE(s.Valor(QStringLiteral("ID")), QStringLiteral("0042"));
        QCOMPARE(s.Valor(QStringLiteral("RGEmissor")), QStringLiteral("SSP"));
        // An empty photo is still a defined picture field.
        QVERIFY(s.Tem(QStringLiteral("FOTO")));
        QVERIFY(s.EhFigura(QStringLiteral("Foto")));
        QVERIFY(!s.EhFigura(QStringLiteral("Nome")));
        QCOMPARE(s.Texto(1, QStringLiteral("Nome")), QString());
        const TFonteDados& e = emissor.Entidade();
        QCOMPARE(e.Campos().size(), 22);
        // For a document that is not a receipt, the request's date.
        QCOMPARE(e.Valor(QStringLiteral("DATAEXTENSO")), QStringLiteral("5 de Março de 2026"));
        QCOMPARE(e.Valor(QStringLiteral("DATAREGISTRO")), QStringLiteral("05/03/2026"));
        QVERIFY(e.Tem(QStringLiteral("FRENTE")));
        const TFonteDados& r = emissor.Recibo();
        QCOMPARE(r.Campos().size(), 9);
        QCOMPARE(r.Valor(QStringLiteral("Valor")), QStringLiteral("R$ 45,00"));
        QCOMPARE(r.Valor(QStringLiteral("ValorExtenso")), QStringLiteral("quarenta e cinco reais"));
        QCOMPARE(r.Valor(QStringLiteral("descricao")),
                 QStringLiteral("mensalidades de janeiro, fevereiro e março de 2026"));
        // The receipt data set keeps the payment date, 10 February, while the entity's date fields
        // above show 5 March from the request.
        QCOMPARE(r.Valor(QStringLiteral("data")), QStringLiteral("10/02/2026"));
        QCOMPARE(r.Valor(QStringLiteral("DataLimite")), QStringLiteral("10/04/2026"));
        QCOMPARE(r.Valor(QStringLiteral("Nome")), pedido.Socio.Nome);
    }

    // A field counts as missing when the template names it in a known data set and neither the
    // register nor the complements supply it.
    void varredura() {
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Varredura"), LerFixtura("varredura.fr3"));
        TEmissor emissor(repositorio);
        // Quoted three ways, in rich text (also split by formatting), bound in both attribute
        // orders; the same field in another letter case once; bound to a known field: nothing.
        const QStringList todos{"Barco",        "Colonia",  "Embarcacao", "RG",
                                "TituloSeccao", "VIGENCIA", "Zona"};
        // Called with a template key and no request, this gives all seven names, complements
        // included, in alphabetical order and once each.
        QCOMPARE(emissor.CamposSemDado(QStringLiteral("Varredura")), todos);

        TPedido pedido;
        pedido.Socio.Nome = QStringLiteral("JOÃO");
        // Defined in small letters, it fills the template's "Zona". With VIGENCIA and Colonia also
        // given, four of the seven names remain missing.
        pedido.Complementos.Definir(QStringLiteral("zona"), QStringLiteral("12"));
        // The brackets check that a typed value is printed as text and not evaluated as an
        // expression of the template.
        pedido.Complementos.Definir(QStringLiteral("VIGENCIA"), QStringLiteral("[novembro]"));
        pedido.Complementos.Definir(QStringLiteral("Colonia"), QStringLiteral("Z-19"));
        const TDocumentoProprio d(QStringLiteral("Varredura"), QString());
        emissor.Preparar(d, pedido);
        QCOMPARE(emissor.Faltantes(), (QStringList{"Barco", "Embarcacao", "RG", "TituloSeccao"}));
        const TRelatorio& r = emissor.Relatorio();
        QCOMPARE(TextoDe(r, QStringLiteral("Aspas34")), QStringLiteral("Zona: 12 / JOÃO"));
        // A missing field prints as nothing and does not stop the document, so the label "RG:"
        // stays with a blank after it.
        QCOMPARE(Palavras(TextoDe(r, QStringLiteral("AspasQuot"))), QStringLiteral("RG: / 12"));
        QCOMPARE(TextoDe(r, QStringLiteral("ForaDeOrdem")), QStringLiteral("Z-19"));
        QCOMPARE(Palavras(TextoDe(r, QStringLiteral("Rico"))),
                 QStringLiteral("Vigência: [novembro] Barco:"));
        QCOMPARE(r.Nome, QStringLiteral("Varredura"));
        QCOMPARE(r.Impressora, QStringLiteral("Default"));
    }

    // Fragments for the scan of the raw template text. A name is reported when its data set is
    // known and does not have the field; a field of a foreign data set is ignored.
    void varrerTexto_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("faltantes");
        // The text names Zona before RG, but the result is sorted. The quotes may be escaped as a
        // number or by name.
        QTest::newRow("entity-quoted")
            << "Text=\"[frxDBdsSocios.&#34;Zona&#34;] [frxDBParametros.&quot;RG&quot;]\""
            << QStringList{"RG", "Zona"};
        QTest::newRow("plain quotes, a known field")
            << "Text='[frxDBdsSocios.\"Nome\"] [frxDB_Recibo.\"Multa\"]'" << QStringList{"Multa"};
        QTest::newRow("unknown data set") << "[frxDBOutro.\"X\"]" << QStringList{};
        QTest::newRow("bound with its data set")
            << "DataField=\"Barco\" DataSet=\"frxDBdsSocios\" DataSetName=\"frxDBdsSocios\""
            << QStringList{"Barco"};
        QTest::newRow("bound, known")
            << "DataField=\"cpf\" DataSetName=\"FRXDB_RECIBO\"" << QStringList{};
        // Rich text is stored as hexadecimal, so the scan has to decode it before looking for
        // fields. The length 5 is given explicitly because the QByteArray constructor would
        // otherwise stop at the first zero byte. This row uses capital digits and the next one
        // small ones.
        QTest::newRow("rich text")
            << QStringLiteral("PropData=\"085269636845646974%1\"")
                   .arg(QString::fromLatin1((QByteArray("\x0a\x20\x00\x00\x00", 5) +
                                             "{\\rtf1 [frxDBParametros.\"Lago\"]}")
                                                .toHex()
                                                .toUpper()))
            << QStringList{"Lago"};
        // The formatting group cuts the name into "La" and "go", so the raw text holds no whole
        // field name to match. The varredura test covers such names through the complete
        // preparation.
        QTest::newRow("rich text split by formatting: left to the object scan")
            << QStringLiteral("PropData=\"085269636845646974%1\"")
                   .arg(QString::fromLatin1((QByteArray("\x0a\x20\x00\x00\x00", 5) +
                                             "{\\rtf1 [frxDBParametros.\"La{\\b go}\"]}")
                                                .toHex()))
            << QStringList{};
    }

    // Runs the text scan by itself, without loading the fragment as a template.
    void varrerTexto() {
        QFETCH(QString, texto);
        QFETCH(QStringList, faltantes);
        TEmissor emissor(NovoRepositorio());
        // The data sets as a preparation leaves them: the member's fields defined.
        emissor.CamposSemDado(QStringLiteral("padrao\\RECIBO"));
        // The receipt template leaves nothing missing, so whatever is in the list after the next
        // call came from the fragment.
        QVERIFY(emissor.Faltantes().isEmpty());
        emissor.VarrerModelo(texto, TComplementos{});
        QCOMPARE(emissor.Faltantes(), faltantes);
    }

    // Engine failures reach the user as a model error: a general first line, then the cause. When
    // one object is to blame, its name comes first in quotes.
    void falhaDoMotor() {
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Funcao"), LerFixtura("funcao.fr3"));
        GravarProprio(*repositorio, QStringLiteral("Quebrado"), "<TfrxReport><TfrxReportPage");
        TEmissor emissor(repositorio);
        const TDocumentoProprio funcao(QStringLiteral("Funcao"), QString());
        const QString m1 = Mensagem([&] { emissor.Preparar(funcao, TPedido{}); });
        QVERIFY2(
            m1.startsWith(QStringLiteral("Não foi possível montar o documento.\n\"Maiusculas\": ")),
            qPrintable(m1));
        // After a failure the report holds no pages, so a caller cannot show or print a half-built
        // document.
        QVERIFY(emissor.Relatorio().PaginasPreparadas().empty());
        const TDocumentoProprio quebrado(QStringLiteral("Quebrado"), QString());
        const QString m2 = Mensagem([&] { emissor.Preparar(quebrado, TPedido{}); });
        QVERIFY2(m2.startsWith(QStringLiteral("Não foi possível montar o documento.\nO modelo não "
                                              "pôde ser lido")),
                 qPrintable(m2));
        // The text scan still answers for a template the engine cannot read.
        QCOMPARE(emissor.CamposSemDado(QStringLiteral("Quebrado")), QStringList());
    }

    // Covers the adjustments made to a document that is not a receipt: witness names and CPFs, the
    // photo and the logo.
    void ajustesBase() {
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Figuras"), LerFixtura("figuras.fr3"));
        TEmissor emissor(repositorio);
        TPedido pedido;
        pedido.Socio.Nome = QStringLiteral("ANA");
        // The sizes identify the pictures: 30 x 40 is the photo, 20 x 10 the logo, and 4 x 2 the
        // one fixed in the template.
        pedido.Socio.Foto = Png(30, 40, Qt::red);
        pedido.Entidade.Logo = Png(20, 10, Qt::blue);
        // The name is written like template expressions on purpose. With the member called ANA, an
        // expression that got evaluated would show in the printed text.
        pedido.Testemunhas[0] = {QStringLiteral("[JOSÉ] <frxDBdsSocios.\"Nome\">"),
                                 QStringLiteral("11"), QStringLiteral("12345678901")};
        pedido.Testemunhas[1] = {QStringLiteral("PEDRO"), QStringLiteral("22"),
                                 QStringLiteral("1234567890")};
        const TDocumentoProprio d(QStringLiteral("Figuras"), QString());
        emissor.Preparar(d, pedido);
        const TRelatorio& r = emissor.Relatorio();
        // Typed brackets print as they are; the CPF takes its mask only with 11 digits.
        QCOMPARE(TextoDe(r, QStringLiteral("txtNomeTest1")),
                 QStringLiteral("[JOSÉ] <frxDBdsSocios.\"Nome\">"));
        // Eleven digits, 12345678901, print as 123.456.789-01. The second witness has ten digits,
        // and the value is printed as typed.
        QCOMPARE(TextoDe(r, QStringLiteral("txtCPFtest1")), QStringLiteral("123.456.789-01"));
        QCOMPARE(TextoDe(r, QStringLiteral("txtCPFtest2")), QStringLiteral("1234567890"));
        // The fixed picture stays, the empty one takes the photo, the bound one its field.
        QCOMPARE(TamanhoDaFigura(r, QStringLiteral("Logo")), QSize(4, 2));
        QCOMPARE(TamanhoDaFigura(r, QStringLiteral("Foto")), QSize(30, 40));
        // Picture1 stays empty here although the request has a logo. The receipt adjustments,
        // tested next, are what put the logo there.
        QCOMPARE(TamanhoDaFigura(r, QStringLiteral("Picture1")), QSize());
        QCOMPARE(TamanhoDaFigura(r, QStringLiteral("Picture2")), QSize(20, 10));
        // Without pictures the template's stay as they are.
        emissor.Preparar(d, TPedido{});
        QCOMPARE(TamanhoDaFigura(emissor.Relatorio(), QStringLiteral("Logo")), QSize(4, 2));
        QCOMPARE(TamanhoDaFigura(emissor.Relatorio(), QStringLiteral("Foto")), QSize());
    }

    void ajustesDoRecibo_data() {
        QTest::addColumn<QString>("taxa");
        QTest::addColumn<QString>("vencimento");
        QTest::newRow("months") << ""
                                << "próximo vencimento: 10/04/2026";
        QTest::newRow("a fee") << "Segunda via da carteira"
                               << "";
    }

    // Prepares the same fixture as ajustesBase, but as the receipt, so the differences come from
    // the document and not from the template.
    void ajustesDoRecibo() {
        QFETCH(QString, taxa);
        QFETCH(QString, vencimento);
        auto repositorio = NovoRepositorio();
        GravarProprio(*repositorio, QStringLiteral("Figuras"), LerFixtura("figuras.fr3"));
        TEmissor emissor(repositorio);
        TCatalogo catalogo(repositorio);
        TPedido pedido;
        pedido.Socio.Foto = Png(30, 40, Qt::red);
        pedido.Entidade.Logo = Png(20, 10, Qt::blue);
        pedido.Recibo = ReciboDeMeses();
        // For the fee row the months and the next due date stay filled in. The due date must
        // disappear because a fee is set, not because there is no date to print.
        pedido.Recibo.Taxa = taxa;
        pedido.Data = QDate(2026, 3, 5);
        pedido.Testemunhas[0].Cpf = QStringLiteral("12345678901");
        // This form takes the template key separately: the document supplies the rules of the
        // receipt, and the entity's template supplies the layout.
        emissor.Preparar(*catalogo.Recibo(), QStringLiteral("Figuras"), pedido);
        const TRelatorio& r = emissor.Relatorio();
        QCOMPARE(Palavras(TextoDe(r, QStringLiteral("Vencimento"))), vencimento);
        // On a receipt the logo goes into Picture1, and the member's photo is not placed in Foto
        // even though the request carries one.
        QCOMPARE(TamanhoDaFigura(r, QStringLiteral("Picture1")), QSize(20, 10));
        QCOMPARE(TamanhoDaFigura(r, QStringLiteral("Foto")), QSize());
        // The receipt's own adjustments only: witness memos keep the template's text.
        QCOMPARE(TextoDe(r, QStringLiteral("txtCPFtest1")), QString());
        // A receipt's date is the payment's, everywhere the document prints a date.
        QCOMPARE(Palavras(TextoDe(r, QStringLiteral("Data"))),
                 QStringLiteral("10/02/2026 | 10 de Fevereiro de 2026 | 10/02/2026 | 10/02/2026"));
    }

    void reciboSemVencimento_data() {
        QTest::addColumn<QString>("taxa");
        QTest::addColumn<bool>("comVencimento");
        QTest::newRow("months") << "" << true;
        QTest::newRow("a fee") << "Taxa de expediente" << false;
    }

    // The same rule on the built-in receipt. Here the fee row also clears the months and the due
    // date, so the request describes a fee and nothing else.
    void reciboSemVencimento() {
        QFETCH(QString, taxa);
        QFETCH(bool, comVencimento);
        auto repositorio = NovoRepositorio();
        TCatalogo catalogo(repositorio);
        TEmissor emissor(repositorio);
        TPedido pedido;
        pedido.Socio = SocioCompleto();
        pedido.Entidade = EntidadeDeTeste();
        pedido.Recibo = ReciboDeMeses();
        pedido.Recibo.Taxa = taxa;
        if (!taxa.isEmpty()) {
            pedido.Recibo.Meses.clear();
            pedido.Recibo.ProximoVencimento.clear();
        }
        emissor.Preparar(*catalogo.Recibo(), pedido);
        const QString texto = TextoImpresso(emissor.Relatorio());
        // The built-in receipt prints two copies, hence 2 for each heading. With a fee the due
        // date must go from both copies, while the title still appears twice.
        QCOMPARE(texto.count(QStringLiteral("Próximo Vencimento")), comVencimento ? 2 : 0);
        QCOMPARE(texto.count(QStringLiteral("RECIBO DE PAGAMENTO DE CONTRIBUIÇÃO SOCIAL")), 2);
        // In place of the list of months, the subject of the payment is the fee's own text.
        if (!taxa.isEmpty())
            QVERIFY(Palavras(texto).contains(QStringLiteral("Referente: Taxa de expediente")));
    }

    // One row for each built-in template. The number is the position in the catalogue, and
    // together with sabeAssinar it has to lead to the expected key. The phrases are a sample of
    // fixed text and filled fields.
    void embutidos_data() {
        QTest::addColumn<int>("documento");
        QTest::addColumn<bool>("sabeAssinar");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QStringList>("deveConter");
        const QString nome = SocioCompleto().Nome;
        const QString cpf = SocioCompleto().Cpf;
        const QString entidade = EntidadeDeTeste().Nome;
        QTest::newRow("FILIACAO") << 0 << true << "padrao\\FILIACAO"
                                  << QStringList{
                                         nome,
                                         cpf,
                                         entidade,
                                         "DECLARAÇÃO DE FILIAÇÃO PARA PESCADOR OU",
                                         "Declaro ser filiado a Entidade abaixo especificada:",
                                         "Assinatura do Pescador Profissional",
                                         "Assinatura do Presidente ou Responsável pela Entidade",
                                         "Data de Filiação: 12/03/2015",
                                         "Penedo - AL, 5 de Março de 2026."};
        // The witness CPF is expected with its mask although the request gives it as bare digits,
        // 98765432155.
        QTest::newRow("FILIACAO_ROGO")
            << 0 << false << "padrao\\FILIACAO_ROGO"
            << QStringList{nome,
                           cpf,
                           entidade,
                           "ASSINATURA DAS TESTEMUNHAS (CASO PESCADOR NÃO ALFABETIZADO)",
                           "CARTEIRA DE IDENTIDADE:",
                           "PRIMEIRA TESTEMUNHA",
                           "987.654.321-55"};
        QTest::newRow("RESIDENCIA") << 1 << true << "padrao\\RESIDENCIA"
                                    << QStringList{nome,
                                                   cpf,
                                                   "DECLARAÇÃO DE RESIDÊNCIA",
                                                   "art. 299",
                                                   "(82) 99999-1234",
                                                   "maria.aparecida.santos@exemplo.com.br",
                                                   "Assinatura do Pescador Profissional"};
        QTest::newRow("RESIDENCIA_ROGO")
            << 1 << false << "padrao\\RESIDENCIA_ROGO"
            << QStringList{nome, cpf, "SEGUNDA TESTEMUNHA", "111.222.333-44"};
        QTest::newRow("RECIBO") << 2 << true << "padrao\\RECIBO"
                                << QStringList{nome,
                                               cpf,
                                               entidade,
                                               "Nº: 1042",
                                               "R$ 45,00",
                                               "quarenta e cinco reais",
                                               "Carimbo e Assinatura do Tesoureiro"};
        // The proxy lists its witnesses although the member signs, so it has no separate template
        // for members who cannot.
        QTest::newRow("PROCURACAO")
            << 3 << true << "padrao\\PROCURACAO"
            << QStringList{nome,           cpf,
                           entidade,       "PROCURAÇÃO PARTICULAR",
                           "AL00123456",   "Local e data: Penedo, 5 de Março de 2026.",
                           "Testemunhas:", "PRIMEIRA TESTEMUNHA"};
    }

    // Follows the order a caller uses: choose the document, ask which fields are missing, fill
    // them in, then prepare.
    void embutidos() {
        QFETCH(int, documento);
        QFETCH(bool, sabeAssinar);
        QFETCH(QString, chave);
        QFETCH(QStringList, deveConter);
        auto repositorio = NovoRepositorio();
        TCatalogo catalogo(repositorio);
        TEmissor emissor(repositorio);
        const auto d = catalogo.Item(documento);
        TPedido pedido;
        pedido.Socio = SocioCompleto();
        pedido.Entidade = EntidadeDeTeste();
        pedido.Recibo = ReciboDeMeses();
        pedido.Data = QDate(2026, 3, 5);
        pedido.SabeAssinar = sabeAssinar;
        pedido.Testemunhas[0] = {QStringLiteral("PRIMEIRA TESTEMUNHA"), QStringLiteral("1111"),
                                 QStringLiteral("98765432155")};
        // This CPF already has its mask and must come out unchanged, while the first witness's
        // bare digits get one.
        pedido.Testemunhas[1] = {QStringLiteral("SEGUNDA TESTEMUNHA"), QStringLiteral("2222"),
                                 QStringLiteral("111.222.333-44")};
        QCOMPARE(d->ChavePara(pedido), chave);

        // Only the proxy asks for fields the register does not hold.
        const QStringList pedidos = emissor.ParaCompletar(*d, pedido);
        QCOMPARE(pedidos, documento == 3 ? (QStringList{"RG", "VIGENCIA"}) : QStringList());
        // Defined for all the rows, though the proxy alone uses them. For the others this shows
        // that unneeded complements do no harm.
        pedido.Complementos.Definir(QStringLiteral("RG"), QStringLiteral("7654321 SSP/AL"));
        pedido.Complementos.Definir(
            QStringLiteral("VIGENCIA"),
            QStringLiteral("1 de novembro de 2026 a 31 de outubro de 2027"));
        emissor.Preparar(*d, pedido);
        QCOMPARE(emissor.Faltantes(), QStringList());
        const TRelatorio& r = emissor.Relatorio();
        // The report carries the document's title, not the template key, so both affiliation
        // templates give the same name.
        QCOMPARE(r.Nome, d->Titulo());
        // One A4 page, even with long names and addresses.
        QCOMPARE(r.PaginasPreparadas().size(), size_t(1));
        QCOMPARE(r.PaginasPreparadas().front().LarguraMm, 210.0);
        QCOMPARE(r.PaginasPreparadas().front().AlturaMm, 297.0);
        // Both the printed text and the expected phrases go through Palavras, so the two are
        // compared in the same form.
        const QString texto = Palavras(TextoImpresso(r));
        for (const QString& trecho : deveConter)
            QVERIFY2(texto.contains(Palavras(trecho)), qPrintable(trecho + " em: " + texto));
        // An opening bracket or a data set name in the output would mean that an expression was
        // printed instead of its value.
        QVERIFY2(!texto.contains(QLatin1Char('[')) && !texto.contains(QStringLiteral("frxDB")),
                 qPrintable(texto));
        if (documento == 3)
            QVERIFY(
                texto.contains(QStringLiteral("7654321 SSP/AL")) &&
                texto.contains(QStringLiteral("1 de novembro de 2026 a 31 de outubro de 2027")));
    }

    void embutidosSemComplementos() {
        // The proxy without its complements prints them blank and says so.
        auto repositorio = NovoRepositorio();
        TCatalogo catalogo(repositorio);
        TEmissor emissor(repositorio);
        TPedido pedido = TPedido::Exemplo(EntidadeDeTeste());
        // Preparing does not fail for lack of complements. The caller has to look at Faltantes
        // afterwards to learn what was left blank.
        emissor.Preparar(*catalogo.Item(3), pedido);
        QCOMPARE(emissor.Faltantes(), (QStringList{"RG", "VIGENCIA"}));
        // Asking by template key alone must give the same answer as a real preparation, so a form
        // can list the fields before there is a request.
        QCOMPARE(emissor.CamposSemDado(QStringLiteral("padrao\\PROCURACAO")),
                 (QStringList{"RG", "VIGENCIA"}));
    }
};

// Supplies the main function that runs the slots. The .moc file is included afterwards because the
// Q_OBJECT class is defined in this source file and not in a header, and its generated code needs
// to see the class.
QTEST_MAIN(TTesteDocumentos)
#include "tDocumentos.moc"
