/*
 * Lets the user pick a member and a document, then fills the document with the member's data and
 * hands the report to a preview. Choosing a member starts Carregar, whose job result arrives in
 * Carregou and replaces FDados; choosing a document sets FEscolhido. Both end in AtualizarVista,
 * which derives what is visible and enabled from that state and then calls Organizar for the
 * positions. Emitir gathers the state through Pedido, asks for the missing fields and prepares the
 * report. CapturarDocumentos drives the same page without a user, to record its windows and export
 * the built-in templates as PDF.
 */
#include "documents/uPaginaDocumentos.h"

#include "app/uContexto.h"
#include "backend/uZuviApi.h"
#include "documents/uFormCompletar.h"
#include "documents/uPaginaModelos.h"
#include "members/uListaSocios.h"
#include "records/uServicos.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QThread>

namespace {

// Sizes before scaling, like the literals in Organizar; each use passes through Escala.
constexpr int LarguraDaLista = 400;
constexpr int AlturaDocumento = 46;
constexpr int AlturaPagamento = 52;
constexpr int AlturaCampo = 64;

} // namespace

TPaginaDocumentos::TPaginaDocumentos(QWidget* APai, TContexto& AContexto)
    : TPagina(APai, AContexto, QStringLiteral("Documentos"),
              QStringLiteral("Escolha o sócio, o documento e imprima")),
      FSocios(new TBuscaSocio(this, AContexto)), FPainel(new TCartao(this)),
      FNome(TRotulo::Novo(FPainel, QString(), 15, CorTexto, true)),
      FAviso(TRotulo::Novo(FPainel, QString(), 10, CorApoio, false)),
      FDocumentos(new TListaCartoes(FPainel)),
      FTituloOpcoes(TRotulo::Novo(FPainel, QString(), 10, CorDestaque, true)),
      FAssinaturas{new TOpcao(FPainel, QStringLiteral("Sim, o sócio assina")),
                   new TOpcao(FPainel, QStringLiteral("Não, com testemunhas"))},
      FCampoData(new TCampo(FPainel, QStringLiteral("Data do documento"))),
      FLista(new TListaCartoes(FPainel)),
      FEmitir(new TBotao(FPainel, QStringLiteral("Visualizar e imprimir"), ebPrincipal)) {
    // The six witness fields lie flat in FTestemunhas: slot i * 3 + j, with j 0 for the name, 1
    // for RG and 2 for CPF. The CPF of the second witness is therefore slot 1 * 3 + 2 = 5.
    // Organizar and Pedido use the same arithmetic.
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        FTestemunhas[size_t(i * 3)] =
            new TCampo(FPainel, QStringLiteral("Nome da %1ª testemunha").arg(i + 1));
        FTestemunhas[size_t(i * 3 + 1)] = new TCampo(FPainel, QStringLiteral("RG"));
        FTestemunhas[size_t(i * 3 + 2)] = new TCampo(FPainel, QStringLiteral("CPF"));
        // The captions RG and CPF each appear twice on the panel, so the accessible name adds the
        // witness number to tell them apart.
        for (int j = 0; j < 3; ++j)
            FTestemunhas[size_t(i * 3 + j)]->setAccessibleName(
                FTestemunhas[size_t(i * 3 + j)]->Caption() + QStringLiteral(" da testemunha ") + n);
    }
    FCampoData->SetTexto(ExibirData(QDate::currentDate()));

    FSocios->AoEscolher = [this](const TSocioResumo& ASocio) { Carregar(ASocio.Id, ASocio.Nome); };

    FDocumentos->SetAlturaItem(Escala(AlturaDocumento));
    // FVisiveis and the list's item count are updated in separate steps, so an index outside
    // FVisiveis draws nothing.
    FDocumentos->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice,
                                     bool AMarcado) {
        if (AIndice >= 0 && AIndice < FVisiveis.size())
            DesenharItem(ACanvas, AArea, FVisiveis[AIndice]->Titulo(),
                         FVisiveis[AIndice]->Descricao(), AMarcado);
    };
    FDocumentos->AoDescrever = [this](int AIndice) {
        return AIndice >= 0 && AIndice < FVisiveis.size() ? FVisiveis[AIndice]->Titulo()
                                                          : QString();
    };
    // The current answer about signing is passed back in, so changing the document does not reset
    // it.
    FDocumentos->AoClicar = [this] {
        const int i = FDocumentos->Selecionado();
        if (i >= 0 && i < FVisiveis.size())
            Selecionar(FVisiveis[i]->Titulo(), FSabeAssinar);
    };

    // The two options act as a radio pair: tag 0 is yes and tag 1 is no. A click only stores the
    // answer; AtualizarVista then sets both marks from FSabeAssinar.
    for (int tag = 0; tag < 2; ++tag) {
        FAssinaturas[size_t(tag)]->SetPapelAcessivel(QAccessible::RadioButton);
        FAssinaturas[size_t(tag)]->AoClicar = [this, tag] {
            FSabeAssinar = tag == 0;
            AtualizarVista();
        };
    }

    FLista->SetAlturaItem(Escala(AlturaPagamento));
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) {
        DesenharPagamento(ACanvas, AArea, AIndice, AMarcado);
    };
    FLista->AoDescrever = [this](int AIndice) {
        if (AIndice < 0 || AIndice >= FDados.Recibos.size())
            return QString();
        const TRecibo& r = FDados.Recibos[AIndice];
        return FormatarValor(r.Valor) + QStringLiteral(", ") + r.Descricao();
    };
    // For a document that needs a receipt, the issue button depends on a payment being selected,
    // so a click has to refresh the view.
    FLista->AoClicar = [this] { AtualizarVista(); };

    FEmitir->AoClicar = [this] { Emitir(); };
    // Emitir ends by calling this hook, so the way a finished report is shown can change without
    // touching the issuing steps.
    AoMostrar = [this](const TRelatorio& ARelatorio) {
        TFormPrevia::Mostrar(ARelatorio, {}, this, Contexto().Dialogos());
    };
    // Comes last because it runs AtualizarVista and Organizar, which touch the widgets created
    // above.
    RefazerVisiveis();
}

