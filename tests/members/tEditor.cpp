// The record editor and the editing page base, on the offscreen platform with stand-in
// services.

#include "app/uContexto.h"
#include "backend/uZuviApi.h"
#include "members/uEditor.h"
#include "members/uPaginaEdicao.h"
#include "records/uFormularios.h"
#include "records/uServicos.h"
#include "tests/apoio/uDialogosTeste.h"
#include "ui/uImagem.h"
#include "ui/uMensagem.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <map>
#include <mutex>
#include <typeinfo>

namespace {

// Groups and widths described by a text: "Aba/Grupo:chave=colunas[fN][tipo]" separated by
// spaces; tipo is one letter (l long, o choice, s password, m masked, d date), none is text.
class TFormularioTexto final : public TFormulario {
public:
    // The description is stored by the initialiser list before Montar() reads it. The class is
    // final, so this virtual call from the constructor reaches the Montar() below and the form is
    // complete as soon as it exists.
    explicit TFormularioTexto(QString ADescricao) : FDescricao(std::move(ADescricao)) { Montar(); }
    QString Imagem() const override { return QStringLiteral("foto"); }

protected:
    // Each item is cut at ":" into place and field, then at "/" and "=". For "A/g:x=3l" that gives
    // tab A, group g, key x, label X, three columns and a long text.
    void Montar() override {
        QString aba;
        for (const QString& item : FDescricao.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString lugar = item.section(QLatin1Char(':'), 0, 0);
            const QString campo = item.section(QLatin1Char(':'), 1);
            const QString novaAba = lugar.section(QLatin1Char('/'), 0, 0);
            // A tab is opened when its name differs from the item before, so the items of one tab
            // must stand together; coming back to an earlier tab would open a second one of the
            // same name.
            if (novaAba != aba)
                NovaAba(aba = novaAba);
            // Called for each item, even when the group repeats. The cartoes test expects
            // neighbours of one group to share a card and a group that returns after another to
            // get a new card.
            NovoGrupo(lugar.section(QLatin1Char('/'), 1));
            const QString chave = campo.section(QLatin1Char('='), 0, 0);
            const QString resto = campo.section(QLatin1Char('='), 1);
            TTipoCampo tipo = tcTexto;
            // The last letter alone picks the type. An "m" matches none of these, so a masked
            // field stays tcTexto and gets its mask further down; "2f1" ends in a digit and is
            // plain text.
            if (resto.endsWith(QLatin1Char('l')))
                tipo = tcLongo;
            else if (resto.endsWith(QLatin1Char('o')))
                tipo = tcOpcao;
            else if (resto.endsWith(QLatin1Char('s')))
                tipo = tcSenha;
            else if (resto.endsWith(QLatin1Char('d')))
                tipo = tcData;
            TCampoRegistro& c = NovoCampo(chave, chave.toUpper(), tipo);
            // Width and child number are one digit each: "2f1" takes two columns and belongs to
            // child 1. Without an "f" the field belongs to no child and does not depend on how
            // many are shown.
            c.Ocupa(resto.left(1).toInt());
            if (const qsizetype f = resto.indexOf(QLatin1Char('f')); f >= 0)
                c.DoFilho(resto.mid(f + 1, 1).toInt());
            if (resto.endsWith(QLatin1Char('m')))
                c.Com(QStringLiteral("000-000"));
            // A choice needs options to pick from; controles picks "dois" and checks that both are
            // offered in this order.
            if (tipo == tcOpcao)
                c.Entre({QStringLiteral("um"), QStringLiteral("dois")});
        }
    }

private:
    QString FDescricao;
};

std::shared_ptr<IRegistro> Registro(std::shared_ptr<const IFormulario> AFormulario,
                                    const QString& ADocumento) {
    // The text becomes the stored state of the record, so Alteracoes() later reports what the
    // editor changed against it. "{}" gives a record with nothing stored.
    return std::make_shared<TRegistro>(std::move(AFormulario), QStringLiteral("r1"),
                                       JsonLerObjeto(ADocumento.toUtf8()));
}

std::shared_ptr<const IFormulario> Socio() {
    // Built on the first call and shared by the tests that follow. It is const, so no test can
    // alter the form that the next one uses.
    static const auto formulario = std::make_shared<const TFormularioSocio>();
    return formulario;
}

// Answers postal codes on the worker thread from a fixed address, or fails.
class TEnderecosFalsos : public IEnderecoServico {
public:
    // Atomic because PorCep() counts on the worker while the test reads the number on its own
    // thread.
    std::atomic<int> Pedidos{0};
    std::mutex Trava;
    QStringList Ceps;
    // A plain flag: set it before the editor gets the service, while no worker can be reading it.
    bool Falhar = false;

