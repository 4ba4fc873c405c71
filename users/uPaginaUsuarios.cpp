/*
 * Shows the users in a list beside an editor card and moves edits between the widgets and the user
 * service. A load runs through the executor; its result fills the list and copies one user into
 * the fields, the grid and FOriginal. Atual rebuilds the edited user from the widgets and Pendente
 * compares it with FOriginal, which decides whether leaving needs a question. Saving and blocking
 * use the same executor and end in a forced reload. FAberto, FGravando and FCarregando hold the
 * state, and AtualizarEstado turns it into what is visible and enabled. The function at the end
 * drives the page offscreen to take pictures.
 */
#include "users/uPaginaUsuarios.h"

#include "app/uContexto.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"
#include "users/uGradePermissoes.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QThread>

namespace {

const QString CDescartar =
    QStringLiteral("As alterações deste usuário não foram salvas. Descartar?");

} // namespace

// Members are built in the order the header declares them: the reach comes before the profile
// field, whose options it supplies, and both cards come before the widgets that take them as
// parent. The reach is read from the session once, here, so a later change of the session's rights
// does not reach an open page.
TPaginaUsuarios::TPaginaUsuarios(QWidget* APai, TContexto& AContexto,
                                 std::shared_ptr<IUsuarioServico> AServico)
    : TPagina(APai, AContexto, QStringLiteral("Usuários"),
              QStringLiteral("Quem entra no sistema e o que cada um pode fazer")),
      FServico(AServico ? std::move(AServico)
                        : std::make_shared<TUsuarioServico>(AContexto.Sessao())),
      FAlcance(TAlcance::DaSessao(*AContexto.Sessao())), FEsquerda(new TCartao(this)),
      FDireita(new TCartao(this)),
      FNovo(new TBotao(FEsquerda, QStringLiteral("Novo usuário"), ebSecundario)),
      FLista(new TListaCartoes(FEsquerda)),
      FRotuloCodigo(TRotulo::Novo(FEsquerda, QStringLiteral("Código da entidade, para entrar"),
                                  TamanhoApoio, CorApoio, false)),
      FCodigo(TRotulo::Novo(FEsquerda, QString(), 12, CorTexto, true)),
      FCopiar(new TBotaoIcone(FEsquerda, TIcone::Copiar)),
      FTitulo(TRotulo::Novo(FDireita, QString(), 14, CorTexto, true)),
      FEstado(TRotulo::Novo(FDireita, QString(), TamanhoPadrao, CorSucesso, false)),
      FAbas(new TAbas(FDireita)), FNome(new TCampo(FDireita, QStringLiteral("Nome completo"))),
      FLogin(new TCampo(FDireita, QStringLiteral("Login"))),
      FPerfil(new TCampoOpcao(FDireita, QStringLiteral("Perfil"), FAlcance.PerfisOferecidos())),
      FSenha(new TCampoSenha(FDireita)),
      FDica(
          TRotulo::Novo(FDireita,
                        QStringLiteral("A senha tem 10 caracteres ou mais, com letras e números.\n"
                                       "Trocar o perfil refaz as permissões.\n"
                                       "Só Administrador e Gestor cuidam dos usuários."),
                        TamanhoApoio, CorApoio, false)),
      FGrade(new TGradePermissoes(FDireita)),
      FRecado(TRotulo::Novo(FDireita, QString(), TamanhoApoio, CorSucesso, false)),
      FBloquear(new TBotao(FDireita, QStringLiteral("Bloquear"), ebSecundario)),
      FSalvar(new TBotao(FDireita, QStringLiteral("Salvar"), ebPrincipal)) {
    FNovo->AoClicar = [this] { ClicouNovo(); };
    FLista->SetAlturaItem(Escala(56));
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) {
        DesenharUsuario(ACanvas, AArea, AIndice, AMarcado);
    };
    // The list reports its new selection and Escolher decides whether it stands; a refused change
    // puts the old mark back.
    FLista->AoClicar = [this] { Escolher(FLista->Selecionado()); };
    // A blocked user Ana with login ana and profile Gestor gives "Ana, ana, Gestor, bloqueado"; an
    // index outside the list gives an empty text.
    FLista->AoDescrever = [this](int AIndice) {
        if (AIndice < 0 || AIndice >= FUsuarios.size())
            return QString();
        const TUsuario& u = FUsuarios[AIndice];
        return u.Nome + QStringLiteral(", ") + u.Login + QStringLiteral(", ") + u.PerfilExibido() +
               (u.Ativo ? QString() : QStringLiteral(", bloqueado"));
    };
    FLista->setAccessibleName(QStringLiteral("Usuários"));
    FCopiar->setToolTip(QStringLiteral("Copiar o código"));
    FCopiar->AoClicar = [this] { ClicouCopiar(); };
    FAbas->SetTitulos({QStringLiteral("Dados"), QStringLiteral("Permissões")});
    // Switching tabs needs no more than this, since AtualizarEstado picks the fields or the grid
    // from the current tab.
    FAbas->AoTrocar = [this] { AtualizarEstado(); };
    FPerfil->SetObrigatorio(true);
    FPerfil->AoMudar = [this] { EscolheuPerfil(); };
    FDica->setWordWrap(true);
    FDica->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FRecado->setWordWrap(true);
    FRecado->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FBloquear->AoClicar = [this] { ClicouBloquear(); };
    FSalvar->AoClicar = [this] { ClicouSalvar(); };
    // No user is open yet, so this hides the editor's parts until a load opens one.
    AtualizarEstado();
    Organizar();
}