TPaginaDocumentos::~TPaginaDocumentos() = default;

TListaSocios* TPaginaDocumentos::ListaVisivel() const {
    return FSocios;
}

// Rebuilds a list summary from the full record in FDados, recomputing the search form from the
// name. Gives nothing while no member is loaded.
std::optional<TSocioResumo> TPaginaDocumentos::SocioAtual() const {
    if (!Carregado())
        return std::nullopt;
    TSocioResumo resumo;
    resumo.Id = FDados.Socio.Id;
    resumo.Nome = FDados.Socio.Nome;
    resumo.NomeBusca = FormaDeBusca(FDados.Socio.Nome);
    resumo.Cpf = FDados.Socio.Cpf;
    resumo.Matricula = FDados.Socio.Matricula;
    resumo.Situacao = FDados.Socio.Situacao;
    resumo.Rgp = FDados.Socio.Rgp;
    resumo.Cidade = FDados.Socio.Cidade;
    return resumo;
}

void TPaginaDocumentos::Mostrar() {
    // Templates added or removed on disk show up.
    Contexto().Catalogo()->Recarregar();
    // Has to follow Recarregar, because it copies the entries out of the catalogue into FVisiveis.
    RefazerVisiveis();
    FSocios->Filtrar(TFiltroSocios{});
    FSocios->Campo()->setFocus();
}

// The member and the document are handled independently, so an arrival may bring either or both.
// The document is chosen while the member's data may still be loading; a title that is not among
// the visible ones leaves the choice as it was.
void TPaginaDocumentos::Receber(const TChegada& AChegada) {
    if (AChegada.Socio && !AChegada.Socio->Id.isEmpty())
        Preparar(*AChegada.Socio);
    if (AChegada.Intencao && AChegada.Intencao->Destino == TDestino::dsDocumento)
        EscolherDocumento(AChegada.Intencao->Titulo);
}

void TPaginaDocumentos::Preparar(const TSocioResumo& ASocio) {
    Carregar(ASocio.Id, ASocio.Nome);
}

// Rebuilds the list of documents the session allows and finds the choice again by title, since a
// reloaded catalogue may hold new objects. If the title is gone, the first visible document takes
// over. With no visible document FEscolhido stays empty but FTituloEscolhido is kept, so a later
// call can still match it.
void TPaginaDocumentos::RefazerVisiveis() {
    const TCatalogo& catalogo = *Contexto().Catalogo();
    const std::shared_ptr<ISessao> sessao = Contexto().Sessao();
    FVisiveis.clear();
    for (int i : catalogo.Visiveis([&](TModulo AModulo) { return sessao->Libera(AModulo); }))
        FVisiveis << catalogo.Item(i);
    FEscolhido.reset();
    for (const auto& d : FVisiveis)
        if (d->Titulo() == FTituloEscolhido)
            FEscolhido = d;
    // A document the session may not issue is never the chosen one.
    if (!FEscolhido && !FVisiveis.isEmpty()) {
        FEscolhido = FVisiveis.constFirst();
        FTituloEscolhido = FEscolhido->Titulo();
    }
    FDocumentos->SetQuantidade(int(FVisiveis.size()));
    AtualizarVista();
}