    TEndereco PorCep(const QString& ACep) override {
        // Counted before the failure is thrown, so a refused request counts as well and both rows
        // of the cep test can expect exactly one.
        ++Pedidos;
        {
            // The lock covers the append alone; throwing or filling in the answer happens after it
            // has been released.
            const std::lock_guard trava(Trava);
            Ceps << ACep;
        }
        if (Falhar)
            throw EZuviErro(QStringLiteral("not-found"), QStringLiteral("CEP não encontrado."));
        TEndereco e;
        // The code goes back as digits whatever form it came in: "12345-678" is answered as
        // "12345678".
        e.Cep = SoDigitos(ACep);
        e.Logradouro = QStringLiteral("Travessa Senador José Pinheiro");
        e.Cidade = QStringLiteral("Bragança");
        e.Uf = QStringLiteral("PA");
        e.Ibge = QStringLiteral("1501709");
        return e; // no neighbourhood
    }
};

// A backend that no longer accepts the session: every call is refused.
class TApiRecusada : public IZuviApi {
public:
    // The methods that refuse have no return statement. That is valid because Recusar() is
    // declared [[noreturn]] and leaves by throwing.
    TCredencial Entrar(const QString&, const QString&, const QString&) override { Recusar(); }
    void Sair() override {}
    std::shared_ptr<IResultado> LerTodos(const QStringList&) override { Recusar(); }
    std::optional<TJson> Ler(const QString&) override { Recusar(); }
    std::shared_ptr<IResultado> Consultar(const IConsulta&) override { Recusar(); }
    void Gravar(const ILote&) override { Recusar(); }
    TJson Chamar(const QString&, TJson) override { Recusar(); }
    QString Enviar(const QString&, const QByteArray&, const QString&) override { Recusar(); }
    // Unlike the calls that refuse, this one answers with empty bytes, as Sair() does nothing and
    // Vinculada() gives null. A test that needs a refusal must go through one of the others.
    QByteArray Baixar(const QString&) override { return {}; }
    std::shared_ptr<IZuviApi> Vinculada() override { return nullptr; }

private:
    // The code "unauthenticated" marks a refused session rather than an ordinary failure.
    // cepComSessaoRecusada expects this message to reach AoRecusarSessao and no dialog.
    [[noreturn]] static void Recusar() {
        throw EZuviErro(QStringLiteral("unauthenticated"), QStringLiteral("Entre para continuar."));
    }
};

class TSessaoFalsa : public ISessao {
public:
    // The API may be null: the page tests that save write to a list in memory and never ask the
    // session for a backend.
    explicit TSessaoFalsa(std::shared_ptr<IZuviApi> AApi = nullptr) : FApi(std::move(AApi)) {}
    std::shared_ptr<IZuviApi> Api() const override { return FApi; }
    QString TenantId() const override { return QStringLiteral("T1"); }
    QString Caminho(const QString& A) const override { return QStringLiteral("tenants/T1/") + A; }
    QString Usuario() const override { return {}; }
    QString UsuarioId() const override { return {}; }
    QString Perfil() const override { return {}; }
    QStringList Permissoes() const override { return {}; }
    QString NomeEntidade() const override { return {}; }
    // Every module is open, so permissions play no part in the editor tests.
    bool Libera(TModulo) const override { return true; }
    void Encerrar() override {}

private:
    std::shared_ptr<IZuviApi> FApi;
};

// An editing page whose store is a list in memory.
class TPaginaTeste : public TPaginaEdicao {
public:
    TPaginaTeste(TContexto& AContexto)
        : TPaginaEdicao(nullptr, AContexto, QStringLiteral("Teste"), QStringLiteral("sub"),
                        QStringLiteral("Trocar foto")) {}

