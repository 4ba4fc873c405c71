// The member lists against the local backend: paging through the register, notices, marks,
// Enter while loading, and the search field of TBuscaSocio.

#include "app/uContexto.h"
#include "members/uListaSocios.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Two letters that sort as the index does: 0 "aa", 1 "ab", … 26 "ba".
std::string Sufixo(int AIndice) {
    return {char('a' + AIndice / 26), char('a' + AIndice % 26)};
}

// N search entries "s000".."s{N-1}" named "Sócio Teste aa"…, in that name order; CPF digits
// end with the index.
TJson Entradas(int AQuantos) {
    TJson docs = TJson::array();
    for (int i = 0; i < AQuantos; ++i) {
        const std::string n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
        const std::string sufixo = Sufixo(i);
        docs.push_back(Documento(QStringLiteral("search_index_representados/s") +
                                     QString::fromStdString(n),
                                 {{"nome", "Sócio Teste " + sufixo},
                                  {"nomeBusca", "socio teste " + sufixo},
                                  {"nomeParts", TJson::array({"socio", "teste", sufixo})},
                                  {"cpfDigits", "00000000" + n},
                                  {"matricula", n},
                                  {"statusMatricula", "Ativo"}}));
    }
    return docs;
}

QString Id(int AIndice) {
    return QStringLiteral("s%1").arg(AIndice, 3, 10, QLatin1Char('0'));
}

QStringList Ids(const QList<TSocioResumo>& ASocios) {
    QStringList ids;
    for (const TSocioResumo& s : ASocios)
        ids << s.Id;
    return ids;
}

// A list of the kind T on a tenant of its own, shown offscreen.
template <typename T>
struct TCena {
    TAmbienteServidor Ambiente;
    TContexto Contexto;
    T Lista;
    QList<TSocioResumo> Escolhidos;

    explicit TCena(const TJson& ADocumentos)
        : Ambiente(ADocumentos), Contexto(Ambiente.Sessao), Lista(nullptr, Contexto) {
        Lista.resize(400, 640);
        Lista.show();
        Lista.AoEscolher = [this](const TSocioResumo& S) { Escolhidos << S; };
    }
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Lista.Carregando(), 20000); }
    // Queries of this tenant since the log was last cleared.
    int Consultas() {
        int n = 0;
        const std::string tenant = Ambiente.Tenant.TenantId.toStdString();
        for (const TJson& p : Ambiente.Servidor.Registro())
            if (p.at("caminho") == "/v1/store/query" &&
                p.at("corpo").dump().find(tenant) != std::string::npos)
                ++n;
        return n;
    }
    // Scrolls the card list to its last rows.
    void RolarAteOFim() {
        TListaCartoes* c = Lista.Cartoes();
        c->SetTopo(std::max(0, c->Quantidade() - c->Visiveis()));
    }
};

} // namespace

class TTesteListaSocios : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void paginas();
    void umaPaginaPorVez();
    void avisos_data();
    void avisos();
    void falha();
    void semSocios();
    void marcaEmPaginaSeguinte();
    void confirmarCarregando_data();
    void confirmarCarregando();
    void andar();
    void busca();
    void buscaEnter();
};

void TTesteListaSocios::cleanup() {
    TServidorTeste().LimparFalhas();
}

void TTesteListaSocios::paginas() {
    TCena<TListaSocios> cena(Entradas(120));
    cena.Ambiente.Servidor.LimparRegistro();
    cena.Lista.Atualizar();
    cena.Esperar();
    QCOMPARE(cena.Lista.Itens().size(), 50);
    QVERIFY(cena.Lista.TemMais());
    // Each scroll to the end brings the next page, appended in name order, until the last.
    QList<int> tamanhos;
    while (cena.Lista.TemMais()) {
        const int topo = cena.Lista.Cartoes()->Topo();
        cena.RolarAteOFim();
        QVERIFY(cena.Lista.Carregando() || !cena.Lista.TemMais());
        cena.Esperar();
        tamanhos << static_cast<int>(cena.Lista.Itens().size());
        QVERIFY(cena.Lista.Cartoes()->Topo() >= topo); // the view does not jump back
        QVERIFY(tamanhos.size() < 10);
    }
    QCOMPARE(tamanhos, (QList<int>{100, 120}));
    QStringList esperados;
    for (int i = 0; i < 120; ++i)
        esperados << Id(i);
    QCOMPARE(Ids(cena.Lista.Itens()), esperados);
    QCOMPARE(cena.Lista.Cartoes()->Quantidade(), 120);
    QCOMPARE(cena.Consultas(), 3);
    // At the end nothing more is asked for.
    cena.RolarAteOFim();
    cena.Lista.Andar(1);
    QVERIFY(!cena.Lista.Carregando());
    QCOMPARE(cena.Consultas(), 3);
}

