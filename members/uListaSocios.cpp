/*
 * Keeps rows made of actions first and members after them, so member i is row FAcoes.size() + i.
 * Member pages are fetched by Carregar on a runner, and every result, a failure included, reaches
 * the rows through Aplicar. FAndou tells a selection the user moved from one that merely marks the
 * current member, and Confirmar and Aplicar depend on it. FConfirmar holds back an Enter pressed
 * during a load until the rows are there. TBuscaSocio adds a text field whose changes reach
 * Filtrar after a short wait, or at once on Enter, Up or Down.
 */
#include "members/uListaSocios.h"

#include "app/uContexto.h"
#include "records/uServicos.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace {

// Rows from the end at which the next page is asked for.
constexpr int PertoDoFim = 5;
// Milliseconds without a text change before the search runs.
constexpr int EsperaDaBusca = 300;

// Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are tested.
bool Confirmacao(const QKeyEvent* AEvento) {
    return AEvento->key() == Qt::Key_Return || AEvento->key() == Qt::Key_Enter;
}

} // namespace

// The switch has no default, so a compiler can warn when a new destination has no icon yet; the
// return after it covers a value outside the enumeration.
TIcone IconeDoDestino(TDestino ADestino) {
    switch (ADestino) {
    case TDestino::dsInicio:
        return TIcone::Inicio;
    case TDestino::dsSocios:
        return TIcone::Pessoas;
    case TDestino::dsRelacao:
    case TDestino::dsDefeso:
        return TIcone::Calendario;
    case TDestino::dsLista:
        return TIcone::Lista;
    case TDestino::dsFicha:
        return TIcone::Pessoa;
    case TDestino::dsNovoSocio:
        return TIcone::NovaPessoa;
    case TDestino::dsEditarSocio:
    case TDestino::dsModelos:
        return TIcone::Editar;
    case TDestino::dsMensalidades:
    case TDestino::dsTaxas:
        return TIcone::Pagamento;
    case TDestino::dsDocumento:
        return TIcone::Documento;
    case TDestino::dsGrafica:
        return TIcone::Paleta;
    case TDestino::dsEntidade:
        return TIcone::Configuracoes;
    case TDestino::dsUsuarios:
        return TIcone::Cadeado;
    }
    return TIcone::Nenhum;
}

// ---- TListaSocios ----------------------------------------------------------------------------

TListaSocios::TListaSocios(QWidget* APai, TContexto& AContexto)
    : TCartao(APai), FServicos(&AContexto), FLista(new TListaCartoes(this)),
      FAviso(TRotulo::Novo(this, QString(), TamanhoPadrao, CorApoio, false)),
      FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) { Falhou(AErro); })) {
    FAviso->setAlignment(Qt::AlignCenter);
    FAviso->setWordWrap(true);
    FAviso->hide();
    FLista->SetAlturaItem(Escala(60));
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) {
        DesenharLinha(ACanvas, AArea, AIndice, AMarcado);
    };
    FLista->AoChegarAoFim = [this] { CarregarMais(); };
    FLista->AoClicar = [this] { Clicou(); };
    FLista->AoTeclar = [this](QKeyEvent* AEvento) { return Teclou(AEvento); };
    FLista->AoDescrever = [this](int AIndice) { return Descrever(AIndice); };
    FLista->setAccessibleName(QStringLiteral("Sócios"));
    // Focus given to this card goes on to the list, whose AoTeclar handles Enter.
    setFocusProxy(FLista);
}

TListaSocios::~TListaSocios() {
    // FFiltro, FAcoes and FItens are declared after FExecutor and would be destroyed before it, so
    // the runner is freed here while they still exist.
    FExecutor.reset();
}

int TListaSocios::Topo() const {
    return Escala(12);
}

// The lambda captures the service and copies of the text and last row, not this, because it runs
// outside the interface thread while the list may change.
TListaSocios::TFonte TListaSocios::Fonte(const QString& ATexto, const TSocioResumo& AUltimo) const {
    return
        [socios = FServicos->Socios(), ATexto, AUltimo] { return socios->Buscar(ATexto, AUltimo); };
}

void TListaSocios::Linha(const TSocioResumo& ASocio, QString& ADescricao, QString& AAvatar,
                         QString& ASelo, QColor& ACor) const {
    ADescricao = ASocio.Cpf;
    // The three spaces set the number apart when painted; Descrever reduces them to one.
    if (!ASocio.Matricula.isEmpty())
        ADescricao += QStringLiteral("   Matrícula ") + ASocio.Matricula;
    AAvatar = ASocio.Iniciais();
    ASelo = ASocio.Situacao;
    ACor = CorDaSituacao(ASocio.Situacao);
}

