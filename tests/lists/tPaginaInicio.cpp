// The home page: the greeting by the hour, the tiles each kind of user gets, their numbers on
// the demonstration data against the relation and fee services, one store read for two visits
// within the cache age, the refresh, a failed read, clicks, painting and layout.

#include "app/uContexto.h"
#include "fees/uMensalidades.h"
#include "lists/uPaginaInicio.h"
#include "lists/uRelacoes.h"
#include "records/uMeses.h"
#include "server/uDemo.h"
#include "tests/apoio/uSessaoAjustavel.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uComponentes.h"

#include <QtTest>

#include <memory>

// Lets the enum travel through a QVariant, as the test data column in clique_data() and its QFETCH
// require. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TDestino)

namespace {

QDate Hoje() {
    return QDate::currentDate();
}

// The demo's members and months in a tenant of their own, with users of three kinds.
struct TAmbienteDemo {
    TServidorTeste Servidor;
    TTenantTeste Tenant;

    TAmbienteDemo() {
        // Nothing that uses this environment can work without the backend, so qFatal ends the
        // whole run instead of letting each test fail in its own way.
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        // The data is generated for today, because birthdays, ages and overdue charges are judged
        // against the current date.
        const TDemo demo = GerarDemo(7, TDataDemo{Hoje().year(), Hoje().month(), Hoje().day()});
        TJson docs = TJson::array();
        for (const TDocumentoDemo& d : demo.Documentos)
            if (d.Caminho.rfind("representados/", 0) == 0 ||
                d.Caminho.rfind("mensalidades/", 0) == 0)
                docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
        // The administrator sees every tile; the other two users can each read one module, so
        // falha() can fail the member counts and the financial summary apart.
        Tenant = Servidor.NovoTenant({{QStringLiteral("admin"), QStringLiteral("administrador")},
                                      {QStringLiteral("socios"),
                                       QStringLiteral("operador"),
                                       {QStringLiteral("representados.ler")}},
                                      {QStringLiteral("taxas"),
                                       QStringLiteral("operador"),
                                       {QStringLiteral("mensalidades.ler")}}},
                                     docs);
    }
    // Each call builds its own client and session, so two scenes, or a scene and the services it
    // is checked against, don't share a session object.
    std::shared_ptr<ISessao> Sessao(const char* ALogin) {
        auto api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
        const TUsuarioTeste& u = Tenant.Usuario(QString::fromLatin1(ALogin));
        return std::make_shared<TSessao>(api, Tenant.Codigo, u.Login, u.Senha);
    }
    // Queries of this tenant's collection since the log was last cleared.
    int Consultas(const char* AColecao) {
        int n = 0;
        // The slash makes the whole last part of the path match, not just its ending.
        const QString fim = QLatin1Char('/') + QString::fromLatin1(AColecao);
        // The log belongs to the server and not to the tenant, so a query counts only if its body
        // mentions this tenant's id.
        for (const TJson& r : Servidor.Registro())
            if (r["caminho"] == "/v1/store/query" && r["corpo"].is_object() &&
                QString::fromStdString(r["corpo"].value("caminho", std::string())).endsWith(fim) &&
                r["corpo"].dump().find(Tenant.TenantId.toStdString()) != std::string::npos)
                ++n;
        return n;
    }
};

// Built on first use, so tests that rely on SessaoSemServidor() alone don't start the backend.
TAmbienteDemo& Ambiente() {
    static TAmbienteDemo ambiente;
    return ambiente;
}

// A home page of one user, shown offscreen at the size the main window gives it.
struct TCena {
    // The order of these members matters: they are initialised as declared, the context takes the
    // session and the page takes the context. The page comes last and so is destroyed first, while
    // the context and the list its callback writes to still exist.
    std::shared_ptr<TSessaoAjustavel> Sessao;
    TContexto Contexto;
    QList<std::pair<TDestino, QString>> Navegou;
    TPaginaInicio Pagina;