bool TPaginaDocumentos::EscolherDocumento(const QString& ATitulo) {
    for (const auto& d : FVisiveis)
        if (d->Titulo() == ATitulo) {
            Selecionar(ATitulo, FSabeAssinar);
            return true;
        }
    return false;
}

// An unknown title keeps the current document, yet the answer about signing is stored and the view
// refreshed all the same. If two visible documents share a title, the last one wins, as in
// RefazerVisiveis.
void TPaginaDocumentos::Selecionar(const QString& ATitulo, bool ASabeAssinar) {
    for (const auto& d : FVisiveis)
        if (d->Titulo() == ATitulo) {
            FEscolhido = d;
            FTituloEscolhido = ATitulo;
        }
    FSabeAssinar = ASabeAssinar;
    AtualizarVista();
}

// Starts loading a member: the page is emptied and marked as loading first, then the job runs
// through Executor and its result goes to Carregou.
void TPaginaDocumentos::Carregar(const QString& AId, const QString& ANome) {
    // Only the complements that DaEntidade selects outlive the change of member; the rest of the
    // previous member's values are dropped with FDados.
    const TComplementos daEntidade = FDados.Complementos.DaEntidade();
    FDados = TDadosEmissao{};
    FDados.Complementos = daEntidade;
    FLista->SetQuantidade(0);
    FNome->setText(ANome);
    FAviso->setText(QStringLiteral("Carregando os dados..."));
    FCarregando = true;
    AtualizarVista();

    const auto socios = Contexto().Socios();
    const auto entidade = Contexto().Entidade();
    const auto recibos = Contexto().Recibos();
    const auto recursos = Contexto().Recursos();
    // The permission is read here, before the job starts. Without it the payments are not
    // requested and Recibos stays empty.
    const bool comRecibos = Contexto().Sessao()->Libera(TModulo::mdMensalidades);
    Executor().Executar(
        [=]() {
            TDadosEmissao dados;
            dados.Socio = socios->Carregar(AId, true);
            dados.Entidade = entidade->Carregar();
            if (comRecibos)
                dados.Recibos = recibos->DoSocio(AId);
            // Only this request is optional. An exception from the ones above leaves the job
            // without a result.
            try {
                dados.Complementos.Definir(recursos->Ultimo(AId));
            } catch (const EZuviErro&) {
                // The member simply has no appeal.
            }
            return dados;
        },
        [this](TDadosEmissao ADados) { Carregou(std::move(ADados)); });
}

// Merges two sets of complements: those already on the page come first and the loaded ones are
// defined over them, so on a shared name the loaded value wins. The page's set must be copied out
// before FDados is replaced.
void TPaginaDocumentos::Carregou(TDadosEmissao ADados) {
    TComplementos complementos = FDados.Complementos;
    for (const auto& [campo, valor] : ADados.Complementos.Itens())
        complementos.Definir(campo, valor);
    FDados = std::move(ADados);
    FDados.Complementos = complementos;
    FCarregando = false;
    FNome->setText(FDados.Socio.Nome);
    FAviso->setText(FDados.Socio.Cpf);
    FSocios->Marcar(FDados.Socio.Id);
    FLista->SetQuantidade(int(FDados.Recibos.size()));
    // The first payment is preselected so that a receipt can be issued without another click; -1
    // means no selection.
    FLista->SetSelecionado(FDados.Recibos.isEmpty() ? -1 : 0);
    AtualizarVista();
}

void TPaginaDocumentos::MostrarFalha(const EErro& AErro) {
    FCarregando = false;
    FAviso->setText(QStringLiteral("Não foi possível carregar os dados."));
    TPagina::MostrarFalha(AErro);
}

