/*
 * Shows and edits the properties of the selected element, or of the page when nothing is selected,
 * as a table of rows built once. A row joins a control with a condition for showing it and, where
 * it holds a value, a reader and a writer. A change in a control goes through Mudou to the writer
 * and is registered with FEdicao; Sincronizar carries values the other way and Organizar places
 * the visible rows. A row's index in FItens ties these together: it is captured by the handlers,
 * names the edit group and is the row's position in FVisiveis.
 */
#include "designer/uGraficaPropriedades.h"

#include "designer/uGraficaDados.h"
#include "designer/uGraficaEdicao.h"
#include "ui/uCampos.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Row heights at 96 dpi.
constexpr int AlturaCampo = 64;
constexpr int AlturaLongo = 130;
constexpr int AlturaSeletor = 54;
// For a row of marks without a caption, which needs less height.
constexpr int AlturaMarcasSoltas = 32;
constexpr int AlturaSecao = 30;
constexpr int AlturaBotao = 36;

// The width of an A4 sheet, where an ID card's two faces are placed side by side.
constexpr double LarguraFolha = 210;
// Limits the top margin: a 54 mm high card can start at most 297 - 54 = 243 mm down.
constexpr double AlturaFolha = 297;

// The stored word for "no colour"; the colour fields show it as an empty text.
const QString CTransparente = QStringLiteral("transparent");

} // namespace

// --- TPropriedade --------------------------------------------------------------------------

TPropriedade::TPropriedade(QWidget* AControle, int APartes, int AAltura,
                           std::function<bool()> AQuando)
    : FControle(AControle), FPartes(APartes), FAltura(AAltura), FQuando(std::move(AQuando)) {
    // Rows start hidden and are shown by Organizar once their condition holds.
    FControle->hide();
}

// Section titles and buttons are never linked, so their reader and writer stay empty; Sincronizar
// and Mudou test for that before calling them.
TPropriedade& TPropriedade::Ligar(TLer ALer, TGravar AGravar) {
    FLer = std::move(ALer);
    FGravar = std::move(AGravar);
    return *this;
}

// Reads any kind of control as one string. A TSeletor gives its marks, one '0' or '1' per option,
// and a control that holds no value, such as a title or a button, gives an empty string.
QString TPropriedade::Texto() const {
    if (const auto* seletor = dynamic_cast<const TSeletor*>(FControle))
        return seletor->Texto();
    if (const auto* longo = dynamic_cast<const TCampoLongo*>(FControle)) {
        QString texto = longo->Memo()->toPlainText();
        // The pair goes first: "a\r\nb" becomes "a\nb", while replacing the lone '\r' first would
        // leave two line breaks.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return texto;
    }
    if (const auto* campo = dynamic_cast<const TCampoBase*>(FControle))
        return campo->Texto();
    return {};
}

void TPropriedade::SetTexto(const QString& ATexto) {
    // A control that already shows the value is left alone, so a refresh does not disturb the
    // caret or selection of a field in use.
    if (Texto() == ATexto)
        return;
    if (auto* seletor = dynamic_cast<TSeletor*>(FControle))
        seletor->SetTexto(ATexto);
    else if (auto* campo = dynamic_cast<TCampoBase*>(FControle))
        campo->SetTexto(ATexto);
}

// --- TPainelPropriedades -------------------------------------------------------------------

TPainelPropriedades::TPainelPropriedades(QWidget* APai, TEdicao& AEdicao)
    : TRolagem(APai), FEdicao(AEdicao), FConteudo(new QWidget) {
    // The panel and its viewport both get the white background; the content widget paints none and
    // lets it show through.
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorBranca);
    setPalette(paleta);
    viewport()->setPalette(paleta);
    // Organizar computes the size of the content itself, so the scroll area must not stretch it.
    setWidgetResizable(false);
    FConteudo->setAutoFillBackground(false);
    FTitulo = TRotulo::Novo(FConteudo, {}, 13, CorTexto, true);
    FTitulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The order of these calls is the order of the rows on screen and fixes their indices. All
    // rows must exist before the first Sincronizar, which fills and places them.
    MontarElemento();
    MontarTexto();
    MontarAparencia();
    MontarPagina();
    MontarFundo();
    setWidget(FConteudo);
    Sincronizar();
}

TPainelPropriedades::~TPainelPropriedades() = default;

// --- Visibility ----------------------------------------------------------------------------

bool TPainelPropriedades::Nenhum() const {
    return FEdicao.Selecionados().empty();
}

bool TPainelPropriedades::Um() const {
    return FEdicao.Unico() != nullptr;
}

bool TPainelPropriedades::Algum() const {
    return !Nenhum();
}

// False when nothing or more than one element is selected, so rows limited to a type disappear
// with a multiple selection.
bool TPainelPropriedades::DoTipo(std::initializer_list<TTipoElemento> ATipos) const {
    const TElemento* e = FEdicao.Unico();
    return e != nullptr && std::find(ATipos.begin(), ATipos.end(), e->Tipo()) != ATipos.end();
}

bool TPainelPropriedades::Suspenso() const {
    const TElemento* e = FEdicao.Unico();
    return e != nullptr && e->Suspenso();
}

