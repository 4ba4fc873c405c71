/*
 * Shows the member search on the left and, on a card beside it, the chosen member's months and
 * other fees in two tabs. Choosing a member empties the page and loads the full record in the
 * background; when it arrives only the panel of the current tab is opened, and the other waits
 * until its tab is selected. While either panel is busy the list and tabs are locked and requests
 * to change member or tab are ignored. The second half drives the same page offscreen to produce
 * pictures and receipt PDFs, answering No to every question.
 */
#include "fees/uPaginaMensalidades.h"

#include "app/uContexto.h"
#include "fees/uGradeMeses.h"
#include "fees/uMensalidades.h"
#include "fees/uPainelMeses.h"
#include "fees/uPainelTaxas.h"
#include "members/uListaSocios.h"
#include "members/uPaginaSocios.h"
#include "records/uServicos.h"
#include "report/uRelatorio.h"
#include "ui/uCampos.h"
#include "ui/uCaptura.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QThread>

namespace {

constexpr int LarguraDaLista = 400;
// These indexes must follow the order of the titles given to SetTitulos in the constructor.
constexpr int AbaMensalidades = 0;
constexpr int AbaTaxas = 1;

const QString& AvisoInicial() {
    static const QString texto = QStringLiteral("Escolha um sócio na lista.");
    return texto;
}

} // namespace

// FCartao is the parent of the labels, tabs and panels built after it, so it must stay declared
// before them in the class: members are initialised in declaration order, whatever the order
// written here.
TPaginaMensalidades::TPaginaMensalidades(QWidget* APai, TContexto& AContexto)
    : TPagina(APai, AContexto, QStringLiteral("Mensalidades"),
              QStringLiteral("Contribuição social e taxas do sócio")),
      FSocios(new TBuscaSocio(this, AContexto)), FCartao(new TCartao(this)),
      FNome(TRotulo::Novo(FCartao, QString(), 15, CorTexto, true)),
      FAviso(TRotulo::Novo(FCartao, AvisoInicial(), 10, CorApoio, false)),
      FAbas(new TAbas(FCartao)), FMeses(new TPainelMeses(FCartao, AContexto)),
      FTaxas(new TPainelTaxas(FCartao, AContexto)) {
    FSocios->AoEscolher = [this](const TSocioResumo& ASocio) { Escolher(ASocio.Id, ASocio.Nome); };
    FAbas->SetTitulos({QStringLiteral("Mensalidades"), QStringLiteral("Taxas")});
    FAbas->AoTrocar = [this] {
        AbrirAba();
        AtualizarVista();
    };
    for (TPainelCobranca* painel :
         {static_cast<TPainelCobranca*>(FMeses), static_cast<TPainelCobranca*>(FTaxas)}) {
        painel->AoOcupar = [this] { MudouOcupacao(); };
        painel->AoGravar = [this](const QString& AResultado) { Gravou(AResultado); };
    }
    // The debt shown beside each member changes with a receipt or a reversal.
    FMeses->AoGravar = [this](const QString& AResultado) {
        FSocios->Atualizar();
        // This handler replaces the one the loop gave to FMeses, so it has to call Gravou itself.
        Gravou(AResultado);
    };
    AtualizarVista();
}

TPaginaMensalidades::~TPaginaMensalidades() = default;

bool TPaginaMensalidades::Ocupado() const {
    return FMeses->Ocupado() || FTaxas->Ocupado();
}

TListaSocios* TPaginaMensalidades::ListaVisivel() const {
    return FSocios;
}

// Gives nothing while a member is loading, because Escolher empties FSocio and only Carregou fills
// it again.
std::optional<TSocioResumo> TPaginaMensalidades::SocioAtual() const {
    if (FSocio.Id.isEmpty())
        return std::nullopt;
    return ResumoDoSocio(FSocio);
}

