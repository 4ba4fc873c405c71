/*
 * Draws and operates a grid of permission check boxes: one row per catalogue area, with a read
 * cell and a write cell wherever the area has the matching key. Mouse, keyboard and accessibility
 * requests all move the current cell through Focar and toggle through Acionar, which changes
 * FUsuario and then calls AoMudar. Painting, hit testing and accessibility share the geometry of
 * Celula and the lock rule of Livre, so they agree on what exists and what can be changed.
 */
#include "users/uGradePermissoes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

int Linhas() {
    return int(CatalogoPermissoes().size());
}

// Null for a row outside the catalogue; Chave and RotuloDaCelula turn that into an empty string
// and Livre into false.
const TAreaPermissao* Area(int AIndice) {
    const QList<TAreaPermissao>& areas = CatalogoPermissoes();
    return AIndice >= 0 && AIndice < areas.size() ? &areas[AIndice] : nullptr;
}

// An empty key means the cell does not exist: Celula gives it no rectangle, Celulas leaves it out
// and Livre refuses it.
QString Chave(int AIndice, bool AAlterar) {
    const TAreaPermissao* area = Area(AIndice);
    if (area == nullptr)
        return {};
    return AAlterar ? area->Alterar() : area->Ver();
}

QString RotuloDaCelula(int AIndice, bool AAlterar) {
    const TAreaPermissao* area = Area(AIndice);
    if (area == nullptr)
        return {};
    return AAlterar ? area->Rotulo : area->RotuloVer();
}

} // namespace

TGradePermissoes::TGradePermissoes(QWidget* APai) : TAcionavel(APai) {
    setFocusPolicy(Qt::StrongFocus);
}

void TGradePermissoes::SetUsuario(const TUsuario& AUsuario) {
    FUsuario = AUsuario;
    update();
}

void TGradePermissoes::SetLiberada(std::function<bool(const QString&)> ALiberada) {
    FLiberada = std::move(ALiberada);
    update();
}

// Clamping lets the arrow keys step past either end and stay on the edge row. A row without a
// write key falls back to the read column, and the choice is not remembered: moving on to a row
// that has one stays on read.
void TGradePermissoes::Focar(int ALinha, bool AAlterar) {
    FLinha = std::clamp(ALinha, 0, Linhas() - 1);
    FAlterar = AAlterar && !Chave(FLinha, true).isEmpty();
    update();
}

bool TGradePermissoes::Livre(int AIndice, bool AAlterar) const {
    const TAreaPermissao* area = Area(AIndice);
    if (area == nullptr)
        return false;
    const QString chave = AAlterar ? area->Alterar() : area->Ver();
    if (chave.isEmpty())
        return false;
    // Without a rule set, every cell that has a key can be changed.
    if (!FLiberada)
        return true;
    // Granting the write key grants the read key as well.
    if (AAlterar && !FUsuario.Pode(area->Ver()) && !FLiberada(area->Ver()))
        return false;
    return FLiberada(chave);
}

// Livre also rejects missing rows, which makes the dereference of Area below valid. AoMudar runs
// last, so its handler sees the permissions already changed.
void TGradePermissoes::Acionar(int AIndice, bool AAlterar) {
    if (!Livre(AIndice, AAlterar))
        return;
    FUsuario.Alternar(*Area(AIndice), AAlterar);
    update();
    AvisarAcessibilidade(this, QAccessible::StateChanged);
    if (AoMudar)
        AoMudar();
}

QRect TGradePermissoes::Fileira(int AIndice) const {
    // Rows shrink when the widget is too low for the full height: at scale 1, 10 rows in 300
    // pixels get 30 each instead of 36.
    const int altura = std::min(Escala(36), height() / Linhas());
    return QRect(0, AIndice * altura, width(), altura);
}

// Columns are measured from the right edge so that they line up in all rows. At scale 1 and width
// 400, read spans 226 to 300 and write 304 to 400.
QRect TGradePermissoes::Celula(int AIndice, bool AAlterar) const {
    if (Chave(AIndice, AAlterar).isEmpty())
        return {};
    const QRect fileira = Fileira(AIndice);
    if (AAlterar)
        return QRect(width() - Escala(96), fileira.top(), Escala(96), fileira.height());
    return QRect(width() - Escala(100) - Escala(74), fileira.top(), Escala(74), fileira.height());
}