void TTesteListaSocios::umaPaginaPorVez() {
    TCena<TListaSocios> cena(Entradas(120));
    cena.Lista.Atualizar();
    cena.Esperar();
    cena.Ambiente.Servidor.LimparRegistro();
    cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/query"}, {"atraso", 400}});
    cena.RolarAteOFim();
    QVERIFY(cena.Lista.Carregando());
    // More scrolling and keyboard steps before the page arrives ask for nothing more.
    cena.Lista.Cartoes()->SetTopo(cena.Lista.Cartoes()->Topo() - 1);
    cena.RolarAteOFim();
    cena.Lista.Andar(60);
    cena.Esperar();
    QCOMPARE(cena.Lista.Itens().size(), 100);
    QCOMPARE(cena.Consultas(), 1);
}

void TTesteListaSocios::avisos_data() {
    QTest::addColumn<int>("socios");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("text that matches nothing")
        << 3 << "xyz teste" << QStringLiteral("Nada encontrado para \"xyz teste\".");
    QTest::newRow("empty register") << 0 << "" << QStringLiteral("Nenhum sócio encontrado.");
    QTest::newRow("rows") << 3 << "" << QString();
}

void TTesteListaSocios::avisos() {
    QFETCH(int, socios);
    QFETCH(QString, texto);
    QFETCH(QString, aviso);
    TCena<TListaSocios> cena(Entradas(socios));
    cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/query"}, {"atraso", 300}});
    int mudou = 0;
    cena.Lista.AoMudar = [&] { ++mudou; };
    cena.Lista.Filtrar({texto, texto, {}, false});
    QCOMPARE(cena.Lista.Aviso(), QStringLiteral("Buscando..."));
    cena.Esperar();
    QCOMPARE(cena.Lista.Aviso(), aviso);
    QCOMPARE(mudou, 1);
}

void TTesteListaSocios::falha() {
    TCena<TListaSocios> cena(Entradas(3));
    cena.Lista.Atualizar();
    cena.Esperar();
    cena.Lista.Marcar(Id(1));
    cena.Ambiente.Servidor.Falha(
        {{"caminho", "/v1/store/query"},
         {"status", 500},
         {"corpo", {{"error", {{"code", "internal"}, {"message", "Falha no servidor."}}}}}});
    cena.Lista.Atualizar();
    cena.Esperar();
    // The list empties and says why; no box opens (none is installed here).
    QVERIFY(cena.Lista.Itens().isEmpty());
    QCOMPARE(cena.Lista.Aviso(), QStringLiteral("Falha no servidor."));
    QCOMPARE(cena.Lista.IdMarcado(), Id(1));
    // A later load recovers the rows and the mark.
    cena.Ambiente.Servidor.LimparFalhas();
    cena.Lista.Atualizar();
    cena.Esperar();
    QCOMPARE(cena.Lista.Itens().size(), 3);
    QCOMPARE(cena.Lista.Marcado(), 1);
    QCOMPARE(cena.Lista.Aviso(), QString());
}

void TTesteListaSocios::semSocios() {
    TCena<TListaSocios> cena(Entradas(3));
    cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/query"}, {"atraso", 300}});
    cena.Lista.Atualizar();
    cena.Lista.Filtrar({QStringLiteral("x"), QString(), {}, true});
    // At once, and the page in flight is dropped when it arrives.
    QVERIFY(!cena.Lista.Carregando());
    QVERIFY(cena.Lista.Itens().isEmpty());
    QCOMPARE(cena.Lista.Aviso(), QStringLiteral("Nada encontrado para \"x\"."));
    QTest::qWait(700);
    QVERIFY(cena.Lista.Itens().isEmpty());
    cena.Ambiente.Servidor.LimparRegistro();
    cena.Lista.Atualizar();
    QTest::qWait(100);
    QCOMPARE(cena.Consultas(), 0);
}

void TTesteListaSocios::marcaEmPaginaSeguinte() {
    TCena<TListaSocios> cena(Entradas(120));
    cena.Lista.Marcar(Id(70));
    cena.Lista.Atualizar();
    cena.Esperar();
    QCOMPARE(cena.Lista.Marcado(), -1);
    cena.RolarAteOFim();
    cena.Esperar();
    QCOMPARE(cena.Lista.Marcado(), 70);
    // The mark survives a reload.
    cena.Lista.Atualizar();
    cena.Esperar();
    QCOMPARE(cena.Lista.Marcado(), -1);
    QCOMPARE(cena.Lista.IdMarcado(), Id(70));
}