// Witnesses are needed if the document demands them outright, or if it wants a signature and the
// member cannot sign. A document with only exAssinatura gives false for yes and true for no.
bool TPaginaDocumentos::PedeTestemunhas() const {
    if (!FEscolhido)
        return false;
    const TExigencias r = FEscolhido->Exige();
    return r.testFlag(TExigencia::exTestemunhas) ||
           (r.testFlag(TExigencia::exAssinatura) && !FSabeAssinar);
}

// Derives the whole panel from FEscolhido, FSabeAssinar, FDados and FCarregando. Code that changes
// one of these calls it afterwards instead of adjusting single widgets.
void TPaginaDocumentos::AtualizarVista() {
    const TExigencias r = FEscolhido ? FEscolhido->Exige() : TExigencias();
    const bool recibo = r.testFlag(TExigencia::exRecibo);
    const bool assinatura = r.testFlag(TExigencia::exAssinatura);
    const bool testemunhas = PedeTestemunhas();

    int linha = -1;
    for (qsizetype i = 0; i < FVisiveis.size(); ++i)
        if (FVisiveis[i] == FEscolhido)
            linha = int(i);
    FDocumentos->SetSelecionado(linha);

    for (int tag = 0; tag < 2; ++tag) {
        FAssinaturas[size_t(tag)]->setVisible(assinatura);
        FAssinaturas[size_t(tag)]->SetMarcada((tag == 0) == FSabeAssinar);
    }
    // A receipt hides the witness fields even if the document also asks for witnesses, because the
    // payment list takes the same space.
    for (TCampo* campo : FTestemunhas)
        campo->setVisible(testemunhas && !recibo);
    FCampoData->setVisible(!recibo);
    FLista->setVisible(recibo && !FDados.Recibos.isEmpty());

    // One heading serves three kinds of options, with the receipt first, then the signature, then
    // the witnesses. The text about having no payment waits until a member is loaded; before that
    // the neutral prompt is shown.
    QString titulo;
    if (recibo)
        titulo = !FDados.Recibos.isEmpty() || !Carregado()
                     ? QStringLiteral("Escolha o pagamento")
                     : QStringLiteral("Este sócio não tem pagamento registrado.");
    else if (assinatura)
        titulo = QStringLiteral("O sócio sabe assinar?");
    else if (testemunhas)
        titulo = QStringLiteral("Testemunhas");
    FTituloOpcoes->setText(titulo);

    FEmitir->setEnabled(Carregado() && !FCarregando && FEscolhido &&
                        (!recibo || FLista->Selecionado() >= 0));
    // Visibility must be settled first, because Organizar places the witness fields according to
    // whether the signature options show.
    Organizar();
}

void TPaginaDocumentos::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