    // The session is wrapped so that a test can deny modules later through Sessao->Negados. The
    // callback captures this, so a scene must stay where it was built and not be copied or moved.
    explicit TCena(std::shared_ptr<ISessao> ASessao)
        : Sessao(std::make_shared<TSessaoAjustavel>(std::move(ASessao))), Contexto(Sessao),
          Pagina(nullptr, Contexto, [this](TDestino ADestino, const QString& ATitulo) {
              Navegou << std::pair(ADestino, ATitulo);
          }) {
        Pagina.resize(1050, 704);
        Pagina.show();
    }
    // Makes one visit to the page and returns once its numbers have been read or have failed.
    // Tests that only look at tiles, clicks or layout don't call it.
    void Mostrar() {
        Pagina.Mostrar();
        Esperar();
    }
    // The macro keeps running the event loop while it waits, which lets the page receive its
    // results; a plain sleep would block them.
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Pagina.Carregando(), 30000); }
    // Captions and values both follow the order of the page's tiles, so comparing the lists checks
    // the order as well as the content.
    QStringList Captions() const {
        QStringList c;
        for (const TIndicador* i : Pagina.Indicadores())
            c << i->Caption();
        return c;
    }
    QStringList Valores() const {
        QStringList v;
        for (const TIndicador* i : Pagina.Indicadores())
            v << i->Valor();
        return v;
    }
};

// A session made from a ready credential with no client behind it. It can answer who the user is
// and what they may do, but can't read the store, so its scenes must not call Mostrar().
std::shared_ptr<ISessao> SessaoSemServidor(const QStringList& APermissoes) {
    TCredencial credencial;
    credencial.TenantId = QStringLiteral("t1");
    credencial.UsuarioId = QStringLiteral("u1");
    credencial.Nome = QStringLiteral("Ana Souza");
    credencial.Perfil = QStringLiteral("operador");
    credencial.Permissoes = APermissoes;
    return std::make_shared<TSessao>(nullptr, credencial, QStringLiteral("Colônia Z-1"));
}

// These captions are in the order of the tiles. The relations come before the two tiles on fee
// payment and the RGP group after them, which is why the lists are kept apart.
const QStringList Relacoes = {"Aniversariantes do mês", "Mulheres aptas à aposentadoria (55+)",
                              "Homens aptos à aposentadoria (60+)"};
const QStringList Rgp = {"RGP ativo", "RGP pendente", "RGP suspenso", "RGP cancelado",
                         "RGP em análise"};
const QStringList Financeiros = {"Cobranças abertas", "Cobranças vencidas", "Total recebido",
                                 "Saldo em aberto"};

} // namespace

class TTestePaginaInicio : public QObject {
    Q_OBJECT

private slots:
    // Each limit is tested on the minute itself and on the one before it. The evening greeting
    // runs past midnight, from 18:00 to 04:59.
    void saudacao_data() {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QString>("saudacao");
        QTest::newRow("05:00") << QTime(5, 0) << "Bom dia";
        QTest::newRow("11:59") << QTime(11, 59) << "Bom dia";
        QTest::newRow("12:00") << QTime(12, 0) << "Boa tarde";
        QTest::newRow("17:59") << QTime(17, 59) << "Boa tarde";
        QTest::newRow("18:00") << QTime(18, 0) << "Boa noite";
        QTest::newRow("00:00") << QTime(0, 0) << "Boa noite";
        QTest::newRow("04:59") << QTime(4, 59) << "Boa noite";
    }
    void saudacao() {
        QFETCH(QTime, hora);
        QFETCH(QString, saudacao);
        QCOMPARE(TPaginaInicio::Saudacao(hora), saudacao);
    }

    // A user without any module still gets the greeting with their name and the subtitle.
    void cabecalho() {
        TCena cena(SessaoSemServidor({}));
        QCOMPARE(cena.Pagina.Titulo()->text(),
                 TPaginaInicio::Saudacao(QTime::currentTime()) + QStringLiteral(", Ana Souza"));
        QCOMPARE(cena.Pagina.Subtitulo()->text(), QStringLiteral("Resumo da entidade"));
    }

    // Groups of three digits are split by a dot, so 1234567 gives 1.234.567; a minus sign stays in
    // front and doesn't count as a digit.
    void inteiro_data() {
        QTest::addColumn<int>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("três dígitos") << 999 << "999";
        QTest::newRow("milhar") << 1234 << "1.234";
        QTest::newRow("milhão") << 1234567 << "1.234.567";
        QTest::newRow("negativo") << -1234 << "-1.234";
    }
    void inteiro() {
        QFETCH(int, valor);
        QFETCH(QString, texto);
        QCOMPARE(TPaginaInicio::Inteiro(valor), texto);
    }