// There is no null test here: Mudou and Sincronizar ask a row's condition before using its reader
// or writer, and a row that calls this must have a condition that requires a single element.
TElemento& TPainelPropriedades::Elemento() const {
    // Element rows are shown, read and written only with exactly one element selected.
    return *FEdicao.Unico();
}

TAtributos TPainelPropriedades::Estilo() const {
    // The result acts as a handle on the element's attributes: writers change the element by
    // calling Definir on it directly.
    return Elemento().Estilo();
}

// --- Row builders --------------------------------------------------------------------------

TPropriedade& TPainelPropriedades::Adicionar(QWidget* AControle, int APartes, int AAltura,
                                             std::function<bool()> AQuando) {
    // Rows live behind unique_ptr so that their addresses hold while the vector grows; FGravando
    // and the returned reference depend on that.
    FItens.push_back(
        std::make_unique<TPropriedade>(AControle, APartes, AAltura, std::move(AQuando)));
    return *FItens.back();
}

TPropriedade& TPainelPropriedades::Numero(const QString& ATitulo, int APartes, double AMinimo,
                                          double AMaximo, std::function<bool()> AQuando,
                                          std::function<double()> ALer,
                                          std::function<void(double)> AGravar) {
    auto* campo = new TCampoNumero(FConteudo, ATitulo);
    campo->SetModo(mnMedida);
    // Taken before Adicionar appends the row, so it is the row's own index. Adding another row
    // between this line and Adicionar would make the handlers write to the wrong one.
    const int indice = int(FItens.size());
    campo->AoMudar = [this, indice] { Mudou(indice); };
    campo->AoSair = [this, campo] { Saiu(campo); };
    return Adicionar(campo, APartes, AlturaCampo, std::move(AQuando))
        .Ligar([ALer = std::move(ALer)] { return TCampoNumero::Escrever(ALer()); },
               [AMinimo, AMaximo, AGravar = std::move(AGravar)](const QString& ATexto) {
                   // Text that is not a number, or is below the minimum, is ignored, while a value
                   // above the maximum is lowered to it. With limits 6 and 22, the "1" typed on
                   // the way to "14" writes nothing and "30" writes 22.
                   double valor = 0;
                   if (!TCampoNumero::LerNumero(ATexto, valor, mnMedida) || valor < AMinimo)
                       return;
                   AGravar(std::min(valor, AMaximo));
               });
}

TPropriedade& TPainelPropriedades::NumeroDoEstilo(const QString& ATitulo, int APartes,
                                                  const QString& AChave, double AMinimo,
                                                  double AMaximo, std::function<bool()> AQuando) {
    // For values stored in the unit they are shown in; those that need converting call Numero with
    // their own functions.
    return Numero(
        ATitulo, APartes, AMinimo, AMaximo, std::move(AQuando),
        [this, AChave] { return Estilo().Numero(AChave); },
        [this, AChave](double AValor) { Estilo().Definir(AChave, AValor); });
}

TPropriedade& TPainelPropriedades::Cor(const QString& ATitulo, int APartes,
                                       std::function<TAtributos()> AAlvo, const QString& AChave,
                                       std::function<bool()> AQuando) {
    // AAlvo is called on every read and write instead of being resolved once, so one row follows
    // the selection, the page or the current face.
    auto* campo = new TCampoCor(FConteudo, ATitulo);
    const int indice = int(FItens.size());
    campo->AoMudar = [this, indice] { Mudou(indice); };
    campo->AoSair = [this, campo] { Saiu(campo); };
    return Adicionar(campo, APartes, AlturaCampo, std::move(AQuando))
        .Ligar(
            [AAlvo, AChave] {
                const QString texto = AAlvo().Texto(AChave);
                return texto.compare(CTransparente, Qt::CaseInsensitive) == 0 ? QString() : texto;
            },
            [AAlvo, AChave](const QString& ATexto) {
                // An empty field stores the transparent word and a valid code is stored in the
                // form HexDaCor gives it. A half-typed code matches neither case and leaves the
                // stored colour as it was.
                QColor cor;
                if (ATexto.isEmpty())
                    AAlvo().Definir(AChave, CTransparente);
                else if (CorDeHex(ATexto, cor))
                    AAlvo().Definir(AChave, HexDaCor(cor));
            });
}

TPropriedade& TPainelPropriedades::Escolha(const QString& ATitulo, const QStringList& AOpcoes,
                                           const QStringList& AValores,
                                           std::function<TAtributos()> AAlvo, const QString& AChave,
                                           std::function<bool()> AQuando) {
    // AOpcoes and AValores run in parallel: the caption at a position is what the user sees, and
    // the value at that position is what is stored.
    auto* seletor = new TSeletor(FConteudo);
    seletor->SetCaption(ATitulo);
    seletor->SetOpcoes(AOpcoes);
    const int indice = int(FItens.size());
    seletor->AoMudar = [this, indice] { Mudou(indice); };
    const int total = int(AOpcoes.size());
    return Adicionar(seletor, 12, AlturaSeletor, std::move(AQuando))
        .Ligar(
            [AAlvo, AChave, AValores, total] {
                return TSeletor::So(int(AValores.indexOf(AAlvo().Texto(AChave))), total);
            },
            [AAlvo, AChave, AValores](const QString& ATexto) {
                // The selector's text has a '1' at the chosen option, so "010" picks AValores[1].
                // Without any '1' nothing is written.
                const int escolhida = int(ATexto.indexOf(QLatin1Char('1')));
                if (escolhida >= 0 && escolhida < AValores.size())
                    AAlvo().Definir(AChave, AValores[escolhida]);
            });
}