void TPaginaDocumentos::Organizar() {
    const QRect area = AreaUtil();
    const int lista = std::min(Escala(LarguraDaLista), area.width());
    FSocios->setGeometry(area.left(), area.top(), lista, area.height());
    // Unscaled, an area from 0 to 999 gives the list 400 and starts the panel at 420.
    // QRect::right() is the last pixel inside, hence the + 1: 999 + 1 - 420 = 580 wide.
    const int esquerda = area.left() + lista + Escala(20);
    FPainel->setGeometry(esquerda, area.top(), std::max(0, area.right() + 1 - esquerda),
                         area.height());
    const int w = FPainel->width();
    const int h = FPainel->height();

    FNome->setGeometry(Escala(24), Escala(18), std::max(0, w - Escala(48)), Escala(28));
    FAviso->setGeometry(Escala(24), Escala(48), std::max(0, w - Escala(48)), Escala(22));
    // Sets aside 404 for everything but the document rows. A panel 700 high allows (700 - 404) /
    // 46 = 6 rows, so nine documents get 6 and a single one gets 2. The lower bound of 2 also
    // keeps maximo from falling below the minimum, which std::clamp requires.
    const int maximo = std::max(2, (h - Escala(404)) / Escala(AlturaDocumento));
    const int linhas = std::clamp(int(FVisiveis.size()), 2, maximo);
    FDocumentos->setGeometry(Escala(20), Escala(80), std::max(0, w - Escala(40)),
                             linhas * Escala(AlturaDocumento));
    const int yTitulo = FDocumentos->geometry().bottom() + 1 + Escala(12);
    FTituloOpcoes->setGeometry(Escala(24), yTitulo, std::max(0, w - Escala(48)), Escala(22));
    const int yOpcoes = yTitulo + Escala(28);

    FEmitir->setGeometry(w - Escala(24) - Escala(200), h - Escala(62), Escala(200), Escala(42));
    FCampoData->setGeometry(Escala(24), h - Escala(84), Escala(138), Escala(AlturaCampo));
    // Fills the space between the heading and the button. With a panel 700 high and 6 rows,
    // yOpcoes is 396 and the button starts at 638, leaving 638 - 12 - 396 = 230. In a short window
    // the height stops at 0.
    FLista->setGeometry(Escala(24), yOpcoes, std::max(0, w - Escala(48)),
                        std::max(0, FEmitir->y() - Escala(12) - yOpcoes));

    const int largura = std::max(0, (w - Escala(48) - Escala(12)) / 2);
    FAssinaturas[0]->setGeometry(Escala(24), yOpcoes, largura, Escala(42));
    FAssinaturas[1]->setGeometry(Escala(24) + largura + Escala(12), yOpcoes, largura, Escala(42));

    // When the signature options show, the witnesses start 54 lower: 42 for the options and 12 for
    // the gap. isVisibleTo(this) answers correctly even while the page itself is not on screen,
    // where isVisible() would be false.
    int y = FAssinaturas[0]->isVisibleTo(this) ? yOpcoes + Escala(54) : yOpcoes;
    // The row is split into four parts, two for the name and one each for RG and CPF. A panel 580
    // wide gives q = (580 - 48 - 24) / 4 = 127: the name starts at 24, RG at 290 and CPF at 429,
    // ending at 556, which leaves the right margin of 24.
    const int q = std::max(0, (w - Escala(48) - Escala(24)) / 4);
    for (int i = 0; i < 2; ++i) {
        FTestemunhas[size_t(i * 3)]->setGeometry(Escala(24), y, 2 * q, Escala(AlturaCampo));
        FTestemunhas[size_t(i * 3 + 1)]->setGeometry(Escala(24) + 2 * q + Escala(12), y, q,
                                                     Escala(AlturaCampo));
        FTestemunhas[size_t(i * 3 + 2)]->setGeometry(Escala(24) + 3 * q + Escala(24), y, q,
                                                     Escala(AlturaCampo));
        y += Escala(AlturaCampo) + Escala(6);
    }
}

void TPaginaDocumentos::DesenharPagamento(QPainter& ACanvas, const QRect& AArea, int AIndice,
                                          bool AMarcado) const {
    if (AIndice < 0 || AIndice >= FDados.Recibos.size())
        return;
    const TRecibo& r = FDados.Recibos[AIndice];
    // Trimming 3 above and below turns a row of 52 into a box of 46 and leaves 6 between
    // neighbouring boxes.
    const QRect caixa = AArea.adjusted(0, Escala(3), 0, -Escala(3));
    ACanvas.setRenderHint(QPainter::Antialiasing);
    PintarCaixa(ACanvas, caixa, Escala(8), AMarcado ? CorSelecao : CorBranca,
                AMarcado ? CorBordaSelecao : CorBorda);
    QRect dentro = caixa.adjusted(Escala(14), 0, -Escala(14), 0);
    EscreverTexto(ACanvas, FormatarValor(r.Valor), dentro, ftUmaLinha | ftDireita | ftCentroV,
                  FonteTema(10, true), CorTexto);
    // Reserves the right-hand 120 for the amount just written, so a long description ends in an
    // ellipsis instead of running under it.
    dentro.setRight(dentro.right() - Escala(120));
    const QString numero =
        r.Numero.isEmpty() ? QStringLiteral("Sem número") : QStringLiteral("Nº ") + r.Numero;
    EscreverTexto(ACanvas,
                  QStringLiteral("%1   %2   %3").arg(numero, ExibirData(r.Data), r.Descricao()),
                  dentro, ftUmaLinha | ftCentroV | ftReticencias, FonteTema(10), CorTexto);
}