void TGradePermissoes::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    ACanvas.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < Linhas(); ++i) {
        const QRect fileira = Fileira(i);
        const QRect leitura = Celula(i, false);
        // The title starts 12 units in and its width is cut by 20, which leaves 8 units free
        // before the read cell.
        const QRect titulo(fileira.left() + Escala(12), fileira.top(),
                           std::max(0, leitura.left() - Escala(20)), fileira.height());
        EscreverTexto(ACanvas, Area(i)->Titulo, titulo, ftUmaLinha | ftCentroV | ftReticencias,
                      FonteTema(TamanhoPadrao), CorTexto);
        ACanvas.fillRect(QRect(fileira.left(), fileira.bottom(), fileira.width(), 1), CorBorda);
        for (const bool alterar : {false, true}) {
            const QRect celula = Celula(i, alterar);
            if (celula.isEmpty())
                continue;
            if (hasFocus() && i == FLinha && alterar == FAlterar)
                PintarCaixa(ACanvas, celula.adjusted(0, Escala(3), 0, -Escala(3)), Escala(6),
                            CorSelecao, CorBordaSelecao);
            const bool tem = FUsuario.Pode(Chave(i, alterar));
            const bool livre = Livre(i, alterar);
            const QRect marca(celula.left() + Escala(8), celula.top(), Escala(20), celula.height());
            // A locked box takes the border colour whether ticked or not; the tick still shows
            // what the user has.
            DesenharIcone(ACanvas, tem ? TIcone::CaixaMarcada : TIcone::CaixaVazia, marca,
                          ftUmaLinha | ftCentroV | ftCentroH, 11,
                          !livre ? CorBorda
                          : tem  ? CorDestaque
                                 : CorApoio);
            const QRect rotulo(marca.left() + Escala(24), celula.top(),
                               std::max(0, celula.right() - marca.left() - Escala(24)),
                               celula.height());
            EscreverTexto(ACanvas, RotuloDaCelula(i, alterar), rotulo, ftUmaLinha | ftCentroV,
                          FonteTema(TamanhoPadrao), tem && livre ? CorTexto : CorApoio);
        }
    }
}

// Row by row, read before write, skipping absent cells. A position in this list is the accessible
// part's index, so it cannot be computed as row times two: if row 0 has no write cell, index 1
// already belongs to a later row.
QList<std::pair<int, bool>> TGradePermissoes::Celulas() const {
    QList<std::pair<int, bool>> celulas;
    for (int i = 0; i < Linhas(); ++i)
        for (const bool alterar : {false, true})
            if (!Chave(i, alterar).isEmpty())
                celulas.append({i, alterar});
    return celulas;
}

int TGradePermissoes::QuantasPartesAcessiveis() const {
    return int(Celulas().size());
}

TParteAcessivel TGradePermissoes::ParteAcessivel(int AIndice) const {
    TParteAcessivel parte;
    const QList<std::pair<int, bool>> celulas = Celulas();
    if (AIndice < 0 || AIndice >= celulas.size())
        return parte;
    const auto [linha, alterar] = celulas[AIndice];
    parte.Papel = QAccessible::CheckBox;
    parte.Nome = Area(linha)->Titulo + QStringLiteral(": ") + RotuloDaCelula(linha, alterar);
    parte.Area = Celula(linha, alterar);
    // Locked cells remain listed, with their ticked state, but are reported as not checkable.
    parte.Marcavel = Livre(linha, alterar);
    parte.Marcada = FUsuario.Pode(Chave(linha, alterar));
    parte.Atual = linha == FLinha && alterar == FAlterar;
    return parte;
}

void TGradePermissoes::AcionarParteAcessivel(int AIndice) {
    const QList<std::pair<int, bool>> celulas = Celulas();
    if (AIndice < 0 || AIndice >= celulas.size())
        return;
    // The current cell moves even when it is locked and Acionar then changes nothing, as with a
    // mouse press.
    Focar(celulas[AIndice].first, celulas[AIndice].second);
    Acionar(celulas[AIndice].first, celulas[AIndice].second);
}

void TGradePermissoes::mousePressEvent(QMouseEvent* AEvento) {
    if (AEvento->button() != Qt::LeftButton) {
        TAcionavel::mousePressEvent(AEvento);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint ponto = AEvento->position().toPoint();
    // Absent cells have an empty rectangle, which contains no point, so a press there matches
    // nothing.
    for (int i = 0; i < Linhas(); ++i)
        for (const bool alterar : {false, true})
            if (Celula(i, alterar).contains(ponto)) {
                Focar(i, alterar);
                Acionar(i, alterar);
                return;
            }
}

void TGradePermissoes::mouseReleaseEvent(QMouseEvent* AEvento) {
    // The press acted already; the release is no click of its own.
    AEvento->accept();
}

void TGradePermissoes::keyPressEvent(QKeyEvent* AEvento) {
    switch (AEvento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down would otherwise flip the box over and over; the repeats are still
        // accepted below.
        if (!AEvento->isAutoRepeat())
            Acionar(FLinha, FAlterar);
        break;
    case Qt::Key_Left:
        Focar(FLinha, false);
        break;
    case Qt::Key_Right:
        Focar(FLinha, true);
        break;
    case Qt::Key_Up:
        Focar(FLinha - 1, FAlterar);
        break;
    case Qt::Key_Down:
        Focar(FLinha + 1, FAlterar);
        break;
    default:
        // Returns before the accept below, leaving other keys to the base class.
        TAcionavel::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
}