// --- Loading and opening -----------------------------------------------------------------------

void TPaginaUsuarios::Mostrar() {
    Organizar();
    // A reload now would drop the outcome of the save or block that is running.
    if (FGravando) {
        FRecarregar = true;
        return;
    }
    // The open user's id is passed so that the reload lands on the same user. Before the first
    // load it is empty, and Carregou then falls back to the first of the list.
    if (!Pendente())
        Carregar(FOriginal.Id, QString(), false);
}

// The work holds its own shared pointer to the service and touches no widget; the page's state
// changes in Carregou, once both the list and the code have come.
void TPaginaUsuarios::Carregar(const QString& AId, const QString& AMensagem, bool AForcar) {
    FCarregando = true;
    Executor().Executar(
        [servico = FServico] {
            TCarga carga;
            carga.Usuarios = servico->Listar();
            carga.Codigo = servico->CodigoDaEntidade();
            return carga;
        },
        [this, AId, AMensagem, AForcar](TCarga ACarga) {
            Carregou(std::move(ACarga), AId, AMensagem, AForcar);
        });
}

// Ends a plain load as well as the reload after a save or a block, hence both busy flags are
// cleared. FRecarregar is cleared too, because this fresh list is what the postponed reload
// wanted.
void TPaginaUsuarios::Carregou(TCarga ACarga, const QString& AId, const QString& AMensagem,
                               bool AForcar) {
    FCarregando = false;
    FGravando = false;
    FRecarregar = false;
    FUsuarios = std::move(ACarga.Usuarios);
    FCodigo->setText(ACarga.Codigo);
    FLista->SetQuantidade(int(FUsuarios.size()));
    if (!AForcar && Pendente()) {
        // Typed while the list was loading: the edits stay, the list is fresh.
        FLista->SetSelecionado(IndiceDe(FOriginal.Id));
    } else if (!FUsuarios.isEmpty()) {
        // IndiceDe gives -1 for an empty id or a user no longer in the list; the maximum turns
        // that into 0, the first user.
        const int i = std::max(0, IndiceDe(AId));
        FLista->SetSelecionado(i);
        Abrir(FUsuarios[i]);
    } else {
        // With no users at all the editor opens on a blank one, cut down to what the logged-in
        // user may give.
        FLista->SetSelecionado(-1);
        TUsuario novo = TUsuario::Novo();
        FAlcance.Limitar(novo);
        Abrir(novo);
    }
    // This has to come after Abrir, which clears the message; set earlier, "Salvo" would vanish
    // before being seen.
    SetRecado(AMensagem, CorSucesso);
    FLista->viewport()->update();
    AtualizarEstado();
}

// FOriginal is replaced first because SetRecado and AtualizarEstado read it. The grid takes the
// whole user, and so also carries the id, the active flag and the profile that Atual hands back
// later.
void TPaginaUsuarios::Abrir(const TUsuario& AUsuario) {
    FOriginal = AUsuario;
    FAberto = true;
    FNome->SetTexto(AUsuario.Nome);
    FLogin->SetTexto(AUsuario.Login);
    FPerfil->SetTexto(AUsuario.PerfilExibido());
    // A password left from the previous user would make this one count as changed and would be
    // sent with its save.
    FSenha->Limpar();
    FSenha->SetRotulo(AUsuario.Id.isEmpty() ? QStringLiteral("Senha")
                                            : QStringLiteral("Nova senha, se for trocar"));
    FGrade->SetUsuario(AUsuario);
    SetRecado(QString(), CorSucesso);
    AtualizarEstado();
}

