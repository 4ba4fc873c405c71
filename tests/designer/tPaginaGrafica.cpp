// The designs page against a local backend of its own (the official designs are shared by
// every tenant of it): the rows and their origins, the selection across reloads, the preview
// and its images, new designs, personalising, deleting and going back to the official design,
// and printing a design for a member to PDF through the preview window.

#include "app/uContexto.h"
#include "designer/uFormEscolha.h"
#include "designer/uFormGrafica.h"
#include "designer/uPaginaGrafica.h"
#include "members/uListaSocios.h"
#include "report/ui/uFormPrevia.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ids of the two official designs that initTestCase() writes and semModelos() deletes. They live
// outside any tenant, so the tests between those two count on finding both: an entity with no
// designs of its own lists exactly 2 rows.
const QString OficialCartao = QStringLiteral("oficial_cartao");
const QString OficialFicha = QStringLiteral("oficial_ficha");

// One text field as a design element. Position and size are fractions of the face, so 0.05 with a
// width of 0.9 leaves 5 % free on each side. AConteudo may hold a placeholder such as {{nome}}.
TJson Campo(const char* AId, const char* AConteudo) {
    return {{"id", AId},     {"tipo", "campo"},  {"x", 0.05},
            {"y", 0.3},      {"largura", 0.9},   {"altura", 0.2},
            {"conteudo", AConteudo}, {"estilo", {{"fontSize", 10}}}};
}

// A null AVerso leaves the key "elementosVerso" out altogether, while an empty array writes it
// with no elements. The tests use both forms, and neither counts as a back worth showing: the face
// switch stays hidden for both. AVersao matters for official designs, whose number is compared
// with the one noted in an entity's copy.
TJson Desenho(const char* ANome, const char* ATipo, TJson AFrente, TJson AVerso = nullptr,
              int AVersao = 1) {
    TJson d = {{"nome", ANome},
               {"tipo", ATipo},
               {"versao", AVersao},
               {"atualizadoEm", "2025-01-10T14:00:00.000"},
               {"pagina", {{"larguraMm", 95}, {"alturaMm", 54}}},
               {"elementosFrente", std::move(AFrente)}};
    if (!AVerso.is_null())
        d["elementosVerso"] = std::move(AVerso);
    return d;
}

// A member takes two documents under the same id: the record itself and its entry in the search
// index. They can be removed separately, which socioSumiu() uses to offer a member in the chooser
// whose record no longer exists.
TJson Socio(const char* AId, const char* ANome, const char* ABusca) {
    return TJson::array(
        {Documento(QStringLiteral("representados/") + QString::fromLatin1(AId),
                   {{"nome", ANome}, {"cpf", "529.982.247-25"}}),
         Documento(QStringLiteral("search_index_representados/") + QString::fromLatin1(AId),
                   {{"representadoId", AId},
                    {"nome", ANome},
                    {"nomeBusca", ABusca},
                    {"nomeParts", TJson::array({"x"})},
                    {"cpfDigits", "52998224725"},
                    {"statusMatricula", "Ativo"}})});
}

// Flattens lists of documents into the single array TCena takes, keeping their order. Socio()
// already returns a list, so it cannot be put beside a single Documento() without this.
TJson Juntar(std::initializer_list<TJson> AListas) {
    TJson todos = TJson::array();
    for (const TJson& lista : AListas)
        for (const TJson& d : lista)
            todos.push_back(d);
    return todos;
}

// What the page asked the designer to open.
struct TAberto {
    // Gravado is the time stamp the page hands over with the design. For a stored design it is the
    // document's "atualizadoEm"; for a new one it is empty.
    QString Id, Nome, Gravado;
    bool Novo = false;
    TTipoModelo Tipo = TTipoModelo::tmCarteirinha;
};

// A page on a tenant of its own, shown offscreen; the designer is replaced by a note of what
// it was asked to open, answering ASalvou.
struct TCena {
    // The order of these members matters: Contexto is built from the session in Ambiente and
    // Pagina from Contexto, and C++ initialises members in declaration order. Destruction runs the
    // other way, so the page goes before the context and the session it refers to.
    TAmbienteServidor Ambiente;
    TContexto Contexto;
    // Shared with the context, so a test can set the answers and callbacks here and read back the
    // questions and warnings the page raised.
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    TPaginaGrafica Pagina;
    QList<TAberto> Abertos;
    // With false the page takes it that nothing was stored and does not reload. novo() needs the
    // other answer and installs a callback of its own.
    bool Salvou = false;

