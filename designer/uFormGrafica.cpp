/*
 * Edits one design in a window with a command bar, a strip of elements to insert, a canvas and a
 * property panel. These share the editing state FEdicao, whose AoMudar leads to Atualizar(), which
 * brings the controls and the picture into line and fetches images the design lacks. Saves and
 * uploads run in the background through FGravacao, one at a time under FGravando; downloads run
 * apart through FDownload under FBaixando. Closing passes through PodeFechar(), which may start a
 * save and leave it to that save's completion to close the window.
 */
#include "designer/uFormGrafica.h"

#include "app/uTarefa.h"
#include "backend/uZuviApi.h"
#include "designer/uFormEscolha.h"
#include "designer/uGraficaDados.h"
#include "designer/uGraficaDesenho.h"
#include "designer/uGraficaEdicao.h"
#include "designer/uGraficaEmissao.h"
#include "designer/uGraficaPropriedades.h"
#include "designer/uGraficaServico.h"
#include "designer/uTelaGrafica.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uImagem.h"
#include "ui/uMensagem.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>

#include <cmath>

namespace {

// Sizes before scaling; Organizar() passes them through Escala().
constexpr int AlturaDaBarra = 84;
constexpr int LarguraDaFaixa = 206;
constexpr int LarguraDoPainel = 330;
constexpr double PassoDoZoom = 1.25;

const QString FiltroDeImagens = QStringLiteral("Imagens (*.png *.jpg *.jpeg)");

// One entry of the insertion strip. Suspenso matters only for teCampo, where it tells the two
// field entries apart; ClicouInserir() ignores it for the other types.
struct TTile {
    TIcone Icone;
    const char* Titulo;
    TTipoElemento Tipo;
    bool Suspenso;
};

const TTile Tiles[] = {
    {TIcone::Fonte, "Texto", TTipoElemento::teTexto, false},
    {TIcone::Etiqueta, "Campo do cadastro", TTipoElemento::teCampo, false},
    {TIcone::CampoRotulado, "Campo com título", TTipoElemento::teCampo, true},
    {TIcone::CaixaVazia, "Retângulo", TTipoElemento::teRetangulo, false},
    {TIcone::Linha, "Linha", TTipoElemento::teLinha, false},
    {TIcone::Foto, "Imagem", TTipoElemento::teImagem, false},
    {TIcone::Banco, "Logo da entidade", TTipoElemento::teLogo, false},
    {TIcone::Pessoa, "Foto do sócio", TTipoElemento::teFotoSocio, false},
    {TIcone::CodigoQr, "QR Code", TTipoElemento::teQrcode, false},
};

QRect Escalado(int AX, int AY, int ALargura, int AAltura) {
    return QRect(Escala(AX), Escala(AY), Escala(ALargura), Escala(AAltura));
}

} // namespace

TFormGrafica::TFormGrafica(std::shared_ptr<IGraficaServico> AServico,
                           std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado,
                           bool ANovo, std::shared_ptr<IDadosGrafica> AExemplo,
                           std::shared_ptr<IDialogos> ADialogos, QWidget* APai)
    : QDialog(APai), FServico(std::move(AServico)),
      FDialogos(ADialogos ? std::move(ADialogos) : DialogosPadrao()),
      FEdicao(std::make_unique<TEdicao>(std::move(AModelo))), FAcervo(std::make_unique<TAcervo>()),
      FEmissor(std::make_unique<TEmissorGrafica>()), FGravado(AGravado), FNovo(ANovo) {
    setWindowTitle(QStringLiteral("Gráfica - ") + FEdicao->Modelo().Nome());
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorFundo);
    setPalette(paleta);
    setAutoFillBackground(true);
    setMinimumSize(Escala(1060), Escala(640));
    QSize tamanho(Escala(1400), Escala(860));
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect util = tela->availableGeometry();
        // The window stays inside the screen's free area unless the minimum size is larger.
        // Unscaled, a free area of 1366 x 728 cuts 1400 x 860 down to 1326 x 668.
        tamanho = tamanho.boundedTo(QSize(util.width() - 40, util.height() - 60));
        resize(tamanho.expandedTo(minimumSize()));
        move(util.center() - rect().center());
    } else {
        resize(tamanho);
    }

    // AExemplo must not be null, and it is read here because the next line moves it away. The
    // renderer gets a plain pointer to FAcervo, which therefore has to outlive it.
    FAcervo->Incluir(*AExemplo);
    FPintor = std::make_unique<TPintor>(std::move(AExemplo), FAcervo.get());
    FGravacao = std::make_unique<TExecutor>([this](const EErro& AErro) { FalhouGravacao(AErro); });
    FDownload = std::make_unique<TExecutor>([this](const EErro& AErro) {
        FBaixando = false;
        // Kept as pictures that hold nothing: placeholders, and the error is shown only once.
        for (const QString& endereco : FBaixadas)
            FAcervo->Incluir(endereco, QByteArray());
        FBaixadas.clear();
        MostrarErro(*FDialogos, AErro);
    });

    Montar();
    // Connected only after Montar(), since Atualizar() uses the bar, the canvas and the panel
    // without testing for null.
    FEdicao->AoMudar = [this](TEdicao&) { Atualizar(); };
    Organizar();
    Atualizar();
}

