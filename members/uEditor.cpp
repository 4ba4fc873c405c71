/*
 * Builds an editing form from a field catalogue and moves values between its controls and an
 * editable record. Editar takes the catalogue from the first record it is given; each tab's panel
 * is then created on its first visit, loaded from the record and kept. From there the controls
 * hold the user's typing, and the record catches up when Registro or Pendente collects the created
 * panels. Changes reported by controls reach Mudou, which relays out the children's fields or
 * starts a postal-code lookup whose answer is written back into the controls. Layout runs top
 * down: editor, panel, card, control.
 */
#include "members/uEditor.h"

#include "records/uModelos.h"
#include "records/uServicos.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// Key of the field whose number decides which children's fields are laid out.
const QString CFilhos = QStringLiteral("filhos");
const QString CCep = QStringLiteral("cep");

// Cuts to the label's width at this moment, so the geometry must be set first. The label keeps
// just the shortened text; callers hold the full text elsewhere so that a wider label can show
// more of it again.
void Cortar(TRotulo* ARotulo, const QString& ATexto) {
    const QFontMetrics medida(ARotulo->font());
    ARotulo->setText(medida.elidedText(ATexto, Qt::ElideRight, std::max(0, ARotulo->width())));
}

} // namespace

// --- TCartaoGrupo --------------------------------------------------------------------------

TCartaoGrupo::TCartaoGrupo(QWidget* APai, const QString& ATitulo)
    : TCartao(APai), FTitulo(ATitulo) {}

TCampoBase* TCartaoGrupo::NovoControle(const TCampoRegistro& ACampo) {
    switch (ACampo.Tipo()) {
    case tcLongo: {
        auto* longo = new TCampoLongo(this, ACampo.Rotulo());
        // The height set here lasts: the card's layout changes a control's position and width but
        // reuses its current height.
        longo->resize(longo->width(), Escala(112));
        return longo;
    }
    case tcOpcao:
        return new TCampoOpcao(this, ACampo.Rotulo(), ACampo.Opcoes());
    case tcSenha: {
        auto* senha = new TCampoSenha(this);
        senha->SetRotulo(ACampo.Rotulo());
        return senha;
    }
    default:
        // A mask counts just for the types without a case above; a long, choice or password field
        // ignores it.
        if (!ACampo.Mascara().isEmpty())
            return new TCampoMascara(this, ACampo.Rotulo(), ACampo.Mascara());
        return new TCampo(this, ACampo.Rotulo());
    }
}

// The card stores the address of ACampo, not a copy, so the catalogue must outlive the card. The
// editor ensures this by holding the catalogue in FFormulario.
void TCartaoGrupo::Incluir(const TCampoRegistro& ACampo, const TAoMudarCampo& AAoMudar) {
    TCampoBase* visual = NovoControle(ACampo);
    // Only the choice and masked controls report changes; the others never fire it.
    if (AAoMudar)
        visual->AoMudar = [visual, AAoMudar] { AAoMudar(visual); };
    FControles.append({&ACampo, visual, true});
}

// A card has at most one button: a second call replaces its caption and handler. The button is not
// placed here, so the card must be laid out again afterwards.
void TCartaoGrupo::IncluirAcao(const QString& ATitulo, std::function<void()> AAoClicar) {
    if (FAcao == nullptr)
        FAcao = new TBotao(this, ATitulo, ebSecundario);
    else
        FAcao->SetCaption(ATitulo);
    FAcao->AoClicar = std::move(AAoClicar);
    // Qt leaves a child added to an already visible parent hidden until it is shown explicitly.
    FAcao->show();
}