// Takes a copy of the page's state for the issuer. Data may be invalid here, as LerData gets
// whatever was typed; Emitir checks it.
TPedido TPaginaDocumentos::Pedido() const {
    TPedido pedido;
    pedido.Socio = FDados.Socio;
    pedido.Entidade = FDados.Entidade;
    pedido.SabeAssinar = FSabeAssinar;
    pedido.Data = LerData(FCampoData->Texto());
    const int pagamento = FLista->Selecionado();
    // The list can keep a selection while another kind of document is chosen, so the payment is
    // included only if the document asks for a receipt.
    if (FEscolhido && FEscolhido->Exige().testFlag(TExigencia::exRecibo) && pagamento >= 0 &&
        pagamento < FDados.Recibos.size())
        pedido.Recibo = FDados.Recibos[pagamento];
    for (int i = 0; i < 2; ++i) {
        TTestemunha& t = pedido.Testemunhas[size_t(i)];
        t.Nome = FTestemunhas[size_t(i * 3)]->Texto();
        t.Rg = FTestemunhas[size_t(i * 3 + 1)]->Texto();
        t.Cpf = MascararCpf(FTestemunhas[size_t(i * 3 + 2)]->Texto());
    }
    pedido.Complementos = FDados.Complementos;
    return pedido;
}

// Issues the chosen document: checks the date, asks for the missing fields, prepares the report
// and shows it. The button's state is tested again because it sums up the conditions set in
// AtualizarVista.
void TPaginaDocumentos::Emitir() {
    if (!FEmitir->isEnabled() || !FEscolhido)
        return;
    const std::shared_ptr<TDocumento> documento = FEscolhido; // alive whatever reloads
    IDialogos& dialogos = *Contexto().Dialogos();
    TPedido pedido = Pedido();
    // The date counts only while its field is in use; a receipt hides the field and skips this
    // check.
    if (FCampoData->isVisibleTo(this) && !pedido.Data.isValid()) {
        Avisar(dialogos, QStringLiteral("Data inválida. Use o formato dd/mm/aaaa."));
        FCampoData->setFocus();
        return;
    }
    TEmissor& emissor = *Contexto().Emissor();
    try {
        const QStringList nomes = emissor.ParaCompletar(*documento, pedido);
        // The typed values go straight into FDados, so they are offered again the next time this
        // member's document is issued. Cancelling ends the issue here with nothing prepared.
        if (!TFormCompletar::Pedir(nomes, FDados.Complementos, dialogos, this))
            return;
        // The request was copied before the dialog ran and still holds the old complements.
        pedido.Complementos = FDados.Complementos;
        emissor.Preparar(*documento, pedido);
    } catch (const std::exception& erro) {
        MostrarErro(dialogos, erro);
        return;
    }
    // Read after Preparar, whose gaps it reports. When nothing is missing the CPF returns, which
    // clears the notice of an earlier issue.
    const QStringList faltantes = emissor.Faltantes();
    FAviso->setText(faltantes.isEmpty() ? FDados.Socio.Cpf
                                        : QStringLiteral("Saíram em branco: ") +
                                              faltantes.join(QStringLiteral(", ")));
    if (AoMostrar)
        AoMostrar(emissor.Relatorio());
}