TPropriedade& TPainelPropriedades::Marcas(const QString& ATitulo, const QStringList& AOpcoes,
                                          const QStringList& AChaves,
                                          std::function<TAtributos()> AAlvo,
                                          std::function<bool()> AQuando) {
    auto* seletor = new TSeletor(FConteudo);
    seletor->SetCaption(ATitulo);
    seletor->SetOpcoes(AOpcoes);
    seletor->SetMultiplo(true);
    const int indice = int(FItens.size());
    seletor->AoMudar = [this, indice] { Mudou(indice); };
    return Adicionar(seletor, 12, ATitulo.isEmpty() ? AlturaMarcasSoltas : AlturaSeletor,
                     std::move(AQuando))
        .Ligar(
            [AAlvo, AChaves] {
                // One character per key, in the order of AChaves: bold and underlined without
                // italic reads "101".
                const TAtributos alvo = AAlvo();
                QString texto;
                for (const QString& chave : AChaves)
                    texto += alvo.Logico(chave) ? QLatin1Char('1') : QLatin1Char('0');
                return texto;
            },
            [AAlvo, AChaves](const QString& ATexto) {
                TAtributos alvo = AAlvo();
                for (qsizetype i = 0; i < AChaves.size(); ++i) {
                    // A missing character counts as off. Writing just the marks that differ avoids
                    // storing keys the user did not touch.
                    const bool ligada = i < ATexto.size() && ATexto[i] == QLatin1Char('1');
                    if (ligada != alvo.Logico(AChaves[i]))
                        alvo.Definir(AChaves[i], ligada);
                }
            });
}

TPropriedade& TPainelPropriedades::Secao(const QString& ATitulo, std::function<bool()> AQuando) {
    // A title takes all 12 parts, so it stands on a line of its own.
    TRotulo* rotulo = TRotulo::Novo(FConteudo, ATitulo, TamanhoPadrao, CorDestaque, true);
    rotulo->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return Adicionar(rotulo, 12, AlturaSecao, std::move(AQuando));
}

TPropriedade& TPainelPropriedades::Botao(const QString& ATitulo, int APartes,
                                         std::function<void()> AAcao,
                                         std::function<bool()> AQuando) {
    // A click runs the action directly and does not pass through Mudou, so an action that changes
    // the design has to register the change itself.
    auto* botao = new TBotao(FConteudo, ATitulo, ebSecundario);
    botao->AoClicar = std::move(AAcao);
    return Adicionar(botao, APartes, AlturaBotao, std::move(AQuando));
}

// --- The rows ------------------------------------------------------------------------------

void TPainelPropriedades::MontarElemento() {
    // The four buttons act on the whole selection; the measures below need a single element.
    const auto algum = [this] { return Algum(); };
    const auto um = [this] { return Um(); };
    Botao(
        QStringLiteral("Duplicar"), 6, [this] { FEdicao.Duplicar(); }, algum);
    Botao(
        QStringLiteral("Excluir"), 6, [this] { FEdicao.Remover(); }, algum);
    Botao(
        QStringLiteral("Trazer à frente"), 6, [this] { FEdicao.ParaFrente(); }, algum);
    Botao(
        QStringLiteral("Levar para trás"), 6, [this] { FEdicao.ParaTras(); }, algum);

    // The rows capture this reference, so the edition must keep the same model object for as long
    // as the panel lives.
    TModeloGrafico& modelo = FEdicao.Modelo();
    Numero(
        QStringLiteral("Esquerda (mm)"), 6, 0, 1000, um,
        [this, &modelo] { return Elemento().X() * modelo.LarguraMm(); },
        [this, &modelo](double AValor) {
            TElemento& e = Elemento();
            // Positions are stored as fractions of the page and kept so that the element ends
            // inside it. On a 100 mm page, an element 0.3 wide sent to 90 mm gets min(0.9, 0.7) =
            // 0.7, that is 70 mm. One wider than the page goes to 0.
            e.DefinirX(std::min(AValor / modelo.LarguraMm(), std::max(1 - e.Largura(), 0.0)));
        });
    Numero(
        QStringLiteral("Topo (mm)"), 6, 0, 1000, um,
        [this, &modelo] { return Elemento().Y() * modelo.AlturaMm(); },
        [this, &modelo](double AValor) {
            TElemento& e = Elemento();
            e.DefinirY(std::min(AValor / modelo.AlturaMm(), std::max(1 - e.Altura(), 0.0)));
        });
    Numero(
        QStringLiteral("Largura (mm)"), 6, 0.1, 1000, um,
        [this, &modelo] { return Elemento().Largura() * modelo.LarguraMm(); },
        [this, &modelo](double AValor) {
            TElemento& e = Elemento();
            // The size stops at the page's far edge: with X at 0.6 on a 100 mm page, 50 mm becomes
            // 0.4, or 40 mm. The floor of 0.002 keeps an element that starts at the edge from
            // being reduced to nothing.
            e.DefinirLargura(std::min(AValor / modelo.LarguraMm(), std::max(1 - e.X(), 0.002)));
        });
    Numero(
        QStringLiteral("Altura (mm)"), 6, 0.1, 1000, um,
        [this, &modelo] { return Elemento().Altura() * modelo.AlturaMm(); },
        [this, &modelo](double AValor) {
            TElemento& e = Elemento();
            e.DefinirAltura(std::min(AValor / modelo.AlturaMm(), std::max(1 - e.Y(), 0.002)));
        });
}