QString TListaSocios::MensagemVazia() const {
    return QStringLiteral("Nenhum sócio encontrado.");
}

void TListaSocios::Filtrar(const TFiltroSocios& AFiltro) {
    FFiltro = AFiltro;
    Atualizar();
}

void TListaSocios::Atualizar() {
    // An Enter still waiting was meant for the previous filter, so it must not choose from the new
    // rows.
    FConfirmar = false;
    if (FFiltro.SemSocios) {
        // A page still in flight would otherwise arrive later and put members under the actions.
        FExecutor->Cancelar();
        Aplicar(TLoteSocios(), false);
        return;
    }
    Carregar(TSocioResumo());
}

void TListaSocios::Cancelar() {
    FExecutor->Cancelar();
    // A dropped page does not reach Aplicar, which normally clears this flag. Left set, it would
    // make CarregarMais refuse to load and Confirmar wait for rows that do not come.
    FCarregando = false;
    FConfirmar = false;
}

// FFiltro and FMarcado are kept, so a later Atualizar repeats the same search and marks the same
// member. AoMudar is not called.
void TListaSocios::Esvaziar() {
    FExecutor->Cancelar();
    FCarregando = false;
    FConfirmar = false;
    FTemMais = false;
    FAcoes.clear();
    FItens.clear();
    FLista->SetQuantidade(0);
    MostrarAviso(QString());
}

void TListaSocios::Carregar(const TSocioResumo& AUltimo) {
    FCarregando = true;
    // With rows on the screen the notice is left out, so a reload shows the old rows until the new
    // ones replace them.
    if (Linhas() == 0)
        MostrarAviso(QStringLiteral("Buscando..."));
    // A last row without an id means the first page, which replaces the rows; any other page is
    // appended. The choice is fixed here and travels with the request.
    const bool acrescentar = !AUltimo.Id.isEmpty();
    // The request searches for FFiltro.Nome, while the notices and Confirmar look at
    // FFiltro.Texto, so the two may differ.
    FExecutor->Executar(Fonte(FFiltro.Nome, AUltimo),
                        [this, acrescentar](TLoteSocios ALote) { Aplicar(ALote, acrescentar); });
}

void TListaSocios::CarregarMais() {
    // Scrolling and Andar can both ask repeatedly near the end. FCarregando stops a second request
    // for the same page, and the empty check protects constLast, which needs at least one item.
    if (!FTemMais || FCarregando || FItens.isEmpty())
        return;
    Carregar(FItens.constLast());
}

// Puts a batch into the rows, restores or resets the selection, sets the notice and then tells the
// outside. FCarregando is cleared first because the handlers called at the end, and Confirmar,
// read it.
void TListaSocios::Aplicar(const TLoteSocios& ALote, bool AAcrescentar) {
    FCarregando = false;
    FTemMais = ALote.TemMais;
    // Scroll position, selection and FAndou are read now because the calls below change them;
    // MarcarAtual alone resets the last two.
    const int topo = FLista->Topo();
    const int selecionado = FLista->Selecionado();
    const bool andou = FAndou;
    if (AAcrescentar) {
        FItens.append(ALote.Itens);
    } else {
        // The actions change together with the first page and not when the filter is set, so old
        // actions do not stand above new members or the reverse.
        FAcoes = FFiltro.Acoes;
        FItens = ALote.Itens;
    }
    FLista->SetQuantidade(Linhas());
    if (!AAcrescentar)
        FLista->SetTopo(0);
    MarcarAtual();
    if (AAcrescentar) {
        // A row the user moved to wins over the marked member. With 2 actions, 20 members and row
        // 19 selected, another 20 members give 42 rows and row 19 stays selected. Without a move,
        // the mark set by MarcarAtual stands, perhaps on a member that has just arrived.
        if (andou)
            FLista->SetSelecionado(selecionado);
        FAndou = andou;
        FLista->SetTopo(topo);
    }
    if (Linhas() > 0)
        MostrarAviso(QString());
    else if (!FFiltro.Texto.isEmpty())
        MostrarAviso(QStringLiteral("Nada encontrado para \"") + FFiltro.Texto +
                     QStringLiteral("\"."));
    else
        MostrarAviso(MensagemVazia());
    DepoisDeCarregar();
    if (AoMudar)
        AoMudar();
    // Comes last, when rows, selection and notice are in place, since it may choose a row and call
    // the outside.
    if (FConfirmar)
        Confirmar();
}