    // Held by shared pointer so the save job can own the list together with the page. The job then
    // never touches the page itself, and the list lives as long as either of them.
    std::shared_ptr<QStringList> Gravados = std::make_shared<QStringList>();
    // Atomic and shared for the same reason: the test sets it on its own thread, and the job reads
    // it when it runs, not when it is built.
    std::shared_ptr<std::atomic<bool>> FalharGravacao = std::make_shared<std::atomic<bool>>(false);
    // The underscore keeps these counters apart from the methods Gravou() and Cancelou(), since a
    // class cannot have a field and a method of the same name.
    int Gravou_ = 0;
    int Cancelou_ = 0;
    QStringList Imagens;

protected:
    // Returns the work instead of doing it. The job holds copies of the shared pointers, ARegistro
    // included, so the record stays alive until it ends, and Alteracoes() is read when the job
    // runs.
    std::function<void()> Gravar(std::shared_ptr<IRegistro> ARegistro) override {
        return [gravados = Gravados, falhar = FalharGravacao, ARegistro] {
            // Thrown before the append, so a failed save leaves Gravados empty; falhaAoSalvar
            // expects the message in a dialog.
            if (*falhar)
                throw EZuviErro(QStringLiteral("internal"), QStringLiteral("Falha ao gravar."));
            *gravados << QString::fromUtf8(JsonEscrever(ARegistro->Alteracoes()));
        };
    }
    void Gravou(const std::shared_ptr<IRegistro>&) override { ++Gravou_; }
    void Cancelou() override { ++Cancelou_; }
    void EscolheuImagem(const QString& AArquivo) override {
        // The name is kept before the file is read. With a bad file the reading fails on the next
        // step, and the test can still see that the choice arrived here.
        Imagens << AArquivo;
        const TImagem conferida(TImagem::DoArquivo(AArquivo, 2));
        Q_UNUSED(conferida);
    }
};

// The context's dialogs replaced by a test set.
std::shared_ptr<TDialogosTeste> DialogosDe(TContexto& AContexto) {
    // The same object goes to the context and to the test, which sets the answers on it and reads
    // the texts shown. The tests do this before building the page.
    auto dialogos = std::make_shared<TDialogosTeste>();
    AContexto.DefinirDialogos(dialogos);
    return dialogos;
}

// The editor alone runs outside a session: whatever it might show goes to the presenter.
struct TCaixas {
    QStringList Textos;
    TApresentador Anterior;
    // Swaps in a presenter that records each text and answers true. The lambda holds this, so the
    // object must stay where it is while the presenter is installed.
    TCaixas() {
        Anterior = DefinirApresentador([this](TCaixa, const QString& ATexto) {
            Textos << ATexto;
            return true;
        });
    }
    // Puts the former presenter back. Otherwise a later message would call a lambda whose object
    // no longer exists.
    ~TCaixas() { DefinirApresentador(Anterior); }
};

// Titles in card order with repeats kept, so a group split over two cards shows up twice.
QStringList Titulos(const TPainelAba& APainel) {
    QStringList t;
    for (const TCartaoGrupo* c : APainel.Cartoes())
        t << c->Titulo();
    return t;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// its namesake, which then runs once for each row.
class TTesteEditor : public QObject {
    Q_OBJECT

private slots:
    void cartoes();
    void controles_data();
    void controles();
    void grade_data();
    void grade();
    void botaoDoGrupo();
    void gradeNaoMudaComABarra();
    void filhos();
    void cep_data();
    void cep();
    void cepComSessaoRecusada();
    void senhaEMemo();
    void visual();
    void salvar_data();
    void salvar();
    void falhaAoSalvar();
    void cancelar_data();
    void cancelar();
    void imagemInvalida();
};

void TTesteEditor::cartoes() {
    // Tab A holds a, then b, then c and d, with g1 on both sides of g2. That makes three cards,
    // and the last one has two controls. Tab B has one card.
    const auto f =
        std::make_shared<const TFormularioTexto>("A/g1:a=1 A/g2:b=1 A/g1:c=1 A/g1:d=1 B/g1:e=1");
    TEditorRegistro editor(nullptr, nullptr, QStringLiteral("Trocar"));
    editor.resize(900, 600);
    editor.Editar(Registro(f, "{}"), QStringLiteral("t"), QStringLiteral("a"));
    QCOMPARE(editor.Abas()->Titulos(), (QStringList{"A", "B"}));
    QVERIFY(editor.Painel(0) != nullptr);
    QVERIFY(editor.Painel(1) == nullptr); // created when first shown
    QCOMPARE(Titulos(*editor.Painel(0)), (QStringList{"g1", "g2", "g1"}));
    QCOMPARE(editor.Painel(0)->Cartoes()[2]->Controles().size(), 2);
    // A screen reader hears each card as a group named by its title.
    QAccessibleInterface* cartao =
        QAccessible::queryAccessibleInterface(editor.Painel(0)->Cartoes()[1]);
    QCOMPARE(cartao->role(), QAccessible::Grouping);
    QCOMPARE(cartao->text(QAccessible::Name), QStringLiteral("g2"));
    editor.Abas()->SetAtual(1);
    QCOMPARE(Titulos(*editor.Painel(1)), QStringList{"g1"});
    // The editor itself is never shown, so isVisible() would be false for both panels.
    // isVisibleTo() asks whether a panel would appear if the editor did.
    QVERIFY(!editor.Painel(0)->isVisibleTo(&editor));
    QVERIFY(editor.Painel(1)->isVisibleTo(&editor));
}

void TTesteEditor::controles_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("classe");
    // Heights before scaling; the test passes them through Escala(). The long text is 112 high and
    // the one-line controls are 64.
    QTest::addColumn<int>("altura");
    QTest::addColumn<bool>("avisa"); // reports the user's changes to the editor
    QTest::newRow("long") << "x=3l"
                          << "TCampoLongo" << 112 << false;
    QTest::newRow("choice") << "x=1o"
                            << "TCampoOpcao" << 64 << true;
    QTest::newRow("password") << "x=1s"
                              << "TCampoSenha" << 64 << false;
    QTest::newRow("masked") << "x=1m"
                            << "TCampoMascara" << 64 << true;
    // The description gives no mask here, so the one found by the test has to come from the date
    // type itself.
    QTest::newRow("date (masked)") << "x=1d"
                                   << "TCampoMascara" << 64 << true;
    QTest::newRow("plain") << "x=1"
                           << "TCampo" << 64 << false;
}

void TTesteEditor::controles() {
    QFETCH(QString, campo);
    QFETCH(QString, classe);
    QFETCH(int, altura);
    QFETCH(bool, avisa);
    // Declared before the card, so it is destroyed after it. The controls in the card keep a
    // pointer to their field, which the form provides.
    const TFormularioTexto f(QStringLiteral("A/g:") + campo);
    TCartaoGrupo cartao(nullptr, QStringLiteral("g"));
    QList<TCampoBase*> avisados;
    cartao.Incluir(*f.Campos()[0], [&avisados](TCampoBase* AControle) { avisados << AControle; });
    TCampoBase* v = cartao.Visual(QStringLiteral("x"));
    QVERIFY(v != nullptr);
    // Keys are matched with their case: "x" is the key, while "X" is its label and finds nothing.
    QVERIFY(cartao.Visual(QStringLiteral("X")) == nullptr);
    // A table row carries the class as text; this map turns it into a type that can be compared at
    // run time.
    const std::map<QString, const std::type_info*> tipos = {
        {QStringLiteral("TCampoLongo"), &typeid(TCampoLongo)},
        {QStringLiteral("TCampoOpcao"), &typeid(TCampoOpcao)},
        {QStringLiteral("TCampoSenha"), &typeid(TCampoSenha)},
        {QStringLiteral("TCampoMascara"), &typeid(TCampoMascara)},
        {QStringLiteral("TCampo"), &typeid(TCampo)}};
    // typeid compares the exact class, where dynamic_cast would also accept a derived one. QVERIFY
    // leaves the test on failure, so the static_casts below run on a control of the right type.
    QVERIFY(typeid(*v) == *tipos.at(classe));
    QCOMPARE(v->height(), Escala(altura));
    if (classe == QLatin1String("TCampoOpcao"))
        QCOMPARE(static_cast<TCampoOpcao*>(v)->Opcoes(), (QStringList{"um", "dois"}));
    if (classe == QLatin1String("TCampoMascara"))
        QVERIFY(!static_cast<TCampoMascara*>(v)->Mascara().isEmpty());
    // The caption is the field's label.
    if (auto* senha = dynamic_cast<TCampoSenha*>(v))
        QCOMPARE(senha->Rotulo(), QStringLiteral("X"));
    else
        QCOMPARE(v->Caption(), QStringLiteral("X"));
    // The user's change: a pick in a choice, a digit typed elsewhere.
    if (auto* opcao = dynamic_cast<TCampoOpcao*>(v))
        opcao->Escolher(QStringLiteral("dois"));
    else
        QTest::keyClicks(v->Editor(), QStringLiteral("1"));
    // One change must give exactly one notice, carrying the control itself. In the rows without
    // notices the list has to stay empty although a key was typed.
    QCOMPARE(avisados, avisa ? QList<TCampoBase*>{v} : QList<TCampoBase*>{});
}

void TTesteEditor::grade_data() {
    QTest::addColumn<QString>("campos"); // widths, "fN" marks a field of child N
    QTest::addColumn<int>("filhos");
    QTest::addColumn<QString>("lugares"); // row:column of each field, "-" when hidden

    QTest::newRow("three fill a row") << "1 1 1" << 0 << "0:0 0:1 0:2";
    // Two narrow fields leave one column free, which is less than the two the third needs, so it
    // goes to row 1, column 0.
    QTest::newRow("a wide one after two starts a row") << "1 1 2" << 0 << "0:0 0:1 1:0";
    QTest::newRow("wide then two") << "2 1 1" << 0 << "0:0 0:2 1:0";
    QTest::newRow("a full row") << "3 1" << 0 << "0:0 1:0";
    // The wide child field would fit beside the first, since 1 + 2 = 3 columns, yet it must open a
    // row of its own. The narrow one then takes column 2 next to it.
    QTest::newRow("a wide child field starts a row") << "1 2f1 1f1" << 1 << "0:0 1:0 1:2";
    // With no children both f1 fields are hidden, and the last field follows the first at 0:1 as
    // if they were not there.
    QTest::newRow("hidden children take no room") << "1 2f1 1f1 1" << 0 << "0:0 - - 0:1";
    QTest::newRow("second child needs two") << "2f1 1f1 2f2 1f2" << 1 << "0:0 0:2 - -";
}

void TTesteEditor::grade() {
    QFETCH(QString, campos);
    QFETCH(int, filhos);
    QFETCH(QString, lugares);
    QString descricao;
    int n = 0;
    // Turns "1 2f1" into " A/g:c0=1 A/g:c1=2f1". The leading space does no harm because the form
    // skips empty parts.
    for (const QString& c : campos.split(QLatin1Char(' ')))
        descricao += QStringLiteral(" A/g:c%1=%2").arg(n++).arg(c);
    const TFormularioTexto f(descricao);
    TCartaoGrupo cartao(nullptr, QStringLiteral("g"));
    for (const TCampoRegistro* campo : f.Campos())
        cartao.Incluir(*campo, {});
    const int largura = 916;
    const int altura = cartao.Organizar(largura, filhos);
    // A column includes the gap of 16 on its right, so one gap is added back for the last column
    // before the two side margins of 20 are taken off. Unscaled: (916 + 16 - 40) / 3 = 297, and a
    // field two columns wide measures 594 - 16 = 578.
    const int coluna = (largura + Escala(16) - Escala(40)) / 3;

    QStringList obtidos;
    QList<int> linhas; // y of each row seen
    int maisBaixo = 0;
    for (const TCartaoGrupo::TControle& c : cartao.Controles()) {
        if (!c.Visivel) {
            QVERIFY(c.Visual->isHidden());
            obtidos << QStringLiteral("-");
            continue;
        }
        const QRect g = c.Visual->geometry();
        // Rows are numbered by the order in which a new y appears, so fields count as one row only
        // if their tops are equal.
        if (!linhas.contains(g.y()))
            linhas << g.y();
        // Whole division finds the column and the next check multiplies back, so an x that is off
        // the grid fails instead of being rounded. Unscaled, x = 317 gives (317 - 20) / 297 = 1.
        const int col = (g.x() - Escala(20)) / coluna;
        QCOMPARE(g.x(), Escala(20) + coluna * col);
        QCOMPARE(g.width(), coluna * c.Campo->Colunas() - Escala(16));
        obtidos << QStringLiteral("%1:%2").arg(linhas.indexOf(g.y())).arg(col);
        // QRect::bottom() is the last pixel inside the rectangle, one less than y plus height,
        // hence the + 1.
        maisBaixo = std::max(maisBaixo, g.bottom() + 1);
    }
    QCOMPARE(obtidos.join(QLatin1Char(' ')), lugares);
    QCOMPARE(linhas.value(0), Escala(48));
    if (linhas.size() > 1)
        QCOMPARE(linhas[1], Escala(48) + Escala(64) + Escala(12));
    // The card ends 20 below its lowest visible field. Unscaled, one row gives 48 + 64 + 20 = 132
    // and two rows give 124 + 64 + 20 = 208.
    QCOMPARE(altura, maisBaixo + Escala(20));
}

void TTesteEditor::botaoDoGrupo() {
    const auto f = std::make_shared<const TFormularioTexto>("A/g1:a=1 A/g2:b=1 B/g2:c=1");
    TEditorRegistro editor(nullptr, nullptr, QStringLiteral("Trocar"));
    editor.resize(900, 600);
    int cliques = 0;
    // The action is tied to a group name and given before the record is opened. Each card of that
    // name has to get the button, in whichever tab it is.
    editor.IncluirAcao(QStringLiteral("g2"), QStringLiteral("Buscar"), [&] { ++cliques; });
    editor.Editar(Registro(f, "{}"), QStringLiteral("t"), QStringLiteral("a"));
    TCartaoGrupo* g1 = editor.Painel(0)->Cartao(QStringLiteral("g1"));
    TCartaoGrupo* g2 = editor.Painel(0)->Cartao(QStringLiteral("g2"));
    QVERIFY(g1->Acao() == nullptr);
    QVERIFY(g2->Acao() != nullptr);
    QCOMPARE(g2->Acao()->Caption(), QStringLiteral("Buscar"));
    // Placed from the right edge: in a card 800 wide, unscaled, the button would start at 800 - 20
    // - 230 = 550 and end 20 short of the edge.
    QCOMPARE(g2->Acao()->geometry(),
             QRect(g2->width() - Escala(20) - Escala(230), Escala(12), Escala(230), Escala(36)));
    // The button covers 12 to 48, so in this card the fields start at 56 and leave a gap of 8. A
    // card without a button keeps its first row at 48.
    QCOMPARE(g2->Visual(QStringLiteral("b"))->y(), Escala(56));
    QCOMPARE(g1->Visual(QStringLiteral("a"))->y(), Escala(48));
    g2->Acao()->Clicar();
    QCOMPARE(cliques, 1);
    editor.Abas()->SetAtual(1);
    // This panel is created by the change of tab, well after IncluirAcao(), so the editor has to
    // remember the action for panels built later.
    QVERIFY(editor.Painel(1)->Cartao(QStringLiteral("g2"))->Acao() != nullptr);
}

void TTesteEditor::gradeNaoMudaComABarra() {
    TEditorRegistro editor(nullptr, nullptr, QStringLiteral("Trocar foto"));
    // Tall enough for all the cards to fit, which gives the widths without a scroll bar to compare
    // with.
    editor.resize(1000, 4000);
    editor.Editar(Registro(Socio(), R"({"nome":"Ana"})"), QStringLiteral("Ana"), QString());
    editor.show();
    TPainelAba* painel = editor.PainelAtual();
    // Reads the widths afresh at each call, so the same closure serves before and after the
    // resize.
    auto larguras = [painel] {
        QList<int> l;
        for (const TCartaoGrupo* c : painel->Cartoes())
            l << c->width();
        return l;
    };
    QVERIFY(!painel->verticalScrollBar()->isVisible());
    const QList<int> semBarra = larguras();
    // The room of the scroll bar and a margin of 8 are kept free while the bar is hidden.
    QCOMPARE(semBarra.value(0), painel->width() -
                                    painel->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                                    Escala(8));

    editor.resize(1000, 500); // the cards no longer fit
    // Lets the pending layout and scroll events run before the geometry is read again.
    QCoreApplication::processEvents();
    QVERIFY(painel->verticalScrollBar()->isVisible());
    // The widths must be the same with and without the bar; otherwise fields would shift sideways
    // whenever the content grew past the window. The next check makes sure that no card reaches
    // under the bar.
    QCOMPARE(larguras(), semBarra);
    QVERIFY(semBarra.value(0) <= painel->viewport()->width());
}

void TTesteEditor::filhos() {
    TEditorRegistro editor(nullptr, nullptr, QStringLiteral("Trocar foto"));
    editor.resize(1000, 700);
    editor.Editar(Registro(Socio(), R"({"nome":"Ana","filhos":"2","filhoA":"Bia","filhoB":"Caio",
                                        "filhoC":"Davi"})"),
                  QStringLiteral("Ana"), QString());
    TPainelAba* painel = editor.PainelAtual();
    QCOMPARE(painel->Filhos(), 2);
    // The editor is not shown in this test, so isVisible() would be false throughout. isHidden()
    // tells whether the control itself was hidden.
    auto visivel = [&](const char* AChave) {
        return !painel->Visual(QString::fromLatin1(AChave))->isHidden();
    };
    QVERIFY(visivel("filhoA") && visivel("idadeB"));
    QVERIFY(!visivel("filhoC"));