    explicit TCena(const TJson& ADocumentos)
        : Ambiente(ADocumentos), Contexto(Ambiente.Sessao), Pagina(nullptr, Contexto) {
        // The scripted dialogs and the AoEditar callback are in place before the page is shown or
        // loads, so no real dialog or designer window can open and block the test.
        Contexto.DefinirDialogos(Caixas);
        // The model arrives by unique_ptr and dies with this call, so what the tests check later
        // is copied into a TAberto first.
        Pagina.AoEditar = [this](std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado,
                                 bool ANovo) {
            Abertos << TAberto{AModelo->Id(), AModelo->Nome(), AGravado, ANovo, AModelo->Tipo()};
            return Salvou;
        };
        Pagina.resize(1100, 700);
        Pagina.show();
    }
    // Mostrar() only starts the load and returns. Tests that look at the state during a load call
    // Mostrar() and Esperar() themselves instead of this.
    void Carregar() {
        Pagina.Mostrar();
        Esperar();
    }
    // The macro runs the event loop while it polls, which lets the replies of the backend arrive.
    // It stops as soon as Carregando() is false and fails after 20 seconds.
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Pagina.Carregando(), 20000); }
    // Each row as "name | origin", so one comparison covers the names, the origins and the order
    // of the list.
    QStringList Linhas() const {
        QStringList linhas;
        for (const TItemGrafica& i : Pagina.Itens())
            linhas << i.Nome + QStringLiteral(" | ") + TPaginaGrafica::Origem(i);
        return linhas;
    }
    // The id of the selected row, or an empty string when nothing is selected. Tests compare ids
    // because a row's index changes when rows are added or removed before it.
    QString IdAtual() const {
        const int i = Pagina.Selecionado();
        return i >= 0 ? Pagina.Itens()[i].Id : QString();
    }
    // Gives -1 for an id that is not listed. Selecionar(-1) clears the selection, so a wrong id
    // passed on from here shows up as an empty selection, not as some other row.
    int Indice(const QString& AId) const {
        for (int i = 0; i < Pagina.Itens().size(); ++i)
            if (Pagina.Itens()[i].Id == AId)
                return i;
        return -1;
    }
};

// A solid 8 x 8 picture encoded in memory. One flat colour means that scaling cannot change it, so
// previa() can compare a single pixel exactly.
QByteArray PngVermelho() {
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// Gives an empty string when the program does not start or runs longer than 30 seconds. The
// callers look for text in the result, so that case fails their checks.
QString Executar(const QString& APrograma, const QStringList& AArgumentos) {
    QProcess processo;
    processo.start(APrograma, AArgumentos);
    if (!processo.waitForFinished(30000))
        return {};
    return QString::fromUtf8(processo.readAllStandardOutput());
}

} // namespace