void TListaSocios::Falhou(const EErro& AErro) {
    FServicos->SessaoRecusada(AErro);
    // An Enter waiting for this load is dropped; otherwise Aplicar would run it on the emptied
    // list and could choose the first action.
    FConfirmar = false;
    Aplicar(TLoteSocios(), false);
    // Must follow Aplicar, which sets or hides the notice itself.
    MostrarAviso(AErro.Mensagem());
}

int TListaSocios::Linhas() const {
    return static_cast<int>(FAcoes.size() + FItens.size());
}

int TListaSocios::Marcado() const {
    return FLista->Selecionado();
}

QString TListaSocios::Aviso() const {
    // isVisibleTo asks about the notice relative to this card, so the text is reported even while
    // the whole page is hidden.
    return FAviso->isVisibleTo(this) ? FAviso->text() : QString();
}

void TListaSocios::MostrarAviso(const QString& ATexto) {
    FAviso->setText(ATexto);
    FAviso->setVisible(!ATexto.isEmpty());
    // The notice lies over the same area as the card list and has to be above it to be seen.
    if (!ATexto.isEmpty())
        FAviso->raise();
}

// Selects the row of FMarcado, or none when that member is not loaded. With 2 actions, the member
// at FItens[3] is row 5. FAndou is cleared because this selection is not the user's move.
void TListaSocios::MarcarAtual() {
    FAndou = false;
    int indice = -1;
    if (!FMarcado.isEmpty())
        for (int i = 0; i < FItens.size(); ++i)
            if (FItens.at(i).Id == FMarcado) {
                indice = static_cast<int>(FAcoes.size()) + i;
                break;
            }
    FLista->SetSelecionado(indice);
}

void TListaSocios::Marcar(const QString& AId) {
    FMarcado = AId;
    MarcarAtual();
}

void TListaSocios::Andar(int APasso) {
    const int linhas = Linhas();
    if (linhas == 0)
        return;
    // The selection stops at both ends instead of wrapping. From no selection (-1), a step of
    // either 1 or -1 lands on row 0.
    const int indice = std::clamp(FLista->Selecionado() + APasso, 0, linhas - 1);
    FLista->SetSelecionado(indice);
    FAndou = true;
    // With 20 rows, rows 16 to 19 ask for the next page.
    if (indice > linhas - PertoDoFim)
        CarregarMais();
}

void TListaSocios::Confirmar() {
    // During a load Enter is only remembered, and Aplicar calls back here when the rows arrive.
    // Otherwise this line clears the memory, so one Enter acts once.
    FConfirmar = FCarregando;
    if (FCarregando)
        return;
    if (FAndou) {
        Escolher(FLista->Selecionado());
        return;
    }
    // With no move and no text there is nothing the user pointed at, so Enter does nothing.
    if (FFiltro.Texto.isEmpty())
        return;
    const int acoes = static_cast<int>(FAcoes.size());
    if (FItens.size() == 1) {
        // The only member is chosen even when action rows stand above it.
        Escolher(acoes);
    } else if (FItens.size() > 1) {
        FLista->SetSelecionado(acoes);
        // The first Enter just selects the first of several members; counting it as a move makes
        // the next Enter choose it.
        FAndou = true;
    } else {
        // No members: the first action is chosen. Without actions either, Escolher ignores the
        // row.
        Escolher(0);
    }
}

void TListaSocios::Escolher(int AIndice) {
    if (AIndice < 0 || AIndice >= Linhas())
        return;
    if (AIndice < FAcoes.size()) {
        // A copy, because the handler may filter the list again and replace FAcoes while the
        // intent is still in use; the member below is copied for the same reason.
        const TIntencao intencao = FAcoes.at(AIndice);
        // An action does not become the current member, so the selection goes back to the one
        // marked.
        MarcarAtual();
        if (AoEscolherAcao)
            AoEscolherAcao(intencao);
        return;
    }
    const TSocioResumo socio = FItens.at(AIndice - FAcoes.size());
    Marcar(socio.Id);
    if (AoEscolher)
        AoEscolher(socio);
}

