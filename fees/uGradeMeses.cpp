/*
 * Shows the twelve months of a year as a grid, where the user marks payable months or looks up one
 * paid month. Mouse and keyboard both end in Acionar, which lets marks and the consulted month
 * exclude each other. Both are held as references rather than month numbers, so marks survive a
 * change of year and the totals cover them all. Changes to the months, the year, the marks or the
 * consulted month end in Mudou; moving the cursor with the arrows only repaints.
 */
#include "fees/uGradeMeses.h"

#include "records/uModelos.h"
#include "ui/uIcones.h"

#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int Colunas = 4;
constexpr int Linhas = 3;
constexpr int Margem = 3;
constexpr int Raio = 8;
constexpr int Recuo = 8;
// A marked cell at least this wide also shows a check mark.
constexpr int LarguraDoVisto = 100;

} // namespace

TGradeMeses::TGradeMeses(QWidget* APai) : TAcionavel(APai), FAno(QDate::currentDate().year()) {
    // The grid takes the focus on a click too: the arrows then move its cursor.
    setFocusPolicy(Qt::StrongFocus);
}

void TGradeMeses::Mudou() {
    update();
    AvisarAcessibilidade(this, QAccessible::NameChanged);
    // Called last, so the handler reads the new state.
    if (AoMudar)
        AoMudar();
}

void TGradeMeses::Exibir(const TMeses& AMeses) {
    FMeses = AMeses;
    // Marks and consultation belong to the months just replaced. The year stays, and the cursor is
    // brought into 1 to 12 because Enter acts on it.
    FMarcados.clear();
    FConsultado.clear();
    FCursor = std::clamp(FCursor, 1, 12);
    Mudou();
}

void TGradeMeses::SetAno(int AAno) {
    if (AAno == FAno)
        return;
    FAno = AAno;
    // The consulted month is no longer on show, so it is dropped; the marks stay, which lets one
    // selection span several years.
    FConsultado.clear();
    Mudou();
}

void TGradeMeses::SetRecebe(bool ARecebe) {
    if (ARecebe == FRecebe)
        return;
    FRecebe = ARecebe;
    // Only the look can change here, not the marks, so AoMudar is not called.
    update();
}

QString TGradeMeses::Referencia(int AMes) const {
    // The "::" is needed: this method hides the free function of the same name.
    return ::Referencia(FAno, AMes);
}

TMes TGradeMeses::Mes(int AMes) const {
    return FMeses.Mes(Referencia(AMes));
}

bool TGradeMeses::Marcado(const QString& AReferencia) const {
    return std::binary_search(FMarcados.cbegin(), FMarcados.cend(), AReferencia);
}

void TGradeMeses::Alternar(const QString& AReferencia) {
    // Finds either the mark or the place where it belongs, so erasing and inserting both keep the
    // list sorted and free of duplicates. The binary search in Marcado depends on that order.
    const auto lugar = std::lower_bound(FMarcados.begin(), FMarcados.end(), AReferencia);
    if (lugar != FMarcados.end() && *lugar == AReferencia)
        FMarcados.erase(lugar);
    else
        FMarcados.insert(lugar, AReferencia);
}

void TGradeMeses::Acionar(int AMes) {
    if (AMes < 1 || AMes > 12)
        return;
    FCursor = AMes;
    const TMes mes = Mes(AMes);
    if (mes.PodeReceber()) {
        FConsultado.clear();
        // When FRecebe is false, a payable month still takes the cursor and ends the consultation
        // but is not marked.
        if (FRecebe)
            Alternar(mes.Referencia);
        Mudou();
        return;
    }
    // Choosing a month that cannot be received drops all marks, those of other years included;
    // Consultar then calls Mudou.
    FMarcados.clear();
    Consultar(mes.Referencia);
}

void TGradeMeses::AlternarAno() {
    // Taken once, before the loop changes the answer. With 3 of 5 payable months marked it is
    // false and the 2 unmarked ones are toggled; with all 5 marked it is true and all 5 are
    // cleared.
    const bool todos = AnoMarcado();
    for (int m = 1; m <= 12; ++m) {
        const QString ref = Referencia(m);
        if (Mes(m).PodeReceber() && Marcado(ref) == todos)
            Alternar(ref);
    }
    FConsultado.clear();
    Mudou();
}