// Fills rows of three columns from left to right, wrapping as needed, and resizes the card to fit.
int TCartaoGrupo::Organizar(int ALargura, int AFilhos) {
    const int margem = Escala(20);
    const int vao = Escala(16);
    int y = Escala(48);
    if (FAcao != nullptr) {
        FAcao->setGeometry(ALargura - margem - Escala(230), Escala(12), Escala(230), Escala(36));
        // The first row starts lower to clear the button, which ends at 12 + 36 = 48.
        y = Escala(56);
    }
    // Each column includes the gap to its right, hence the extra vao. With unscaled sizes and a
    // width of 1000, coluna is (1000 + 16 - 40) / 3 = 325: a one-column field is 325 - 16 = 309
    // wide, and a three-column one 975 - 16 = 959, ending at 979, just inside the right margin at
    // 980.
    const int coluna = (ALargura + vao - 2 * margem) / 3;
    int usadas = 0;
    int maisAlto = 0;
    for (TControle& c : FControles) {
        // A field with Filho() 2 needs at least two children; one with Filho() 0 shows even with
        // none. Coletar relies on this flag, so a change in the number of children needs a new
        // layout before collecting.
        c.Visivel = AFilhos >= c.Campo->Filho();
        c.Visual->setVisible(c.Visivel);
        if (!c.Visivel)
            continue;
        const int colunas = c.Campo->Colunas();
        // Wraps when the field does not fit (2 used + 2 wanted = 4 > 3). A child's two-column
        // field also starts a row of its own even where it would fit, as with 1 + 2 = 3. Testing
        // usadas first avoids an empty row at the top.
        if (usadas > 0 && (usadas + colunas > 3 || (c.Campo->Filho() > 0 && colunas == 2))) {
            y += maisAlto + Escala(12);
            usadas = 0;
            maisAlto = 0;
        }
        c.Visual->setGeometry(margem + coluna * usadas, y, coluna * colunas - vao,
                              c.Visual->height());
        usadas += colunas;
        maisAlto = std::max(maisAlto, c.Visual->height());
    }
    // The loop adds a row's height when the next row begins, so the last row is added here.
    const int altura = y + maisAlto + Escala(20);
    resize(ALargura, altura);
    return altura;
}

void TCartaoGrupo::Carregar(const IRegistro& ARegistro) {
    for (const TControle& c : FControles) {
        c.Visual->SetTexto(ARegistro.Texto(c.Campo->Chave()));
        // Done on every load, so a password revealed for one record does not stay revealed for the
        // next.
        if (auto* senha = dynamic_cast<TCampoSenha*>(c.Visual))
            senha->Ocultar();
        // A long text shows its beginning, not where the caret was left.
        if (auto* campo = dynamic_cast<TCampo*>(c.Visual))
            campo->Edicao()->setCursorPosition(0);
    }
}

void TCartaoGrupo::Coletar(IRegistro& ARegistro) const {
    for (const TControle& c : FControles) {
        // A hidden field is left untouched in the record unless the number of children was
        // altered, so merely opening and collecting a record erases nothing. The test sees a newly
        // typed number once that field has itself been collected, which makes the order of the
        // fields matter.
        if (c.Visivel)
            ARegistro.Definir(c.Campo->Chave(), c.Visual->Texto());
        else if (ARegistro.Alterou(CFilhos)) {
            // Emptied on screen too, so a child shown again starts blank.
            ARegistro.Definir(c.Campo->Chave(), QString());
            c.Visual->SetTexto(QString());
        }
    }
}

TCampoBase* TCartaoGrupo::Visual(const QString& AChave) const {
    for (const TControle& c : FControles)
        if (c.Campo->Chave() == AChave)
            return c.Visual;
    return nullptr;
}

void TCartaoGrupo::Desenhar(QPainter& ACanvas) const {
    TCartao::Desenhar(ACanvas);
    EscreverTexto(ACanvas, FTitulo, QRect(Escala(20), Escala(14), width() - Escala(20), Escala(26)),
                  ftUmaLinha | ftCentroV, FonteTema(11, true), CorDestaque);
}

// --- TPainelAba ----------------------------------------------------------------------------

TPainelAba::TPainelAba(QWidget* APai, const IFormulario& AFormulario, const QString& AAba,
                       const TAoMudarCampo& AAoMudar)
    : TRolagem(APai), FConteudo(new QWidget) {
    hide();
    // The content widget is sized by Organizar, not by the scroll area.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FConteudo->setAutoFillBackground(false);
    for (const TCampoRegistro* campo : AFormulario.Campos()) {
        if (campo->Aba() != AAba)
            continue;
        // Compares with the last card only, so fields of one group must be adjacent in the
        // catalogue to share a card; a group that resumes after another gets a second card with
        // the same title.
        if (FCartoes.isEmpty() || FCartoes.constLast()->Titulo() != campo->Grupo())
            FCartoes << new TCartaoGrupo(FConteudo, campo->Grupo());
        FCartoes.constLast()->Incluir(*campo, AAoMudar);
    }
    setWidget(FConteudo);
}

