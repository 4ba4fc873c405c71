/*
 * Lets the user pick columns, a title, who enters and an order, and makes a preview, a spreadsheet
 * or a PDF of them. FEscolhidos, the field keys in column order, is the state both lists draw
 * from; the actions that change it end in Atualizar, which brings the lists and buttons into line.
 * Gerar copies the choices into a request, has the rows read by the executor and does the print
 * work in the callback, with FGerando barring a second run until Terminar. CapturarListas drives
 * the same page and services to save pictures and sample files.
 */
#include "lists/uPaginaListas.h"

#include "app/uContexto.h"
#include "lists/uPlanilha.h"
#include "platform/uIni.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

// Written as the settings keep them: keys joined by commas, in column order, ready for split and
// Escolher.
const QString TPaginaListas::ColunasPadrao = QStringLiteral("nome,matricula,cpf,rg,nascimento,celular");
// Is looked up with Achar like a relation's title; the nullptr expected from there means every
// member in the request.
const QString TPaginaListas::TodosOsSocios = QStringLiteral("Todos os sócios");
const QString TPaginaListas::TituloPadrao = QStringLiteral("Lista geral de sócios");

namespace {

const QString SecaoLista = QStringLiteral("lista");
const QString ChaveCampos = QStringLiteral("campos");

// The positions follow TOrdemLista: Gerar casts the index to the enum and Trazer uses position 2
// for birthdays. A change of order here has to be made in both.
QStringList OpcoesDeOrdem() {
    return {QStringLiteral("Nome (A-Z)"), QStringLiteral("Matrícula"),
            QStringLiteral("Dia do aniversário")};
}

} // namespace