bool TGradeMeses::AnoMarcado() const {
    bool algum = false;
    for (int m = 1; m <= 12; ++m) {
        if (!Mes(m).PodeReceber())
            continue;
        if (!Marcado(Referencia(m)))
            return false;
        algum = true;
    }
    // A year without a payable month does not count as marked.
    return algum;
}

bool TGradeMeses::TemAReceber() const {
    for (int m = 1; m <= 12; ++m)
        if (Mes(m).PodeReceber())
            return true;
    return false;
}

Currency TGradeMeses::Total(Currency AValorDoMes) const {
    Currency total;
    // Goes through the marks, not the displayed year, so marked months of other years are
    // included.
    for (const QString& ref : FMarcados)
        total += FMeses.Mes(ref).AReceber(AValorDoMes);
    return total;
}

bool TGradeMeses::TemLivre() const {
    return std::any_of(FMarcados.cbegin(), FMarcados.cend(), [this](const QString& ARef) {
        return FMeses.Mes(ARef).Situacao == smLivre;
    });
}

void TGradeMeses::Consultar(const QString& AReferencia) {
    FConsultado.clear();
    // Only a paid month can be consulted; any other just ends the current consultation.
    if (FMeses.Mes(AReferencia).Situacao == smPaga)
        FConsultado = AReferencia;
    Mudou();
}

QString TGradeMeses::RecebimentoConsultado() const {
    return FConsultado.isEmpty() ? QString() : FMeses.Mes(FConsultado).Recebimento;
}

QString TGradeMeses::TextoDoMes(const TMes& AMes, const QString& AHoje) {
    switch (AMes.Situacao) {
    case smLivre:
        return QStringLiteral("Livre");
    case smPaga:
        return QStringLiteral("Pago");
    case smIsenta:
        return QStringLiteral("Isento");
    case smCancelada:
        return QStringLiteral("Cancelado");
    case smOutra:
        return QStringLiteral("Ver no app");
    // The owing states leave the switch to share the text built below, which depends on whether
    // the month is overdue.
    case smAberta:
    case smParcial:
    case smVencida:
        break;
    }
    return (AMes.Atrasado(AHoje) ? QStringLiteral("Atraso ") : QStringLiteral("Deve ")) +
           FormatarDecimal(AMes.Saldo, 2, true);
}

QColor TGradeMeses::CorDoMes(const TMes& AMes, const QString& AHoje) {
    // The order decides: when a month is both overdue and owing, the overdue colour wins.
    if (AMes.Atrasado(AHoje))
        return CorErro;
    if (AMes.Deve())
        return CorAlerta;
    if (AMes.Situacao == smPaga)
        return CorSucesso;
    return CorApoio;
}

QRect TGradeMeses::Celula(int AMes) const {
    const int coluna = (AMes - 1) % Colunas;
    const int linha = (AMes - 1) / Colunas;
    // Multiplying before dividing spreads the remainder and makes neighbours share an edge: a
    // width of 402 puts the edges at 0, 100, 201, 301 and 402.
    const int x0 = width() * coluna / Colunas;
    const int x1 = width() * (coluna + 1) / Colunas;
    const int y0 = height() * linha / Linhas;
    const int y1 = height() * (linha + 1) / Linhas;
    const int m = Escala(Margem);
    // A QRect built from two points includes both, hence the -1. With an edge at 100 and a scaled
    // margin of 3, the first cell runs from 3 to 96.
    return QRect(QPoint(x0 + m, y0 + m), QPoint(x1 - 1 - m, y1 - 1 - m));
}

int TGradeMeses::MesEm(const QPoint& APonto) const {
    // 0 means no month; the size test also guards the divisions below.
    if (!rect().contains(APonto) || width() <= 0 || height() <= 0)
        return 0;
    // Margins are not left out, so a click in a gap still finds a month. With a width of 402, x =
    // 201 gives column 2, which in the top row is month 3.
    const int coluna = std::clamp(APonto.x() * Colunas / width(), 0, Colunas - 1);
    const int linha = std::clamp(APonto.y() * Linhas / height(), 0, Linhas - 1);
    return linha * Colunas + coluna + 1;
}