TFormGrafica::~TFormGrafica() {
    // The executors' callbacks use this window, so they go before the widgets and the state those
    // callbacks touch.
    FGravacao.reset();
    FDownload.reset();
    // A change reported during the teardown would otherwise run Atualizar() on widgets already
    // deleted.
    FEdicao->AoMudar = nullptr;
    // The canvas and the panel hold the editing state and the renderer, which go first.
    delete FPainel;
    delete FTela;
}

// The result tells whether at least one save succeeded, not how the window was closed: saving and
// then discarding later changes still gives true.
bool TFormGrafica::Editar(std::shared_ptr<IGraficaServico> AServico,
                          std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado,
                          bool ANovo, std::shared_ptr<IDadosGrafica> AExemplo,
                          std::shared_ptr<IDialogos> ADialogos, QWidget* APai) {
    const std::shared_ptr<IDialogos> dialogos = ADialogos ? ADialogos : DialogosPadrao();
    TFormGrafica janela(std::move(AServico), std::move(AModelo), AGravado, ANovo,
                        std::move(AExemplo), dialogos, APai);
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    dialogos->Executar(janela);
    return janela.FMudouAlgo;
}

void TFormGrafica::Montar() {
    FBarra = new TFaixa(this);
    FBarra->SetColor(CorBranca);
    FNome = new TCampo(FBarra, QStringLiteral("Nome do modelo"));
    FNome->SetTexto(FEdicao->Modelo().Nome());
    // QLineEdit emits textEdited for typing but not for setText(), so a name written back by
    // Atualizar() doesn't return here as a new edit.
    connect(FNome->Edicao(), &QLineEdit::textEdited, this, [this] { MudouNome(); });
    FFaces = new TSeletor(FBarra);
    FFaces->SetCaption(QStringLiteral("Face"));
    FFaces->SetOpcoes({QStringLiteral("Frente"), QStringLiteral("Verso")});
    FFaces->AoMudar = [this] { MudouFace(); };
    FDesfazer = new TBotaoIcone(FBarra, TIcone::Desfazer);
    FDesfazer->setToolTip(QStringLiteral("Desfazer (Ctrl+Z)"));
    FDesfazer->AoClicar = [this] { FEdicao->Desfazer(); };
    FRefazer = new TBotaoIcone(FBarra, TIcone::Refazer);
    FRefazer->setToolTip(QStringLiteral("Refazer (Ctrl+Y)"));
    FRefazer->AoClicar = [this] { FEdicao->Refazer(); };
    FMenos = new TBotao(FBarra, QStringLiteral("-"), ebSecundario);
    FMais = new TBotao(FBarra, QStringLiteral("+"), ebSecundario);
    FZoom = TRotulo::Novo(FBarra, QStringLiteral("100%"), TamanhoPadrao, CorApoio, false);
    FZoom->setAlignment(Qt::AlignCenter);
    FEstado = TRotulo::Novo(FBarra, QString(), TamanhoApoio, CorApoio, false);
    FEstado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FVer = new TBotao(FBarra, QStringLiteral("Visualizar"), ebSecundario);
    FVer->AoClicar = [this] { Visualizar(); };
    FSalvar = new TBotao(FBarra, QStringLiteral("Salvar"), ebPrincipal);
    FSalvar->AoClicar = [this] { SalvarAgora(); };

    FElementos = new TFaixa(this);
    FElementos->SetColor(CorBranca);
    FTituloIncluir = TRotulo::Novo(FElementos, QStringLiteral("Incluir"), 13, CorTexto, true);
    for (const TTile& tile : Tiles) {
        TInsercao insercao;
        insercao.Opcao = new TOpcao(FElementos, QString::fromUtf8(tile.Titulo), tile.Icone);
        insercao.Tipo = tile.Tipo;
        insercao.Suspenso = tile.Suspenso;
        // The lambda keeps its own copy, taken once the fields are filled, because insercao ends
        // with this turn of the loop.
        insercao.Opcao->AoClicar = [this, insercao] { ClicouInserir(insercao); };
        FInsercoes << insercao;
    }

    FTela = new TTelaGrafica(this, *FEdicao, *FPintor);
    FTela->AoMudarZoom = [this] {
        // Rounded to a whole percentage: a zoom of 1.5625 reads 156%.
        FZoom->setText(QString::number(std::lround(FTela->Zoom() * 100)) + QLatin1Char('%'));
    };
    // FPainel is created further down; the lambda reads the member only when it runs, so the order
    // doesn't matter.
    FTela->Prancha()->AoPedirTexto = [this] { FPainel->EditarTexto(); };
    FMenos->AoClicar = [this] { FTela->SetZoom(FTela->Zoom() / PassoDoZoom); };
    FMais->AoClicar = [this] { FTela->SetZoom(FTela->Zoom() * PassoDoZoom); };

    FPainel = new TPainelPropriedades(this, *FEdicao);
    FPainel->AoTrocarCampo = [this] { TrocarCampo(); };
    FPainel->AoTrocarImagem = [this] { TrocarImagem(); };
    FPainel->AoTrocarFundo = [this] { TrocarFundo(); };

    auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    atalho->setContext(Qt::WindowShortcut);
    connect(atalho, &QShortcut::activated, this, [this] {
        // The shortcut doesn't pass through the button, so it has to respect the button's disabled
        // state itself.
        if (FSalvar->isEnabled())
            SalvarAgora();
    });
}