TPaginaListas::TPaginaListas(QWidget* APai, TContexto& AContexto)
    : TPagina(APai, AContexto, QStringLiteral("Listas"),
              QStringLiteral("Escolha os campos e gere em PDF ou Excel")),
      FServico(std::make_shared<TListaGeralServico>(AContexto.Sessao(), AContexto.EmRelacao())),
      FEmissor(std::make_unique<TEmissorLista>()) {
    // This hook and the next reach outside the page. Either may be emptied, so Gerar tests them
    // before the call.
    AoAbrirArquivo = [](const QString& AArquivo) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(AArquivo));
    };
    AoGuardarColunas = [](const QString& AChaves) {
        GravarConfiguracao(SecaoLista, ChaveCampos, AChaves);
    };

    FEsquerda = new TCartao(this);
    FTituloCampos = TRotulo::Novo(FEsquerda, QStringLiteral("Campos do cadastro"), 12, CorTexto, true);
    FLimpar = new TBotao(FEsquerda, QStringLiteral("Limpar"), ebSecundario);
    FLista = new TListaCartoes(FEsquerda);
    FLista->SetAlturaItem(Escala(32));
    FLista->setAccessibleName(QStringLiteral("Campos do cadastro"));

    FDireita = new TCartao(this);
    FTitulo = new TCampo(FDireita, QStringLiteral("Título do documento"));
    FQuem = new TCampoOpcao(FDireita, QStringLiteral("Quem entra"));
    FQuem->SetObrigatorio(true);
    FOrdem = new TCampoOpcao(FDireita, QStringLiteral("Ordem"), OpcoesDeOrdem());
    FOrdem->SetObrigatorio(true);
    FTituloColunas = TRotulo::Novo(FDireita, QString(), 12, CorTexto, true);
    FSubir = new TBotaoIcone(FDireita, TIcone::SetaCima);
    FSubir->setToolTip(QStringLiteral("Mover a coluna para antes"));
    FDescer = new TBotaoIcone(FDireita, TIcone::SetaBaixo);
    FDescer->setToolTip(QStringLiteral("Mover a coluna para depois"));
    FTirar = new TBotaoIcone(FDireita, TIcone::Cancelar);
    FTirar->setToolTip(QStringLiteral("Tirar a coluna"));
    FColunas = new TListaCartoes(FDireita);
    FColunas->SetAlturaItem(Escala(32));
    FColunas->setAccessibleName(QStringLiteral("Colunas da lista"));
    FVazio = TRotulo::Novo(FColunas->viewport(), QStringLiteral("Marque os campos ao lado."), 10,
                           CorApoio, false);
    FVer = new TBotao(FDireita, QStringLiteral("Visualizar e imprimir"), ebSecundario);
    FExcel = new TBotao(FDireita, QStringLiteral("Excel"), ebSecundario);
    FPdf = new TBotao(FDireita, QStringLiteral("Gerar PDF"), ebPrincipal);

    // Flattens the catalogue into rows: a heading with a null Campo where the group changes, then
    // its fields. Three fields in two groups make five rows. The isEmpty test gives the first
    // field a heading even if its group has no name.
    FCampos = FServico->Campos();
    QString grupo;
    for (const TCampoRegistro* campo : std::as_const(FCampos)) {
        if (FItens.isEmpty() || campo->Grupo() != grupo) {
            grupo = campo->Grupo();
            FItens.append({grupo, nullptr});
        }
        FItens.append({grupo, campo});
    }
    FLista->SetQuantidade(int(FItens.size()));
    FLista->AoDesenhar = [this](QPainter& C, const QRect& R, int I, bool S) { DesenharCampo(C, R, I, S); };
    FLista->AoDescrever = [this](int AIndice) {
        const TItem& item = FItens.value(AIndice);
        if (item.Campo == nullptr)
            return item.Grupo;
        // The tick is otherwise only an icon, so the description puts it into words.
        return item.Campo->Rotulo() + (FEscolhidos.contains(item.Campo->Chave())
                                           ? QStringLiteral(", marcado")
                                           : QStringLiteral(", não marcado"));
    };
    FLista->AoClicar = [this] {
        // A selection that arrives while Andando holds does not toggle the row; Enter and Space
        // toggle it through AoTeclar.
        if (!TListaCartoes::Andando())
            Marcar(FLista->Selecionado());
    };
    FLista->AoTeclar = [this](QKeyEvent* AEvento) {
        if (AEvento->key() != Qt::Key_Return && AEvento->key() != Qt::Key_Enter &&
            AEvento->key() != Qt::Key_Space)
            return false;
        Marcar(FLista->Selecionado());
        return true;
    };
    FColunas->AoDesenhar = [this](QPainter& C, const QRect& R, int I, bool S) { DesenharColuna(C, R, I, S); };
    FColunas->AoDescrever = [this](int AIndice) {
        // An index past the end gives an empty key, hence the test for a null field below.
        const TCampoRegistro* campo = Campo(FEscolhidos.value(AIndice));
        return QStringLiteral("%1. %2").arg(AIndice + 1).arg(campo ? campo->Rotulo() : QString());
    };
    // A new selection changes only which buttons apply; the columns are the same, so Atualizar is
    // not needed.
    FColunas->AoClicar = [this] { AtualizarBotoes(); };

    // Runs a button's action inside Proteger. The dialogs are asked for at the click, not here, so
    // dialogs set in the context later are the ones used.
    const auto proteger = [this](std::function<void()> AAcao) {
        return [this, AAcao = std::move(AAcao)] { Proteger(*Contexto().Dialogos(), AAcao); };
    };
    FLimpar->AoClicar = proteger([this] {
        FEscolhidos.clear();
        Atualizar();
    });
    FSubir->AoClicar = proteger([this] { Mover(FColunas->Selecionado(), FColunas->Selecionado() - 1); });
    FDescer->AoClicar = proteger([this] { Mover(FColunas->Selecionado(), FColunas->Selecionado() + 1); });
    FTirar->AoClicar = proteger([this] {
        const int i = FColunas->Selecionado();
        if (i >= 0 && i < FEscolhidos.size()) {
            FEscolhidos.removeAt(i);
            Atualizar();
        }
    });
    FQuem->AoMudar = [this] {
        Trazer(Contexto().EmRelacao()->Relacoes().Achar(FQuem->Texto()));
    };
    FVer->AoClicar = proteger([this] { Gerar(saTela); });
    FExcel->AoClicar = proteger([this] { Gerar(saExcel); });
    FPdf->AoClicar = proteger([this] { Gerar(saPdf); });

    Trazer(nullptr);
    // Has to come after FCampos is filled: Campo looks the keys up there and would find none
    // before.
    Escolher(LerConfiguracao(SecaoLista, ChaveCampos, ColunasPadrao).split(QLatin1Char(',')));
    Organizar();
}