namespace {

// Waits by processing events, so work queued on this thread can proceed. It gives up after 20
// seconds without reporting it; the caller must test the outcome itself.
void Esperar(const std::function<bool()>& ACondicao) {
    const QDeadlineTimer prazo(20000);
    while (!ACondicao() && !prazo.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// The example values of the fields the register does not hold.
TComplementos ComplementosDeExemplo(const TComplementos& ADoSocio) {
    TComplementos c = ADoSocio;
    c.Definir(QStringLiteral("RG"), QStringLiteral("1234567 SSP/PA"));
    c.Definir(QStringLiteral("VIGENCIA"),
              QStringLiteral("1 de novembro de 2026 a 31 de outubro de 2027"));
    return c;
}

} // namespace

// Needs at least one member and throws otherwise. Each window lives in its own scope or on this
// stack, so AGravar may use the pointer only during the call.
void CapturarDocumentos(
    const std::shared_ptr<ISessao>& ASessao, const std::shared_ptr<IDialogos>& ADialogos,
    const QString& APasta,
    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    TContexto contexto(ASessao);
    contexto.DefinirDialogos(ADialogos);
    const TLoteSocios lote = contexto.Socios()->Buscar(QString(), TSocioResumo{});
    if (lote.Itens.isEmpty())
        throw EErro(QStringLiteral("Não há sócios para emitir os documentos."));
    // The first member with a payment, so that the receipt has one to show.
    TSocioResumo primeiro = lote.Itens.constFirst();
    // Payments are requested member by member until one has some, and only within this first
    // batch. If none has, the first member stays and the receipt templates are left out below.
    for (const TSocioResumo& socio : lote.Itens)
        if (!contexto.Recibos()->DoSocio(socio.Id).isEmpty()) {
            primeiro = socio;
            break;
        }
    TCatalogo& catalogo = *contexto.Catalogo();
    TEmissor& emissor = *contexto.Emissor();

    TPaginaDocumentos pagina(nullptr, contexto);
    pagina.resize(Escala(1050), Escala(704));
    pagina.Mostrar();
    pagina.Preparar(primeiro);
    // Both loads must finish, the member's data and the list beside it, or the recorded page would
    // be half filled.
    Esperar([&] { return !pagina.Carregando() && !pagina.Socios()->Carregando(); });
    if (!pagina.Carregado())
        throw EErro(QStringLiteral("Os dados do sócio não carregaram."));
    // Answering no makes a document that wants a signature show its witness fields, which are
    // filled next. Documents are picked by position here and below, so the order of the catalogue
    // matters.
    pagina.Selecionar(catalogo.Item(0)->Titulo(), false);
    const TPedido exemplo = TPedido::Exemplo(pagina.Dados().Entidade);
    for (int i = 0; i < 2; ++i) {
        pagina.Testemunha(i, 0)->SetTexto(exemplo.Testemunhas[size_t(i)].Nome);
        pagina.Testemunha(i, 1)->SetTexto(i == 0 ? QStringLiteral("1234567")
                                                 : QStringLiteral("7654321"));
        pagina.Testemunha(i, 2)->SetTexto(i == 0 ? QStringLiteral("52998224725")
                                                 : QStringLiteral("11144477735"));
    }
    AGravar(&pagina, QStringLiteral("documentos"));

    // Built by hand because Pedido() adds a payment only when the chosen document needs one, while
    // this single request serves all the exports below.
    TPedido pedido;
    pedido.Socio = pagina.Dados().Socio;
    pedido.Entidade = pagina.Dados().Entidade;
    pedido.Data = QDate::currentDate();
    pedido.Testemunhas = exemplo.Testemunhas;
    if (!pagina.Dados().Recibos.isEmpty())
        pedido.Recibo = pagina.Dados().Recibos.constFirst(); // newest first

    const std::shared_ptr<TDocumento> procuracao = catalogo.Item(3);
    {
        TFormCompletar form(emissor.ParaCompletar(*procuracao, pedido),
                            pagina.Dados().Complementos);
        AGravar(&form, QStringLiteral("documentos-completar"));
    }
    pedido.Complementos = ComplementosDeExemplo(pagina.Dados().Complementos);
    emissor.Preparar(*procuracao, pedido);
    {
        TFormPrevia previa(emissor.Relatorio());
        previa.resize(Escala(1000), Escala(760));
        AGravar(&previa, QStringLiteral("documentos-previa"));
    }
    {
        TPaginaModelos modelos(nullptr, contexto);
        modelos.resize(Escala(1050), Escala(704));
        modelos.Mostrar();
        // Selects the template this document uses for this request, so the recorded page matches
        // the preview above.
        for (qsizetype i = 0; i < modelos.Itens().size(); ++i)
            if (modelos.Itens()[i].Modelo.Chave == procuracao->ChavePara(pedido))
                modelos.Selecionar(int(i));
        AGravar(&modelos, QStringLiteral("modelos"));
    }

    QStringList semRecibo;
    for (int i = 0; i < catalogo.Quantidade(); ++i) {
        const std::shared_ptr<TDocumento> documento = catalogo.Item(i);
        for (const TModeloEditavel& modelo : documento->Modelos()) {
            if (!modelo.DoPrograma)
                continue;
            if (documento->Exige().testFlag(TExigencia::exRecibo) &&
                pagina.Dados().Recibos.isEmpty()) {
                semRecibo << modelo.Chave;
                continue;
            }
            // Passing the key exports each built-in variant of a document, not just the one the
            // request would lead to.
            emissor.Preparar(*documento, modelo.Chave, pedido);
            // Cuts the standard prefix by length, which relies on built-in keys starting with it.
            const QString nome = modelo.Chave.mid(TRepositorioModelos::PrefixoPadrao.size());
            emissor.Relatorio().ExportarPdf(
                QDir(APasta).filePath(QStringLiteral("documento-%1.pdf").arg(nome)));
        }
    }
    // Raised only after the loop, so the other PDFs are already written when the lack of a payment
    // is reported.
    if (!semRecibo.isEmpty())
        throw EErro(QStringLiteral("O sócio %1 não tem pagamento registrado para o recibo.")
                        .arg(pedido.Socio.Nome));
}