void TFormGrafica::Organizar() {
    const int largura = width(), altura = height();
    FBarra->setGeometry(0, 0, largura, Escala(AlturaDaBarra));
    FNome->setGeometry(Escalado(16, 10, 280, 64));
    FFaces->setGeometry(Escalado(312, 10, 170, 62));
    FDesfazer->setGeometry(Escalado(500, 32, 36, 40));
    FRefazer->setGeometry(Escalado(538, 32, 36, 40));
    FMenos->setGeometry(Escalado(592, 32, 36, 40));
    FZoom->setGeometry(Escalado(630, 42, 52, 22));
    FMais->setGeometry(Escalado(684, 32, 36, 40));
    FSalvar->setGeometry(largura - Escala(16) - Escala(120), Escala(32), Escala(120), Escala(40));
    FVer->setGeometry(FSalvar->x() - Escala(130), Escala(32), Escala(120), Escala(40));
    // Unscaled, the + button ends at 720, so the status starts at 728 and, in a window 1400 wide,
    // gets 656. It may run above "Visualizar" and "Salvar" because it ends at y 28 and they start
    // at 32.
    const int inicioEstado = FMais->geometry().right() + 1 + Escala(8);
    FEstado->setGeometry(inicioEstado, Escala(10), std::max(0, largura - Escala(16) - inicioEstado),
                         Escala(18));

    // The extra pixel leaves a thin line of the window's background between the bar and what lies
    // below it.
    const int topo = Escala(AlturaDaBarra) + 1;
    const int faixa = Escala(LarguraDaFaixa);
    FElementos->setGeometry(0, topo, faixa, altura - topo);
    FTituloIncluir->setGeometry(Escalado(16, 14, 160, 26));
    // Entries are 42 high and 48 apart: unscaled, the first starts at 48 and the ninth at 432.
    for (int i = 0; i < FInsercoes.size(); ++i)
        FInsercoes[i].Opcao->setGeometry(Escala(10), Escala(48 + 48 * i), faixa - Escala(20),
                                         Escala(42));
    const int painel = Escala(LarguraDoPainel);
    FPainel->setGeometry(largura - painel, topo, painel, altura - topo);
    // The canvas takes what the strip and the panel leave, 1400 - 330 - 206 = 864 unscaled; the
    // lower bound avoids a negative width.
    FTela->setGeometry(faixa, topo, std::max(0, largura - painel - faixa), altura - topo);
}

void TFormGrafica::resizeEvent(QResizeEvent* AEvento) {
    QDialog::resizeEvent(AEvento);
    Organizar();
}

