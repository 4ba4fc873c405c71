// The member lists against the local backend: paging through the register, notices, marks,
// Enter while loading, the search field of TBuscaSocio, action rows, and the relation list
// (month stepping, summary, permissions, the relation service's members and counts).

#include "app/uContexto.h"
#include "lists/uRelacoes.h"
#include "members/uListaRelacoes.h"
#include "members/uListaSocios.h"
#include "server/uDemo.h"
#include "tests/apoio/uSessaoAjustavel.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <set>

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
        docs.push_back(
            Documento(QStringLiteral("search_index_representados/s") + QString::fromStdString(n),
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

// The relation list with its row texts open to the test.
class TListaRelacoesAberta : public TListaRelacoes {
public:
    using TListaRelacoes::TListaRelacoes;
    struct TTextos {
        QString Descricao, Avatar, Selo;
        QColor Cor;
    };
    TTextos Textos(const QString& AId) const {
        TTextos t;
        for (const TSocioResumo& s : Itens())
            if (s.Id == AId)
                Linha(s, t.Descricao, t.Avatar, t.Selo, t.Cor);
        return t;
    }
    int Inicio() const { return Topo(); }
};

// A list of the kind T on a tenant of its own, shown offscreen.
template <typename T> struct TCena {
    TAmbienteServidor Ambiente;
    std::shared_ptr<TSessaoAjustavel> Sessao;
    TContexto Contexto;
    T Lista;
    QList<TSocioResumo> Escolhidos;

    explicit TCena(const TJson& ADocumentos)
        : Ambiente(ADocumentos), Sessao(std::make_shared<TSessaoAjustavel>(Ambiente.Sessao)),
          Contexto(Sessao), Lista(nullptr, Contexto) {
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

const QDate Hoje = QDate::currentDate();
const QDate EsteMes(Hoje.year(), Hoje.month(), 1);

std::string Data(const QDate& AData) {
    return AData.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// Members for the relations: born today 28 years ago (a leap year, for a 29 February), born on
// another day of this month, born next month, deceased born this month, and one marked in
// arrears without a birth date.
TJson Fichas() {
    const int outroDia = Hoje.day() == 1 ? 2 : 1;
    const auto ficha = [](const char* AId, const char* ANome, const QDate& ANascimento,
                          const char* ASituacao) {
        TJson d = {{"nome", ANome}, {"statusMatricula", ASituacao}, {"celular", "(91) 9000-0000"}};
        if (ANascimento.isValid())
            d["nascimento"] = Data(ANascimento);
        return Documento(QStringLiteral("representados/") + QLatin1String(AId), d);
    };
    return TJson::array({
        ficha("a1", "Ana Hoje", Hoje.addYears(-28), "Ativo"),
        ficha("a2", "Bia do Mês", QDate(1980, Hoje.month(), outroDia), "Ativo"),
        ficha("a3", "Caio Seguinte", QDate(1975, EsteMes.addMonths(1).month(), 10), "Ativo"),
        ficha("a4", "Dora Falecida", QDate(1950, Hoje.month(), outroDia), "Falecido"),
        ficha("a5", "Eva Devendo", QDate(), "Inadimplente"),
    });
}

QStringList Listados(TContexto& AContexto, const TRelacao& ARelacao, const QDate& AMes) {
    return Ids(AContexto.EmRelacao()->Listar(ARelacao, AMes, QString()));
}

// The demonstration members with their months, fixed seed and day.
TJson DocumentosDemo() {
    static const TDemo demo = GerarDemo(7, TDataDemo{Hoje.year(), Hoje.month(), Hoje.day()});
    TJson docs = TJson::array();
    for (const TDocumentoDemo& d : demo.Documentos)
        if (d.Caminho.rfind("representados/", 0) == 0 || d.Caminho.rfind("mensalidades/", 0) == 0)
            docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
    return docs;
}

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
    void acoes();
    void relacaoPorMes();
    void relacaoSemMes();
    void voltarATodos();
    void liberar();
    void relacoesDaDemo();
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

void TTesteListaSocios::acoes() {
    TCena<TListaSocios> cena(Entradas(3));
    QList<TIntencao> escolhidas;
    cena.Lista.AoEscolherAcao = [&](const TIntencao& I) { escolhidas << I; };
    const TIntencao novo =
        TIntencao::Nova(TDestino::dsNovoSocio, QStringLiteral("Novo sócio"),
                        QStringLiteral("Cadastrar sócio da entidade"), QStringLiteral("novo"));
    const TIntencao lista = TIntencao::Nova(TDestino::dsLista, QStringLiteral("Lista geral"),
                                            QString(), QStringLiteral("lista"));
    cena.Lista.Marcar(Id(1));
    cena.Lista.Filtrar({QStringLiteral("socio"), QStringLiteral("socio"), {novo, lista}, false});
    cena.Esperar();
    // Actions first, then members; the mark counts the actions.
    QCOMPARE(cena.Lista.Linhas(), 5);
    QCOMPARE(cena.Lista.Marcado(), 3);
    // Read aloud as painted: title, second line, badge.
    QCOMPARE(cena.Lista.Descrever(0),
             QStringLiteral("Novo sócio, Cadastrar sócio da entidade, Ação"));
    QCOMPARE(cena.Lista.Descrever(3),
             QStringLiteral("Sócio Teste ab, 000.000.000-01 Matrícula 001, Ativo"));
    QCOMPARE(cena.Lista.Descrever(5), QString());
    cena.Lista.Escolher(1);
    QCOMPARE(escolhidas.size(), 1);
    QCOMPARE(escolhidas.constFirst().Destino, TDestino::dsLista);
    QCOMPARE(cena.Lista.Marcado(), 3); // an action keeps the member marked
    cena.Lista.Escolher(4);
    QCOMPARE(Ids(cena.Escolhidos), QStringList{Id(2)});
    // Enter with several members selects the first member, not an action.
    cena.Lista.Marcar(QString());
    cena.Lista.Confirmar();
    QCOMPARE(cena.Lista.Marcado(), 2);
    // Without members, Enter takes the first action.
    cena.Lista.Filtrar({QStringLiteral("novo"), QString(), {novo}, true});
    QCOMPARE(cena.Lista.Linhas(), 1);
    QCOMPARE(cena.Lista.Aviso(), QString());
    cena.Lista.Confirmar();
    QCOMPARE(escolhidas.constLast().Destino, TDestino::dsNovoSocio);
    QCOMPARE(IconeDoDestino(TDestino::dsNovoSocio), TIcone::NovaPessoa);
    QCOMPARE(IconeDoDestino(TDestino::dsDefeso), TIcone::Calendario);
}

void TTesteListaSocios::relacaoPorMes() {
    TCena<TListaRelacoesAberta> cena(Fichas());
    const TRelacao* aniversarios =
        cena.Contexto.EmRelacao()->Relacoes().Achar(QStringLiteral("Aniversariantes do mês"));
    QVERIFY(aniversarios != nullptr);
    QVERIFY(cena.Lista.Escolha()->Opcoes().contains(aniversarios->Titulo()));
    cena.Lista.Escolha()->Escolher(aniversarios->Titulo());
    QCOMPARE(cena.Lista.Relacao(), aniversarios);
    cena.Esperar();
    QCOMPARE(cena.Lista.Mes(), EsteMes);
    QCOMPARE(Ids(cena.Lista.Itens()), Listados(cena.Contexto, *aniversarios, EsteMes));
    QStringList ordenados = Ids(cena.Lista.Itens());
    ordenados.sort();
    QCOMPARE(ordenados, (QStringList{"a1", "a2"}));
    QCOMPARE(cena.Lista.Resumo()->text(), TListaRelacoes::TextoDoMes(EsteMes) + " (2)");
    QVERIFY(cena.Lista.Resumo()->isVisible());
    QVERIFY(cena.Lista.Voltar()->isVisible() && cena.Lista.Proximo()->isVisible());
    QCOMPARE(cena.Lista.Inicio(), Escala(126));
    QCOMPARE(cena.Lista.Cartoes()->y(), Escala(126));
    // Born on today's day: the day in the avatar and "Hoje"; the support line of the relation.
    const auto hoje = cena.Lista.Textos(QStringLiteral("a1"));
    QCOMPARE(hoje.Avatar, QString::number(Hoje.day()));
    QCOMPARE(hoje.Selo, QStringLiteral("Hoje"));
    QCOMPARE(hoje.Cor, CorDestaque);
    QCOMPARE(hoje.Descricao, QStringLiteral("Faz 28 anos   (91) 9000-0000"));
    QCOMPARE(cena.Lista.Textos(QStringLiteral("a2")).Selo, QStringLiteral("Ativo"));

    cena.Lista.Avancar(1);
    cena.Esperar();
    QCOMPARE(Ids(cena.Lista.Itens()), QStringList{"a3"});
    QCOMPARE(cena.Lista.Resumo()->text(),
             TListaRelacoes::TextoDoMes(EsteMes.addMonths(1)) + " (1)");
    QCOMPARE(cena.Lista.Textos(QStringLiteral("a3")).Avatar, QStringLiteral("10"));
    QCOMPARE(cena.Lista.Textos(QStringLiteral("a3")).Selo, QStringLiteral("Ativo"));
    cena.Lista.Avancar(1);
    cena.Esperar();
    QVERIFY(cena.Lista.Itens().isEmpty());
    QCOMPARE(cena.Lista.Aviso(),
             "Ninguém em " + TListaRelacoes::TextoDoMes(EsteMes.addMonths(2)) + ".");
    // Choosing the relation again starts from the current month.
    cena.Lista.SetRelacao(aniversarios);
    QCOMPARE(cena.Lista.Mes(), EsteMes);
    QCOMPARE(TListaRelacoes::TextoDoMes(QDate(2026, 11, 1)), QStringLiteral("novembro de 2026"));
}

void TTesteListaSocios::relacaoSemMes() {
    TCena<TListaRelacoesAberta> cena(Fichas());
    const TRelacao* devendo =
        cena.Contexto.EmRelacao()->Relacoes().Achar(QStringLiteral("inadimplentes"));
    QVERIFY(devendo != nullptr);
    cena.Lista.SetRelacao(devendo);
    cena.Esperar();
    QCOMPARE(Ids(cena.Lista.Itens()), QStringList{"a5"});
    QCOMPARE(cena.Lista.Resumo()->text(), QStringLiteral("1 sócio"));
    QVERIFY(!cena.Lista.Voltar()->isVisible() && !cena.Lista.Proximo()->isVisible());
    QCOMPARE(cena.Lista.Textos(QStringLiteral("a5")).Descricao,
             QStringLiteral("Sem débito lançado   (91) 9000-0000"));
    // The text filter applies to the relation too.
    cena.Lista.Filtrar({QStringLiteral("ana"), QStringLiteral("ana"), {}, false});
    cena.Esperar();
    QVERIFY(cena.Lista.Itens().isEmpty());
    QCOMPARE(cena.Lista.Aviso(), QStringLiteral("Nada encontrado para \"ana\"."));
    QCOMPARE(cena.Lista.Resumo()->text(), QStringLiteral("0 sócios"));
}

void TTesteListaSocios::voltarATodos() {
    TJson docs = Fichas();
    for (const TJson& e : Entradas(2))
        docs.push_back(e);
    TCena<TListaRelacoesAberta> cena(docs);
    cena.Lista.SetRelacao(
        cena.Contexto.EmRelacao()->Relacoes().Achar(QStringLiteral("Aniversariantes do mês")));
    cena.Esperar();
    cena.Lista.Escolha()->Escolher(TListaRelacoes::Todos());
    QCOMPARE(cena.Lista.Relacao(), nullptr);
    cena.Esperar();
    // All members again come from the search entries, page by page.
    QCOMPARE(Ids(cena.Lista.Itens()), (QStringList{Id(0), Id(1)}));
    QVERIFY(!cena.Lista.Resumo()->isVisible());
    QVERIFY(!cena.Lista.Voltar()->isVisible());
    QCOMPARE(cena.Lista.Inicio(), Escala(86));
    QCOMPARE(cena.Lista.Escolha()->Texto(), TListaRelacoes::Todos());
    // None to none changes nothing and loads nothing.
    cena.Ambiente.Servidor.LimparRegistro();
    cena.Lista.SetRelacao(nullptr);
    QVERIFY(!cena.Lista.Carregando());
    QCOMPARE(cena.Lista.Itens().size(), 2);
}

void TTesteListaSocios::liberar() {
    TCena<TListaRelacoesAberta> cena(Fichas());
    const TRelacoes& relacoes = cena.Contexto.EmRelacao()->Relacoes();
    QVERIFY(cena.Lista.Escolha()->Opcoes().contains(QStringLiteral("Inadimplentes")));
    QCOMPARE(cena.Lista.Escolha()->Opcoes().constFirst(), TListaRelacoes::Todos());
    cena.Lista.SetRelacao(relacoes.Achar(QStringLiteral("Inadimplentes")));
    cena.Esperar();
    // Without the fee module the financial relations go, and the list back to all members.
    cena.Sessao->Negados.insert(TModulo::mdMensalidades);
    cena.Lista.Liberar();
    QCOMPARE(cena.Lista.Relacao(), nullptr);
    QCOMPARE(cena.Lista.Escolha()->Texto(), TListaRelacoes::Todos());
    QVERIFY(!cena.Lista.Escolha()->Opcoes().contains(QStringLiteral("Inadimplentes")));
    QVERIFY(!cena.Lista.Escolha()->Opcoes().contains(QStringLiteral("Adimplentes")));
    QCOMPARE(cena.Lista.Escolha()->Opcoes().size(), 1 + 8);
    // A relation still allowed stays.
    cena.Lista.SetRelacao(relacoes.Achar(QStringLiteral("RGP ativo")));
    cena.Lista.Liberar();
    QVERIFY(cena.Lista.Relacao() != nullptr);
    // Without the members module only "Todos os sócios" is left.
    cena.Sessao->Negados.insert(TModulo::mdSocios);
    cena.Lista.Liberar();
    QCOMPARE(cena.Lista.Escolha()->Opcoes(), QStringList{TListaRelacoes::Todos()});
    QCOMPARE(cena.Lista.Relacao(), nullptr);
}

void TTesteListaSocios::relacoesDaDemo() {
    TCena<TListaRelacoesAberta> cena(DocumentosDemo());
    const QList<const TRelacao*> relacoes =
        cena.Contexto.EmRelacao()->Relacoes().Liberadas(*cena.Sessao);
    QCOMPARE(relacoes.size(), 10);
    const QList<int> contagens = cena.Contexto.EmRelacao()->Contar(relacoes, EsteMes);
    for (int i = 0; i < relacoes.size(); ++i) {
        cena.Lista.SetRelacao(relacoes.at(i));
        cena.Esperar();
        const QString titulo = relacoes.at(i)->Titulo();
        QVERIFY2(cena.Lista.Aviso().isEmpty() || cena.Lista.Itens().isEmpty(), qPrintable(titulo));
        QVERIFY2(Ids(cena.Lista.Itens()) == Listados(cena.Contexto, *relacoes.at(i), EsteMes),
                 qPrintable(titulo));
        QVERIFY2(cena.Lista.Itens().size() == contagens.at(i), qPrintable(titulo));
    }
    QVERIFY(contagens.at(0) > 0); // the demo has birthdays in every month
}

QTEST_MAIN(TTesteListaSocios)
#include "tListaSocios.moc"
