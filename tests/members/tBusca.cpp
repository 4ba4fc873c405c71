// The global search against the local backend: the filter built for a typed text, the
// drop-down of actions and members above the bar, the bar's keys, the latest text winning over
// an older page, the page's own list filtered instead, choices with the name typed beside an
// action, outside clicks, and a user without the members module.

#include "app/uContexto.h"
#include "members/uBusca.h"
#include "members/uListaSocios.h"
#include "tests/apoio/uSessaoAjustavel.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uComponentes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <set>

Q_DECLARE_METATYPE(TDestino)

namespace {

TJson Entrada(const char* AId, const char* ANome, const char* ACpf) {
    const QString nome = QString::fromUtf8(ANome);
    const QString busca = FormaDeBusca(nome);
    TJson partes = TJson::array();
    for (const QString& parte : busca.split(QLatin1Char(' ')))
        partes.push_back(parte.toStdString());
    return Documento(QStringLiteral("search_index_representados/") + QString::fromLatin1(AId),
                     {{"nome", ANome},
                      {"nomeBusca", busca.toStdString()},
                      {"nomeParts", partes},
                      {"cpfDigits", ACpf},
                      {"statusMatricula", "Ativo"}});
}

TJson Socios() {
    return TJson::array({Entrada("s1", "Maria da Silva", "11122233344"),
                         Entrada("s2", "Maria Souza", "55566677788"),
                         Entrada("s3", "José Pereira", "99988877766"),
                         Entrada("s4", "Luzia Ramos", "12312312312")});
}

// Counts the key presses the search lets through to the edit.
class TTeclasPassadas : public QObject {
public:
    int Enter = 0;
    bool eventFilter(QObject*, QEvent* AEvento) override {
        if (AEvento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
                ++Enter;
        }
        return false;
    }
};

// A window with the bar at its foot, a button elsewhere and, when the test says so, a member
// list of the "page".
struct TCena {
    TAmbienteServidor Ambiente;
    std::shared_ptr<TSessaoAjustavel> Sessao;
    TContexto Contexto;
    QWidget Janela;
    TBarraBusca* Barra;
    TListaSocios* DaPagina;
    QPushButton* Botao;
    TTeclasPassadas Passadas;
    bool ComListaDaPagina = false;
    // A choice shows a page with its own list.
    bool ListaAoEscolher = false;
    QList<std::pair<TIntencao, TSocioResumo>> Escolhas;
    std::unique_ptr<TBusca> Busca;

    explicit TCena(std::set<TModulo> ANegados = {})
        : Ambiente(Socios()),
          Sessao(std::make_shared<TSessaoAjustavel>(Ambiente.Sessao, std::move(ANegados))),
          Contexto(Sessao), Barra(new TBarraBusca(&Janela)),
          DaPagina(new TListaSocios(&Janela, Contexto)), Botao(new QPushButton(&Janela)) {
        Janela.resize(1000, 700);
        Barra->setGeometry(0, 644, 1000, 56);
        DaPagina->setGeometry(20, 20, 400, 500);
        Botao->setGeometry(600, 20, 100, 30);
        // Installed before the search's own, so it sees only what the search lets pass.
        Barra->Edicao()->installEventFilter(&Passadas);
        Busca = std::make_unique<TBusca>(
            Barra, Contexto, [this] { return ComListaDaPagina ? DaPagina : nullptr; },
            [this](const TIntencao& AIntencao, const TSocioResumo& ASocio) {
                Escolhas << std::pair(AIntencao, ASocio);
                ComListaDaPagina = ComListaDaPagina || ListaAoEscolher;
            },
            [] {
                return QList<TDocumentoBuscavel>{
                    {QStringLiteral("Procuração"),
                     QStringLiteral("Procuração particular para o seguro-defeso")}};
            });
        Janela.show();
    }
    TListaSocios* Suspensa() const { return Busca->Suspensa(); }
    // Types ATexto as the user would, then lets the wait end at once and the page arrive.
    void Buscar(const QString& ATexto) {
        Barra->SetTexto(ATexto);
        Busca->AplicarAgora();
        Esperar();
    }
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Busca->Lista()->Carregando(), 20000); }
    void Tecla(Qt::Key ATecla) { QTest::keyClick(Barra->Edicao(), ATecla); }
    int Consultas() {
        int n = 0;
        const std::string tenant = Ambiente.Tenant.TenantId.toStdString();
        for (const TJson& p : Ambiente.Servidor.Registro())
            if (p.at("caminho") == "/v1/store/query" &&
                p.at("corpo").dump().find(tenant) != std::string::npos)
                ++n;
        return n;
    }
};