// The one place that brings the window into line with FEdicao. It runs after each reported change,
// so the steps below avoid work and side effects when nothing they show is different.
void TFormGrafica::Atualizar() {
    const TModeloGrafico& modelo = FEdicao->Modelo();
    // Writing the text again would move the cursor to the end while the user is typing in the
    // middle of the name.
    if (FNome->Edicao()->text() != modelo.Nome())
        FNome->SetTexto(modelo.Nome());
    FFaces->SetTexto(TSeletor::So(FEdicao->Face() == TFace::fcFrente ? 0 : 1, 2));
    FDesfazer->setEnabled(FEdicao->PodeDesfazer());
    FRefazer->setEnabled(FEdicao->PodeRefazer());
    // A new design counts as changed even before the first edit, so it can be saved as it is.
    const bool mudou = FEdicao->Pendente() || FNovo;
    // During a save or an upload the label keeps the progress text set by Ocupar().
    if (!FGravando)
        FEstado->setText(mudou ? QStringLiteral("Alterações não salvas") : QStringLiteral("Salvo"));
    FSalvar->setEnabled(mudou && !FGravando);
    // The face's picture is rebuilt only when what it shows changed; a new selection is drawn
    // over the picture the board has.
    const QString desenho = modelo.Json();
    if (desenho != FDesenhado || FEdicao->Face() != FFaceDesenhada) {
        FDesenhado = desenho;
        FFaceDesenhada = FEdicao->Face();
        FTela->Atualizar();
    } else {
        FTela->Prancha()->update();
    }
    FPainel->Sincronizar();
    BaixarImagens();
}

// The name goes straight into the model's root, past FEdicao's own editing methods, so Registrar()
// must follow for the change to be recorded.
void TFormGrafica::MudouNome() {
    FEdicao->Modelo().Raiz().Definir(QStringLiteral("nome"), FNome->Edicao()->text());
    FEdicao->Registrar(QStringLiteral("nome"));
}

void TFormGrafica::MudouFace() {
    if (FFaces->Indice() != 1) {
        FEdicao->DefinirFace(TFace::fcFrente);
        return;
    }
    TModeloGrafico& modelo = FEdicao->Modelo();
    if (modelo.TemVerso()) {
        FEdicao->DefinirFace(TFace::fcVerso);
        return;
    }
    // The selector already shows "Verso" at this point, so a refusal has to put it back to the
    // front.
    if (!Confirmar(*FDialogos, QStringLiteral("Este modelo só tem a frente. Criar o verso?"))) {
        FFaces->SetTexto(TSeletor::So(0, 2));
        return;
    }
    // The back has to exist before DefinirFace() switches to it.
    modelo.CriarVerso();
    FEdicao->FecharGrupo();
    FEdicao->Registrar();
    FEdicao->DefinirFace(TFace::fcVerso);
}

void TFormGrafica::ClicouInserir(const TInsercao& AInsercao) {
    switch (AInsercao.Tipo) {
    // A field needs its placeholder before it can be added; cancelling the chooser adds nothing.
    case TTipoElemento::teCampo: {
        QString chave;
        if (TFormCampo::Pedir(chave, *FDialogos, this))
            FEdicao->Adicionar(TTipoElemento::teCampo, chave, AInsercao.Suspenso);
        break;
    }
    case TTipoElemento::teImagem:
        // The element is added when the upload completes, so this call returns with the design
        // still unchanged.
        Enviar(false, [this](const QString& AEndereco) {
            FEdicao->Adicionar(TTipoElemento::teImagem, AEndereco, false);
        });
        break;
    default:
        FEdicao->Adicionar(AInsercao.Tipo);
        break;
    }
    // Gives the keyboard back to the board after a click on the strip.
    if (FTela->Prancha()->isEnabled() && FTela->Prancha()->isVisible())
        FTela->Prancha()->setFocus();
}

void TFormGrafica::TrocarCampo() {
    TElemento* unico = FEdicao->Unico();
    if (unico == nullptr)
        return;
    // The chooser opens on the element's present placeholder, and chave changes only on
    // confirmation.
    QString chave = unico->Conteudo();
    if (TFormCampo::Pedir(chave, *FDialogos, this))
        FEdicao->TrocarCampo(chave);
}

void TFormGrafica::TrocarImagem() {
    const TElemento* unico = FEdicao->Unico();
    if (unico == nullptr)
        return;
    // The id is kept instead of the pointer, because editing goes on during the upload and the
    // element may be gone by its end. Both faces are then searched, as the user may have switched.
    const QString id = unico->Id();
    Enviar(false, [this, id](const QString& AEndereco) {
        TModeloGrafico& modelo = FEdicao->Modelo();
        for (TFace face : {TFace::fcFrente, TFace::fcVerso})
            for (const auto& e : modelo.GetFace(face))
                if (e->Id() == id)
                    e->DefinirConteudo(AEndereco);
        FEdicao->FecharGrupo();
        FEdicao->Registrar();
    });
}