// Covers the whole chain from the list to the record to the panels; the capture code waits on it
// before it looks at the page.
bool TPaginaMensalidades::Carregando() const {
    return FCarregando || FSocios->Carregando() || FMeses->Esperando() || FTaxas->Esperando();
}

TPainelCobranca* TPaginaMensalidades::PainelAtual() const {
    // The casts are needed because two different derived pointer types have no common type for the
    // conditional operator.
    return FAbas->Atual() == AbaTaxas ? static_cast<TPainelCobranca*>(FTaxas)
                                      : static_cast<TPainelCobranca*>(FMeses);
}

void TPaginaMensalidades::Mostrar() {
    if (Ocupado())
        return;
    FSocios->Filtrar(TFiltroSocios{});
    FSocios->Campo()->setFocus();
    if (FTrazido) {
        // Copied before the reset, since Escolher takes its arguments by reference and the
        // optional's content would be gone.
        const TSocioResumo socio = *FTrazido;
        FTrazido.reset();
        Escolher(socio.Id, socio.Nome);
    }
}

// The member comes before the tab: on a visible page Escolher has already set FCarregando, so
// AbrirAba ignores the tab change and Carregou later opens the tab that was asked for, with the
// new member.
void TPaginaMensalidades::Receber(const TChegada& AChegada) {
    if (Ocupado())
        return;
    if (AChegada.Socio && !AChegada.Socio->Id.isEmpty())
        Trazer(*AChegada.Socio);
    if (AChegada.Intencao) {
        if (AChegada.Intencao->Destino == TDestino::dsTaxas)
            MostrarTaxas(true);
        else if (AChegada.Intencao->Destino == TDestino::dsMensalidades)
            MostrarTaxas(false);
    }
}

void TPaginaMensalidades::Trazer(const TSocioResumo& ASocio) {
    if (Ocupado() || ASocio.Id.isEmpty())
        return;
    // A hidden page only remembers the member, and a later one replaces an earlier one; the load
    // starts when Mostrar runs.
    if (!isVisible()) {
        FTrazido = ASocio;
        return;
    }
    FTrazido.reset();
    Escolher(ASocio.Id, ASocio.Nome);
}

void TPaginaMensalidades::MostrarTaxas(bool ATaxas) {
    if (Ocupado())
        return;
    FAbas->SetAtual(ATaxas ? AbaTaxas : AbaMensalidades);
}

// FSocio is emptied first, which makes AtualizarVista hide the tabs and both panels until the
// record arrives. Both panels are closed, including the one out of sight, as either may hold the
// previous member. The name from the list is shown meanwhile.
void TPaginaMensalidades::Escolher(const QString& AId, const QString& ANome) {
    if (Ocupado())
        return;
    FSocio = TSocio();
    FMeses->Fechar();
    FTaxas->Fechar();
    FNome->setText(ANome);
    FAviso->setText(QStringLiteral("Carregando os dados..."));
    FCarregando = true;
    AtualizarVista();
    const std::shared_ptr<ISocioServico> socios = Contexto().Socios();
    // The worker gets its own copies of the service pointer and the id, so it touches neither the
    // page nor the caller's string.
    Executor().Executar([socios, AId] { return socios->Carregar(AId, false); },
                        [this](TSocio ASocio) { Carregou(ASocio); });
}

void TPaginaMensalidades::Carregou(const TSocio& ASocio) {
    // Must be cleared before AbrirAba, which does nothing while a load is running.
    FCarregando = false;
    FSocio = ASocio;
    FNome->setText(FSocio.Nome);
    FAviso->setText(FSocio.Cpf);
    FSocios->Marcar(FSocio.Id);
    AbrirAba();
    AtualizarVista();
}

// After a failed Escolher FSocio is still empty, so the tabs stay hidden and only the name and
// this notice remain. The page is settled before the base class deals with the error.
void TPaginaMensalidades::MostrarFalha(const EErro& AErro) {
    FCarregando = false;
    FAviso->setText(QStringLiteral("Não foi possível carregar os dados."));
    AtualizarVista();
    TPagina::MostrarFalha(AErro);
}