void TTesteListaSocios::confirmarCarregando_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("escolhidos");
    QTest::addColumn<int>("selecionado");
    QTest::newRow("one member: chosen") << "socio teste ab" << QStringList{Id(1)} << 0;
    QTest::newRow("several: the first selected") << "socio teste a" << QStringList() << 0;
    QTest::newRow("none: nothing") << "ninguem aqui" << QStringList() << -1;
}

void TTesteListaSocios::confirmarCarregando() {
    QFETCH(QString, texto);
    QFETCH(QStringList, escolhidos);
    QFETCH(int, selecionado);
    TCena<TListaSocios> cena(Entradas(12));
    cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/query"}, {"atraso", 300}});
    cena.Lista.Filtrar({texto, texto, {}, false});
    cena.Lista.Confirmar();
    QVERIFY(cena.Escolhidos.isEmpty());
    cena.Esperar();
    QCOMPARE(Ids(cena.Escolhidos), escolhidos);
    QCOMPARE(cena.Lista.Marcado(), selecionado);
    if (escolhidos.isEmpty() && selecionado == 0) {
        // A second Enter chooses the selected member.
        cena.Lista.Confirmar();
        QCOMPARE(Ids(cena.Escolhidos), QStringList{Id(0)});
    }
}

void TTesteListaSocios::andar() {
    TCena<TListaSocios> cena(Entradas(60));
    cena.Lista.Atualizar();
    cena.Esperar();
    cena.Ambiente.Servidor.LimparRegistro();
    cena.Lista.Andar(-3);
    QCOMPARE(cena.Lista.Marcado(), 0);
    cena.Lista.Andar(30);
    QCOMPARE(cena.Lista.Marcado(), 30);
    QVERIFY(!cena.Lista.Carregando());
    // Past 5 rows before the end the next page is fetched, and the selection stays.
    cena.Lista.Andar(16);
    QCOMPARE(cena.Lista.Marcado(), 46);
    QVERIFY(cena.Lista.Carregando());
    cena.Esperar();
    QCOMPARE(cena.Lista.Itens().size(), 60);
    QCOMPARE(cena.Lista.Marcado(), 46);
    cena.Lista.Confirmar();
    QCOMPARE(Ids(cena.Escolhidos), QStringList{Id(46)});
    QCOMPARE(cena.Lista.IdMarcado(), Id(46));
    QCOMPARE(cena.Consultas(), 1);
}

void TTesteListaSocios::busca() {
    TCena<TBuscaSocio> cena(Entradas(30));
    QCOMPARE(cena.Lista.Campo()->Caption(), QStringLiteral("Buscar por nome ou CPF"));
    cena.Lista.setFocus();
    QVERIFY(cena.Lista.Campo()->Edicao()->hasFocus() || !QApplication::focusWindow());
    cena.Ambiente.Servidor.LimparRegistro();
    QTest::keyClicks(cena.Lista.Campo()->Edicao(), QStringLiteral("socio teste b"));
    // Nothing is asked for while typing; the wait applies the last text only.
    QVERIFY(cena.Lista.Esperando());
    QCOMPARE(cena.Lista.Filtro().Texto, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!cena.Lista.Esperando(), 5000);
    cena.Esperar();
    QCOMPARE(cena.Lista.Filtro().Texto, QStringLiteral("socio teste b"));
    QCOMPARE(cena.Lista.Filtro().Nome, QStringLiteral("socio teste b"));
    QVERIFY(!cena.Lista.Filtro().SemSocios);
    QCOMPARE(Ids(cena.Lista.Itens()), (QStringList{Id(26), Id(27), Id(28), Id(29)}));
    QCOMPARE(cena.Consultas(), 1);
    // By CPF digits.
    cena.Lista.Campo()->Edicao()->setText(QStringLiteral("000.000.000-07"));
    QTRY_VERIFY_WITH_TIMEOUT(!cena.Lista.Esperando(), 5000);
    cena.Esperar();
    QCOMPARE(Ids(cena.Lista.Itens()), QStringList{Id(7)});
}

void TTesteListaSocios::buscaEnter() {
    TCena<TBuscaSocio> cena(Entradas(12));
    cena.Lista.Campo()->Edicao()->setText(QStringLiteral("socio teste af"));
    QVERIFY(cena.Lista.Esperando());
    // Enter applies the text at once and chooses the only member when it arrives.
    QTest::keyClick(cena.Lista.Campo()->Edicao(), Qt::Key_Return);
    QVERIFY(!cena.Lista.Esperando());
    cena.Esperar();
    QCOMPARE(Ids(cena.Escolhidos), QStringList{Id(5)});
    QCOMPARE(cena.Lista.Marcado(), 0);
}

QTEST_MAIN(TTesteListaSocios)
#include "tListaSocios.moc"