void TFormGrafica::TrocarFundo() {
    // Fixed at the click, so the picture goes to the face it was chosen for even if the other one
    // is showing when the upload ends.
    const TFace face = FEdicao->Face();
    Enviar(true, [this, face](const QString& AEndereco) {
        FEdicao->Modelo().Fundo(face).Definir(QStringLiteral("fundoImagem"), AEndereco);
        FEdicao->FecharGrupo();
        FEdicao->Registrar();
    });
}

// Uploads a picture chosen by the user and calls AContinuar with its address, on success only.
// When a save or upload is running, the choice is cancelled, the file is refused or the upload
// fails, AContinuar isn't called and the design stays as it was.
void TFormGrafica::Enviar(bool AFundo, std::function<void(const QString&)> AContinuar) {
    if (FGravando)
        return;
    const QString arquivo =
        FDialogos->AbrirArquivo(this, QStringLiteral("Escolher imagem"), FiltroDeImagens);
    if (arquivo.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = TImagem::DoArquivo(arquivo, 10);
        // Built only for its exception: a file it rejects is reported here, before anything is
        // sent.
        TImagem imagem(bytes);
    } catch (const std::exception& erro) {
        MostrarErro(*FDialogos, erro);
        return;
    }
    Ocupar(QStringLiteral("Enviando a imagem..."));
    // Tells FalhouGravacao() that an upload is running, so an error from it never leads to the
    // question about overwriting the other version.
    FSalvando = false;
    const std::shared_ptr<IGraficaServico> servico = FServico;
    const QString nome = QFileInfo(arquivo).fileName();
    FGravacao->Executar(
        [servico, bytes, nome, AFundo] { return servico->EnviarImagem(bytes, nome, AFundo); },
        [this, bytes, AContinuar](QString AEndereco) {
            // The order matters. The bytes are stored under their new address first, so the design
            // finds the picture without downloading it; Desocupar() then clears FGravando, so the
            // Atualizar() that follows the change can set the status and the button.
            FAcervo->Incluir(AEndereco, bytes);
            Desocupar();
            AContinuar(AEndereco);
        });
}

// One download runs at a time. Its completion calls this method again, which picks up images that
// entered the design in the meantime.
void TFormGrafica::BaixarImagens() {
    if (FBaixando)
        return;
    const QStringList enderecos = FAcervo->Faltam(FEdicao->Modelo().Imagens());
    if (enderecos.isEmpty())
        return;
    FBaixando = true;
    // Remembered for the failure handler, which receives the error but not the addresses asked
    // for.
    FBaixadas = enderecos;
    const std::shared_ptr<IGraficaServico> servico = FServico;
    FDownload->Executar([servico, enderecos] { return servico->Imagens(enderecos); },
                        [this](QList<QPair<QString, QByteArray>> AImagens) {
                            FBaixando = false;
                            FBaixadas.clear();
                            FAcervo->Incluir(AImagens);
                            // The arrived bytes don't change the design's JSON, so Atualizar() of
                            // the window would see no difference; the canvas is told directly.
                            FTela->Atualizar();
                            BaixarImagens();
                        });
}

// FGravando covers saves and uploads alike: while it is set neither can start and PodeFechar()
// refuses to close.
void TFormGrafica::Ocupar(const QString& AEstado) {
    FGravando = true;
    FEstado->setText(AEstado);
    FSalvar->setEnabled(false);
}

void TFormGrafica::Desocupar() {
    FGravando = false;
    const bool mudou = FEdicao->Pendente() || FNovo;
    FEstado->setText(mudou ? QStringLiteral("Alterações não salvas") : QStringLiteral("Salvo"));
    FSalvar->setEnabled(mudou);
}

void TFormGrafica::SalvarAgora() {
    // A new design is written with the overwrite flag. One already stored goes without it, so a
    // clash with another version can come back as "aborted".
    Salvar(FNovo);
}