void TPaginaMensalidades::AbrirAba() {
    if (FSocio.Id.isEmpty() || FCarregando)
        return;
    TPainelCobranca* painel = PainelAtual();
    // A panel already holding this member is left as it is: going from months to fees and back
    // opens each panel once, not the months twice.
    if (painel->Socio().Id != FSocio.Id)
        painel->Abrir(FSocio);
}

void TPaginaMensalidades::MudouOcupacao() {
    const bool ocupado = Ocupado();
    FSocios->setEnabled(!ocupado);
    FAbas->setEnabled(!ocupado);
}

// Rebuilds the line from the CPF each time, so a new result replaces the last one instead of being
// added to it. Empty parts are left out, which avoids stray separators.
void TPaginaMensalidades::Gravou(const QString& AResultado) {
    QStringList partes;
    if (!FSocio.Cpf.isEmpty())
        partes << FSocio.Cpf;
    if (!AResultado.isEmpty())
        partes << AResultado;
    FAviso->setText(partes.join(QStringLiteral("   ")));
}

void TPaginaMensalidades::AtualizarVista() {
    const bool mostrado = !FSocio.Id.isEmpty();
    FAbas->setVisible(mostrado);
    FMeses->setVisible(mostrado && FAbas->Atual() == AbaMensalidades);
    FTaxas->setVisible(mostrado && FAbas->Atual() == AbaTaxas);
    Organizar();
}

void TPaginaMensalidades::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

// Places everything from the usable area. With no scaling and an area 1000 wide starting at 0, the
// list takes 400, the card starts at 420 and is 580 wide, and its contents get 580 - 48 = 532. In
// an area 300 wide the list takes all of it and the card's width is held at 0 instead of going
// negative.
void TPaginaMensalidades::Organizar() {
    const QRect area = AreaUtil();
    const int lista = std::min(Escala(LarguraDaLista), area.width());
    FSocios->setGeometry(area.left(), area.top(), lista, area.height());
    const int esquerda = area.left() + lista + Escala(20);
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge.
    FCartao->setGeometry(esquerda, area.top(), std::max(0, area.right() + 1 - esquerda),
                         area.height());
    const int w = FCartao->width();
    const int h = FCartao->height();
    const int largura = std::max(0, w - Escala(48));
    FNome->setGeometry(Escala(24), Escala(16), largura, Escala(26));
    FAviso->setGeometry(Escala(24), Escala(44), largura, Escala(20));
    FAbas->setGeometry(Escala(24), Escala(68), largura, Escala(38));
    const QRect paineis(Escala(24), Escala(118), largura,
                        std::max(0, h - Escala(118) - Escala(16)));
    // Both panels share one rectangle because AtualizarVista shows at most one of them.
    FMeses->setGeometry(paineis);
    FTaxas->setGeometry(paineis);
}

// ---- Capture ---------------------------------------------------------------------------------

namespace {

// Questions are shown in the pictures, never answered yes: each is noted and answered No, so
// nothing is carried out. Every other box and dialog goes to the capture's own set.
class TDialogosSemGravar final : public TDialogosRepassados {
public:
    using TDialogosRepassados::TDialogosRepassados;

    // The texts in the order asked; the reversal picture draws the last one.
    QStringList Perguntas;

    bool Mensagem(TCaixa ACaixa, const QString& ATexto) override {
        if (ACaixa == TCaixa::Pergunta) {
            Perguntas << ATexto;
            return false;
        }
        return TDialogosRepassados::Mensagem(ACaixa, ATexto);
    }
};

// The page shown offscreen, as the main window holds it.
struct TPaginaCapturada {
    // Declared before Pagina, which keeps a reference to it: the context is built first and
    // destroyed last.
    TContexto Contexto;
    TPaginaMensalidades Pagina;