// An empty id belongs to a user not saved yet, which has no row; -1 is also the value the list
// takes for no selection.
int TPaginaUsuarios::IndiceDe(const QString& AId) const {
    if (AId.isEmpty())
        return -1;
    for (int i = 0; i < FUsuarios.size(); ++i)
        if (FUsuarios[i].Id == AId)
            return i;
    return -1;
}

// --- Editing -----------------------------------------------------------------------------------

QString TPaginaUsuarios::SenhaDigitada() const {
    // As typed: blanks at the ends are the service's to refuse, not the field's to drop.
    return FSenha->Edicao()->text();
}

// The profile is taken from the grid's user, not from the profile field: EscolheuPerfil passes an
// accepted choice on to the grid, so profile and permissions stay in step.
TUsuario TPaginaUsuarios::Atual() const {
    TUsuario usuario = FGrade->Usuario();
    usuario.Nome = FNome->Texto();
    usuario.Login = FLogin->Texto();
    return usuario;
}

// The password is tested apart because it is not part of TUsuario. Igual ignores the order of
// permissions, so a write box cleared and ticked again leaves nothing pending.
bool TPaginaUsuarios::Pendente() const {
    return FAberto && (!Atual().Igual(FOriginal) || !SenhaDigitada().isEmpty());
}

bool TPaginaUsuarios::PodeSair() {
    // The question is asked just when something is pending; otherwise the first test already
    // answers.
    return !Pendente() || Confirmar(*Contexto().Dialogos(), CDescartar);
}

void TPaginaUsuarios::Escolher(int AIndice) {
    if (AIndice < 0 || AIndice >= FUsuarios.size())
        return;
    // Opening the same user again would refill the fields and lose what was typed, so only the
    // mark in the list is renewed.
    if (FAberto && FUsuarios[AIndice].Id == FOriginal.Id) {
        FLista->SetSelecionado(AIndice);
        return;
    }
    if (!PodeSair()) {
        // The click may already have moved the mark, so it goes back to the open user; a new user
        // has no row and gets -1.
        FLista->SetSelecionado(IndiceDe(FOriginal.Id));
        return;
    }
    FLista->SetSelecionado(AIndice);
    Abrir(FUsuarios[AIndice]);
}

// Turns a choice in the profile field into a new set of permissions in the grid. FOriginal is left
// alone, so the change counts as pending until it is saved.
void TPaginaUsuarios::EscolheuPerfil() {
    TUsuario usuario = FGrade->Usuario();
    const QString escolhido = FPerfil->Texto();
    // Choosing the profile already shown must not reset boxes ticked one by one.
    if (escolhido.compare(usuario.PerfilExibido(), Qt::CaseInsensitive) == 0)
        return;
    if (!FAlcance.PodeDarPerfil(escolhido)) {
        FPerfil->SetTexto(usuario.PerfilExibido());
        return;
    }
    // The order matters: TrocarPerfil fills in the profile's standard permissions and Limitar then
    // removes those the logged-in user may not give. The other way round they would come back.
    usuario.TrocarPerfil(escolhido);
    FAlcance.Limitar(usuario);
    FGrade->SetUsuario(usuario);
}

void TPaginaUsuarios::ClicouNovo() {
    if (FGravando || !PodeSair())
        return;
    FLista->SetSelecionado(-1);
    // The data tab is chosen before Abrir, whose AtualizarEstado shows the name field just for
    // that tab; the focus goes to that field last.
    FAbas->SetAtual(0);
    TUsuario novo = TUsuario::Novo();
    FAlcance.Limitar(novo);
    Abrir(novo);
    FNome->setFocus(Qt::OtherFocusReason);
}