// Saves a snapshot in the background. It returns without starting, and with FGravando still clear,
// when the name is blank; PodeFechar() relies on that to notice that no save began.
void TFormGrafica::Salvar(bool ASobrepor) {
    if (FGravando)
        return;
    TModeloGrafico& modelo = FEdicao->Modelo();
    if (modelo.Nome().trimmed().isEmpty()) {
        Avisar(*FDialogos, QStringLiteral("Dê um nome ao modelo."));
        FNome->setFocus();
        return;
    }
    const QString estado = modelo.Json();
    const QString momento = TModeloGrafico::Agora();
    // The new time goes into a copy, so the design being edited changes neither on success nor on
    // failure.
    TModeloGrafico gravado(modelo.Id(), estado);
    gravado.Raiz().Definir(QStringLiteral("atualizadoEm"), momento);
    const QString conteudo = gravado.Json();
    // The time of the version this window last loaded or saved goes along with the new content;
    // success replaces it with momento.
    const QString antes = FGravado;
    const QString id = modelo.Id();
    Ocupar(QStringLiteral("Salvando..."));
    FSalvando = true;
    const std::shared_ptr<IGraficaServico> servico = FServico;
    FGravacao->Executar([servico, id, conteudo, antes,
                         ASobrepor] { servico->Gravar(id, conteudo, antes, ASobrepor); },
                        [this, estado, momento] {
                            FGravado = momento;
                            // Cleared before Desocupar(), which reads it to choose the status text
                            // and the button's state.
                            FNovo = false;
                            FMudouAlgo = true;
                            Desocupar();
                            // The saved snapshot is the design as edited, without the new
                            // "atualizadoEm".
                            FEdicao->Salvou(estado);
                            if (FFechar) {
                                FFechar = false;
                                // The question was already answered; with FLiberado set, a close
                                // event or reject() caused by done() passes without asking again.
                                FLiberado = true;
                                done(QDialog::Accepted);
                                FLiberado = false;
                            }
                        });
}

void TFormGrafica::FalhouGravacao(const EErro& AErro) {
    // Both flags are read before the window is released. Clearing FFechar keeps a failed save from
    // closing the window.
    const bool fechar = FFechar;
    const bool salvando = FSalvando;
    FFechar = false;
    Desocupar();
    Atualizar();
    const auto* zuvi = dynamic_cast<const EZuviErro*>(&AErro);
    if (salvando && zuvi != nullptr && zuvi->Eh("aborted")) {
        if (Confirmar(*FDialogos,
                      AErro.Mensagem() +
                          QStringLiteral("\n\nSalvar mesmo assim, por cima da outra versão?"))) {
            // Takes up the pending close again, so a successful overwrite still closes the window;
            // after a refusal it stays open with the changes unsaved.
            FFechar = fechar;
            Salvar(true);
        }
        return;
    }
    MostrarErro(*FDialogos, AErro);
}

void TFormGrafica::Visualizar() {
    Proteger(*FDialogos, [this] {
        const TModeloGrafico& modelo = FEdicao->Modelo();
        // Prepares the design as it stands, unsaved changes included, with the renderer the canvas
        // uses, so the preview shows the same example data.
        FEmissor->Preparar(modelo, *FPintor, modelo.Nome());
        TFormPrevia::Mostrar(FEmissor->Relatorio(), {}, this, FDialogos);
    });
}

// Decides whether the window may close now. It looks at Pendente() and not at FNovo, so a new
// design nobody edited closes without a question.
bool TFormGrafica::PodeFechar() {
    if (FLiberado)
        return true;
    if (FGravando)
        return false;
    if (!FEdicao->Pendente())
        return true;
    switch (PerguntarOuCancelar(*FDialogos, QStringLiteral("Salvar as alterações deste modelo?"))) {
    case TResposta::Sim:
        FFechar = true;
        Salvar(FNovo);
        // Salvar() refused to start. A leftover FFechar would make some later, ordinary save close
        // the window.
        if (!FGravando)
            FFechar = false;
        // The window stays open for now; the save's completion closes it through done().
        return false;
    case TResposta::Nao:
        return true;
    default:
        return false;
    }
}

void TFormGrafica::closeEvent(QCloseEvent* AEvento) {
    if (!PodeFechar()) {
        AEvento->ignore();
        return;
    }
    // QDialog::closeEvent() calls reject() on a visible dialog, which would ask the same question
    // a second time without this flag.
    FLiberado = true;
    QDialog::closeEvent(AEvento);
    FLiberado = false;
}

// Escape reaches the dialog here without a close event, so the same check is made on this path.
void TFormGrafica::reject() {
    if (PodeFechar()) {
        FLiberado = true;
        QDialog::reject();
        FLiberado = false;
    }
}