    TPaginaCapturada(std::shared_ptr<ISessao> ASessao, std::shared_ptr<IDialogos> ADialogos)
        : Contexto(std::move(ASessao)), Pagina(nullptr, Contexto) {
        Contexto.DefinirDialogos(std::move(ADialogos));
        Pagina.resize(Escala(1050), Escala(704));
        // The page counts as visible without appearing on the screen, so Trazer loads a member at
        // once instead of putting it aside for Mostrar.
        Pagina.setAttribute(Qt::WA_DontShowOnScreen, true);
        Pagina.show();
        Pagina.Mostrar();
        Esperar();
    }
    ~TPaginaCapturada() { Pagina.hide(); }
    void Esperar() {
        EsperarCaptura([this] { return !Pagina.Carregando(); });
    }
    // The member's page on the months tab; false when it did not load.
    bool Abrir(const TSocioResumo& ASocio) {
        // The months tab is selected before the member is brought in, because Carregou opens only
        // the current tab's panel; from the fees tab the months panel would never load.
        Pagina.MostrarTaxas(false);
        Pagina.Trazer(ASocio);
        Esperar();
        return Pagina.Meses()->Carregado();
    }
    // The latest receipt whose last month is paid, consulted in its year.
    bool ConsultarRecibo() {
        TPainelMeses& meses = *Pagina.Meses();
        for (const TRecibo& recibo : meses.Recibos()) {
            // max_element on an empty list returns the end, which must not be dereferenced.
            if (recibo.Meses.isEmpty())
                continue;
            // References are compared as text, so this relies on their text order being their date
            // order.
            const QString ultimo = *std::max_element(recibo.Meses.cbegin(), recibo.Meses.cend());
            meses.Grade()->SetAno(AnoDaReferencia(ultimo));
            meses.Grade()->Consultar(ultimo);
            // A receipt whose last month does not open as paid is passed over and the next one is
            // tried.
            if (meses.ReciboConsultado())
                return true;
        }
        return false;
    }
    // Prints through the panel's own path, the receipt going to APdf instead of the preview.
    void Imprimir(TPainelCobranca& APainel, const std::function<void()>& AImprimir,
                  const QString& APdf) {
        bool feito = false;
        APainel.AoMostrar = [&](const TRelatorio& ARelatorio) {
            ARelatorio.ExportarPdf(APdf);
            feito = true;
        };
        AImprimir();
        // Waits until the receipt is exported or the panel has nothing pending; ending the second
        // way without an export is reported as a failure.
        EsperarCaptura([&] { return feito || !APainel.Esperando(); });
        if (!feito)
            throw EErro(QStringLiteral("O recibo não saiu em \"%1\".").arg(APdf));
    }
};

// Marks the last two receivable months of one year and the first two of the next, leaving the
// grid on the first year: this year and the next when both have months to receive, else the
// closest pair of years that has.
void MarcarDoisAnos(TGradeMeses& AGrade) {
    // Asking moves the grid to the year asked about, which is why the year is set again after the
    // search.
    auto temAReceber = [&AGrade](int AAno) {
        AGrade.SetAno(AAno);
        return AGrade.TemAReceber();
    };
    const int hoje = QDate::currentDate().year();
    int ano = hoje;
    // In 2030 the pairs tried are 2030/2031, 2029/2030 and 2031/2032, in that order; when none has
    // months to receive on both sides, the current year is kept and fewer than four months may be
    // marked.
    for (const int primeiro : {hoje, hoje - 1, hoje + 1})
        if (temAReceber(primeiro) && temAReceber(primeiro + 1)) {
            ano = primeiro;
            break;
        }
    AGrade.SetAno(ano);
    int marcados = 0;
    // Counts down from December so the marks sit next to the following year: with October to
    // December receivable, 12 and 11 are marked and 10 is left. The loop for the next year counts
    // up from January for the same reason.
    for (int m = 12; m >= 1 && marcados < 2; --m)
        if (AGrade.Mes(m).PodeReceber()) {
            AGrade.Acionar(m);
            ++marcados;
        }
    AGrade.SetAno(ano + 1);
    marcados = 0;
    for (int m = 1; m <= 12 && marcados < 2; ++m)
        if (AGrade.Mes(m).PodeReceber()) {
            AGrade.Acionar(m);
            ++marcados;
        }
    AGrade.SetAno(ano);
}

// A question box as the standard dialogs show it.
QPixmap CaixaDePergunta(const QString& ATexto) {
    QMessageBox caixa;
    caixa.setWindowTitle(QGuiApplication::applicationDisplayName());
    caixa.setText(ATexto);
    // The question is shown literally, even if a name in it contains something that looks like
    // markup.
    caixa.setTextFormat(Qt::PlainText);
    caixa.setIcon(QMessageBox::Question);
    QPushButton* sim = caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    caixa.setDefaultButton(sim);
    caixa.setAttribute(Qt::WA_DontShowOnScreen, true);
    // show() returns at once, unlike exec(); processing the pending events then lets the box lay
    // itself out and paint before it is grabbed.
    caixa.show();
    QApplication::processEvents();
    const QPixmap foto = caixa.grab();
    caixa.hide();
    return foto;
}

} // namespace