TPaginaListas::~TPaginaListas() = default;

const TCampoRegistro* TPaginaListas::Campo(const QString& AChave) const {
    for (const TCampoRegistro* campo : FCampos)
        if (campo->Chave() == AChave)
            return campo;
    return nullptr;
}

void TPaginaListas::Escolher(const QStringList& AChaves) {
    FEscolhidos.clear();
    for (const QString& chave : AChaves) {
        // The settings text may hold spaces, repeats or unknown keys: "nome, cpf,nome,xyz" leaves
        // nome and cpf when no field has the key xyz.
        const QString limpa = chave.trimmed();
        if (Campo(limpa) != nullptr && !FEscolhidos.contains(limpa))
            FEscolhidos.append(limpa);
    }
    Atualizar();
}

void TPaginaListas::Marcar(int ALinha) {
    if (ALinha < 0 || ALinha >= FItens.size())
        return;
    const TItem& item = FItens[ALinha];
    if (item.Campo != nullptr) {
        // removeOne tells whether the key was there, so one call both tests and unticks. A newly
        // ticked field becomes the last column.
        if (!FEscolhidos.removeOne(item.Campo->Chave()))
            FEscolhidos.append(item.Campo->Chave());
    } else {
        QStringList grupo;
        // Fields are gathered by group name, not by their place under the heading, which is also
        // how DesenharCampo counts them.
        for (const TItem& i : std::as_const(FItens))
            if (i.Campo != nullptr && i.Grupo == item.Grupo)
                grupo << i.Campo->Chave();
        // A heading unticks its group only when the whole group is chosen. With two of five
        // chosen, a click appends the other three and leaves the two where they stand; the next
        // click removes all five.
        bool todos = true;
        for (const QString& chave : grupo)
            todos = todos && FEscolhidos.contains(chave);
        for (const QString& chave : grupo) {
            if (todos)
                FEscolhidos.removeOne(chave);
            else if (!FEscolhidos.contains(chave))
                FEscolhidos.append(chave);
        }
    }
    Atualizar();
}

void TPaginaListas::Mover(int ADe, int APara) {
    // The buttons pass the selection plus or minus one without a check. With nothing selected or
    // at either end, the call does nothing.
    if (ADe < 0 || APara < 0 || ADe >= FEscolhidos.size() || APara >= FEscolhidos.size())
        return;
    FEscolhidos.swapItemsAt(ADe, APara);
    // The selection follows the column, so repeated clicks carry the same one further.
    FColunas->SetSelecionado(APara);
    Atualizar();
}

void TPaginaListas::Atualizar() {
    const int selecionado = FColunas->Selecionado();
    FColunas->SetQuantidade(int(FEscolhidos.size()));
    // Removing the last of four columns leaves 3 selected with a size of 3, so the selection moves
    // to 2. With no columns left there is nothing to select.
    if (selecionado >= FEscolhidos.size() && !FEscolhidos.isEmpty())
        FColunas->SetSelecionado(int(FEscolhidos.size()) - 1);
    FTituloColunas->setText(QStringLiteral("Colunas da lista (%1)").arg(FEscolhidos.size()));
    FTituloColunas->adjustSize();
    FVazio->setVisible(FEscolhidos.isEmpty());
    // Ticks and group totals are drawn from FEscolhidos, so this list is repainted although its
    // number of rows is the same.
    FLista->viewport()->update();
    FColunas->viewport()->update();
    AtualizarBotoes();
}

void TPaginaListas::AtualizarBotoes() {
    const bool pode = !FEscolhidos.isEmpty() && !FGerando;
    FVer->setEnabled(pode);
    FExcel->setEnabled(pode);
    FPdf->setEnabled(pode);
    FPdf->SetCaption(FGerando ? QStringLiteral("Gerando...") : QStringLiteral("Gerar PDF"));
    const int i = FColunas->Selecionado();
    const int n = int(FEscolhidos.size());
    // With four columns, the first can move only down, the last only up, and the two between both
    // ways.
    FSubir->setVisible(i > 0 && i < n);
    FDescer->setVisible(i >= 0 && i < n - 1);
    FTirar->setVisible(i >= 0 && i < n);
}