void TListaSocios::Clicou() {
    // While Andando() holds, the change of row counts as a move and chooses nothing; FAndou lets a
    // later Enter choose it.
    if (TListaCartoes::Andando()) {
        FAndou = true;
        return;
    }
    Escolher(FLista->Selecionado());
}

bool TListaSocios::Teclou(QKeyEvent* AEvento) {
    if (!Confirmacao(AEvento))
        return false;
    Confirmar();
    return true;
}

int TListaSocios::AlturaIdeal() const {
    // An empty list still gets one row of height, where the notice fits: it starts 20 below Topo
    // and is 40 high, and a row is 60.
    return Topo() + Escala(12) + std::max(1, Linhas()) * FLista->AlturaItem();
}

void TListaSocios::Organizar() {
    const int topo = Topo();
    FLista->setGeometry(Escala(8), topo, std::max(0, width() - Escala(16)),
                        std::max(0, height() - topo - Escala(12)));
    FAviso->setGeometry(Escala(16), topo + Escala(20), std::max(0, width() - Escala(32)),
                        Escala(40));
}

void TListaSocios::resizeEvent(QResizeEvent* AEvento) {
    TCartao::resizeEvent(AEvento);
    Organizar();
}

// Painting and the accessible description both take their texts from here, so they agree. AIndice
// must be a valid row; both callers check it first.
TListaSocios::TTextosLinha TListaSocios::Textos(int AIndice) const {
    TTextosLinha t;
    t.Acao = AIndice < FAcoes.size();
    if (t.Acao) {
        const TIntencao& intencao = FAcoes.at(AIndice);
        t.Titulo = intencao.Titulo;
        t.Descricao = intencao.Descricao;
        t.Avatar = TextoIcone(IconeDoDestino(intencao.Destino));
        t.Selo = QStringLiteral("Ação");
        t.Cor = CorDestaque;
    } else {
        const TSocioResumo& socio = FItens.at(AIndice - FAcoes.size());
        t.Titulo = socio.Nome;
        t.Cor = CorApoio;
        Linha(socio, t.Descricao, t.Avatar, t.Selo, t.Cor);
    }
    return t;
}

QString TListaSocios::Descrever(int AIndice) const {
    if (AIndice < 0 || AIndice >= Linhas())
        return {};
    const TTextosLinha t = Textos(AIndice);
    QStringList partes{t.Titulo};
    for (const QString& parte : {t.Descricao.simplified(), t.Selo})
        if (!parte.isEmpty())
            partes << parte;
    return partes.join(QStringLiteral(", "));
}

// Paints the box, the avatar circle and the badge, then gives the two text lines the width left
// between circle and badge. QRect::right() and bottom() are the last pixel inside, hence the + 1
// wherever an edge is needed.
void TListaSocios::DesenharLinha(QPainter& ACanvas, const QRect& AArea, int AIndice,
                                 bool AMarcado) const {
    if (AIndice < 0 || AIndice >= Linhas())
        return;
    const TTextosLinha t = Textos(AIndice);
    const bool acao = t.Acao;
    const QString& titulo = t.Titulo;
    const QString& descricao = t.Descricao;
    const QString& avatar = t.Avatar;
    const QString& selo = t.Selo;
    const QColor& corSelo = t.Cor;

    ACanvas.setRenderHint(QPainter::Antialiasing);
    const QRect cartao = AArea.adjusted(Escala(4), Escala(2), -Escala(4), -Escala(2));
    const QColor fundo = AMarcado ? CorSelecao : CorBranca;
    PintarCaixa(ACanvas, cartao, Escala(8), fundo, fundo);

    const int lado = Escala(38);
    const QRect circulo(cartao.left() + Escala(8), cartao.center().y() - lado / 2 + 1, lado, lado);
    PintarCaixa(ACanvas, circulo, lado / 2, CorDesabilitado, CorBorda);
    EscreverTexto(ACanvas, avatar, circulo, ftCentroH | ftCentroV | ftUmaLinha,
                  acao ? FonteIcone(TamanhoIcone) : FonteTema(TamanhoPadrao, true), CorDestaque);

    // Stays 0 without a badge, so the texts take over its space.
    int larguraSelo = 0;
    if (!selo.isEmpty()) {
        const QFont fonte = FonteTema(TamanhoSelo, true);
        larguraSelo = QFontMetrics(fonte).horizontalAdvance(selo) + Escala(18);
        const int altura = Escala(22);
        const QRect pilula(cartao.right() + 1 - Escala(8) - larguraSelo,
                           cartao.center().y() - altura / 2 + 1, larguraSelo, altura);
        const QColor claro = Misturar(corSelo, CorBranca, 225);
        PintarCaixa(ACanvas, pilula, altura / 2, claro, claro);
        EscreverTexto(ACanvas, selo, pilula, ftCentroH | ftCentroV | ftUmaLinha, fonte, corSelo);
    }

    const int esquerda = circulo.right() + 1 + Escala(12);
    // The badge begins its width plus 8 from the card's edge and the texts end at its width plus
    // 16, which leaves a gap of 8.
    const int direita = cartao.right() + 1 - larguraSelo - Escala(16);
    const int meio = cartao.center().y() + 1;
    // The title sits on the bottom of the upper half and the second line starts just below it,
    // which keeps the pair together around the middle.
    const QRect areaTitulo(esquerda, cartao.top(), std::max(0, direita - esquerda),
                           meio + Escala(1) - cartao.top());
    EscreverTexto(ACanvas, titulo, areaTitulo, ftUmaLinha | ftBaixo | ftReticencias,
                  FonteTema(TamanhoPadrao, true), CorTexto);
    const QRect areaApoio(esquerda, areaTitulo.bottom() + 1 + Escala(1),
                          std::max(0, direita - esquerda), cartao.bottom() - areaTitulo.bottom());
    EscreverTexto(ACanvas, descricao, areaApoio, ftUmaLinha | ftReticencias,
                  FonteTema(TamanhoApoio), CorApoio);
}