// Works through a fixed sequence on one page: months marked, a paid month with its receipt, the
// reversal question, the fees, and last a second page with restricted rights. It needs real data
// and throws EErro when a step has none to show; pictures already handed to AGravar are not
// undone.
void CapturarMensalidades(
    const std::shared_ptr<ISessao>& ASessao, const std::shared_ptr<IDialogos>& ADialogos,
    const QString& APasta,
    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    const auto dialogos = std::make_shared<TDialogosSemGravar>(ADialogos);
    TPaginaCapturada c(ASessao, dialogos);

    // Members with a receipt, in name order; the first with a fee too gives the fee receipt.
    const TLoteSocios lote = c.Contexto.Socios()->Buscar(QString(), TSocioResumo{});
    QList<TSocioResumo> comRecibo;
    std::optional<TSocioResumo> comTaxa;
    for (const TSocioResumo& socio : lote.Itens) {
        // Fees are looked up only until one member has some, while receipts are gathered until
        // there are three. If nobody has a fee, the whole batch is gone through.
        if (!comTaxa && !c.Contexto.Mensalidades()->Taxas(socio.Id).isEmpty())
            comTaxa = socio;
        if (!c.Contexto.Recibos()->DoSocio(socio.Id).isEmpty())
            comRecibo << socio;
        if (comTaxa && comRecibo.size() >= 3)
            break;
    }
    std::optional<TSocioResumo> escolhido;
    // Having a receipt does not guarantee a month that can be consulted, so the candidates are
    // opened in turn until one works.
    for (const TSocioResumo& socio : comRecibo)
        if (c.Abrir(socio) && c.ConsultarRecibo()) {
            escolhido = socio;
            break;
        }
    if (!escolhido)
        throw EErro(QStringLiteral("Nenhum sócio tem um mês pago com recibo para mostrar."));

    // The marks on a member who owes something this year, when one of the first does.
    TPainelMeses& meses = *c.Pagina.Meses();
    auto deveEsteAno = [&meses] {
        TGradeMeses& grade = *meses.Grade();
        grade.SetAno(QDate::currentDate().year());
        for (int m = 1; m <= 12; ++m)
            if (grade.Mes(m).Deve())
                return true;
        return false;
    };
    bool achou = false;
    // Tries at most the first 15 members. When none owes, the page is left on the last one tried,
    // so the member with the receipt is opened again below.
    for (qsizetype i = 0; i < std::min<qsizetype>(15, lote.Itens.size()) && !achou; ++i)
        achou = c.Abrir(lote.Itens[i]) && deveEsteAno();
    if (!achou && !c.Abrir(*escolhido))
        throw EErro(QStringLiteral("As mensalidades do sócio não carregaram."));
    // A value the panel already filled in is kept; the sample amount only avoids an empty field in
    // the picture.
    if (meses.Valor()->Texto().isEmpty())
        meses.Valor()->SetTexto(QStringLiteral("30,00"));
    MarcarDoisAnos(*meses.Grade());
    AGravar(&c.Pagina, QStringLiteral("mensalidades-meses"));

    // The marks may have been made on another member, so the one with the receipt is opened
    // afresh.
    if (!c.Abrir(*escolhido) || !c.ConsultarRecibo())
        throw EErro(QStringLiteral("O mês pago não abriu."));
    AGravar(&c.Pagina, QStringLiteral("mensalidades-recibo"));
    c.Imprimir(
        meses, [&] { meses.ImprimirConsultado(); },
        QDir(APasta).filePath(QStringLiteral("recibo-mensalidade.pdf")));

    meses.Motivo()->SetTexto(QStringLiteral("Pagamento lançado no sócio errado."));
    // Runs the panel's real reversal up to its question, which is noted and answered No; that
    // noted text is what the picture needs.
    meses.Estornar();
    if (dialogos->Perguntas.isEmpty())
        throw EErro(QStringLiteral("O estorno não perguntou nada."));
    {
        // The question was answered without a box being shown, so the picture is put together
        // here: the page, a translucent tint over it, and a box drawn in the centre. For a page
        // 1050 wide and a box 400 wide, the box starts at (1050 - 400) / 2 = 325.
        QPixmap foto = c.Pagina.grab();
        const QPixmap caixa = CaixaDePergunta(dialogos->Perguntas.constLast());
        QPainter pintor(&foto);
        pintor.fillRect(foto.rect(), QColor(0x16, 0x32, 0x47, 60));
        pintor.drawPixmap((foto.width() - caixa.width()) / 2, (foto.height() - caixa.height()) / 2,
                          caixa);
        // Painting has to end before the pixmap is handed to the label.
        pintor.end();
        // AGravar takes a widget, so the finished picture is wrapped in a label of the same size.
        QLabel quadro;
        quadro.setPixmap(foto);
        quadro.resize(foto.size());
        AGravar(&quadro, QStringLiteral("mensalidades-estorno"));
    }

    // When the fee payer is the member already shown, nothing is loaded again and changing the tab
    // is enough.
    if (comTaxa && comTaxa->Id != escolhido->Id)
        c.Pagina.Trazer(*comTaxa);
    c.Pagina.MostrarTaxas(true);
    c.Esperar();
    TPainelTaxas& taxas = *c.Pagina.Taxas();
    if (!taxas.Carregado())
        throw EErro(QStringLiteral("As taxas do sócio não carregaram."));
    // Saved before checking for a fee payer, so the picture of the tab exists even when no fee
    // receipt can be printed.
    AGravar(&c.Pagina, QStringLiteral("mensalidades-taxas"));
    if (!comTaxa)
        throw EErro(QStringLiteral("Nenhum sócio pagou uma taxa para o recibo."));
    taxas.Selecionar(0);
    c.Imprimir(
        taxas, [&] { taxas.ImprimirSelecionada(); },
        QDir(APasta).filePath(QStringLiteral("recibo-taxa.pdf")));

    // A separate page with its own context is needed because the context is built from the
    // session, and this one wraps the session to show what a user who only consults sees.
    TPaginaCapturada consulta(std::make_shared<TSessaoRestrita>(ASessao,
                                                                std::set{TModulo::mdReceber},
                                                                QStringLiteral("consulta")),
                              dialogos);
    if (!consulta.Abrir(*escolhido) || !consulta.ConsultarRecibo())
        throw EErro(QStringLiteral("O mês pago não abriu para quem só consulta."));
    AGravar(&consulta.Pagina, QStringLiteral("mensalidades-consulta"));
}