    // For each set of permissions: the tiles in order, those that open something, and the group
    // headings. A group whose tiles are all denied loses its heading too.
    void indicadores_data() {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("clicaveis");
        QTest::addColumn<QStringList>("grupos");
        // Of the four financial tiles only the overdue charges open something, as they lead to a
        // relation of members.
        QTest::newRow("sócios e mensalidades")
            << QStringList{"representados.ler", "mensalidades.ler"}
            << QStringList{"Sócios cadastrados"} + Relacoes +
                   QStringList{"Adimplentes", "Inadimplentes"} + Rgp + Financeiros
            << QStringList{"Sócios cadastrados"} + Relacoes +
                   QStringList{"Adimplentes", "Inadimplentes"} + Rgp +
                   QStringList{"Cobranças vencidas"}
            << QStringList{"Sócios", "Mensalidades", "Registro de pesca (RGP)", "Financeiro"};
        // "Adimplentes" and "Inadimplentes" disappear here and in the next row, since they need
        // both permissions: they count members by their fees.
        QTest::newRow("só sócios") << QStringList{"representados.ler"}
                                   << QStringList{"Sócios cadastrados"} + Relacoes + Rgp
                                   << QStringList{"Sócios cadastrados"} + Relacoes + Rgp
                                   << QStringList{"Sócios", "Registro de pesca (RGP)"};
        QTest::newRow("só mensalidades") << QStringList{"mensalidades.ler"} << Financeiros
                                         << QStringList{} << QStringList{"Financeiro"};
        QTest::newRow("nenhum módulo")
            << QStringList{} << QStringList{} << QStringList{} << QStringList{};
    }
    void indicadores() {
        QFETCH(QStringList, permissoes);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, clicaveis);
        QFETCH(QStringList, grupos);
        TCena cena(SessaoSemServidor(permissoes));
        QCOMPARE(cena.Captions(), captions);
        QStringList abrem, cabecalhos;
        for (const TIndicador* i : cena.Pagina.Indicadores()) {
            // No read has been started, so each tile still shows its waiting text.
            QCOMPARE(i->Valor(), QStringLiteral("..."));
            if (i->Abre())
                abrem << i->Caption();
            // Only tiles that open something can be reached with Tab; the others would be dead
            // stops for the keyboard.
            QCOMPARE(i->focusPolicy(), i->Abre() ? Qt::TabFocus : Qt::NoFocus);
        }
        QCOMPARE(abrem, clicaveis);
        for (const TRotulo* g : cena.Pagina.Grupos())
            cabecalhos << g->text();
        QCOMPARE(cabecalhos, grupos);
        // With no tiles there is nothing to refresh, so the button is hidden. isVisibleTo() asks
        // about the button within its page, whatever the state of the window.
        QCOMPARE(cena.Pagina.BotaoAtualizar()->isVisibleTo(&cena.Pagina), !captions.isEmpty());
        QCOMPARE(cena.Pagina.BotaoAtualizar()->toolTip(), QStringLiteral("Atualizar os números"));
    }

    // The numbers are those of the relation and fee services on the same data.
    void numerosDaDemo() {
        TCena cena(Ambiente().Sessao("admin"));
        cena.Mostrar();
        // The expected numbers come from services on a session of their own, not from what the
        // page has already read.
        const auto sessao = Ambiente().Sessao("admin");
        TRelacaoServico relacoes(sessao);
        // The null entry stands for all members and matches the first tile. The relations the
        // session allows follow in catalogue order, which has to be the order of the tiles.
        QList<const TRelacao*> contadas{nullptr};
        contadas << relacoes.Relacoes().Liberadas(*sessao);
        const QList<int> contagens = relacoes.Contar(contadas, Hoje());
        const TResumoFinanceiro resumo = TMensalidadeServico(sessao).Resumo();
        QStringList esperados;
        for (int n : contagens)
            esperados << TPaginaInicio::Inteiro(n);
        // The financial tiles come last: two counts written as whole numbers, then two amounts
        // written as money.
        esperados << TPaginaInicio::Inteiro(resumo.Abertas)
                  << TPaginaInicio::Inteiro(resumo.Vencidas) << FormatarValor(resumo.Recebido)
                  << FormatarValor(resumo.EmAberto);
        QCOMPARE(cena.Valores(), esperados);
        // The demo has members in arrears, money received and money owed.
        QVERIFY(contagens.first() > 0);
        QVERIFY(resumo.Vencidas > 0);
        QVERIFY(resumo.Recebido.Positivo());
        QVERIFY(cena.Pagina.Aviso()->text().isEmpty());
    }

    // Two visits within the cache age read the store once; the refresh reads again.
    void cacheEAtualizar() {
        TCena cena(Ambiente().Sessao("admin"));
        // Cleared after the scene is built, so that the counts below start with the first visit.
        Ambiente().Servidor.LimparRegistro();
        cena.Mostrar();
        const QStringList valores = cena.Valores();
        const int socios = Ambiente().Consultas("representados");
        const int mensalidades = Ambiente().Consultas("mensalidades");
        QCOMPARE(socios, 1);
        // The fees may take more than one query, so only the members' count is fixed; the later
        // checks compare with the number found here.
        QVERIFY(mensalidades > 0);
        cena.Mostrar();
        QCOMPARE(Ambiente().Consultas("representados"), socios);
        QCOMPARE(Ambiente().Consultas("mensalidades"), mensalidades);
        QCOMPARE(cena.Valores(), valores);

        // The click puts the waiting text back at once, and the loop below sees it because no
        // events have run in between.
        cena.Pagina.BotaoAtualizar()->Clicar();
        for (const QString& valor : cena.Valores())
            QCOMPARE(valor, QStringLiteral("..."));
        cena.Esperar();
        QCOMPARE(cena.Valores(), valores);
        // The log wasn't cleared after the first visit, so the totals cover both reads: one query
        // for the members, then one more, makes 2.
        QCOMPARE(Ambiente().Consultas("representados"), 2 * socios);
        QCOMPARE(Ambiente().Consultas("mensalidades"), 2 * mensalidades);
    }

    // A failed read leaves "-" in its tiles and says why; the page stays usable.
    void falha_data() {
        QTest::addColumn<QString>("usuario");
        QTest::newRow("contagens") << "socios";
        QTest::newRow("resumo financeiro") << "taxas";
    }
    void falha() {
        QFETCH(QString, usuario);
        TCena cena(Ambiente().Sessao(qPrintable(usuario)));
        // From here each store query is answered with status 503 and this error body, whose
        // message the page must show as it is.
        Ambiente().Servidor.Falha(
            {{"caminho", "/v1/store/query"},
             {"status", 503},
             {"corpo", {{"error", {{"code", "unavailable"}, {"message", "Servidor ocupado."}}}}}});
        // Returning from here also proves that a failed read ends the loading state.
        cena.Mostrar();
        // Removed before the retry below, which has to succeed; the rule would also reach later
        // tests, as the server is shared.
        Ambiente().Servidor.LimparFalhas();
        // The loop would pass without checking anything if there were no tiles.
        QVERIFY(!cena.Valores().isEmpty());
        for (const QString& valor : cena.Valores())
            QCOMPARE(valor, QStringLiteral("-"));
        QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Servidor ocupado."));
        QVERIFY(cena.Pagina.Aviso()->isVisibleTo(&cena.Pagina));

        // The old message goes away as soon as the new read starts, not when it ends.
        cena.Pagina.Atualizar();
        QVERIFY(cena.Pagina.Aviso()->text().isEmpty());
        cena.Esperar();
        for (const QString& valor : cena.Valores())
            QVERIFY2(valor != QStringLiteral("-") && valor != QStringLiteral("..."),
                     qPrintable(valor));
        QVERIFY(cena.Pagina.Aviso()->text().isEmpty());
    }

    // The tiles are rebuilt when the permissions change, and only then.
    void permissoesMudam() {
        TCena cena(Ambiente().Sessao("admin"));
        cena.Mostrar();
        // The address of the first tile tells whether the tiles were rebuilt: the same object
        // after a second visit means that they were kept. It isn't used after the permissions
        // change, when the old tiles may be gone.
        const TIndicador* primeiro = cena.Pagina.Indicadores().first();
        cena.Mostrar();
        QCOMPARE(cena.Pagina.Indicadores().first(), primeiro);
        // The session object stays the same and only its answer for this module changes, so the
        // page has to compare permissions at each visit.
        cena.Sessao->Negados = {TModulo::mdMensalidades};
        cena.Mostrar();
        QCOMPARE(cena.Captions(), QStringList{"Sócios cadastrados"} + Relacoes + Rgp);
        // The rebuilt tiles must also receive their numbers and not stay on the waiting text.
        for (const QString& valor : cena.Valores())
            QVERIFY(valor != QStringLiteral("..."));
    }

    // A relation passes its title along, while the tile for all members passes an empty one. In
    // the row that doesn't navigate, the destination and title only fill the columns and aren't
    // compared.
    void clique_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("navega");
        QTest::addColumn<TDestino>("destino");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("todos os sócios")
            << "Sócios cadastrados" << true << TDestino::dsSocios << "";
        QTest::newRow("relação") << "Aniversariantes do mês" << true << TDestino::dsRelacao
                                 << "Aniversariantes do mês";
        QTest::newRow("vencidas abre os inadimplentes")
            << "Cobranças vencidas" << true << TDestino::dsRelacao << "Inadimplentes";
        QTest::newRow("total recebido não abre")
            << "Total recebido" << false << TDestino::dsInicio << "";
    }
    void clique() {
        QFETCH(QString, caption);
        QFETCH(bool, navega);
        QFETCH(TDestino, destino);
        QFETCH(QString, titulo);
        TCena cena(SessaoSemServidor({"representados.ler", "mensalidades.ler"}));
        TIndicador* indicador = cena.Pagina.Indicador(caption);
        QVERIFY(indicador != nullptr);
        QTest::mouseClick(indicador, Qt::LeftButton);
        // Nothing more to check for a tile that opens nothing: the click must leave the list of
        // navigations empty.
        if (!navega) {
            QVERIFY(cena.Navegou.isEmpty());
            return;
        }
        QCOMPARE(cena.Navegou.size(), 1);
        QCOMPARE(cena.Navegou[0].first, destino);
        QCOMPARE(cena.Navegou[0].second, titulo);
        // The keyboard opens it too.
        indicador->setFocus();
        QTest::keyClick(indicador, Qt::Key_Return);
        // Two in all: the mouse click above and this key.
        QCOMPARE(cena.Navegou.size(), 2);
    }

    // Without the members module the overdue charges open nothing.
    void vencidasSemSocios() {
        // The overdue charges lead to the relation "Inadimplentes", which belongs to the members
        // module. The click is tried as well, so that the tile is shown to do nothing and not just
        // to say so.
        TCena cena(SessaoSemServidor({"mensalidades.ler"}));
        TIndicador* vencidas = cena.Pagina.Indicador(QStringLiteral("Cobranças vencidas"));
        QVERIFY(!vencidas->Abre());
        QTest::mouseClick(vencidas, Qt::LeftButton);
        QVERIFY(cena.Navegou.isEmpty());
    }

    void layout() {
        TCena cena(SessaoSemServidor({"representados.ler", "mensalidades.ler"}));
        const QRect area = cena.Pagina.AreaUtil();
        // Five tiles and the four gaps between them share the width, up to 260 a tile. At a scale
        // of one, an area 1000 wide gives (1000 - 48) / 5 = 190.
        const int largura = std::min(Escala(260), (area.width() - 4 * Escala(12)) / 5);
        // With both modules the tiles are 0 to 3 for the members, 4 and 5 for the monthly fees, 6
        // to 10 for the RGP and 11 to 14 for the financial group; the headings are 0 to 3 in the
        // same order.
        const QList<TIndicador*>& t = cena.Pagina.Indicadores();
        const QList<TRotulo*>& g = cena.Pagina.Grupos();
        // "Sócios": heading, then four tiles on one row.
        QCOMPARE(g[0]->geometry().topLeft(), area.topLeft());
        // The heading takes the first 28 units of a group, and the tiles below it are 84 high.
        QCOMPARE(t[0]->geometry(),
                 QRect(area.left(), area.top() + Escala(28), largura, Escala(84)));
        QCOMPARE(t[3]->x(), area.left() + 3 * (largura + Escala(12)));
        QCOMPARE(t[3]->y(), t[0]->y());
        // The next group starts 12 + 18 below the last row, its tiles under its heading.
        QCOMPARE(g[1]->y(), t[3]->geometry().bottom() + 1 + Escala(12) + Escala(18));
        QCOMPARE(t[4]->y(), g[1]->y() + Escala(28));
        QCOMPARE(t[4]->x(), area.left());
        // Five RGP tiles fill one row; the financial group follows.
        QCOMPARE(t[10]->y(), t[6]->y());
        QCOMPARE(t[10]->x(), area.left() + 4 * (largura + Escala(12)));
        // The same distance as above, 12 + 18 = 30. QRect::bottom() is the last row inside the
        // rectangle, hence the + 1 wherever a distance is measured from it.
        QCOMPARE(g[3]->y(), t[10]->geometry().bottom() + 1 + Escala(30));
        // The error label 14 below the last row; the refresh button at the top right.
        QCOMPARE(cena.Pagina.Aviso()->y(), t.last()->geometry().bottom() + 1 + Escala(14));
        // right() is also inside the rectangle, so right() + 1 - 36 puts the button's right edge
        // exactly on that of the area.
        QCOMPARE(cena.Pagina.BotaoAtualizar()->geometry(),
                 QRect(area.right() + 1 - Escala(36), Escala(30), Escala(36), Escala(36)));
    }

    void pintura_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("vencidas") << "Cobranças vencidas" << CorErro;
        QTest::newRow("recebido") << "Total recebido" << CorSucesso;
        QTest::newRow("inadimplentes") << "Inadimplentes" << CorAlerta;
        QTest::newRow("adimplentes") << "Adimplentes" << CorSucesso;
        QTest::newRow("RGP cancelado") << "RGP cancelado" << CorErro;
        QTest::newRow("outro") << "Sócios cadastrados" << CorApoio;
    }
    // The value's colour goes by the caption, so it is already right while the tile shows the
    // waiting text, which is also what its accessible name reads out.
    void pintura() {
        QFETCH(QString, caption);
        QFETCH(QColor, cor);
        TCena cena(SessaoSemServidor({"representados.ler", "mensalidades.ler"}));
        TIndicador* indicador = cena.Pagina.Indicador(caption);
        QCOMPARE(indicador->CorDoValor(), cor);
        QCOMPARE(indicador->NomeAcessivel(), caption + QStringLiteral(": ..."));
        // White box; the pointer over a tile that opens something fills it.
        const QPoint meio(indicador->width() / 2, indicador->height() - Escala(4));
        QCOMPARE(DesenharEmImagem(*indicador).pixelColor(meio), CorBranca);
        // The enter event is sent by hand, so the result doesn't depend on where the real pointer
        // is. "Total recebido" is the row that opens nothing and must stay white.
        QEnterEvent entrou(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(indicador, &entrou);
        QCOMPARE(DesenharEmImagem(*indicador).pixelColor(meio),
                 indicador->Abre() ? CorSelecao : CorBranca);
    }

    // A long amount shrinks its font instead of being cut.
    void valorLongo() {
        TIndicador indicador;
        indicador.SetCaption(QStringLiteral("Total recebido"));
        indicador.resize(Escala(200), Escala(84));
        indicador.SetValor(QStringLiteral("12"));
        // The full size, used whenever the value fits.
        QCOMPARE(indicador.TamanhoDoValor(), 18.0);
        indicador.SetValor(QStringLiteral("R$ 1.234.567,89"));
        const qreal tamanho = indicador.TamanhoDoValor();
        QVERIFY(tamanho < 18.0);
        QVERIFY(tamanho >= 10.0);
        // The text is measured in the very font the tile chose and must fit its width less 24
        // units of margin.
        QVERIFY(QFontMetrics(FonteTema(tamanho, true)).horizontalAdvance(indicador.Valor()) <=
                indicador.width() - Escala(24));
        // Too long even for the smallest size: the font stops at 10 instead of shrinking until it
        // can't be read.
        indicador.SetValor(QStringLiteral("R$ 123.456.789.012.345.678,90"));
        QCOMPARE(indicador.TamanhoDoValor(), 10.0);
    }
};

// Widgets are created, shown and painted here, so the test needs a full application object, unlike
// the list's test, which runs without one.
QTEST_MAIN(TTestePaginaInicio)
#include "tPaginaInicio.moc"