// FFilhos starts at 0, so a new panel given 0 is not laid out here; its first layout comes from
// its resize event.
void TPainelAba::SetFilhos(int AFilhos) {
    if (AFilhos == FFilhos)
        return;
    FFilhos = AFilhos;
    Organizar();
}

void TPainelAba::Organizar() {
    // The scroll bar's width is kept free whether it shows or not, so the grid never jumps:
    // measured from the room the panel has without the bar, never from the viewport, which
    // narrows by the bar once it shows.
    const int largura =
        std::max(0, maximumViewportSize().width() -
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent) - Escala(8));
    int y = Escala(16);
    // Each card reports its height for the current width and children, and that height places the
    // next one.
    for (TCartaoGrupo* cartao : FCartoes) {
        const int altura = cartao->Organizar(largura, FFilhos);
        cartao->move(0, y);
        y += altura + Escala(16);
    }
    FConteudo->resize(largura, y);
}

// Does not update the number of children; the caller passes that to SetFilhos.
void TPainelAba::Carregar(const IRegistro& ARegistro) {
    verticalScrollBar()->setValue(0);
    for (TCartaoGrupo* cartao : FCartoes)
        cartao->Carregar(ARegistro);
}

void TPainelAba::Coletar(IRegistro& ARegistro) const {
    for (TCartaoGrupo* cartao : FCartoes)
        cartao->Coletar(ARegistro);
}

TCampoBase* TPainelAba::Visual(const QString& AChave) const {
    for (TCartaoGrupo* cartao : FCartoes)
        if (TCampoBase* visual = cartao->Visual(AChave))
            return visual;
    return nullptr;
}

TCartaoGrupo* TPainelAba::Cartao(const QString& AGrupo) const {
    for (TCartaoGrupo* cartao : FCartoes)
        if (cartao->Titulo() == AGrupo)
            return cartao;
    return nullptr;
}

void TPainelAba::resizeEvent(QResizeEvent* AEvento) {
    TRolagem::resizeEvent(AEvento);
    Organizar();
}

// --- TEditorRegistro -----------------------------------------------------------------------

TEditorRegistro::TEditorRegistro(QWidget* APai, std::shared_ptr<IEnderecoServico> AEnderecos,
                                 const QString& ATituloImagem)
    : TFaixa(APai), FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) {
          // The message becomes the notice when there is no handler or the handler returns false.
          if (!AoFalhar || !AoFalhar(AErro))
              Avisar(AErro.Mensagem());
      })),
      FEnderecos(std::move(AEnderecos)), FImagem(new TQuadroImagem(this)),
      FTitulo(TRotulo::Novo(this, {}, 15, CorTexto, true)),
      FApoio(TRotulo::Novo(this, {}, 10, CorApoio, false)),
      FTrocar(new TBotao(this, ATituloImagem, ebSecundario)),
      FCancelar(new TBotao(this, QStringLiteral("Cancelar"), ebSecundario)),
      FSalvar(new TBotao(this, QStringLiteral("Salvar"), ebPrincipal)), FAbas(new TAbas(this)) {
    SetColor(CorFundo);
    FAbas->AoTrocar = [this] { MostrarAba(); };
    hide();
    Organizar();
}

TEditorRegistro::~TEditorRegistro() {
    // Members are destroyed in reverse order of declaration and FExecutor is declared first, so
    // without this line it would go last, after the texts and panel list its callbacks use.
    FExecutor.reset();
}