// ---- TBuscaSocio -----------------------------------------------------------------------------

TBuscaSocio::TBuscaSocio(QWidget* APai, TContexto& AContexto)
    : TListaSocios(APai, AContexto),
      FCampo(new TCampo(this, QStringLiteral("Buscar por nome ou CPF"), TIcone::Buscar)),
      FEspera(new QTimer(this)) {
    // start() on a running timer begins the wait again, so a burst of typing leads to one search.
    FEspera->setSingleShot(true);
    FEspera->setInterval(EsperaDaBusca);
    QObject::connect(FEspera, &QTimer::timeout, this, [this] { Aplicar(); });
    QObject::connect(FCampo->Edicao(), &QLineEdit::textChanged, this, [this] { FEspera->start(); });
    // The filter sees the keys before the line edit does, which lets Enter, Up and Down go to the
    // list.
    FCampo->Edicao()->installEventFilter(this);
    // The field comes first in tab order and takes the list's focus.
    setTabOrder(FCampo, Cartoes());
    setFocusProxy(FCampo);
    // The virtual Topo() resolves to this class's version from here on, so the list is placed
    // below the field.
    Organizar();
}

int TBuscaSocio::Topo() const {
    return Escala(90);
}

bool TBuscaSocio::Esperando() const {
    return FEspera->isActive();
}

void TBuscaSocio::AplicarAgora() {
    if (FEspera->isActive())
        Aplicar();
}

void TBuscaSocio::Aplicar() {
    // Stopped first so that a search applied early is not repeated when the wait would have ended.
    FEspera->stop();
    const QString texto = FCampo->Texto();
    Filtrar({texto, texto, {}, false});
}

void TBuscaSocio::resizeEvent(QResizeEvent* AEvento) {
    TListaSocios::resizeEvent(AEvento);
    FCampo->setGeometry(Escala(16), Escala(16), std::max(0, width() - Escala(32)), Escala(64));
}

bool TBuscaSocio::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AObjeto == FCampo->Edicao() && AEvento->type() == QEvent::KeyPress &&
        TeclaDoCampo(static_cast<QKeyEvent*>(AEvento)))
        return true;
    return TListaSocios::eventFilter(AObjeto, AEvento);
}

bool TBuscaSocio::TeclaDoCampo(QKeyEvent* AEvento) {
    // The field drives its list as the search bar does: Enter chooses, Up and Down move.
    const int tecla = AEvento->key();
    if (!Confirmacao(AEvento) && tecla != Qt::Key_Up && tecla != Qt::Key_Down)
        return false;
    // The key must act on what is typed, not on the earlier search. Enter right after typing
    // starts the load here, Confirmar remembers it, and Aplicar finishes the choice when the rows
    // arrive.
    AplicarAgora();
    if (tecla == Qt::Key_Up)
        Andar(-1);
    else if (tecla == Qt::Key_Down)
        Andar(1);
    else
        Confirmar();
    return true;
}