void TPaginaListas::Trazer(const TRelacao* ARelacao) {
    QString sugestao = TituloPadrao;
    QString quem = TodosOsSocios;
    int ordem = 0;
    if (ARelacao != nullptr) {
        quem = ARelacao->Titulo();
        sugestao = ARelacao->Titulo();
        // A relation by month gets the current month and year in its title and the birthday order,
        // position 2 of OpcoesDeOrdem.
        if (ARelacao->PorMes()) {
            const QDate hoje = QDate::currentDate();
            sugestao = QStringLiteral("%1: %2 de %3")
                           .arg(ARelacao->Titulo(), NomeDoMes(hoje.month()))
                           .arg(hoje.year());
            ordem = 2;
        }
    }
    FQuem->SetTexto(quem);
    FOrdem->SetTexto(OpcoesDeOrdem()[ordem]);
    // A title typed by the user is kept: only an empty one or the last suggestion is replaced.
    // FSugerido changes after the comparison, and in either case, because Gerar falls back on it
    // when the title is empty.
    if (FTitulo->Texto().isEmpty() || FTitulo->Texto() == FSugerido)
        FTitulo->SetTexto(sugestao);
    FSugerido = sugestao;
}

const TRelacao* TPaginaListas::RelacaoEscolhida() const {
    return Contexto().EmRelacao()->Relacoes().Achar(FQuem->Texto());
}

void TPaginaListas::Mostrar() {
    QStringList opcoes = {TodosOsSocios};
    for (const TRelacao* relacao : Contexto().EmRelacao()->Relacoes().Liberadas(*Contexto().Sessao()))
        opcoes << relacao->Titulo();
    // The options are rebuilt at each showing because they depend on the session. If the relation
    // chosen before is not among them, the page returns to every member.
    FQuem->SetOpcoes(opcoes);
    if (!opcoes.contains(FQuem->Texto()))
        Trazer(nullptr);
    FLista->setFocus();
}

void TPaginaListas::Receber(const TChegada& AChegada) {
    // An arrival without a relation leaves the choices as they are.
    if (AChegada.Relacao)
        Trazer(Contexto().EmRelacao()->Relacoes().Achar(*AChegada.Relacao));
}

QString TPaginaListas::NomeDeArquivo(const QString& ATitulo) {
    QString nome = ATitulo;
    // Replaces control characters and those Windows does not accept in file names. The monthly
    // titles made by Trazer need this for their colon: "A: B" becomes "A- B".
    for (QChar& c : nome)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('-');
    return nome;
}