void TPainelPropriedades::MontarTexto() {
    using enum TTipoElemento;
    const auto texto = [this] { return DoTipo({teTexto, teCampo}); };
    const auto suspenso = [this] { return Suspenso(); };
    const auto estilo = [this] { return Estilo(); };

    // Kept in a member because EditarTexto moves the focus to it.
    FTexto = new TCampoLongo(FConteudo, QStringLiteral("Texto"));
    {
        const int indice = int(FItens.size());
        // The memo reports typing through its own Qt signal, so it is connected here; leaving it
        // is still reported through AoSair.
        connect(FTexto->Memo(), &QPlainTextEdit::textChanged, this,
                [this, indice] { Mudou(indice); });
        FTexto->AoSair = [this] { Saiu(FTexto); };
        Adicionar(FTexto, 12, AlturaLongo, [this] { return DoTipo({teTexto}); })
            .Ligar([this] { return Elemento().Conteudo(); },
                   [this](const QString& ATexto) { Elemento().DefinirConteudo(ATexto); });
    }
    Botao(
        QStringLiteral("Trocar campo"), 12,
        [this] {
            // Choosing another field is left to the owner of the panel; without a handler the
            // button does nothing.
            if (AoTrocarCampo)
                AoTrocarCampo();
        },
        [this] { return DoTipo({teCampo}); });
    {
        auto* campo = new TCampo(FConteudo, QStringLiteral("Título do campo"));
        const int indice = int(FItens.size());
        connect(campo->Edicao(), &QLineEdit::textChanged, this, [this, indice] { Mudou(indice); });
        campo->AoSair = [this, campo] { Saiu(campo); };
        Adicionar(campo, 12, AlturaCampo, suspenso)
            .Ligar([this] { return Elemento().Dados().Texto(QStringLiteral("tituloCampo")); },
                   [this](const QString& ATexto) {
                       // The title belongs to the element's data, not to its style, unlike the
                       // size and weight of its letters.
                       Elemento().Dados().Definir(QStringLiteral("tituloCampo"), ATexto);
                   });
    }
    Secao(QStringLiteral("Letra"), texto);
    {
        auto* fonte = new TCampoOpcao(
            FConteudo, QStringLiteral("Fonte"),
            {QStringLiteral("Roboto"), QStringLiteral("Arial"), QStringLiteral("Segoe UI"),
             QStringLiteral("Times New Roman"), QStringLiteral("Courier New")});
        fonte->SetObrigatorio(true);
        const int indice = int(FItens.size());
        fonte->AoMudar = [this, indice] { Mudou(indice); };
        fonte->AoSair = [this, fonte] { Saiu(fonte); };
        Adicionar(fonte, 8, AlturaCampo, texto)
            .Ligar([this] { return Estilo().Texto(QStringLiteral("fontFamily")); },
                   [this](const QString& ATexto) {
                       Estilo().Definir(QStringLiteral("fontFamily"), ATexto);
                   });
    }
    Numero(
        QStringLiteral("Tamanho"), 4, 6, 22, texto,
        [this] { return Estilo().Numero(QStringLiteral("fontSize")); },
        [this](double AValor) {
            // The row is shared by two types and accepts up to 22, but a field stops at 12: typing
            // 18 in one stores 12, which the control shows after it is left.
            const double maximo = Elemento().Tipo() == teCampo ? 12 : 22;
            Estilo().Definir(QStringLiteral("fontSize"), std::min(AValor, maximo));
        });
    // An empty caption selects the lower row height.
    Marcas({}, {QStringLiteral("Negrito"), QStringLiteral("Itálico"), QStringLiteral("Sublinhado")},
           {QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline")}, estilo,
           texto);
    Cor(QStringLiteral("Cor"), 12, estilo, QStringLiteral("color"), texto);
    NumeroDoEstilo(QStringLiteral("Tamanho do título"), 6, QStringLiteral("tituloFontSize"), 6, 12,
                   suspenso);
    Marcas(QStringLiteral("Letra do título"), {QStringLiteral("Negrito")},
           {QStringLiteral("tituloBold")}, estilo, suspenso);
    Secao(QStringLiteral("Parágrafo"), texto);
    Escolha(QStringLiteral("Alinhamento"),
            {QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita"),
             QStringLiteral("Justif.")},
            {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
             QStringLiteral("justify")},
            estilo, QStringLiteral("align"), texto);
    Escolha(QStringLiteral("Na altura"),
            {QStringLiteral("Alto"), QStringLiteral("Meio"), QStringLiteral("Baixo")},
            {QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")}, estilo,
            QStringLiteral("verticalAlign"), texto);
    {
        // The angle's sign picks the option: up, lying, down.
        auto* seletor = new TSeletor(FConteudo);
        seletor->SetCaption(QStringLiteral("Direção"));
        seletor->SetOpcoes(
            {QStringLiteral("Subindo"), QStringLiteral("Deitado"), QStringLiteral("Descendo")});
        const int indice = int(FItens.size());
        seletor->AoMudar = [this, indice] { Mudou(indice); };
        Adicionar(seletor, 12, AlturaSeletor,
                  [this] {
                      // A Suspenso element has no direction to choose; TextosVivos ignores its
                      // angle as well.
                      return DoTipo({teTexto, teCampo}) && !Suspenso();
                  })
            .Ligar(
                [this] {
                    const double giro = Estilo().Numero(QStringLiteral("rotacaoGraus"));
                    // Any negative angle shows as the first option and any positive one as the
                    // third, so 45 reads like 90. Showing it does not change the stored angle.
                    return TSeletor::So(giro < 0 ? 0 : giro == 0 ? 1 : 2, 3);
                },
                [this](const QString& ATexto) {
                    const int escolhida = int(ATexto.indexOf(QLatin1Char('1')));
                    // Options 0, 1 and 2 become -90, 0 and 90 degrees.
                    if (escolhida >= 0 && escolhida < 3)
                        Estilo().Definir(QStringLiteral("rotacaoGraus"), (escolhida - 1) * 90);
                });
    }
    NumeroDoEstilo(QStringLiteral("Entre linhas (x)"), 6, QStringLiteral("lineHeight"), 0.5, 5,
                   texto);
    NumeroDoEstilo(QStringLiteral("Entre letras (pt)"), 6, QStringLiteral("letterSpacing"), 0, 50,
                   texto);
    NumeroDoEstilo(QStringLiteral("Recuo da 1ª linha"), 6, QStringLiteral("firstLineIndent"), 0,
                   300, texto);
    NumeroDoEstilo(QStringLiteral("Após o parágrafo"), 6, QStringLiteral("paragraphSpacing"), 0,
                   300, texto);
}

void TPainelPropriedades::MontarAparencia() {
    using enum TTipoElemento;
    const auto um = [this] { return Um(); };
    const auto estilo = [this] { return Estilo(); };
    // The types whose outline is a border. A line is left out because its colour has a separate
    // row with another caption.
    const auto comBorda = [this] {
        return DoTipo({teTexto, teCampo, teRetangulo, teLogo, teImagem, teFotoSocio, teQrcode});
    };

    Botao(
        QStringLiteral("Trocar imagem"), 12,
        [this] {
            if (AoTrocarImagem)
                AoTrocarImagem();
        },
        [this] { return DoTipo({teImagem}); });
    Escolha(QStringLiteral("Ajuste da imagem"),
            {QStringLiteral("Inteira"), QStringLiteral("Preencher"), QStringLiteral("Esticar")},
            {QStringLiteral("conter"), QStringLiteral("cobrir"), QStringLiteral("esticar")}, estilo,
            QStringLiteral("ajusteImagem"), [this] { return DoTipo({teImagem}); });
    Secao(QStringLiteral("Aparência"), um);
    Cor(QStringLiteral("Fundo"), 12, estilo, QStringLiteral("background"), [this] {
        return DoTipo({teTexto, teCampo, teRetangulo, teLogo, teImagem, teQrcode});
    });
    Cor(QStringLiteral("Cor da borda"), 7, estilo, QStringLiteral("borderColor"), comBorda);
    // Uses the same key as the border colour row. Their type lists have nothing in common, so the
    // two are not visible together.
    Cor(QStringLiteral("Cor da linha"), 7, estilo, QStringLiteral("borderColor"),
        [this] { return DoTipo({teLinha}); });
    NumeroDoEstilo(QStringLiteral("Espessura (pt)"), 5, QStringLiteral("borderWidth"), 0, 50, um);
    Numero(
        QStringLiteral("Cantos arredondados (pt)"), 12, 0, 300, comBorda,
        [this] { return Estilo().Numero(QStringLiteral("borderRadius")); },
        [this](double AValor) {
            // Sets the common radius and the four corners at once. The rows below can then change
            // single corners, which leaves borderRadius, the number shown here, as it was.
            TAtributos e = Estilo();
            for (const char* chave : {"borderRadius", "borderRadiusTopLeft", "borderRadiusTopRight",
                                      "borderRadiusBottomLeft", "borderRadiusBottomRight"})
                e.Definir(QString::fromLatin1(chave), AValor);
        });
    NumeroDoEstilo(QStringLiteral("Alto, esquerda"), 6, QStringLiteral("borderRadiusTopLeft"), 0,
                   300, comBorda);
    NumeroDoEstilo(QStringLiteral("Alto, direita"), 6, QStringLiteral("borderRadiusTopRight"), 0,
                   300, comBorda);
    NumeroDoEstilo(QStringLiteral("Baixo, esquerda"), 6, QStringLiteral("borderRadiusBottomLeft"),
                   0, 300, comBorda);
    NumeroDoEstilo(QStringLiteral("Baixo, direita"), 6, QStringLiteral("borderRadiusBottomRight"),
                   0, 300, comBorda);
    // Shown as a percentage and stored as a fraction: 55 becomes 0.55. Anything under 100 also
    // makes TextosVivos keep the text in the printed picture.
    Numero(
        QStringLiteral("Opacidade (%)"), 6, 10, 100, um,
        [this] { return Estilo().Numero(QStringLiteral("opacity")) * 100; },
        [this](double AValor) { Estilo().Definir(QStringLiteral("opacity"), AValor / 100); });
}

void TPainelPropriedades::MontarPagina() {
    TModeloGrafico& modelo = FEdicao.Modelo();
    const auto nenhum = [this] { return Nenhum(); };
    // The placement on the sheet applies to cards alone, and like the other page rows it needs an
    // empty selection.
    const auto cartao = [this, &modelo] {
        return Nenhum() && modelo.Tipo() == TTipoModelo::tmCarteirinha;
    };
    const auto pagina = [&modelo] { return modelo.Pagina(); };

    Numero(
        QStringLiteral("Largura da página (mm)"), 6, 20, 420, nenhum,
        [&modelo] { return modelo.LarguraMm(); },
        [&modelo](double AValor) { modelo.Pagina().Definir(QStringLiteral("larguraMm"), AValor); });
    Numero(
        QStringLiteral("Altura da página (mm)"), 6, 20, 420, nenhum,
        [&modelo] { return modelo.AlturaMm(); },
        [&modelo](double AValor) { modelo.Pagina().Definir(QStringLiteral("alturaMm"), AValor); });
    {
        auto* seletor = new TSeletor(FConteudo);
        seletor->SetCaption(QStringLiteral("Orientação"));
        seletor->SetOpcoes({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
        const int indice = int(FItens.size());
        seletor->AoMudar = [this, indice] { Mudou(indice); };
        Adicionar(seletor, 12, AlturaSeletor, nenhum)
            .Ligar([&modelo] { return TSeletor::So(modelo.LarguraMm() > modelo.AlturaMm(), 2); },
                   [&modelo](const QString& ATexto) {
                       const int escolhida = int(ATexto.indexOf(QLatin1Char('1')));
                       const bool paisagem = modelo.LarguraMm() > modelo.AlturaMm();
                       // Choosing the orientation the page already has must not swap its sides
                       // back.
                       if (escolhida < 0 || (escolhida == 1) == paisagem)
                           return;
                       TAtributos p = modelo.Pagina();
                       // Both sides are read before either is written; otherwise the second would
                       // receive the value just stored. 210 × 297 becomes 297 × 210.
                       const double largura = p.Numero(QStringLiteral("larguraMm"));
                       const double altura = p.Numero(QStringLiteral("alturaMm"));
                       p.Definir(QStringLiteral("larguraMm"), altura);
                       p.Definir(QStringLiteral("alturaMm"), largura);
                   });
    }
    Cor(QStringLiteral("Cor da página"), 12, pagina, QStringLiteral("corFundo"), nenhum);
    Secao(QStringLiteral("Posição na folha A4"), cartao);
    // The trailing space is part of the caption and sets it apart from the element's "Topo (mm)";
    // Visual compares captions exactly.
    Numero(
        QStringLiteral("Topo (mm) "), 4, 0, 250, cartao,
        [&modelo] { return modelo.Pagina().Numero(QStringLiteral("margemMm")); },
        [&modelo](double AValor) {
            modelo.Pagina().Definir(
                QStringLiteral("margemMm"),
                std::min(AValor, std::max(AlturaFolha - modelo.AlturaMm(), 0.0)));
        });
    // The gap shown is what the two faces and the outer margins leave of the 210 mm, not the
    // stored espacamentoFacesMm. For faces 85 mm wide with margins of 30 and 0 it is 210 - (170 +
    // 30 + 0) = 10. It does not go below zero.
    const auto entre = [&modelo] {
        const TAtributos p = std::as_const(modelo).Pagina();
        return std::max(LarguraFolha -
                            (2 * modelo.LarguraMm() + p.Numero(QStringLiteral("margemEsquerdaMm")) +
                             p.Numero(QStringLiteral("margemDireitaMm"))),
                        0.0);
    };
    Numero(
        QStringLiteral("Esquerda "), 4, 0, 190, cartao,
        [&modelo] { return modelo.Pagina().Numero(QStringLiteral("margemEsquerdaMm")); },
        [this, entre](double AValor) { Folha(AValor, entre()); });
    Numero(QStringLiteral("Entre faces"), 4, 0, 190, cartao, entre, [this, &modelo](double AValor) {
        Folha(modelo.Pagina().Numero(QStringLiteral("margemEsquerdaMm")), AValor);
    });
}

// Shares the width beside the two faces among left margin, gap and right margin, in that priority,
// so the three add up to it. With 85 mm faces 40 mm are free: asking for 30 on the left and a gap
// of 20 gives 30, 10 and 0.
void TPainelPropriedades::Folha(double AEsquerda, double AEntre) {
    TModeloGrafico& modelo = FEdicao.Modelo();
    // Two faces wider than the sheet leave nothing to share, and all three values become zero.
    const double livre = std::max(LarguraFolha - 2 * modelo.LarguraMm(), 0.0);
    const double esquerda = std::min(AEsquerda, livre);
    const double entre = std::min(AEntre, livre - esquerda);
    TAtributos p = modelo.Pagina();
    p.Definir(QStringLiteral("margemEsquerdaMm"), esquerda);
    p.Definir(QStringLiteral("espacamentoFacesMm"), entre);
    p.Definir(QStringLiteral("margemDireitaMm"), livre - esquerda - entre);
}

void TPainelPropriedades::MontarFundo() {
    TModeloGrafico& modelo = FEdicao.Modelo();
    const auto nenhum = [this] { return Nenhum(); };
    // The face is asked for on each call, so these rows follow the user from one face to the
    // other.
    const auto fundo = [this, &modelo] { return modelo.Fundo(FEdicao.Face()); };
    // The rows that adjust the background need an image to act on, so they hide while none is set.
    // This test just reads, hence the const model.
    const auto imagem = [this, &modelo] {
        return Nenhum() && !std::as_const(modelo)
                                .Fundo(FEdicao.Face())
                                .Texto(QStringLiteral("fundoImagem"))
                                .isEmpty();
    };
    // A number of the face's background shown multiplied by AFator.
    const auto numero = [this, fundo, imagem](const QString& ATitulo, const QString& AChave,
                                              double AFator, double AMinimo, double AMaximo) {
        // With a factor of 100, a stored 0.4 shows as 40 and typing 50 stores 0.5. The limits
        // apply to the number shown, not to the stored one.
        Numero(
            ATitulo, 6, AMinimo, AMaximo, imagem,
            [fundo, AChave, AFator] { return fundo().Numero(AChave) * AFator; },
            [fundo, AChave, AFator](double AValor) { fundo().Definir(AChave, AValor / AFator); });
    };

    Secao(QStringLiteral("Imagem de fundo desta face"), nenhum);
    Botao(
        QStringLiteral("Escolher imagem"), 6,
        [this] {
            if (AoTrocarFundo)
                AoTrocarFundo();
        },
        nenhum);
    Botao(
        QStringLiteral("Tirar imagem"), 6,
        [this, fundo] {
            // Closing the group first keeps the removal from joining an edit still open; Registrar
            // then records it as a step of its own.
            FEdicao.FecharGrupo();
            fundo().Definir(QStringLiteral("fundoImagem"), QString());
            FEdicao.Registrar();
        },
        imagem);
    // Here filling comes first, while the element's image row starts with the whole image.
    // Captions and values must be reordered together.
    Escolha(QStringLiteral("Ajuste"),
            {QStringLiteral("Preencher"), QStringLiteral("Inteira"), QStringLiteral("Esticar")},
            {QStringLiteral("cobrir"), QStringLiteral("conter"), QStringLiteral("esticar")}, fundo,
            QStringLiteral("fundoAjuste"), imagem);
    numero(QStringLiteral("Opacidade (%) "), QStringLiteral("fundoOpacidade"), 100, 5, 100);
    numero(QStringLiteral("Tamanho (%)"), QStringLiteral("fundoEscala"), 100, 10, 500);
    // Offsets accept both signs: -100 to 100 is stored as -1 to 1.
    numero(QStringLiteral("Para o lado (%)"), QStringLiteral("fundoDeslocX"), 100, -100, 100);
    numero(QStringLiteral("Para baixo (%)"), QStringLiteral("fundoDeslocY"), 100, -100, 100);
    // Degrees are stored as shown, hence the factor 1.
    numero(QStringLiteral("Giro (graus)"), QStringLiteral("fundoGiro"), 1, -360, 360);
    Marcas(QStringLiteral("Espelhar"), {QStringLiteral("Na largura"), QStringLiteral("Na altura")},
           {QStringLiteral("fundoEspelharH"), QStringLiteral("fundoEspelharV")}, fundo, imagem);
}

// --- Editing -------------------------------------------------------------------------------

void TPainelPropriedades::Mudou(int AIndice) {
    // Set while Sincronizar fills the controls: their change handlers still fire then, and must
    // not write the values back as edits.
    if (FQuieto)
        return;
    const TPropriedade& item = *FItens[size_t(AIndice)];
    // A hidden row may have no element behind it, so its condition is checked before the writer
    // runs.
    if (!item.Aparece() || !item.Gravar())
        return;
    // Marks the row whose control is the source of the change. If registering leads to
    // Sincronizar, that control is skipped and the text being typed is not replaced. It must be
    // set before the writer and cleared after registering.
    FGravando = &item;
    item.Gravar()(item.Texto());
    // The name carries the row index, so successive changes in one row share it and those in
    // another row do not. Saiu closes the group.
    FEdicao.Registrar(QStringLiteral("propriedade %1").arg(AIndice));
    FGravando = nullptr;
}

void TPainelPropriedades::Saiu(QWidget* AControle) {
    // A field that still holds the focus has not really been left, so its edit group stays open.
    const auto* campo = dynamic_cast<const TCampoBase*>(AControle);
    if (campo != nullptr && campo->EmFoco())
        return;
    FEdicao.FecharGrupo();
    update();
    // No row is being written now, so the field left is refreshed as well: a rejected or limited
    // entry gives way to the stored value, such as "30" to 22.
    Sincronizar();
}

// Starts the edit that suits the single selected element: typing for a text, the owner's choosers
// for a field or an image. Other types, and any other selection, do nothing.
void TPainelPropriedades::EditarTexto() {
    const TElemento* e = FEdicao.Unico();
    if (e == nullptr)
        return;
    switch (e->Tipo()) {
    case TTipoElemento::teTexto:
        FTexto->Memo()->setFocus(Qt::OtherFocusReason);
        // With everything selected, the first key typed replaces the old text.
        FTexto->Memo()->selectAll();
        break;
    case TTipoElemento::teCampo:
        if (AoTrocarCampo)
            AoTrocarCampo();
        break;
    case TTipoElemento::teImagem:
        if (AoTrocarImagem)
            AoTrocarImagem();
        break;
    default:
        break;
    }
}

// Brings the title, the values and the set of visible rows in line with the selection. It can run
// in the middle of an edit, as FGravando allows for.
void TPainelPropriedades::Sincronizar() {
    const std::vector<TElemento*> selecionados = FEdicao.Selecionados();
    QString titulo;
    if (selecionados.empty())
        titulo = QStringLiteral("Página");
    else if (selecionados.size() > 1)
        titulo = QStringLiteral("%1 elementos").arg(selecionados.size());
    else if (selecionados.front()->Tipo() == TTipoElemento::teCampo)
        titulo = QStringLiteral("Campo: ") + TituloDoCampo(selecionados.front()->Conteudo());
    else
        titulo = selecionados.front()->TituloDoTipo();
    FTitulo->setText(titulo);

    FQuieto = true;
    QString visiveis;
    for (const auto& item : FItens) {
        const bool aparece = item->Aparece();
        // The condition goes first because a reader may use the single selected element, which a
        // hidden row cannot count on.
        if (aparece && item->Ler() && item.get() != FGravando)
            item->SetTexto(item->Ler()());
        visiveis += aparece ? QLatin1Char('1') : QLatin1Char('0');
    }
    FQuieto = false;
    // Rows are placed again and the scroll returns to the top just when the visible set changes.
    // While it stays the same, as when typing, the user keeps their place.
    if (visiveis != FVisiveis) {
        FVisiveis = visiveis;
        verticalScrollBar()->setValue(0);
        Organizar();
    }
}

// Finds a visible row's control by its exact caption, in row order, or returns null. Each kind of
// control keeps its caption in its own way, hence the casts.
QWidget* TPainelPropriedades::Visual(const QString& ATitulo) const {
    for (size_t i = 0; i < FItens.size(); ++i) {
        // Relies on the last Sincronizar instead of asking the widget, so the answer does not
        // depend on the panel itself being on screen.
        if (qsizetype(i) >= FVisiveis.size() || FVisiveis[qsizetype(i)] != QLatin1Char('1'))
            continue;
        QWidget* controle = FItens[i]->Controle();
        QString caption;
        if (const auto* campo = dynamic_cast<const TCampoBase*>(controle))
            caption = campo->Caption();
        else if (const auto* acionavel = dynamic_cast<const TAcionavel*>(controle))
            caption = acionavel->Caption();
        else if (const auto* rotulo = dynamic_cast<const QLabel*>(controle))
            caption = rotulo->text();
        if (caption == ATitulo)
            return controle;
    }
    return nullptr;
}

QString TPainelPropriedades::Titulo() const {
    return FTitulo->text();
}

void TPainelPropriedades::SetDialogos(std::shared_ptr<IDialogos> ADialogos) {
    // Colour fields are the controls here that receive the dialogs. The constructor has built all
    // rows by then, so none is missed.
    for (const auto& item : FItens)
        if (auto* cor = dynamic_cast<TCampoCor*>(item->Controle()))
            cor->SetDialogos(ADialogos);
}

// --- Layout --------------------------------------------------------------------------------

void TPainelPropriedades::Organizar() {
    // Lays the visible rows on a grid of 12 parts, from left to right, and starts a new line when
    // the next one does not fit. FVisiveis must be current, since it decides what is shown.
    const int m = Escala(16);
    const int g = Escala(8);
    const int w = std::max(0, width() - 2 * m - Escala(10));
    FTitulo->setGeometry(m, Escala(14), w, Escala(26));
    int y = Escala(14) + Escala(34);
    int coluna = 0;
    int alturaDaLinha = 0;
    for (size_t i = 0; i < FItens.size(); ++i) {
        TPropriedade& item = *FItens[i];
        if (qsizetype(i) >= FVisiveis.size() || FVisiveis[qsizetype(i)] != QLatin1Char('1')) {
            item.Controle()->hide();
            continue;
        }
        // Parts of 8 and 4 fill a line exactly; a further row of 6 would make 18, so it goes below
        // the tallest control of the line.
        if (coluna + item.Partes() > 12) {
            y += alturaDaLinha + g;
            coluna = 0;
            alturaDaLinha = 0;
        }
        // Adding one gap to the width before dividing makes neighbours end and begin exactly g
        // apart. With w 258, g 8 and m 16, two rows of 6 parts span 16 to 141 and 149 to 274.
        const int esquerda = m + (w + g) * coluna / 12;
        const int direita = m + (w + g) * (coluna + item.Partes()) / 12 - g;
        const int altura = Escala(item.Altura());
        item.Controle()->setGeometry(esquerda, y, std::max(0, direita - esquerda), altura);
        item.Controle()->show();
        alturaDaLinha = std::max(alturaDaLinha, altura);
        coluna += item.Partes();
    }
    // The last line has not been added to y yet, so its height is added here with a bottom margin.
    // The scroll range follows from this size.
    FConteudo->resize(std::max(0, viewport()->width()), y + alturaDaLinha + m);
}

void TPainelPropriedades::resizeEvent(QResizeEvent* AEvento) {
    TRolagem::resizeEvent(AEvento);
    // A new width does not change which rows are visible, so placing them again is enough and no
    // value is read.
    Organizar();
}