void TPaginaUsuarios::ClicouSalvar() {
    if (!FAberto || FGravando)
        return;
    // User, password and message are fixed before the work starts, so it reads no widget while it
    // runs.
    const TUsuario usuario = Atual();
    const QString senha = SenhaDigitada();
    const QString mensagem = FOriginal.Id.isEmpty()
                                 ? QStringLiteral("Usuário criado. Já pode entrar.")
                                 : QStringLiteral("Salvo. Vale na próxima entrada do usuário.");
    // The save takes the runner over: a load in flight is dropped, and the reload that follows
    // the save replaces it.
    FCarregando = false;
    // Set before AtualizarEstado, which then disables both cards so nothing can be typed over a
    // running save. It stays set through the reload and is cleared in Carregou or, on an error, in
    // MostrarFalha.
    FGravando = true;
    AtualizarEstado();
    // The id that Gravar returns selects the user after the reload, so one just created ends up
    // open. The reload is forced because the fields still differ from the old FOriginal.
    Executor().Executar(
        [servico = FServico, usuario, senha] { return servico->Gravar(usuario, senha); },
        [this, mensagem](const QString& AId) { Carregar(AId, mensagem, true); });
}

void TPaginaUsuarios::ClicouBloquear() {
    if (!FAberto || FOriginal.Id.isEmpty() || FGravando)
        return;
    IDialogos& dialogos = *Contexto().Dialogos();
    // The forced reload after a block would throw unsaved edits away, so they must be saved or
    // undone first.
    if (Pendente()) {
        ::Avisar(dialogos, QStringLiteral("Salve antes as alterações deste usuário."));
        return;
    }
    // The button reverses the stored state; blocking asks for confirmation and unblocking goes
    // straight on.
    const bool ativar = !FOriginal.Ativo;
    if (!ativar &&
        !Confirmar(dialogos, QStringLiteral("Bloquear ") + FOriginal.Nome +
                                 QStringLiteral("? O usuário deixa de entrar no sistema.")))
        return;
    // As in a save, a load in flight gives way to this work and the reload after it brings the
    // fresh list.
    FCarregando = false;
    FGravando = true;
    AtualizarEstado();
    const QString id = FOriginal.Id;
    Executor().Executar(
        [servico = FServico, usuario = FOriginal, ativar] { servico->Ativar(usuario, ativar); },
        [this, id] { Carregar(id, QString(), true); });
}

void TPaginaUsuarios::ClicouCopiar() {
    if (QClipboard* area = QGuiApplication::clipboard())
        area->setText(FCodigo->text());
}

// The flags fall before AtualizarEstado so the cards are enabled again. The fields keep what was
// typed, and the user can correct it and try once more.
void TPaginaUsuarios::MostrarFalha(const EErro& AErro) {
    FGravando = false;
    FCarregando = false;
    AtualizarEstado();
    TPagina::MostrarFalha(AErro);
    // A successful save reloads by itself, but a failed one does not, so the reload Mostrar
    // postponed is made here, unless edits are pending.
    if (FRecarregar) {
        FRecarregar = false;
        if (!Pendente())
            Carregar(FOriginal.Id, QString(), false);
    }
}

// --- State and layout --------------------------------------------------------------------------