    auto* filhos = static_cast<TCampoOpcao*>(painel->Visual(QStringLiteral("filhos")));
    // Picking goes through the change notice, so it must rearrange the panel and empty the fields
    // of the children that are no longer counted.
    filhos->Escolher(QStringLiteral("1"));
    QCOMPARE(painel->Filhos(), 1);
    QVERIFY(visivel("filhoA"));
    QVERIFY(!visivel("filhoB"));
    const TJson mudancas = editor.Registro()->Alteracoes();
    QCOMPARE(JsonTexto(mudancas, QStringLiteral("filhos")), QStringLiteral("1"));
    // Both come back as empty text: filhoB was hidden by the pick, and filhoC had "Davi" stored
    // although two children already left it hidden. filhoA is still shown and unchanged, so it is
    // absent.
    QCOMPARE(mudancas.at("filhoB"), TJson(""));
    QCOMPARE(mudancas.at("filhoC"), TJson(""));
    QVERIFY(!mudancas.contains("filhoA"));

    // Raising the number again shows the field but does not bring "Caio" back; lowering it has
    // discarded the name.
    filhos->Escolher(QStringLiteral("2"));
    QVERIFY(visivel("filhoB"));
    QCOMPARE(painel->Visual(QStringLiteral("filhoB"))->Texto(), QString());