QStringList Ids(const QList<TSocioResumo>& ASocios) {
    QStringList ids;
    for (const TSocioResumo& s : ASocios)
        ids << s.Id;
    return ids;
}

QStringList Titulos(const QList<TIntencao>& AIntencoes) {
    QStringList titulos;
    for (const TIntencao& i : AIntencoes)
        titulos << i.Titulo;
    return titulos;
}

// Lets every background task end and delivers what it posted, timers aside.
void Assentar() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TTesteBusca : public QObject {
    Q_OBJECT

private slots:
    void filtro_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("semModuloDeSocios");
        QTest::addColumn<QStringList>("acoes");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("semSocios");
        QTest::newRow("um caractere") << "m" << false << QStringList{} << "" << false;
        QTest::newRow("dois caracteres, sem ações")
            << "ma" << false << QStringList{} << "ma" << false;
        // The relations of the arrears score by their description, after the best.
        QTest::newRow("mensalidade: o texto todo")
            << "mensalidade" << false
            << QStringList{"Mensalidades", "Adimplentes", "Inadimplentes", "Taxas do sócio"}
            << "mensalidade" << false;
        QTest::newRow("pessoa: o texto todo")
            << "Maria da Silva" << false << QStringList{} << "Maria da Silva" << false;
        QTest::newRow("novo Maria")
            << "novo Maria" << false << QStringList{"Novo sócio"} << "Maria" << false;
        QTest::newRow("CPF") << "123.456" << false << QStringList{} << "123.456" << false;
        QTest::newRow("só comando") << "novo" << false << QStringList{"Novo sócio"} << "" << true;
        QTest::newRow("documento")
            << "proc" << false << QStringList{"Procuração"} << "proc" << false;
        // Five relations of the RGP score, the one whose description names it first; no more
        // than five actions are listed.
        QTest::newRow("no máximo cinco ações")
            << "rgp" << false
            << QStringList{"RGP em análise", "RGP ativo", "RGP pendente", "RGP suspenso",
                           "RGP cancelado"}
            << "rgp" << false;
        QTest::newRow("sem o módulo de sócios")
            << "Maria da Silva" << true << QStringList{} << "Maria da Silva" << true;
    }
    void filtro() {
        QFETCH(QString, texto);
        QFETCH(bool, semModuloDeSocios);
        QFETCH(QStringList, acoes);
        QFETCH(QString, nome);
        QFETCH(bool, semSocios);
        TCena cena(semModuloDeSocios ? std::set{TModulo::mdSocios} : std::set<TModulo>{});
        const TFiltroSocios filtro = cena.Busca->Filtro(texto);
        QCOMPARE(filtro.Texto, texto);
        QCOMPARE(Titulos(filtro.Acoes), acoes);
        QCOMPARE(filtro.Nome, nome);
        QCOMPARE(filtro.SemSocios, semSocios);
    }

    void suspensa() {
        TCena cena;
        QVERIFY(!cena.Suspensa()->isVisible());
        QCOMPARE(cena.Busca->Lista(), cena.Suspensa());
        cena.Buscar(QStringLiteral("maria"));
        QVERIFY(cena.Suspensa()->isVisible());
        QCOMPARE(Ids(cena.Suspensa()->Itens()), (QStringList{"s1", "s2"}));
        QVERIFY(cena.Suspensa()->Acoes().isEmpty());
        // Above the bar, as wide as its box, as high as its rows.
        const QRect caixa = cena.Barra->Caixa();
        const QRect suspensa = cena.Suspensa()->geometry();
        QCOMPARE(suspensa.bottom() + 1, cena.Barra->y() - Escala(4));
        QCOMPARE(suspensa.left(), cena.Barra->x() + caixa.left());
        QCOMPARE(suspensa.width(), caixa.width());
        QCOMPARE(suspensa.height(), cena.Suspensa()->AlturaIdeal());
        QVERIFY(!cena.Suspensa()->mask().isEmpty());

        // Actions first; many rows stop at the height limit.
        cena.Buscar(QStringLiteral("rgp"));
        QCOMPARE(cena.Suspensa()->Acoes().size(), 5);
        QCOMPARE(cena.Suspensa()->geometry().height(),
                 std::min(cena.Suspensa()->AlturaIdeal(), Escala(384)));
        QCOMPARE(cena.Suspensa()->geometry().bottom() + 1, cena.Barra->y() - Escala(4));

        // The drop-down follows the bar.
        cena.Barra->setGeometry(0, 600, 800, 56);
        QCOMPARE(cena.Suspensa()->geometry().bottom() + 1, 600 - Escala(4));
        QCOMPARE(cena.Suspensa()->width(), cena.Barra->Caixa().width());

        // One character hides it; so does an emptied bar, at once.
        cena.Buscar(QStringLiteral("m"));
        QVERIFY(!cena.Suspensa()->isVisible());
        cena.Buscar(QStringLiteral("maria"));
        QVERIFY(cena.Suspensa()->isVisible());
        cena.Barra->SetTexto(QString());
        QVERIFY(!cena.Busca->Esperando());
        QVERIFY(!cena.Suspensa()->isVisible());
    }

    void espera() {
        TCena cena;
        cena.Barra->SetTexto(QStringLiteral("maria"));
        QVERIFY(cena.Busca->Esperando());
        QVERIFY(!cena.Suspensa()->isVisible());
        // The wait ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(cena.Suspensa()->isVisible(), 10000);
        cena.Esperar();
        QCOMPARE(Ids(cena.Suspensa()->Itens()), (QStringList{"s1", "s2"}));
    }

    void teclas() {
        TCena cena;
        cena.Buscar(QStringLiteral("maria"));
        QCOMPARE(cena.Suspensa()->Marcado(), -1);
        cena.Tecla(Qt::Key_Down);
        QCOMPARE(cena.Suspensa()->Marcado(), 0);
        cena.Tecla(Qt::Key_Down);
        cena.Tecla(Qt::Key_Down);
        QCOMPARE(cena.Suspensa()->Marcado(), 1);
        cena.Tecla(Qt::Key_Up);
        QCOMPARE(cena.Suspensa()->Marcado(), 0);
        cena.Tecla(Qt::Key_Return);
        QCOMPARE(cena.Escolhas.size(), 1);
        QCOMPARE(cena.Escolhas[0].first.Destino, TDestino::dsFicha);
        QCOMPARE(cena.Escolhas[0].second.Id, QStringLiteral("s1"));
        QVERIFY(cena.Barra->Texto().isEmpty());
        QVERIFY(!cena.Suspensa()->isVisible());
        QCOMPARE(cena.Passadas.Enter, 0);

        // Escape empties the bar and closes the drop-down.
        cena.Buscar(QStringLiteral("maria"));
        cena.Tecla(Qt::Key_Escape);
        QVERIFY(cena.Barra->Edicao()->text().isEmpty());
        QVERIFY(!cena.Suspensa()->isVisible());

        // Enter while the wait runs applies the text now and chooses the only member when its
        // page arrives.
        cena.Barra->SetTexto(QStringLiteral("luzia"));
        QVERIFY(cena.Busca->Esperando());
        cena.Tecla(Qt::Key_Enter);
        QVERIFY(!cena.Busca->Esperando());
        QTRY_COMPARE_WITH_TIMEOUT(cena.Escolhas.size(), 2, 20000);
        QCOMPARE(cena.Escolhas[1].second.Id, QStringLiteral("s4"));

        // With nothing open, the keys go on to the edit.
        cena.Tecla(Qt::Key_Return);
        cena.Tecla(Qt::Key_Down);
        QCOMPARE(cena.Passadas.Enter, 1);
        QCOMPARE(cena.Escolhas.size(), 2);
    }

    // A page of an older text that arrives after the bar changed is never shown.
    void textoMaisNovoVence() {
        TCena cena;
        cena.Buscar(QStringLiteral("maria"));
        cena.Barra->SetTexto(QStringLiteral("jose"));
        cena.Busca->AplicarAgora();
        // The page of "jose" is in flight when the text changes again.
        cena.Barra->SetTexto(QStringLiteral("luzia"));
        Assentar();
        QVERIFY(cena.Busca->Esperando());
        QCOMPARE(Ids(cena.Suspensa()->Itens()), (QStringList{"s1", "s2"}));
        cena.Busca->AplicarAgora();
        cena.Esperar();
        QCOMPARE(Ids(cena.Suspensa()->Itens()), QStringList{"s4"});
    }

    void listaDaPagina() {
        TCena cena;
        cena.ComListaDaPagina = true;
        cena.Buscar(QStringLiteral("mensalidade"));
        QCOMPARE(cena.Busca->Lista(), cena.DaPagina);
        QVERIFY(!cena.Suspensa()->isVisible());
        QCOMPARE(cena.DaPagina->Filtro().Texto, QStringLiteral("mensalidade"));
        QCOMPARE(Titulos(cena.DaPagina->Acoes()).first(), QStringLiteral("Mensalidades"));
        // Its action rows report through the search, with what was typed beside them.
        cena.DaPagina->Escolher(0);
        QCOMPARE(cena.Escolhas.size(), 1);
        QCOMPARE(cena.Escolhas[0].first.Destino, TDestino::dsMensalidades);
        QVERIFY(cena.Barra->Texto().isEmpty());
        // After the choice the page's list follows the emptied bar.
        cena.Esperar();
        QCOMPARE(cena.DaPagina->Filtro().Texto, QString());

        // A list that shows something else is brought back to the bar's text.
        cena.Buscar(QStringLiteral("maria"));
        cena.DaPagina->Filtrar({});
        cena.Esperar();
        cena.Busca->Sincronizar();
        cena.Esperar();
        QCOMPARE(cena.DaPagina->Filtro().Texto, QStringLiteral("maria"));
        QCOMPARE(Ids(cena.DaPagina->Itens()), (QStringList{"s1", "s2"}));
    }

    // A member chosen in the drop-down; when the page then shows its own list, the text goes on
    // filtering it.
    void socioEscolhido_data() {
        QTest::addColumn<bool>("paginaComLista"); // what the choice shows
        QTest::newRow("página sem lista") << false;
        QTest::newRow("página com lista") << true;
    }
    void socioEscolhido() {
        QFETCH(bool, paginaComLista);
        TCena cena;
        cena.ListaAoEscolher = paginaComLista;
        cena.Buscar(QStringLiteral("maria"));
        cena.Suspensa()->Escolher(1);
        QCOMPARE(cena.Escolhas.size(), 1);
        QCOMPARE(cena.Escolhas[0].first.Destino, TDestino::dsFicha);
        QCOMPARE(cena.Escolhas[0].second.Id, QStringLiteral("s2"));
        QVERIFY(!cena.Suspensa()->isVisible());
        QVERIFY(!cena.Busca->Esperando());
        if (!paginaComLista) {
            QVERIFY(cena.Barra->Texto().isEmpty());
            return;
        }
        QCOMPARE(cena.Barra->Texto(), QStringLiteral("maria"));
        cena.Esperar();
        QCOMPARE(cena.DaPagina->Filtro().Texto, QStringLiteral("maria"));
        QCOMPARE(Ids(cena.DaPagina->Itens()), (QStringList{"s1", "s2"}));
    }

    // An action chosen with Enter carries the name typed beside it.
    void acaoComNome_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<TDestino>("destino");
        QTest::addColumn<QString>("nome");
        QTest::newRow("mensalidade de Maria")
            << "mensalidade Maria" << TDestino::dsMensalidades << "Maria";
        QTest::newRow("novo sócio com nome")
            << "novo Joaquim Barros" << TDestino::dsNovoSocio << "Joaquim Barros";
        QTest::newRow("documento para alguém")
            << "procuração para Luzia Ramos" << TDestino::dsDocumento << "Luzia Ramos";
        QTest::newRow("só a ação") << "defeso" << TDestino::dsDefeso << "";
    }
    void acaoComNome() {
        QFETCH(QString, texto);
        QFETCH(TDestino, destino);
        QFETCH(QString, nome);
        TCena cena;
        cena.Buscar(texto);
        QVERIFY(cena.Suspensa()->isVisible());
        QVERIFY(cena.Suspensa()->Itens().isEmpty());
        cena.Tecla(Qt::Key_Return);
        QCOMPARE(cena.Escolhas.size(), 1);
        QCOMPARE(cena.Escolhas[0].first.Destino, destino);
        QCOMPARE(cena.Escolhas[0].first.Nome, nome);
        QVERIFY(cena.Escolhas[0].second.Id.isEmpty());
        QVERIFY(cena.Barra->Texto().isEmpty());
        QVERIFY(!cena.Suspensa()->isVisible());
    }

    // A press elsewhere closes the drop-down before what was pressed acts; the bar and the
    // drop-down keep it open.
    void cliqueFora() {
        TCena cena;
        bool abertaAoClicar = true;
        QObject::connect(cena.Botao, &QPushButton::clicked,
                         [&] { abertaAoClicar = cena.Suspensa()->isVisible(); });
        cena.Buscar(QStringLiteral("maria"));
        QTest::mouseClick(cena.Barra, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(cena.Suspensa()->isVisible());
        QCOMPARE(cena.Barra->Texto(), QStringLiteral("maria"));
        QTest::mouseClick(cena.Botao, Qt::LeftButton);
        QVERIFY(!abertaAoClicar);
        QVERIFY(!cena.Suspensa()->isVisible());
        QVERIFY(cena.Barra->Texto().isEmpty());
    }

    void semModuloDeSocios() {
        TCena cena({TModulo::mdSocios});
        cena.Ambiente.Servidor.LimparRegistro();
        cena.Buscar(QStringLiteral("mensalidade"));
        QVERIFY(cena.Suspensa()->isVisible());
        QCOMPARE(Titulos(cena.Suspensa()->Acoes()),
                 (QStringList{"Mensalidades", "Taxas do sócio"}));
        QVERIFY(cena.Suspensa()->Itens().isEmpty());
        cena.Buscar(QStringLiteral("Maria da Silva"));
        QVERIFY(cena.Suspensa()->Itens().isEmpty());
        QCOMPARE(cena.Consultas(), 0);
    }

    void focarELimpar() {
        TCena cena;
        QVERIFY(QTest::qWaitForWindowActive(&cena.Janela));
        cena.Busca->Focar(QStringLiteral("j"));
        QVERIFY(cena.Barra->Edicao()->hasFocus());
        QCOMPARE(cena.Barra->Texto(), QStringLiteral("j"));
        QVERIFY(cena.Busca->Esperando());
        QVERIFY(cena.Barra->Limpar()->isVisible());
        cena.Busca->Focar(QString());
        QCOMPARE(cena.Barra->Edicao()->selectedText(), QStringLiteral("j"));

        // Limpar empties without a search; the clear button empties and keeps the focus.
        cena.Buscar(QStringLiteral("maria"));
        cena.Busca->Limpar();
        QVERIFY(cena.Barra->Texto().isEmpty());
        QVERIFY(!cena.Busca->Esperando());
        QVERIFY(!cena.Suspensa()->isVisible());
        QVERIFY(!cena.Barra->Limpar()->isVisible());
        cena.Barra->SetTexto(QStringLiteral("maria"));
        cena.Botao->setFocus();
        cena.Barra->Limpar()->Clicar();
        QVERIFY(cena.Barra->Texto().isEmpty());
        QVERIFY(cena.Barra->Edicao()->hasFocus());
    }
};

QTEST_MAIN(TTesteBusca)
#include "tBusca.moc"