void TGradeMeses::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    ACanvas.setRenderHint(QPainter::Antialiasing);
    const QString hoje = HojeTexto();
    const QColor fundoPago = Misturar(CorSucesso, CorBranca, 235);
    for (int m = 1; m <= 12; ++m) {
        const QRect celula = Celula(m);
        const TMes mes = Mes(m);
        const bool marcado = Marcado(mes.Referencia);
        // The cursor's cell is highlighted only while the grid has the focus.
        const bool destaque =
            marcado || mes.Referencia == FConsultado || (hasFocus() && m == FCursor);
        const QColor fundo = marcado ? CorSelecao : mes.Situacao == smPaga ? fundoPago : CorBranca;
        PintarCaixa(ACanvas, celula, Escala(Raio), fundo, destaque ? CorBordaSelecao : CorBorda);

        const QRect dentro = celula.adjusted(Escala(Recuo), 0, -Escala(Recuo), 0);
        // The name sits just above the middle of the cell and the situation just below it.
        const int centro = celula.center().y();
        EscreverTexto(ACanvas, NomeDoMes(m),
                      QRect(dentro.left(), centro - Escala(20), dentro.width(), Escala(20)),
                      ftUmaLinha | ftBaixo | ftReticencias, FonteTema(10, true), CorTexto);
        EscreverTexto(ACanvas, TextoDoMes(mes, hoje),
                      QRect(dentro.left(), centro + 1, dentro.width(), Escala(18)),
                      ftUmaLinha | ftCentroV | ftReticencias, FonteTema(8, true),
                      CorDoMes(mes, hoje));
        if (marcado && celula.width() >= Escala(LarguraDoVisto))
            DesenharIcone(ACanvas, TIcone::Visto,
                          QRect(dentro.left(), celula.top(), dentro.width(), celula.height() / 2),
                          ftUmaLinha | ftDireita | ftCentroV, 10, CorDestaque);
    }
}

QString TGradeMeses::NomeAcessivel() const {
    return QStringLiteral("Meses de %1").arg(FAno);
}

TParteAcessivel TGradeMeses::ParteAcessivel(int AIndice) const {
    // Parts count from 0 and months from 1, so index 0 is January.
    const int m = AIndice + 1;
    const TMes mes = Mes(m);
    TParteAcessivel parte;
    parte.Papel = QAccessible::CheckBox;
    parte.Nome = NomeDoMes(m) + QStringLiteral(" de %1: ").arg(FAno) + TextoDoMes(mes, HojeTexto());
    parte.Area = Celula(m);
    parte.Marcavel = FRecebe && mes.PodeReceber();
    parte.Marcada = Marcado(mes.Referencia);
    parte.Selecionada = mes.Referencia == FConsultado;
    parte.Atual = m == FCursor;
    return parte;
}

void TGradeMeses::mousePressEvent(QMouseEvent* AEvento) {
    if (AEvento->button() != Qt::LeftButton) {
        TAcionavel::mousePressEvent(AEvento);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A click that hits no month gives 0 and triggers nothing, but is still accepted.
    if (const int m = MesEm(AEvento->position().toPoint()))
        Acionar(m);
    AEvento->accept();
}

void TGradeMeses::keyPressEvent(QKeyEvent* AEvento) {
    switch (AEvento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key would otherwise flip the mark again at each repeat.
        if (!AEvento->isAutoRepeat())
            Acionar(FCursor);
        break;
    case Qt::Key_Left:
        // Left and right follow the month numbers, so right from month 4 goes to month 5 at the
        // start of the next row.
        FCursor = std::max(1, FCursor - 1);
        break;
    case Qt::Key_Right:
        FCursor = std::min(12, FCursor + 1);
        break;
    case Qt::Key_Up:
        // Up and down move a whole row of 4 and stay put in the first row (1 to 4) and the last (9
        // to 12).
        if (FCursor > 4)
            FCursor -= 4;
        break;
    case Qt::Key_Down:
        if (FCursor <= 8)
            FCursor += 4;
        break;
    default:
        TAcionavel::keyPressEvent(AEvento);
        return;
    }
    update();
    AEvento->accept();
}