    // A new record starts from the number typed, not from the last one shown.
    editor.Editar(Registro(Socio(), R"({"nome":"Rui"})"), QStringLiteral("Rui"), QString());
    QCOMPARE(editor.PainelAtual()->Filhos(), 0);
    QVERIFY(!visivel("filhoA"));
}

void TTesteEditor::cep_data() {
    QTest::addColumn<bool>("falhar");
    QTest::newRow("answer") << false;
    QTest::newRow("failure") << true;
}

void TTesteEditor::cep() {
    QFETCH(bool, falhar);
    // Collects any message box, so the last check can prove that a failed lookup is told in the
    // editor's notice and nowhere else.
    TCaixas caixas;
    const auto enderecos = std::make_shared<TEnderecosFalsos>();
    enderecos->Falhar = falhar;
    TEditorRegistro editor(nullptr, enderecos, QStringLiteral("Trocar foto"));
    editor.resize(1000, 700);
    editor.Editar(Registro(Socio(), R"({"nome":"Ana","bairro":"Aldeia","cidade":"Vigia"})"),
                  QStringLiteral("Ana"), QStringLiteral("apoio"));
    editor.show();
    auto* cep = static_cast<TCampoMascara*>(editor.PainelAtual()->Visual(QStringLiteral("cep")));
    // Typed key by key, so the field reports incomplete codes on the way. A single request is
    // expected, made with the full code and its hyphen.
    QTest::keyClicks(cep->Edicao(), QStringLiteral("12345678"));
    QCOMPARE(cep->Texto(), QStringLiteral("12345-678"));
    // Must be read before events are processed: the notice is set at once, and the answer replaces
    // it as soon as QTRY_VERIFY lets the event loop run.
    QCOMPARE(editor.Aviso(), QStringLiteral("Buscando o endereço pelo CEP..."));
    QTRY_VERIFY(editor.Aviso() != QStringLiteral("Buscando o endereço pelo CEP..."));
    QCOMPARE(enderecos->Pedidos.load(), 1);
    QCOMPARE(enderecos->Ceps, QStringList{QStringLiteral("12345-678")});
    // Erasing a digit is also a change, but the code is then incomplete and must not start a
    // second request.
    QTest::keyClick(cep->Edicao(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(enderecos->Pedidos.load(), 1);

    auto texto = [&](const char* AChave) {
        return editor.PainelAtual()->Visual(QString::fromLatin1(AChave))->Texto();
    };
    if (falhar) {
        QCOMPARE(editor.Aviso(), QStringLiteral("CEP não encontrado."));
        // A failed lookup leaves the typed address alone. In the other branch "Vigia" gives way to
        // the city of the answer.
        QCOMPARE(texto("cidade"), QStringLiteral("Vigia"));
    } else {
        QCOMPARE(editor.Aviso(),
                 QStringLiteral("Endereço preenchido pelo CEP. Confira e corrija se precisar."));
        QCOMPARE(texto("endereco"), QStringLiteral("Travessa Senador José Pinheiro"));
        QCOMPARE(texto("cidade"), QStringLiteral("Bragança"));
        QCOMPARE(texto("uf"), QStringLiteral("PA"));
        QCOMPARE(texto("codigoIbge"), QStringLiteral("1501709"));
    }
    // An answer without a neighbourhood leaves the typed one.
    QCOMPARE(texto("bairro"), QStringLiteral("Aldeia"));
    QVERIFY(caixas.Textos.isEmpty());
}

void TTesteEditor::cepComSessaoRecusada() {
    // The test passes no address service; the refusal comes from the API of this session, as its
    // message shows.
    TContexto contexto(std::make_shared<TSessaoFalsa>(std::make_shared<TApiRecusada>()));
    const auto caixas = DialogosDe(contexto);
    QStringList recusas;
    contexto.AoRecusarSessao = [&](const QString& AMensagem) { recusas << AMensagem; };
    TPaginaTeste pagina(contexto);
    pagina.resize(1100, 760);
    pagina.Editor()->Editar(Registro(Socio(), R"({"nome":"Ana"})"), QStringLiteral("Ana"),
                            QStringLiteral("apoio"));
    pagina.show();
    auto* cep = static_cast<TCampoMascara*>(pagina.Editor()->Visual(QStringLiteral("cep")));
    QTest::keyClicks(cep->Edicao(), QStringLiteral("68600000"));
    // Waits for a list with exactly one entry, so the refusal has to reach the context with the
    // text of the exception.
    QTRY_COMPARE(recusas, QStringList{QStringLiteral("Entre para continuar.")});
    QVERIFY(caixas->Textos().isEmpty());
}

void TTesteEditor::senhaEMemo() {
    TEditorRegistro editor(nullptr, nullptr, QStringLiteral("Trocar foto"));
    editor.resize(1000, 700);
    // In the raw literal \r and \n are JSON escapes, so it is the JSON reader that turns them into
    // line endings of two kinds: "\r\n" after a and a lone "\r" after b.
    editor.Editar(Registro(Socio(), R"({"nome":"Ana","senha":"s3gr3d0","observacao":"a\r\nb\rc"})"),
                  QStringLiteral("Ana"), QString());
    TCampoBase* senha = editor.Visual(QStringLiteral("senha"));
    // A stored password is never displayed: the field opens empty although the record has one.
    QCOMPARE(senha->Texto(), QString());
    QCOMPARE(static_cast<TCampoLongo*>(editor.Visual(QStringLiteral("observacao")))
                 ->Memo()
                 ->toPlainText(),
             QStringLiteral("a\nb\nc"));
    // Loaded as stored: nothing counts as changed, the password is never written back.
    QVERIFY(!editor.Pendente());
    QVERIFY(!editor.Registro()->Alteracoes().contains("senha"));
    // Text typed into the empty field counts as a new password and is then part of the changes.
    static_cast<TCampoSenha*>(senha)->Edicao()->setText(QStringLiteral("nova-senha-1"));
    QCOMPARE(JsonTexto(editor.Registro()->Alteracoes(), QStringLiteral("senha")),
             QStringLiteral("nova-senha-1"));
}

void TTesteEditor::visual() {
    TEditorRegistro editor(nullptr, nullptr, QStringLiteral("Trocar foto"));
    editor.resize(1000, 700);
    editor.Editar(Registro(Socio(), R"({"nome":"Ana","rgp":"PA-123"})"), QStringLiteral("Ana"),
                  QString());
    // An unknown key gives null, so a caller has to test the result before using it.
    QVERIFY(editor.Visual(QStringLiteral("nao-existe")) == nullptr);
    // Asking for a field also brings its tab to the front, creating the panel if needed; the
    // current tab is therefore "Registro" afterwards.
    TCampoBase* rgp = editor.Visual(QStringLiteral("rgp"));
    QVERIFY(rgp != nullptr);
    QCOMPARE(editor.Abas()->Titulos()[editor.Abas()->Atual()], QStringLiteral("Registro"));
    QCOMPARE(rgp->Texto(), QStringLiteral("PA-123"));
    // Panels never shown collect nothing; shown ones keep what was typed across tabs.
    rgp->SetTexto(QStringLiteral("PA-999"));
    editor.Abas()->SetAtual(0);
    QCOMPARE(JsonTexto(editor.Registro()->Alteracoes(), QStringLiteral("rgp")),
             QStringLiteral("PA-999"));
    // Looking up two keys, one of them unknown, has not created this panel; the search does not
    // build every tab to find a field.
    QVERIFY(editor.Painel(2) == nullptr);
    QCOMPARE(editor.Titulo()->text(), QStringLiteral("Ana"));
}

void TTesteEditor::salvar_data() {
    QTest::addColumn<QString>("mudanca"); // key=text typed, empty: none
    QTest::addColumn<bool>("resposta");   // to the problems question
    QTest::addColumn<QString>("aviso");   // notice afterwards
    QTest::addColumn<int>("perguntas");
    QTest::addColumn<bool>("gravou");

    // Nothing to save ends before any question, so the answer given in this row is never used.
    QTest::newRow("nothing changed") << "" << true << "Nenhum dado foi alterado." << 0 << false;
    QTest::newRow("a clean change") << "apelido=Preta" << true << "Salvando..." << 0 << true;
    QTest::newRow("a problem, saved anyway")
        << "nascimento=31/02/1980" << true << "Salvando..." << 1 << true;
    // Refusing the question leaves the notice blank and the change unsaved, with the editor ready
    // for correction.
    QTest::newRow("a problem, not saved") << "nascimento=31/02/1980" << false << "" << 1 << false;
}

void TTesteEditor::salvar() {
    QFETCH(QString, mudanca);
    QFETCH(bool, resposta);
    QFETCH(QString, aviso);
    QFETCH(int, perguntas);
    QFETCH(bool, gravou);
    TContexto contexto(std::make_shared<TSessaoFalsa>());
    const auto caixas = DialogosDe(contexto);
    caixas->Respostas = {resposta};
    TPaginaTeste pagina(contexto);
    pagina.resize(1100, 760);
    // The check digits of this stored cpf are 01 where 123456789 calls for 09, yet the apelido row
    // expects no question and the date rows expect a text with the birth date alone.
    pagina.Editor()->Editar(Registro(Socio(), R"({"nome":"Ana","cpf":"12345678901"})"),
                            QStringLiteral("Ana"), QString());
    // "nascimento=31/02/1980" is cut into the key and the text. The field is looked up through the
    // editor, so its tab is opened as well.
    if (!mudanca.isEmpty())
        pagina.Editor()
            ->Visual(mudanca.section(QLatin1Char('='), 0, 0))
            ->SetTexto(mudanca.section(QLatin1Char('='), 1));
    pagina.Editor()->Salvar()->Clicar();
    QCOMPARE(pagina.Editor()->Aviso(), aviso);
    QCOMPARE(caixas->Textos().size(), perguntas);
    if (perguntas > 0)
        QCOMPARE(caixas->Textos()[0],
                 QStringLiteral("Confira antes de salvar:\n\nData de nascimento: use uma data "
                                "válida, no formato dd/mm/aaaa.\n\nSalvar assim mesmo?"));
    if (gravou) {
        // Checked before events run: while the save is under way the editor is disabled and cannot
        // be changed or saved again.
        QVERIFY(!pagina.Editor()->isEnabled());
        QTRY_COMPARE(pagina.Gravou_, 1);
        QVERIFY(pagina.Editor()->isEnabled());
        QCOMPARE(pagina.Gravados->size(), 1);
    } else {
        // Gives a save started by mistake the chance to finish, so the zero counts below mean
        // something.
        QCoreApplication::processEvents();
        QVERIFY(pagina.Editor()->isEnabled());
        QCOMPARE(pagina.Gravou_, 0);
        QVERIFY(pagina.Gravados->isEmpty());
    }
}

void TTesteEditor::falhaAoSalvar() {
    TContexto contexto(std::make_shared<TSessaoFalsa>());
    const auto caixas = DialogosDe(contexto);
    TPaginaTeste pagina(contexto);
    *pagina.FalharGravacao = true;
    pagina.Editor()->Editar(Registro(Socio(), R"({"nome":"Ana"})"), QStringLiteral("Ana"),
                            QString());
    pagina.Editor()->Visual(QStringLiteral("apelido"))->SetTexto(QStringLiteral("Preta"));
    // Called directly instead of through the button, to follow the same path from the page's side.
    pagina.ClicouSalvar();
    QTRY_COMPARE(caixas->Textos(), QStringList{QStringLiteral("Falha ao gravar.")});
    QVERIFY(pagina.Editor()->isEnabled());
    QCOMPARE(pagina.Gravou_, 0);
    // The changes must survive a failed save; with the editor enabled again the user can simply
    // try once more.
    QVERIFY(pagina.Editor()->Registro()->Mudou());
}

void TTesteEditor::cancelar_data() {
    QTest::addColumn<bool>("mudar");
    QTest::addColumn<bool>("resposta");
    QTest::addColumn<int>("perguntas");
    QTest::addColumn<int>("cancelou");
    // The answer is false on purpose: had a question been asked, the page would have stayed open
    // and the count of cancellations would be 0.
    QTest::newRow("nothing pending") << false << false << 0 << 1;
    QTest::newRow("discard") << true << true << 1 << 1;
    QTest::newRow("keep editing") << true << false << 1 << 0;
}

void TTesteEditor::cancelar() {
    QFETCH(bool, mudar);
    QFETCH(bool, resposta);
    QFETCH(int, perguntas);
    QFETCH(int, cancelou);
    TContexto contexto(std::make_shared<TSessaoFalsa>());
    const auto caixas = DialogosDe(contexto);
    caixas->Respostas = {resposta};
    TPaginaTeste pagina(contexto);
    pagina.show();
    pagina.Editor()->Editar(Registro(Socio(), R"({"nome":"Ana"})"), QStringLiteral("Ana"),
                            QString());
    if (mudar)
        pagina.Editor()->Visual(QStringLiteral("apelido"))->SetTexto(QStringLiteral("Preta"));
    // The page reports pending changes exactly when a field was altered, and that decides whether
    // cancelling asks first.
    QCOMPARE(pagina.Pendente(), mudar);
    pagina.Editor()->Cancelar()->Clicar();
    QCOMPARE(caixas->Textos().size(), perguntas);
    if (perguntas > 0)
        QCOMPARE(caixas->Textos()[0], QStringLiteral("Descartar o que foi alterado?"));
    QCOMPARE(pagina.Cancelou_, cancelou);
}

void TTesteEditor::imagemInvalida() {
    TContexto contexto(std::make_shared<TSessaoFalsa>());
    const auto caixas = DialogosDe(contexto);
    TPaginaTeste pagina(contexto);
    // The folder and the file in it are removed when the test ends, even if a check leaves it
    // early.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("foto.png"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is text, so the failure comes from reading the file,
    // not from its extension.
    f.write("texto, não imagem");
    // Closing writes out the buffer, so the page finds the whole content on disk.
    f.close();
    pagina.Editor()->Editar(Registro(Socio(), R"({"nome":"Ana"})"), QStringLiteral("Ana"),
                            QString());
    // Stands in for the file dialog and returns the prepared file, whatever it is asked.
    caixas->AoAbrirArquivo = [&](const QString&) { return arquivo; };
    pagina.Editor()->Trocar()->Clicar();
    QCOMPARE(pagina.Imagens, QStringList{arquivo});
    QCOMPARE(caixas->Textos(), QStringList{QStringLiteral(
                                   "Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG.")});
    // A picture that cannot be read must leave no trace: the record is unchanged and the editor
    // still shows none.
    QVERIFY(!pagina.Editor()->Registro()->Mudou());
    QVERIFY(pagina.Editor()->Imagem()->Imagem() == nullptr);
}

// Widgets need a QApplication, which this macro creates before running the slots. The .moc is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TTesteEditor)
#include "tEditor.moc"