// Blank or non-numeric text counts as 0; " 2 " gives 2.
int TEditorRegistro::NumeroDeFilhos(const QString& ATexto) {
    bool ok = false;
    const int n = ATexto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

TPainelAba* TEditorRegistro::Painel(int AIndice) const {
    return AIndice >= 0 && AIndice < FPaineis.size() ? FPaineis[AIndice] : nullptr;
}

void TEditorRegistro::Editar(std::shared_ptr<IRegistro> ARegistro, const QString& ATitulo,
                             const QString& AApoio) {
    // A lookup started for the previous record must not fill in the new one's address.
    FExecutor->Cancelar();
    // Runs for the first record only, so every later record must use the same catalogue. It reads
    // ARegistro before the move below empties it.
    if (!FFormulario) {
        FFormulario = ARegistro->Formulario();
        FAbas->SetTitulos(FFormulario->Abas());
        // One empty slot per tab; MostrarAba fills a slot when its tab is first shown.
        FPaineis = QList<TPainelAba*>(FFormulario->Abas().size(), nullptr);
    }
    FRegistro = std::move(ARegistro);
    FTextoTitulo = ATitulo;
    Avisar(AApoio);
    ExibirImagem();
    const int filhos = NumeroDeFilhos(FRegistro->Texto(CFilhos));
    // Tabs not opened yet need nothing here: their panels load from FRegistro when created.
    for (TPainelAba* painel : FPaineis)
        if (painel != nullptr) {
            painel->Carregar(*FRegistro);
            painel->SetFilhos(filhos);
        }
    if (FAbas->Atual() != 0)
        FAbas->SetAtual(0); // shows the tab through AoTrocar
    else
        MostrarAba();
    show();
    // Also puts the new title on screen, which so far was only stored in FTextoTitulo.
    Organizar();
}

void TEditorRegistro::IncluirAcao(const QString& AGrupo, const QString& ATitulo,
                                  std::function<void()> AAoClicar) {
    // Kept so that panels created later receive the button too; MostrarAba goes through this list.
    FAcoes.push_back({AGrupo, ATitulo, std::move(AAoClicar)});
    for (TPainelAba* painel : FPaineis)
        if (painel != nullptr)
            if (TCartaoGrupo* cartao = painel->Cartao(AGrupo)) {
                cartao->IncluirAcao(ATitulo, FAcoes.back().AoClicar);
                // The button has to be placed and the card's first row moves down, which shifts
                // the cards below.
                painel->Organizar();
            }
}

void TEditorRegistro::MostrarAba() {
    const int atual = FAbas->Atual();
    if (!FFormulario || atual < 0 || atual >= FPaineis.size())
        return;
    // First visit to this tab: the panel gets its fields, number of children, buttons and values
    // before it is made visible.
    if (FPaineis[atual] == nullptr) {
        auto* painel = new TPainelAba(this, *FFormulario, FFormulario->Abas()[atual],
                                      [this](TCampoBase* AControle) { Mudou(AControle); });
        FPaineis[atual] = painel;
        QWidget::setTabOrder(FAbas, painel);
        painel->SetFilhos(FRegistro ? NumeroDeFilhos(FRegistro->Texto(CFilhos)) : 0);
        for (const TAcao& acao : FAcoes)
            if (TCartaoGrupo* cartao = painel->Cartao(acao.Grupo))
                cartao->IncluirAcao(acao.Titulo, acao.AoClicar);
        if (FRegistro)
            painel->Carregar(*FRegistro);
        // Gives the new panel its place below the tabs.
        Organizar();
    }
    for (int i = 0; i < FPaineis.size(); ++i)
        if (FPaineis[i] != nullptr)
            FPaineis[i]->setVisible(i == atual);
}

// Looks the control up in the current panel, so a report from a control on another tab is ignored.
void TEditorRegistro::Mudou(TCampoBase* AControle) {
    TPainelAba* painel = PainelAtual();
    if (painel == nullptr)
        return;
    if (AControle == painel->Visual(CFilhos)) {
        painel->SetFilhos(NumeroDeFilhos(AControle->Texto()));
    } else if (AControle == painel->Visual(CCep)) {
        // Waits for a complete code: "12345-67" has seven digits and does nothing, "12345-678" has
        // eight and starts the lookup.
        if (SoDigitos(AControle->Texto()).size() == 8)
            BuscarCep(AControle->Texto());
    }
}

void TEditorRegistro::BuscarCep(const QString& ACep) {
    if (!FEnderecos)
        return;
    Avisar(QStringLiteral("Buscando o endereço pelo CEP..."));
    // The work captures its own share of the service and a copy of the code, not the editor. The
    // answer does use the editor, which is why the runner is cancelled or freed before the record
    // or the editor goes away.
    FExecutor->Executar([enderecos = FEnderecos, ACep] { return enderecos->PorCep(ACep); },
                        [this](const TEndereco& AEndereco) {
                            // Parts missing from the answer are skipped by Preencher, so what the
                            // user typed there stays.
                            Preencher(QStringLiteral("endereco"), AEndereco.Logradouro);
                            Preencher(QStringLiteral("bairro"), AEndereco.Bairro);
                            Preencher(QStringLiteral("cidade"), AEndereco.Cidade);
                            Preencher(QStringLiteral("uf"), AEndereco.Uf);
                            Preencher(QStringLiteral("codigoIbge"), AEndereco.Ibge);
                            Avisar(QStringLiteral("Endereço preenchido pelo CEP. Confira e "
                                                  "corrija se precisar."));
                        });
}

void TEditorRegistro::Preencher(const QString& AChave, const QString& AValor) {
    if (AValor.isEmpty())
        return;
    // Writes to the controls alone; the record gets the value at the next collection.
    for (TPainelAba* painel : FPaineis)
        if (painel != nullptr)
            if (TCampoBase* visual = painel->Visual(AChave))
                visual->SetTexto(AValor);
}

void TEditorRegistro::Avisar(const QString& ATexto) {
    // The whole text is kept because the label holds a cut version; Organizar cuts it afresh on
    // each resize.
    FTextoApoio = ATexto;
    Cortar(FApoio, FTextoApoio);
}

void TEditorRegistro::ExibirImagem() {
    FImagem->Exibir(FRegistro ? FRegistro->Imagem() : QByteArray());
}

// Collects hidden tabs as well as the visible one. A tab never opened has no panel, so its fields
// keep the record's values.
std::shared_ptr<IRegistro> TEditorRegistro::Registro() {
    if (FRegistro)
        for (TPainelAba* painel : FPaineis)
            if (painel != nullptr)
                painel->Coletar(*FRegistro);
    return FRegistro;
}

// Not a pure query: it stores the screen's values in the record before comparing.
bool TEditorRegistro::Pendente() {
    const std::shared_ptr<IRegistro> registro = Registro();
    return registro && registro->Mudou();
}

TCampoBase* TEditorRegistro::Visual(const QString& AChave) {
    if (!FFormulario)
        return nullptr;
    const TCampoRegistro* campo = FFormulario->Campo(AChave);
    if (campo == nullptr)
        return nullptr;
    const qsizetype aba = FFormulario->Abas().indexOf(campo->Aba());
    if (aba < 0)
        return nullptr;
    // Either branch ends in MostrarAba, which creates the panel if needed; the lookup below
    // depends on that.
    if (FAbas->Atual() != aba)
        FAbas->SetAtual(static_cast<int>(aba));
    else
        MostrarAba();
    TPainelAba* painel = Painel(static_cast<int>(aba));
    TCampoBase* visual = painel != nullptr ? painel->Visual(AChave) : nullptr;
    // Scrolls the control into view. A child's field beyond the current number of children is
    // still returned, though hidden.
    if (visual != nullptr)
        painel->ensureWidgetVisible(visual, 0, Escala(16));
    return visual;
}

void TEditorRegistro::Organizar() {
    const int w = width();
    FImagem->setGeometry(0, 0, Escala(78), Escala(104));
    FSalvar->setGeometry(w - Escala(140), 0, Escala(140), Escala(42));
    FCancelar->setGeometry(FSalvar->x() - Escala(132), 0, Escala(120), Escala(42));
    // Room between the picture and the buttons. Unscaled, with w = 1000, Salvar starts at 860 and
    // Cancelar at 728, leaving 728 - 16 - 98 = 614.
    const int largura = std::max(0, FCancelar->x() - Escala(16) - Escala(98));
    FTitulo->setGeometry(Escala(98), 0, largura, Escala(30));
    FApoio->setGeometry(Escala(98), Escala(32), largura, Escala(22));
    // Must follow the setGeometry calls, since the cut depends on the labels' new width.
    Cortar(FTitulo, FTextoTitulo);
    Cortar(FApoio, FTextoApoio);
    FTrocar->setGeometry(Escala(98), Escala(66), Escala(130), Escala(38));
    FAbas->setGeometry(0, Escala(116), w, Escala(42));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added: tabs at 116 with height
    // 42 end at 157 and the panels start at 158.
    const int topo = FAbas->geometry().bottom() + 1;
    // Hidden panels are placed too, so switching between created tabs needs no new layout.
    for (TPainelAba* painel : FPaineis)
        if (painel != nullptr)
            painel->setGeometry(0, topo, w, std::max(0, height() - topo));
}

void TEditorRegistro::resizeEvent(QResizeEvent* AEvento) {
    TFaixa::resizeEvent(AEvento);
    Organizar();
}