void TPaginaListas::Gerar(TSaida ASaida) {
    // The buttons are disabled in these cases, but Gerar can also be called directly, as
    // CapturarListas does.
    if (FGerando || FEscolhidos.isEmpty())
        return;
    TPedidoLista pedido;
    pedido.Titulo = FTitulo->Texto().isEmpty() ? FSugerido : FTitulo->Texto();
    pedido.Entidade = Contexto().Sessao()->NomeEntidade();
    pedido.Relacao = RelacaoEscolhida();
    pedido.Campos = FEscolhidos;
    // indexOf gives -1 for a text that is not an option; max turns it into 0, the order by name.
    pedido.Ordem = TOrdemLista(std::max<qsizetype>(0, OpcoesDeOrdem().indexOf(FOrdem->Texto())));

    QString arquivo;
    if (ASaida != saTela) {
        const bool pdf = ASaida == saPdf;
        const QString extensao = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
        const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        arquivo = Contexto().Dialogos()->SalvarArquivo(
            window(), pdf ? QStringLiteral("Gerar PDF") : QStringLiteral("Excel"),
            QDir(pasta).filePath(NomeDeArquivo(pedido.Titulo) + QLatin1Char('.') + extensao),
            pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("Excel (*.xlsx)"));
        // An empty name means the dialog was cancelled. Nothing has been saved or marked as
        // running yet, so there is nothing to undo.
        if (arquivo.isEmpty())
            return;
        // A name typed as "lista" becomes "lista.pdf" or "lista.xlsx"; one that already has a
        // suffix is kept.
        if (QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QLatin1Char('.') + extensao;
    }
    // The columns are remembered when a list is made, not at each tick; the constructor reads them
    // back.
    if (AoGuardarColunas)
        AoGuardarColunas(FEscolhidos.join(QLatin1Char(',')));

    // From here on each outcome has to reach Terminar, or the buttons stay disabled: the callback
    // calls it after success and after a print error, and MostrarFalha after a failed read.
    FGerando = true;
    AtualizarBotoes();
    // The work holds copies of the request and file name and a share of the service, but not the
    // page. The spreadsheet is written there as well, while the print waits for the callback
    // because FEmissor belongs to the page.
    Executor().Executar(
        [servico = FServico, pedido, ASaida, arquivo] {
            TTabela tabela = servico->Gerar(pedido);
            if (ASaida == saExcel)
                TPlanilha(tabela).Gravar(arquivo);
            return tabela;
        },
        [this, ASaida, arquivo](TTabela ATabela) {
            // Covers the errors of the print, which arise after the read has already succeeded.
            try {
                if (ASaida != saExcel)
                    FEmissor->Preparar(ATabela);
                if (ASaida == saPdf)
                    FEmissor->Pdf(arquivo);
            } catch (const EErro& erro) {
                Terminar();
                MostrarErro(*Contexto().Dialogos(), erro);
                return;
            }
            // Comes before the preview so that the page is no longer marked as busy while the
            // window is open.
            Terminar();
            if (ASaida == saTela)
                TFormPrevia::Mostrar(FEmissor->Relatorio(), {}, window(), Contexto().Dialogos());
            else if (AoAbrirArquivo)
                AoAbrirArquivo(arquivo);
        });
}

void TPaginaListas::Terminar() {
    FGerando = false;
    AtualizarBotoes();
}

void TPaginaListas::MostrarFalha(const EErro& AErro) {
    // The buttons are released before the base class handles the error.
    Terminar();
    TPagina::MostrarFalha(AErro);
}

// ---- Drawing ---------------------------------------------------------------------------------

void TPaginaListas::DesenharCampo(QPainter& ACanvas, const QRect& AArea, int AIndice,
                                  bool ASelecionado) const {
    if (AIndice < 0 || AIndice >= FItens.size())
        return;
    const TItem& item = FItens[AIndice];
    // The highlight shows here only with the focus, since the ticks carry the choice. In the list
    // of columns it stays without focus, because the move and remove buttons act on it.
    if (ASelecionado && FLista->hasFocus())
        PintarCaixa(ACanvas, AArea, Escala(6), CorSelecao, CorSelecao);
    const QRect dentro = AArea.adjusted(Escala(8), 0, -Escala(8), 0);
    if (item.Campo == nullptr) {
        int escolhidos = 0, total = 0;
        // Counted again at each painting of a heading, so "2 de 5" follows FEscolhidos with no
        // total to keep up to date.
        for (const TItem& i : FItens)
            if (i.Campo != nullptr && i.Grupo == item.Grupo) {
                ++total;
                escolhidos += FEscolhidos.contains(i.Campo->Chave()) ? 1 : 0;
            }
        EscreverTexto(ACanvas, QStringLiteral("%1 de %2").arg(escolhidos).arg(total), dentro,
                      ftDireita | ftCentroV | ftUmaLinha, FonteTema(9), CorApoio);
        // The 60 left free on the right keep a long group name, cut with an ellipsis, off the
        // count.
        EscreverTexto(ACanvas, item.Grupo, dentro.adjusted(0, 0, -Escala(60), 0),
                      ftCentroV | ftUmaLinha | ftReticencias, FonteTema(10, true), CorDestaque);
        return;
    }
    const bool marcado = FEscolhidos.contains(item.Campo->Chave());
    DesenharIcone(ACanvas, marcado ? TIcone::CaixaMarcada : TIcone::CaixaVazia, dentro,
                  ftCentroV | ftUmaLinha, 11, marcado ? CorDestaque : CorApoio);
    EscreverTexto(ACanvas, item.Campo->Rotulo(), dentro.adjusted(Escala(28), 0, 0, 0),
                  ftCentroV | ftUmaLinha | ftReticencias, FonteTema(10), CorTexto);
}

void TPaginaListas::DesenharColuna(QPainter& ACanvas, const QRect& AArea, int AIndice,
                                   bool ASelecionado) const {
    // Also covers a row painted for an index FEscolhidos no longer has: the key is empty and no
    // field is found.
    const TCampoRegistro* campo = Campo(FEscolhidos.value(AIndice));
    if (campo == nullptr)
        return;
    if (ASelecionado)
        PintarCaixa(ACanvas, AArea, Escala(6), CorSelecao, CorSelecao);
    const QRect dentro = AArea.adjusted(Escala(10), 0, -Escala(10), 0);
    EscreverTexto(ACanvas, QString::number(AIndice + 1), dentro, ftCentroV | ftUmaLinha,
                  FonteTema(9), CorApoio);
    EscreverTexto(ACanvas, campo->Rotulo(), dentro.adjusted(Escala(28), 0, 0, 0),
                  ftCentroV | ftUmaLinha | ftReticencias, FonteTema(10), CorTexto);
}

// ---- Layout ----------------------------------------------------------------------------------

void TPaginaListas::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

void TPaginaListas::Organizar() {
    const QRect area = AreaUtil();
    // The left card takes 360 at most, or the whole area when that is narrower; the right card
    // gets what remains, down to zero.
    const int esquerda = std::min(Escala(360), area.width());
    FEsquerda->setGeometry(area.left(), area.top(), esquerda, area.height());
    // Read back from the card because its children are placed from the card's own corner, not the
    // page's.
    const int le = FEsquerda->width(), ae = FEsquerda->height();
    FTituloCampos->adjustSize();
    FTituloCampos->move(Escala(20), Escala(18));
    FLimpar->setGeometry(le - Escala(20) - Escala(80), Escala(12), Escala(80), Escala(34));
    // In a window smaller than the margins these differences turn negative; max holds them at
    // zero.
    FLista->setGeometry(Escala(12), Escala(54), std::max(0, le - Escala(24)),
                        std::max(0, ae - Escala(54) - Escala(66)));

    const int x = area.left() + esquerda + Escala(20);
    FDireita->setGeometry(x, area.top(), std::max(0, area.right() + 1 - x), area.height());
    const int ld = FDireita->width(), ad = FDireita->height();
    const int margem = Escala(20);
    const int util = std::max(0, ld - 2 * margem);
    FTitulo->setGeometry(margem, Escala(16), util, Escala(64));
    const int metade = std::max(0, (util - Escala(16)) / 2);
    FQuem->setGeometry(margem, Escala(88), metade, Escala(64));
    // Takes the rest instead of another half, so an odd pixel is not lost: unscaled, 501 splits
    // into 242, the gap of 16 and 243.
    FOrdem->setGeometry(margem + metade + Escala(16), Escala(88), util - metade - Escala(16), Escala(64));
    FTituloColunas->adjustSize();
    FTituloColunas->move(margem, Escala(171));
    int bx = ld - margem - Escala(34);
    // Placed from the right edge leftwards, so they read up, down, remove. The places are fixed,
    // and a hidden button leaves its gap.
    for (TBotaoIcone* botao : {FTirar, FDescer, FSubir}) {
        botao->setGeometry(bx, Escala(167), Escala(34), Escala(32));
        bx -= Escala(34) + Escala(6);
    }
    // Top of the bottom row of buttons; the list of columns takes the height between the headings
    // and 12 above it.
    const int rodape = ad - margem - Escala(42);
    FColunas->setGeometry(margem - Escala(8), Escala(207), util + Escala(16),
                          std::max(0, rodape - Escala(12) - Escala(207)));
    FVazio->adjustSize();
    FVazio->move(Escala(10), Escala(8));
    FVer->setGeometry(margem, rodape, std::min(Escala(180), util / 3), Escala(42));
    FPdf->setGeometry(ld - margem - Escala(120), rodape, Escala(120), Escala(42));
    FExcel->setGeometry(FPdf->x() - Escala(12) - Escala(90), rodape, Escala(90), Escala(42));
}

// ---- Capture ---------------------------------------------------------------------------------

namespace {

// The capture's dialogs, with the preview window photographed instead of waiting for a click.
class TDialogosDaCaptura : public TDialogosRepassados {
public:
    TDialogosDaCaptura(std::shared_ptr<IDialogos> ABase, std::function<void(QDialog&)> AAoExecutar)
        : TDialogosRepassados(std::move(ABase)), FAoExecutar(std::move(AAoExecutar)) {}
    // Runs no event loop for the dialog, so the caller goes on at once. Zero is what a rejected
    // QDialog returns.
    int Executar(QDialog& AJanela) override {
        FAoExecutar(AJanela);
        return 0;
    }

private:
    std::function<void(QDialog&)> FAoExecutar;
};

// Waits up to 60 seconds with the events still running; simply sleeping would keep the callback of
// Executar from being delivered. The condition is tested before the deadline, so a result from the
// last round still counts.
bool Esperar(const std::function<bool()>& ACondicao) {
    const QDeadlineTimer prazo(60000);
    while (!ACondicao()) {
        if (prazo.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // The short sleep keeps the loop from occupying the processor while there are no events.
        QThread::msleep(10);
    }
    return true;
}

} // namespace

void CapturarListas(const std::shared_ptr<ISessao>& ASessao,
                    const std::shared_ptr<IDialogos>& ADialogos, const QString& APasta,
                    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    TContexto contexto(ASessao);
    // The lambda refers to AGravar, a parameter, which is valid because the context holding the
    // dialogs ends with this function.
    contexto.DefinirDialogos(std::make_shared<TDialogosDaCaptura>(ADialogos, [&](QDialog& AJanela) {
        // A maximised window would not take the size set next.
        AJanela.setWindowState(Qt::WindowNoState);
        AJanela.resize(Escala(1180), Escala(760));
        AGravar(&AJanela, QStringLiteral("listas-previa"));
    }));
    TPaginaListas pagina(nullptr, contexto);
    // The settings file and the user's files stay as they are.
    pagina.AoGuardarColunas = nullptr;
    pagina.AoAbrirArquivo = nullptr;
    pagina.resize(Escala(1050), Escala(704));
    // Replaces the columns the constructor read from the user's settings, so the picture does not
    // depend on them.
    pagina.Escolher(TPaginaListas::ColunasPadrao.split(QLatin1Char(',')));
    pagina.Mostrar();
    AGravar(&pagina, QStringLiteral("listas"));

    // The files, through the services the page uses.
    TListaGeralServico servico(ASessao, contexto.EmRelacao());
    // Relacao and Ordem keep their defaults: every member, by name.
    TPedidoLista pedido;
    pedido.Titulo = TPaginaListas::TituloPadrao;
    pedido.Entidade = ASessao->NomeEntidade();
    pedido.Campos = TPaginaListas::ColunasPadrao.split(QLatin1Char(','));
    // Throws EListaGeral when the store has no members, which ends the capture here.
    const TTabela padrao = servico.Gerar(pedido);
    const QDir pasta(APasta);
    TPlanilha(padrao).Gravar(pasta.filePath(QStringLiteral("lista.xlsx")));
    TEmissorLista emissor;
    emissor.Preparar(padrao);
    emissor.Pdf(pasta.filePath(QStringLiteral("lista.pdf")));

    // Many columns: the print splits into parts.
    QStringList largas = {"nome", "matricula", "cpf", "rg", "orgaoEmissorRg", "nascimento", "sexo",
                          "estadoCivil", "naturalidade", "mae", "pai", "endereco", "numero",
                          "bairro", "cidade", "uf", "cep", "celular", "email", "rgp", "dataRgp",
                          "situacaoRgp", "nit", "debitoAtual"};
    pagina.Escolher(largas);
    pagina.Colunas()->SetSelecionado(3);
    pagina.Colunas()->update();
    pagina.CampoTitulo()->SetTexto(QStringLiteral("Ficha completa dos sócios"));
    AGravar(&pagina, QStringLiteral("listas-partes"));
    pedido.Titulo = pagina.CampoTitulo()->Texto();
    // Taken from the page, not from largas, because Escolher has dropped the keys the catalogue
    // lacks.
    pedido.Campos = pagina.Escolhidos();
    const TTabela larga = servico.Gerar(pedido);
    emissor.Preparar(larga);
    emissor.Pdf(pasta.filePath(QStringLiteral("lista-partes.pdf")));

    // The preview of the wide list, as the page opens it.
    pagina.Gerar(TPaginaListas::saTela);
    if (!Esperar([&] { return !pagina.Gerando(); }))
        throw EListaGeral(QStringLiteral("A lista não terminou de ser gerada."));
}