void TPaginaUsuarios::SetRecado(const QString& ATexto, const QColor& ACor) {
    // A message passed in wins; the empty text that Abrir and a plain load give is what lets the
    // explanation below appear.
    QString texto = ATexto;
    QColor cor = ACor;
    // An account beyond the logged-in user's reach says why nothing can be changed.
    if (texto.isEmpty() && FAberto && !FAlcance.Alcanca(FOriginal)) {
        texto = FOriginal.Perfil.compare(QLatin1String("owner"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("Só o próprio responsável pela entidade altera este usuário.")
                    : QStringLiteral("Só um administrador pode alterar este usuário.");
        cor = CorApoio;
    }
    AjustarFonte(FRecado, TamanhoApoio, cor, false);
    FRecado->setText(texto);
}

// Works out everything from the present state and changes no flag, so it can be called after any
// change to the open user, the tab or the busy flags.
void TPaginaUsuarios::AtualizarEstado() {
    const bool novo = FOriginal.Id.isEmpty();
    const bool dados = FAberto && FAbas->Atual() == 0;
    const bool alcanca = FAberto && FAlcance.Alcanca(FOriginal);

    FTitulo->setText(novo ? QStringLiteral("Novo usuário") : FOriginal.Nome);
    FTitulo->setVisible(FAberto);
    FEstado->setText(FOriginal.Ativo ? QStringLiteral("Ativo")
                                     : QStringLiteral("Bloqueado: não entra no sistema"));
    AjustarFonte(FEstado, TamanhoPadrao, FOriginal.Ativo ? CorSucesso : CorErro, false);
    FEstado->setVisible(FAberto && !novo);
    FAbas->setVisible(FAberto);
    for (QWidget* campo : {static_cast<QWidget*>(FNome), static_cast<QWidget*>(FLogin),
                           static_cast<QWidget*>(FPerfil), static_cast<QWidget*>(FSenha)}) {
        // The tab decides whether the fields show, the reach whether they accept input: a user out
        // of reach can still be read.
        campo->setVisible(dados);
        campo->setEnabled(alcanca);
    }
    FDica->setVisible(dados);
    FGrade->setVisible(FAberto && !dados);
    // The reach is captured by value, so this must be set again for another user. A key is then
    // free when the user is within reach and the logged-in user may give that key.
    FGrade->SetLiberada(
        [this, alcanca](const QString& AChave) { return alcanca && FAlcance.PodeDar(AChave); });
    // The caption names what a click will do, not the present state.
    FBloquear->SetCaption(FOriginal.Ativo ? QStringLiteral("Bloquear") : QStringLiteral("Ativar"));
    FBloquear->setVisible(FAberto && !novo);
    FBloquear->setEnabled(alcanca);
    FSalvar->setVisible(FAberto);
    FSalvar->setEnabled(alcanca && !FGravando);
    FRecado->setVisible(FAberto);
    // Disabling a card disables its children too. Qt remembers the ones disabled on their own
    // above, so they stay locked when the card is enabled again.
    FEsquerda->setEnabled(!FGravando);
    FDireita->setEnabled(!FGravando);
    const bool codigo = !FCodigo->text().isEmpty();
    FRotuloCodigo->setVisible(codigo);
    FCopiar->setVisible(codigo);
}

// Places everything by hand in scaled units. The left card takes up to 360 and the right one the
// rest after a gap of 20: at scale 1 a width of 1000 gives 360 and 620. The maximums with 0 keep a
// small window from producing negative sizes.
void TPaginaUsuarios::Organizar() {
    const QRect area = AreaUtil();
    const int largura = std::min(area.width(), Escala(360));
    FEsquerda->setGeometry(area.left(), area.top(), largura, area.height());
    FDireita->setGeometry(area.left() + largura + Escala(20), area.top(),
                          std::max(0, area.width() - largura - Escala(20)), area.height());

    int w = FEsquerda->width();
    int h = FEsquerda->height();
    FNovo->setGeometry(Escala(16), Escala(16), std::max(0, w - Escala(32)), Escala(42));
    // The code row is set from the bottom edge up, and its label is placed above it, so the list
    // can take whatever height remains in between.
    FCopiar->setGeometry(w - Escala(16) - Escala(36), h - Escala(16) - Escala(36), Escala(36),
                         Escala(36));
    FCodigo->setGeometry(Escala(20), FCopiar->y(), std::max(0, FCopiar->x() - Escala(28)),
                         Escala(36));
    FRotuloCodigo->setGeometry(Escala(20), FCopiar->y() - Escala(18), std::max(0, w - Escala(40)),
                               Escala(18));
    // QRect::bottom is the last row inside the rectangle: at scale 1 the button covers 16 to 57
    // and the list starts at 69.
    const int topoLista = FNovo->geometry().bottom() + Escala(12);
    FLista->setGeometry(Escala(8), topoLista, std::max(0, w - Escala(16)),
                        std::max(0, FRotuloCodigo->y() - Escala(12) - topoLista));

    w = FDireita->width();
    h = FDireita->height();
    const int dentro = std::max(0, w - Escala(48));
    FTitulo->setGeometry(Escala(24), Escala(16), dentro, Escala(26));
    FEstado->setGeometry(Escala(24), Escala(44), dentro, Escala(20));
    FAbas->setGeometry(Escala(24), Escala(66), dentro, Escala(38));
    const int topo = Escala(66) + Escala(38) + Escala(14);
    const int alto = FNome->height();
    const int passo = alto + Escala(8);
    // Two columns with a gap of 16: at scale 1 a card 620 wide leaves 572 inside, so each is 278
    // wide and the second starts at 24 + 278 + 16 = 318.
    const int meia = std::max(0, (dentro - Escala(16)) / 2);
    FNome->setGeometry(Escala(24), topo, dentro, alto);
    FLogin->setGeometry(Escala(24), topo + passo, meia, alto);
    FPerfil->setGeometry(Escala(24) + meia + Escala(16), topo + passo, meia, alto);
    FSenha->setGeometry(Escala(24), topo + 2 * passo, meia, alto);
    FDica->setGeometry(Escala(24), topo + 3 * passo + Escala(4), dentro, Escala(60));
    // The bottom row is built from the right. In a card 620 wide at scale 1, Salvar starts at 466,
    // Bloquear at 324, and the message ends at 312, 12 short of the button.
    FSalvar->setGeometry(w - Escala(24) - Escala(130), h - Escala(16) - Escala(42), Escala(130),
                         Escala(42));
    FBloquear->setGeometry(FSalvar->x() - Escala(12) - Escala(130), FSalvar->y(), Escala(130),
                           Escala(42));
    FRecado->setGeometry(Escala(24), FSalvar->y(), std::max(0, FBloquear->x() - Escala(36)),
                         Escala(42));
    // The grid shares its top with the name field, as the two tabs show in the same space, and
    // stops 12 above the buttons.
    FGrade->setGeometry(Escala(24), topo, dentro, std::max(0, FSalvar->y() - Escala(12) - topo));
}

void TPaginaUsuarios::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

// A blocked user is marked twice, by the word after the profile and by the lock in place of the
// person.
void TPaginaUsuarios::DesenharUsuario(QPainter& ACanvas, const QRect& AArea, int AIndice,
                                      bool AMarcado) const {
    if (AIndice < 0 || AIndice >= FUsuarios.size())
        return;
    const TUsuario& u = FUsuarios[AIndice];
    QString descricao = u.Login + QStringLiteral("   ") + u.PerfilExibido();
    if (!u.Ativo)
        descricao += QStringLiteral("   Bloqueado");
    DesenharItem(ACanvas, AArea, u.Nome, descricao, AMarcado,
                 u.Ativo ? TIcone::Pessoa : TIcone::Cadeado);
}

// --- Pictures ----------------------------------------------------------------------------------

void CapturarUsuarios(const std::shared_ptr<ISessao>& ASessao,
                      const std::shared_ptr<IDialogos>& ADialogos,
                      const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    // Declared ahead of the pages so that it outlives them, since they hold a reference to it.
    TContexto contexto(ASessao);
    contexto.DefinirDialogos(ADialogos);
    // Keeps events flowing while the load runs, so that its result can reach the page. After 20
    // seconds it gives up and the picture shows whatever is there.
    auto esperar = [](const TPaginaUsuarios& APagina) {
        const QDeadlineTimer prazo(20000);
        while (APagina.Carregando() && !prazo.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    };
    // Each picture starts from a fresh, loaded page, so edits made for one do not show in the
    // next.
    auto pagina = [&] {
        auto p = std::make_unique<TPaginaUsuarios>(nullptr, contexto);
        p->resize(Escala(1050), Escala(704));
        p->Mostrar();
        esperar(*p);
        return p;
    };
    {
        const auto p = pagina();
        AGravar(p.get(), QStringLiteral("usuarios"));
    }
    {
        const auto p = pagina();
        p->ClicouNovo();
        p->Nome()->SetTexto(QStringLiteral("Raimunda Ferreira Lima"));
        p->Login()->SetTexto(QStringLiteral("raimunda"));
        // Name and login are typed first; the switch to the second tab then brings the permission
        // grid into the picture.
        p->Abas()->SetAtual(1);
        AGravar(p.get(), QStringLiteral("usuarios-novo"));
    }
    {
        const auto p = pagina();
        // An operator with an individual choice, when the entity has one; else the second user.
        int escolhido = std::min<int>(1, int(p->Usuarios().size()) - 1);
        // With one user the starting choice is 0 and with none it is -1, which Escolher ignores.
        for (int i = 0; i < p->Usuarios().size(); ++i)
            if (p->Usuarios()[i].Login == QLatin1String("tesouraria"))
                escolhido = i;
        p->Escolher(escolhido);
        p->Nome()->SetTexto(p->Nome()->Texto() + QStringLiteral(" Souza"));
        p->Senha()->Edicao()->setText(QStringLiteral("maré2025cheia"));
        AGravar(p.get(), QStringLiteral("usuarios-editar"));
    }
}