class TTestePaginaGrafica : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TAmbienteServidor ambiente;
        // The card has version 2 and an empty back, the form version 3 and no back at all. The
        // form's 3 is what lista() and excluirEVoltar() measure their copies against: one based on
        // 2 is out of date, one based on 3 is current.
        TJson cartao = Desenho("Carteirinha padrão", "carteirinha",
                               TJson::array({Campo("n", "{{nome}}")}), TJson::array(), 2);
        TJson ficha = Desenho("Ficha padrão", "fichaMatricula",
                              TJson::array({Campo("n", "{{nome}}")}), nullptr, 3);
        // These paths are written as they stand, without Tenant.Caminho(), which puts them outside
        // the tenant of this environment. That is why they are still there for the tests that
        // follow, each with a tenant of its own.
        ambiente.Servidor.Gravar(TJson::array(
            {{{"tipo", "set"}, {"caminho", "grafica_oficiais/" + OficialCartao.toStdString()},
              {"dados", cartao}},
             {{"tipo", "set"}, {"caminho", "grafica_oficiais/" + OficialFicha.toStdString()},
              {"dados", ficha}}}));
    }

    // Own designs first, then the official ones not replaced; each with its origin; the
    // buttons follow the row.
    void lista() {
        TJson copia = Desenho("Ficha da colônia", "fichaMatricula",
                              TJson::array({Campo("n", "{{nome}}")}));
        // A copy is stored under the id of the official design it replaces and names it again
        // here. Its base version 2 is behind the official 3, which is what adds the sentence about
        // the changed standard to the state text of row 1.
        copia["baseOficialId"] = OficialFicha.toStdString();
        copia["baseOficialVersao"] = 2;
        TCena cena(TJson::array(
            {Documento(QStringLiteral("templates_grafica/propria"),
                       Desenho("Cartão 2026", "carteirinha", TJson::array({Campo("n", "{{nome}}")}),
                               TJson::array({Campo("c", "{{cpf}}")}))),
             Documento(QStringLiteral("templates_grafica/") + OficialFicha, copia)}));
        // Checked before any event is processed: the notice has to be set by Mostrar() itself,
        // because once Esperar() runs the load may already be over.
        cena.Pagina.Mostrar();
        QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Carregando..."));
        cena.Esperar();
        // Four designs exist for this tenant, two of its own and two official, but only three rows
        // appear: the official form is hidden by the copy with the same id.
        QCOMPARE(cena.Linhas(),
                 (QStringList{QStringLiteral("Cartão 2026 | Carteirinha - da entidade"),
                              QStringLiteral("Ficha da colônia | Ficha de matrícula - padrão "
                                             "alterado pela entidade"),
                              QStringLiteral("Carteirinha padrão | Carteirinha - padrão da ZUVI")}));
        QVERIFY(cena.Pagina.Aviso()->isHidden());

        struct TCaso {
            int Linha;
            QString Nome, Estado, Editar, Excluir; // Excluir empty: hidden
            bool Faces;
        };
        // Only row 0 has an element on its back, so only it shows the face switch. Row 1 has no
        // back and row 2 an empty one. An official design can be personalised but not deleted,
        // hence the empty Excluir in row 2.
        const QList<TCaso> casos = {
            {0, "Cartão 2026", "Carteirinha - da entidade", "Editar", "Excluir", true},
            {1, "Ficha da colônia",
             "Ficha de matrícula - padrão alterado pela entidade. O padrão da ZUVI mudou depois "
             "desta cópia.",
             "Editar", "Voltar ao padrão", false},
            {2, "Carteirinha padrão", "Carteirinha - padrão da ZUVI", "Personalizar", "", false},
        };
        for (const TCaso& caso : casos) {
            cena.Pagina.Selecionar(caso.Linha);
            QCOMPARE(cena.Pagina.Nome()->text(), caso.Nome);
            QCOMPARE(cena.Pagina.Estado()->text(), caso.Estado);
            QCOMPARE(cena.Pagina.Editar()->Caption(), caso.Editar);
            // isVisibleTo() asks whether the button would show if the page did, so the result
            // depends on what the page did to the button and not on the state of the window.
            QCOMPARE(cena.Pagina.Excluir()->isVisibleTo(&cena.Pagina), !caso.Excluir.isEmpty());
            if (!caso.Excluir.isEmpty())
                QCOMPARE(cena.Pagina.Excluir()->Caption(), caso.Excluir);
            QCOMPARE(cena.Pagina.Faces()->isVisibleTo(&cena.Pagina), caso.Faces);
            QVERIFY(cena.Pagina.Gerar()->isVisibleTo(&cena.Pagina));
            QVERIFY(cena.Pagina.Modelo() != nullptr);
            QCOMPARE(cena.Pagina.Modelo()->Id(), cena.Pagina.Itens()[caso.Linha].Id);
        }
        // An index of -1 clears the selection: the prompt comes back, the buttons hide and the
        // preview drops its picture.
        cena.Pagina.Selecionar(-1);
        QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Escolha um modelo"));
        QCOMPARE(cena.Pagina.Estado()->text(), QString());
        for (QWidget* w : std::initializer_list<QWidget*>{cena.Pagina.Gerar(), cena.Pagina.Editar(),
                                                           cena.Pagina.Excluir(),
                                                           cena.Pagina.Faces()})
            QVERIFY(!w->isVisibleTo(&cena.Pagina));
        QVERIFY(cena.Pagina.Previa()->Arte().isNull());
    }

    // The two cards at three widths: the left one 36 % clamped to 300..380, the right one the
    // rest; the preview between the header and the buttons.
    void disposicao_data() {
        // Expected width of the left card in unscaled pixels. At 800 the share is at most 288 (36
        // % of 800), so the minimum of 300 applies; at 1600 the maximum of 380 does. At 1000 it is
        // 340 and not 360, because the share is taken of AreaUtil(), which is narrower than the
        // page.
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("esquerda");
        QTest::newRow("estreita") << 800 << 300;
        QTest::newRow("media") << 1000 << 340;
        QTest::newRow("larga") << 1600 << 380;
    }
    void disposicao() {
        QFETCH(int, largura);
        QFETCH(int, esquerda);
        TCena cena(TJson::array());
        cena.Carregar();
        // Both the page size and the expected positions go through Escala(), so the checks hold at
        // other display scales too.
        cena.Pagina.resize(Escala(largura), Escala(700));
        const QRect area = cena.Pagina.AreaUtil();
        const QWidget* cartao = cena.Pagina.Lista()->parentWidget();
        const QWidget* painel = cena.Pagina.Previa()->parentWidget();
        QCOMPARE(cartao->geometry(),
                 QRect(area.left(), area.top(),
                       std::clamp(int(area.width() * 0.36), Escala(300), Escala(380)),
                       area.height()));
        // The formula above would still pass if AreaUtil() changed. These fixed widths would not,
        // but they are only valid at a scale of 1. One pixel of difference is allowed for
        // rounding.
        if (Escala(1) == 1)
            QVERIFY(qAbs(cartao->width() - esquerda) <= 1);
        // QRect::right() is the last column inside the rectangle, one less than x + width. The + 1
        // here and below gives the first free column, from which the gap is counted.
        QCOMPARE(painel->x(), cartao->geometry().right() + 1 + Escala(20));
        QCOMPARE(painel->geometry().right(), area.right());
        // Inner width of the right card, with a margin of 24 on each side. In the left card the 44
        // taken off is two margins of 16 plus the gap of 12 between the two buttons, which then
        // share the rest equally.
        const int w = painel->width() - Escala(48);
        QCOMPARE(cena.Pagina.Carteirinha()->geometry(),
                 QRect(Escala(16), Escala(16), (cartao->width() - Escala(44)) / 2, Escala(42)));
        QCOMPARE(cena.Pagina.Ficha()->x(),
                 cena.Pagina.Carteirinha()->geometry().right() + 1 + Escala(12));
        QCOMPARE(cena.Pagina.Faces()->geometry(),
                 QRect(Escala(24) + w - Escala(170), Escala(24), Escala(170), Escala(36)));
        // The buttons start 60 above the bottom edge of the card. The preview begins at 82, below
        // the header, and ends 16 above this line, so it takes up all the height that is left.
        const int linha = painel->height() - Escala(60);
        QCOMPARE(cena.Pagina.Gerar()->y(), linha);
        QCOMPARE(cena.Pagina.Previa()->geometry(),
                 QRect(Escala(24), Escala(82), w, linha - Escala(16) - Escala(82)));
        // Width shared by the three buttons, after 24 is taken off for gaps, and at most 470. With
        // w = 600 the limit applies, as 576 is more than 470, and the first two get 188 and 131
        // pixels.
        const int b = std::min(Escala(470), w - Escala(24));
        QCOMPARE(cena.Pagina.Gerar()->width(), int(b * 0.40));
        QCOMPARE(cena.Pagina.Editar()->width(), int(b * 0.28));
        QCOMPARE(cena.Pagina.Excluir()->x(),
                 cena.Pagina.Editar()->geometry().right() + 1 + Escala(12));
    }

    // The selection survives a reload, also when rows are added before it; a row that is gone
    // leaves the first selected.
    void selecaoNaRecarga() {
        TCena cena(TJson::array({Documento(QStringLiteral("templates_grafica/b"),
                                           Desenho("B", "carteirinha", TJson::array()))}));
        cena.Carregar();
        // Remembered so that the check after the reload means something: own designs come before
        // official ones, so adding "a" moves this row down. A page that kept the index and not the
        // id would then have another design selected.
        const int oficial = cena.Indice(OficialFicha);
        cena.Pagina.Selecionar(oficial);
        cena.Ambiente.Mesclar(QStringLiteral("templates_grafica/a"),
                              Desenho("A", "carteirinha", TJson::array()));
        cena.Carregar();
        QCOMPARE(cena.Pagina.Itens().size(), 4);
        QCOMPARE(cena.IdAtual(), OficialFicha);
        QVERIFY(cena.Indice(OficialFicha) != oficial);
        cena.Pagina.Selecionar(cena.Indice(QStringLiteral("b")));
        // Deletes the selected design behind the page's back. Here the full path is needed, so the
        // tenant's prefix is added with Tenant.Caminho(), while Mesclar() and Ler() are given the
        // short path.
        cena.Ambiente.Servidor.Gravar(TJson::array(
            {{{"tipo", "delete"},
              {"caminho", cena.Ambiente.Tenant.Caminho(QStringLiteral("templates_grafica/b"))
                              .toStdString()}}}));
        cena.Carregar();
        QCOMPARE(cena.Pagina.Selecionado(), 0);
        QCOMPARE(cena.IdAtual(), QStringLiteral("a"));
    }

    // The preview draws the chosen face of a design with a printable back; images the design
    // needs are fetched and drawn.
    void previa() {
        // The address of the image has to be inside the design before the scene is built, because
        // TCena takes its documents in the constructor. So the upload goes through a separate
        // environment first.
        TAmbienteServidor envio;
        TGraficaServico servico(envio.Sessao, std::make_shared<TEntidadeServico>(envio.Sessao));
        const QString endereco =
            servico.EnviarImagem(PngVermelho(), QStringLiteral("vermelho.png"), false);
        // The picture covers the whole front (0, 0 to 1, 1), and the blue rectangle below does the
        // same on the back. The pixel in the middle therefore tells which face was drawn and
        // whether the image arrived.
        const TJson imagem = {{"id", "img"},   {"tipo", "imagem"},   {"x", 0},
                              {"y", 0},        {"largura", 1},       {"altura", 1},
                              {"conteudo", endereco.toStdString()}, {"estilo", TJson::object()}};
        TCena cena(TJson::array({Documento(
            QStringLiteral("templates_grafica/img"),
            Desenho("Imagem", "carteirinha", TJson::array({imagem}),
                    TJson::array({{{"id", "r"},
                                   {"tipo", "retangulo"},
                                   {"x", 0},
                                   {"y", 0},
                                   {"largura", 1},
                                   {"altura", 1},
                                   {"conteudo", ""},
                                   {"estilo", {{"background", "#0000FF"}}}}})))}));
        cena.Carregar();
        cena.Pagina.Selecionar(cena.Indice(QStringLiteral("img")));
        // Loading the list and fetching the images of the selected design are separate steps.
        // Without this second wait the pixel below could be read before the image is there.
        QTRY_VERIFY_WITH_TIMEOUT(!cena.Pagina.Baixando(), 20000);
        TPrevia* previa = cena.Pagina.Previa();
        QCOMPARE(previa->Face(), TFace::fcFrente);
        QImage arte = previa->Arte();
        QVERIFY(!arte.isNull());
        // Fitted inside the control less 32 on each axis, the card's proportions kept.
        QVERIFY(arte.width() <= previa->width() - Escala(32));
        QVERIFY(arte.height() <= previa->height() - Escala(32));
        // The card is 95 x 54 mm, so a picture 475 pixels wide should be 270 high. The 1.5 pixels
        // allow for both sides being rounded to whole pixels.
        QVERIFY(qAbs(arte.width() * 54.0 / 95.0 - arte.height()) <= 1.5);
        QCOMPARE(QColor(arte.pixel(arte.width() / 2, arte.height() / 2)), QColor(Qt::red));
        QVERIFY(cena.Pagina.Faces()->isVisibleTo(&cena.Pagina));
        // Index 0 is the front and 1 the back. Picking another row has to reset both the preview
        // and this switch, otherwise a design without a printable back would be left on a face it
        // does not have.
        cena.Pagina.Faces()->Alternar(1);
        QCOMPARE(previa->Face(), TFace::fcVerso);
        arte = previa->Arte();
        QCOMPARE(QColor(arte.pixel(arte.width() / 2, arte.height() / 2)), QColor(Qt::blue));
        // Another row goes back to the front.
        cena.Pagina.Selecionar(cena.Indice(OficialCartao));
        QCOMPARE(previa->Face(), TFace::fcFrente);
        QCOMPARE(cena.Pagina.Faces()->Indice(), 0);
    }

    // New designs only once the example data is there; a stored one is selected after the
    // reload.
    void novo() {
        TCena cena(TJson::array());
        cena.Pagina.Mostrar();
        // Called while the load is still running, so it must do nothing. The same request works
        // once Esperar() returns.
        cena.Pagina.NovoModelo(TTipoModelo::tmCarteirinha);
        QVERIFY(cena.Abertos.isEmpty());
        cena.Esperar();
        cena.Pagina.Ficha()->Clicar();
        QCOMPARE(cena.Abertos.size(), 1);
        QVERIFY(cena.Abertos[0].Novo);
        QVERIFY(cena.Abertos[0].Gravado.isEmpty());
        QCOMPARE(cena.Abertos[0].Tipo, TTipoModelo::tmFicha);
        QTRY_VERIFY_WITH_TIMEOUT(!cena.Pagina.Carregando(), 20000);
        // Nothing stored: no reload.
        QCOMPARE(cena.Linhas().size(), 2);
        // The designer stores the new card: the page reloads and selects it.
        cena.Pagina.AoEditar = [&cena](std::unique_ptr<TModeloGrafico> AModelo, const QString&,
                                       bool ANovo) {
            cena.Abertos << TAberto{AModelo->Id(), AModelo->Nome(), {}, ANovo, AModelo->Tipo()};
            TJson conteudo = TJson::parse(AModelo->Json().toStdString());
            conteudo["nome"] = "Minha carteirinha";
            cena.Ambiente.Mesclar(QStringLiteral("templates_grafica/") + AModelo->Id(), conteudo);
            return true;
        };
        cena.Pagina.Carteirinha()->Clicar();
        QCOMPARE(cena.Abertos.size(), 2);
        QCOMPARE(cena.Abertos[1].Tipo, TTipoModelo::tmCarteirinha);
        // The reload starts within the click, as soon as the callback answers true. Esperar()
        // would otherwise return at once and the rows below would be the old ones.
        QVERIFY(cena.Pagina.Carregando());
        cena.Esperar();
        QCOMPARE(cena.Linhas().size(), 3);
        QCOMPARE(cena.IdAtual(), cena.Abertos[1].Id);
        QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Minha carteirinha"));
    }

    // Editing an entity design opens it as stored; personalising an official one asks, makes
    // the copy, selects it and opens it.
    void editarEPersonalizar() {
        TCena cena(TJson::array({Documento(QStringLiteral("templates_grafica/propria"),
                                           Desenho("Própria", "carteirinha", TJson::array()))}));
        cena.Carregar();
        cena.Pagina.Selecionar(cena.Indice(QStringLiteral("propria")));
        cena.Pagina.Editar()->Clicar();
        QCOMPARE(cena.Abertos.size(), 1);
        QCOMPARE(cena.Abertos[0].Id, QStringLiteral("propria"));
        // The stamp written by Desenho(), passed on unchanged.
        QCOMPARE(cena.Abertos[0].Gravado, QStringLiteral("2025-01-10T14:00:00.000"));
        QVERIFY(!cena.Abertos[0].Novo);
        QVERIFY(cena.Caixas->Perguntas().isEmpty());

        const QString pergunta = QStringLiteral(
            "Este é um documento padrão da ZUVI. Criar uma cópia só da entidade para alterar?\r\n"
            "O app ZUVI também passará a usar a cópia.");
        cena.Pagina.Selecionar(cena.Indice(OficialCartao));
        // Declined: nothing changes.
        cena.Caixas->Respostas = {false};
        cena.Pagina.Editar()->Clicar();
        QCOMPARE(cena.Caixas->Perguntas(), QStringList{pergunta});
        QVERIFY(!cena.Pagina.Carregando());
        QCOMPARE(cena.Abertos.size(), 1);
        QVERIFY(cena.Ambiente.Ler(QStringLiteral("templates_grafica/") + OficialCartao).is_null());
        // Accepted: the copy, under the official id, selected and opened.
        cena.Caixas->Respostas = {true};
        cena.Pagina.Editar()->Clicar();
        // The copy is opened only after it has been stored and the list read again, so both the
        // selection and the new entry in Abertos are checked after the wait.
        cena.Esperar();
        QCOMPARE(cena.IdAtual(), OficialCartao);
        const TItemGrafica& copia = cena.Pagina.Itens()[cena.Pagina.Selecionado()];
        QVERIFY(copia.Personalizado);
        QVERIFY(!copia.Padrao);
        QCOMPARE(cena.Abertos.size(), 2);
        QCOMPARE(cena.Abertos[1].Id, OficialCartao);
        // The designer must get the stamp of the stored copy, the same one the reloaded row
        // carries, and not that of the official design it was made from.
        QCOMPARE(cena.Abertos[1].Gravado, copia.Gravado);
        QVERIFY(!cena.Abertos[1].Novo);
        QVERIFY(!cena.Ambiente.Ler(QStringLiteral("templates_grafica/") + OficialCartao).is_null());
        QCOMPARE(cena.Pagina.Editar()->Caption(), QStringLiteral("Editar"));
        QCOMPARE(cena.Pagina.Excluir()->Caption(), QStringLiteral("Voltar ao padrão"));
    }

    // Without a replacement the page opens the designer window on the row's design.
    void abreODesigner() {
        // Built by hand, as TCena always replaces the designer. Here AoEditar stays unset, which
        // makes the page open its own window through the dialogs of the context.
        TAmbienteServidor ambiente(TJson::array({Documento(
            QStringLiteral("templates_grafica/propria"),
            Desenho("Própria", "carteirinha", TJson::array({Campo("n", "{{nome}}")})))}));
        TContexto contexto(ambiente.Sessao);
        auto caixas = std::make_shared<TDialogosTeste>();
        contexto.DefinirDialogos(caixas);
        TPaginaGrafica pagina(nullptr, contexto);
        pagina.resize(1100, 700);
        pagina.show();
        pagina.Mostrar();
        QTRY_VERIFY_WITH_TIMEOUT(!pagina.Carregando(), 20000);
        QStringList titulos;
        // Receives the window instead of letting it run. Only a TFormGrafica is noted, so an
        // unexpected dialog leaves the list of titles empty and fails the comparison. Rejected
        // stands for closing without saving.
        caixas->AoExecutar = [&titulos](QDialog& AJanela) {
            if (dynamic_cast<TFormGrafica*>(&AJanela) != nullptr)
                titulos << AJanela.windowTitle();
            return int(QDialog::Rejected);
        };
        pagina.Selecionar(0);
        QCOMPARE(pagina.Itens()[0].Id, QStringLiteral("propria"));
        pagina.Editar()->Clicar();
        QCOMPARE(titulos, QStringList{QStringLiteral("Gráfica - Própria")});
        // Nothing stored: no reload.
        QVERIFY(!pagina.Carregando());
    }

    // Deleting asks with the design's name; back to the official design brings it back,
    // selected.
    void excluirEVoltar() {
        TJson copia = Desenho("Cópia da ficha", "fichaMatricula", TJson::array());
        // The copy has the id of the official form, so deleting it uncovers the official one under
        // the same id. That is why the selection can stay on OficialFicha although the row now
        // shows another document.
        copia["baseOficialId"] = OficialFicha.toStdString();
        copia["baseOficialVersao"] = 3;
        TCena cena(TJson::array(
            {Documento(QStringLiteral("templates_grafica/propria"),
                       Desenho("Própria", "carteirinha", TJson::array())),
             Documento(QStringLiteral("templates_grafica/") + OficialFicha, copia)}));
        cena.Carregar();
        QCOMPARE(cena.Linhas().size(), 3);

        cena.Pagina.Selecionar(cena.Indice(OficialFicha));
        cena.Caixas->Respostas = {true};
        cena.Pagina.Excluir()->Clicar();
        QCOMPARE(cena.Caixas->Perguntas().value(0),
                 QStringLiteral("Voltar ao padrão da ZUVI? As alterações da entidade em \"Cópia "
                                "da ficha\" serão apagadas.\r\nVale também para o app ZUVI e não "
                                "dá para desfazer."));
        cena.Esperar();
        QCOMPARE(cena.IdAtual(), OficialFicha);
        QVERIFY(cena.Pagina.Itens()[cena.Pagina.Selecionado()].Padrao);
        QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Ficha padrão"));
        QVERIFY(cena.Ambiente.Ler(QStringLiteral("templates_grafica/") + OficialFicha).is_null());

        cena.Pagina.Selecionar(cena.Indice(QStringLiteral("propria")));
        // Two clicks follow: the first is declined and must leave the document alone, the second
        // is accepted. Question 0 was the one about going back to the standard, so the first of
        // these is number 1.
        cena.Caixas->Respostas = {false, true};
        cena.Pagina.Excluir()->Clicar();
        QCOMPARE(cena.Caixas->Perguntas().value(1),
                 QStringLiteral("Excluir o modelo \"Própria\"?\r\nVale também para o app ZUVI e "
                                "não dá para desfazer."));
        QVERIFY(!cena.Pagina.Carregando());
        QVERIFY(!cena.Ambiente.Ler(QStringLiteral("templates_grafica/propria")).is_null());
        cena.Pagina.Excluir()->Clicar();
        cena.Esperar();
        QVERIFY(cena.Ambiente.Ler(QStringLiteral("templates_grafica/propria")).is_null());
        QCOMPARE(cena.Indice(QStringLiteral("propria")), -1);
        // An official design cannot be deleted, even by a direct call.
        cena.Pagina.Selecionar(cena.Indice(OficialCartao));
        // The delete button is hidden on an official row, so the handler is called directly. The
        // count of questions must not move: the refusal has to come before the user is asked
        // anything.
        const int perguntas = int(cena.Caixas->Perguntas().size());
        cena.Pagina.ClicouExcluir();
        QCOMPARE(int(cena.Caixas->Perguntas().size()), perguntas);
        QVERIFY(!cena.Pagina.Carregando());
    }

    // Printing for a member: the chooser, the member's data in the report named after the
    // design and the member, written to PDF from the preview window; a reload started while
    // the print is prepared drops neither.
    void gerarParaSocio() {
        TCena cena(Juntar({Socio("ana", "Ana Souza", "ana souza"),
                           TJson::array({Documento(
                               QStringLiteral("templates_grafica/c2026"),
                               Desenho("Carteirinha 2026", "carteirinha",
                                       TJson::array({Campo("n", "{{nome}}")})))})}));
        cena.Carregar();
        cena.Pagina.Selecionar(cena.Indice(QStringLiteral("c2026")));
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("cartao.pdf"));
        // Takes the place of the file dialog, so the export of the preview window writes to the
        // temporary folder.
        cena.Caixas->AoSalvarArquivo = [&pdf](const QString&) { return pdf; };
        QStringList janelas;
        QString relatorio;
        // Drives both windows of a print. In the chooser it waits for the member list to load and
        // takes the first entry; in the preview it exports and then closes it. A list that does
        // not load in time counts as a cancelled choice.
        cena.Caixas->AoExecutar = [&](QDialog& AJanela) {
            if (auto* socio = dynamic_cast<TFormSocio*>(&AJanela)) {
                janelas << socio->windowTitle();
                socio->show();
                if (!QTest::qWaitFor([socio] { return !socio->Busca()->Carregando(); }, 20000))
                    return int(QDialog::Rejected);
                socio->Busca()->Escolher(0);
                return int(QDialog::Accepted);
            }
            if (auto* previa = dynamic_cast<TFormPrevia*>(&AJanela)) {
                janelas << QStringLiteral("previa");
                previa->ExportarPdf();
            }
            return int(QDialog::Rejected);
        };
        // Cancelled: nothing is prepared.
        cena.Caixas->AoExecutar = [&, executar = cena.Caixas->AoExecutar](QDialog& AJanela) {
            if (dynamic_cast<TFormSocio*>(&AJanela) != nullptr && janelas.isEmpty()) {
                janelas << QStringLiteral("cancelado");
                return int(QDialog::Rejected);
            }
            return executar(AJanela);
        };
        cena.Pagina.Gerar()->Clicar();
        QCOMPARE(janelas, QStringList{QStringLiteral("cancelado")});
        QVERIFY(!cena.Pagina.Gerando());

        cena.Pagina.Gerar()->Clicar();
        // The chooser has already been answered inside the click; what is still running is the
        // preparation of the report. The reload below starts in that interval, and the preview
        // window must still open afterwards with the same row selected.
        QVERIFY(cena.Pagina.Gerando());
        // A reload right after: both finish.
        cena.Pagina.Mostrar();
        QTRY_VERIFY_WITH_TIMEOUT(!cena.Pagina.Gerando() && !cena.Pagina.Carregando(), 30000);
        QCOMPARE(janelas, (QStringList{QStringLiteral("cancelado"),
                                       QStringLiteral("Gerar para qual sócio?"),
                                       QStringLiteral("previa")}));
        QCOMPARE(cena.IdAtual(), QStringLiteral("c2026"));
        QVERIFY(QFile::exists(pdf));
        // pdfinfo prints the title, the number of pages and the paper size. The title has to join
        // the name of the design and that of the member.
        const QString info = Executar(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QStringLiteral("Carteirinha 2026 - Ana Souza")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
        // One A4 sheet for an ID card.
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        // The "-" sends the extracted text to standard output, where Executar() reads it. Finding
        // the name there shows that {{nome}} was filled in and written as text.
        const QString texto = Executar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(texto.contains(QStringLiteral("Ana Souza")), qPrintable(texto));
        QVERIFY(cena.Caixas->Avisos().isEmpty());

        // A reload first, then a print: both finish as well.
        QFile::remove(pdf);
        cena.Pagina.Mostrar();
        cena.Pagina.Gerar()->Clicar();
        QTRY_VERIFY_WITH_TIMEOUT(!cena.Pagina.Gerando() && !cena.Pagina.Carregando(), 30000);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(cena.IdAtual(), QStringLiteral("c2026"));
    }

    // A member whose document is gone: the service's message, the page as it was.
    void socioSumiu() {
        TCena cena(Juntar({Socio("ana", "Ana Souza", "ana souza")}));
        cena.Carregar();
        // Only the record goes; the index entry stays, so the chooser still lists Ana. The failure
        // then comes after she is chosen, when the print asks for her data.
        cena.Ambiente.Servidor.Gravar(TJson::array(
            {{{"tipo", "delete"},
              {"caminho", cena.Ambiente.Tenant.Caminho(QStringLiteral("representados/ana"))
                              .toStdString()}}}));
        cena.Caixas->AoExecutar = [](QDialog& AJanela) {
            if (auto* socio = dynamic_cast<TFormSocio*>(&AJanela)) {
                socio->show();
                if (!QTest::qWaitFor([socio] { return !socio->Busca()->Carregando(); }, 20000))
                    return int(QDialog::Rejected);
                socio->Busca()->Escolher(0);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        const int linhas = int(cena.Linhas().size());
        cena.Pagina.Gerar()->Clicar();
        QTRY_VERIFY_WITH_TIMEOUT(!cena.Pagina.Gerando(), 20000);
        QCOMPARE(cena.Caixas->Avisos(), QStringList{QStringLiteral("Sócio não encontrado.")});
        QCOMPARE(int(cena.Linhas().size()), linhas);
        QVERIFY(cena.Pagina.Aviso()->isHidden());
    }

    // A load that fails with nothing listed yet says so in place of the list, the failure shown
    // once; the next load brings the list back.
    void falhaAoCarregar() {
        TCena cena(TJson::array());
        // Answers queries with 503 up to 50 times, so repeated attempts within the same load fail
        // too. LimparFalhas() drops what is left over, which lets the second load succeed.
        cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/query"},
                                      {"status", 503},
                                      {"corpo", {{"error", {{"code", "unavailable"}}}}},
                                      {"vezes", 50}});
        cena.Carregar();
        cena.Ambiente.Servidor.LimparFalhas();
        QVERIFY(cena.Pagina.Itens().isEmpty());
        QCOMPARE(cena.Pagina.Aviso()->text(),
                 QStringLiteral("Não foi possível carregar os modelos."));
        QVERIFY(cena.Pagina.Aviso()->isVisibleTo(&cena.Pagina));
        QCOMPARE(cena.Caixas->Avisos().size(), 1);
        cena.Carregar();
        QCOMPARE(cena.Linhas().size(), 2);
        QVERIFY(cena.Pagina.Aviso()->isHidden());
        // Still the one warning from the failed load: the load that worked added none.
        QCOMPARE(cena.Caixas->Avisos().size(), 1);
    }

    // Last: with the official designs withdrawn an entity without designs sees the notice and
    // no buttons; "Nova ficha" still works.
    void semModelos() {
        TCena cena(TJson::array());
        // Qt Test runs the slots in the order they are declared. This one has to stay last, since
        // it removes the official designs the other tests need.
        cena.Ambiente.Servidor.Gravar(TJson::array(
            {{{"tipo", "delete"}, {"caminho", "grafica_oficiais/" + OficialCartao.toStdString()}},
             {{"tipo", "delete"}, {"caminho", "grafica_oficiais/" + OficialFicha.toStdString()}}}));
        cena.Carregar();
        QVERIFY(cena.Pagina.Itens().isEmpty());
        QCOMPARE(cena.Pagina.Aviso()->text(),
                 QStringLiteral("Nenhum modelo ainda. Crie uma carteirinha ou uma ficha."));
        QVERIFY(cena.Pagina.Aviso()->isVisibleTo(&cena.Pagina));
        QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Escolha um modelo"));
        QVERIFY(!cena.Pagina.Gerar()->isVisibleTo(&cena.Pagina));
        // A reload of an empty list says "Carregando..." again.
        cena.Pagina.Mostrar();
        // A load with rows already listed has no need of the notice, but here the list is empty,
        // so it must switch from the "no designs" text to the loading one.
        QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Carregando..."));
        cena.Esperar();
        cena.Pagina.Ficha()->Clicar();
        QCOMPARE(cena.Abertos.size(), 1);
        QCOMPARE(cena.Abertos[0].Tipo, TTipoModelo::tmFicha);
    }
};

QTEST_MAIN(TTestePaginaGrafica)
#include "tPaginaGrafica.moc"
