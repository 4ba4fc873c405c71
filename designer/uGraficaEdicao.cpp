/*
 * Changes the elements of a design in place and records the result as whole-document JSON
 * snapshots, so undo restores a snapshot rather than reversing an operation. Registrar turns the
 * current state into a history entry, and IrPara is the way back from an entry to the model. The
 * selection is a list of ids, looked up in the list of the edited face whenever elements are
 * needed, so it does not depend on element pointers surviving a restore. A group name lets
 * consecutive edits share one undo step until FecharGrupo clears it. AoMudar runs at the end of an
 * operation, once model, selection and history agree.
 */
#include "designer/uGraficaEdicao.h"

#include "designer/uGraficaDados.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Largest (or smallest) layer of a face; -1 when the face is empty.
int CamadaMaxima(const TListaElementos& ALista) {
    if (ALista.empty())
        return -1;
    int maior = INT_MIN;
    for (const auto& e : ALista)
        maior = std::max(maior, e->Camada());
    return maior;
}

// The scan starts from INT_MAX, so negative layers, which ParaTras can produce, are handled like
// the others.
int CamadaMinima(const TListaElementos& ALista) {
    if (ALista.empty())
        return -1;
    int menor = INT_MAX;
    for (const auto& e : ALista)
        menor = std::min(menor, e->Camada());
    return menor;
}

} // namespace

// Parsing is told not to throw: text that is not valid JSON becomes a discarded value, so
// malformed inputs all give the same result.
QString JsonCanonico(const QString& AJson) {
    // nlohmann::json keeps object keys sorted.
    const nlohmann::json valor = nlohmann::json::parse(AJson.toStdString(), nullptr, false);
    return JsonParaTexto(valor.dump());
}

// The design as opened is both the first snapshot and the saved state, so nothing is pending at
// the start. The history is therefore never empty, and FPosicao can index it without a check.
TEdicao::TEdicao(std::unique_ptr<TModeloGrafico> AModelo) : FModelo(std::move(AModelo)) {
    TFoto foto;
    foto.Json = FModelo->Json();
    foto.Canonico = JsonCanonico(foto.Json);
    FSalvo = foto.Canonico;
    FHistorico.push_back(std::move(foto));
}

void TEdicao::Notificar() {
    if (AoMudar)
        AoMudar(*this);
}

void TEdicao::DefinirFace(TFace AFace) {
    if (AFace == FFace)
        return;
    // Closed here so that an edit on the new face cannot merge into an undo step begun on the old
    // one.
    FecharGrupo();
    FSelecao.clear();
    FFace = AFace;
    Notificar();
}

// --- Selection -----------------------------------------------------------------------------

TElemento* TEdicao::Achar(const QString& AId) const {
    for (const auto& e : Lista())
        if (e->Id() == AId)
            return e.get();
    return nullptr;
}

std::vector<TElemento*> TEdicao::Selecionados() const {
    std::vector<TElemento*> selecionados;
    for (const auto& e : Lista())
        if (FSelecao.contains(e->Id()))
            selecionados.push_back(e.get());
    return selecionados;
}

// Counts elements found on the edited face, not ids in FSelecao.
TElemento* TEdicao::Unico() const {
    const std::vector<TElemento*> selecionados = Selecionados();
    return selecionados.size() == 1 ? selecionados.front() : nullptr;
}

bool TEdicao::Selecionado(const TElemento* AElemento) const {
    return AElemento != nullptr && FSelecao.contains(AElemento->Id());
}

void TEdicao::Selecionar(TElemento* AElemento, bool ASomar) {
    FecharGrupo();
    if (AElemento != nullptr) {
        const QString id = AElemento->Id();
        if (!ASomar)
            FSelecao = QStringList{id};
        else if (FSelecao.contains(id))
            FSelecao.removeAll(id);
        else
            FSelecao.append(id);
    } else if (!ASomar) {
        FSelecao.clear();
    }
    Notificar();
}

void TEdicao::SelecionarArea(const QRectF& AArea, bool ASomar) {
    FecharGrupo();
    if (!ASomar)
        FSelecao.clear();
    // AArea has to be normalised: with a negative width or height, left() exceeds right() or top()
    // exceeds bottom(), and the overlap test below no longer means overlap.
    const double esquerda = AArea.left(), direita = AArea.right();
    const double topo = AArea.top(), base = AArea.bottom();
    for (const auto& e : Lista()) {
        const QString id = e->Id();
        // With ASomar the element may already be selected; skipping it keeps each id in the list
        // once.
        if (FSelecao.contains(id))
            continue;
        if (e->X() < direita && e->X() + e->Largura() > esquerda && e->Y() < base &&
            e->Y() + e->Altura() > topo)
            FSelecao.append(id);
    }
    Notificar();
}

void TEdicao::SelecionarTudo() {
    FecharGrupo();
    FSelecao.clear();
    for (const auto& e : Lista())
        FSelecao.append(e->Id());
    Notificar();
}

// --- History -------------------------------------------------------------------------------

void TEdicao::Registrar(const QString& AGrupo) {
    TFoto foto;
    foto.Json = FModelo->Json();
    foto.Canonico = JsonCanonico(foto.Json);
    // An unchanged design keeps its redo entries and its open group, since both are touched only
    // below.
    if (foto.Canonico == FHistorico[size_t(FPosicao)].Canonico) {
        Notificar();
        return;
    }
    // A real change after an undo drops the undone snapshots, even when it then merges into the
    // current step.
    FHistorico.resize(size_t(FPosicao) + 1);
    // Merging overwrites the current snapshot, so a run of "mover" calls leaves one entry holding
    // the last position. Position 0 is never overwritten, otherwise the state before the first
    // edit could not be reached by undo.
    if (AGrupo.isEmpty() || AGrupo != FGrupo || FPosicao == 0) {
        FHistorico.push_back(std::move(foto));
        // Dropping the oldest entry shifts the others down by one, which is why the position is
        // recomputed from the size.
        if (int(FHistorico.size()) > CMaximoHistorico)
            FHistorico.erase(FHistorico.begin());
        FPosicao = int(FHistorico.size()) - 1;
    } else {
        FHistorico[size_t(FPosicao)] = std::move(foto);
    }
    FGrupo = AGrupo;
    Notificar();
}

// AIndice must be a valid history index; Desfazer and Refazer check before calling. Closing the
// group keeps a later edit from overwriting the snapshot just restored.
void TEdicao::IrPara(int AIndice) {
    FecharGrupo();
    FPosicao = AIndice;
    FModelo->Restaurar(FHistorico[size_t(FPosicao)].Json);
    // The face has to be settled before the selection is filtered, because Achar searches the
    // edited face. A snapshot without a back leaves only the front to edit.
    if (!FModelo->TemVerso())
        FFace = TFace::fcFrente;
    QStringList restantes;
    for (const QString& id : std::as_const(FSelecao))
        if (Achar(id) != nullptr)
            restantes.append(id);
    FSelecao = restantes;
    Notificar();
}

void TEdicao::Desfazer() {
    if (PodeDesfazer())
        IrPara(FPosicao - 1);
}

void TEdicao::Refazer() {
    if (PodeRefazer())
        IrPara(FPosicao + 1);
}

void TEdicao::Descartar() {
    // Restoring the current index again overwrites whatever was changed in the elements since the
    // last Registrar.
    IrPara(FPosicao);
}

// Compares content, not position, so undoing back to the saved design clears the mark, and it
// still works after the saved snapshot has left the history. Edits not yet registered do not
// count.
bool TEdicao::Pendente() const {
    return FHistorico[size_t(FPosicao)].Canonico != FSalvo;
}

// Takes the stored text instead of the current snapshot, so edits registered after that text was
// produced stay pending. Closing the group makes the next edit a new step, leaving the saved state
// reachable by undo.
void TEdicao::Salvou(const QString& AJson) {
    FSalvo = JsonCanonico(AJson);
    FecharGrupo();
    Notificar();
}

// --- Edits ---------------------------------------------------------------------------------

TElemento* TEdicao::Adicionar(TTipoElemento ATipo, const QString& AConteudo, bool ASuspenso) {
    FecharGrupo();
    std::unique_ptr<TElemento> novo = TElemento::Novo(ATipo);
    if (!AConteudo.isEmpty())
        novo->DefinirConteudo(AConteudo);
    if (ASuspenso) {
        TAtributos estilo = novo->Estilo();
        estilo.Definir(QStringLiteral("tituloSuspenso"), true);
        estilo.Definir(QStringLiteral("borderWidth"), 2);
        estilo.Definir(QStringLiteral("borderRadius"), 4);
    }
    // On an empty face CamadaMaxima gives -1, so the first element gets layer 0.
    novo->DefinirCamada(CamadaMaxima(Lista()) + 1);
    TElemento* e = novo.get();
    Lista().push_back(std::move(novo));
    // Must come before TrocarCampo, which works on the single selected element. That call also
    // registers, so a new field makes one undo step, not two.
    FSelecao = QStringList{e->Id()};
    if (ATipo == TTipoElemento::teCampo)
        TrocarCampo(e->Conteudo());
    else
        Registrar();
    return e;
}

void TEdicao::TrocarCampo(const QString& AConteudo) {
    TElemento* e = Unico();
    if (e == nullptr || e->Tipo() != TTipoElemento::teCampo)
        return;
    FecharGrupo();
    e->DefinirConteudo(AConteudo);
    if (e->Suspenso())
        e->Dados().Definir(QStringLiteral("tituloCampo"), TituloDoCampo(AConteudo));
    // Dividing by the page width in mm turns the suggested width into a page fraction.
    double f = LarguraDoCampo(AConteudo, e->Estilo().Numero(QStringLiteral("fontSize"))) /
               FModelo->LarguraMm();
    f = std::min(f, 0.94);
    f = std::min(f, 1 - e->X());
    // The minimum is applied last and wins over the page edge: a field at X 0.7 gets at most 0.3,
    // but one at 0.99 still gets 0.02 and sticks out.
    e->DefinirLargura(std::max(f, 0.02));
    Registrar();
}

QList<QRectF> TEdicao::Areas() const {
    QList<QRectF> areas;
    for (const TElemento* e : Selecionados())
        areas.append(QRectF(e->X(), e->Y(), e->Largura(), e->Altura()));
    return areas;
}

// AOrigens pairs with the selected elements by index, so the selection must be the one Areas was
// called for; a different count does nothing. Working from the original boxes lets a drag pass its
// total offset each time without accumulating.
void TEdicao::Posicionar(const QList<QRectF>& AOrigens, double ADx, double ADy) {
    const std::vector<TElemento*> selecionados = Selecionados();
    if (selecionados.empty() || selecionados.size() != size_t(AOrigens.size()))
        return;
    double l = AOrigens[0].left(), t = AOrigens[0].top();
    double r = AOrigens[0].right(), b = AOrigens[0].bottom();
    for (const QRectF& area : AOrigens) {
        l = std::min(l, area.left());
        t = std::min(t, area.top());
        r = std::max(r, area.right());
        b = std::max(b, area.bottom());
    }
    // The offset is limited by the bounding box of the group, which keeps the distances between
    // elements. With l 0.1 and r 0.4, a request of 0.8 becomes 0.6 and one of -0.5 becomes -0.1. A
    // group already past an edge is not pulled back, only kept from going further out.
    const double dx = std::max(std::min(-l, 0.0), std::min(ADx, std::max(1 - r, 0.0)));
    const double dy = std::max(std::min(-t, 0.0), std::min(ADy, std::max(1 - b, 0.0)));
    for (size_t i = 0; i < selecionados.size(); ++i) {
        selecionados[i]->DefinirX(AOrigens[qsizetype(i)].left() + dx);
        selecionados[i]->DefinirY(AOrigens[qsizetype(i)].top() + dy);
    }
}

void TEdicao::Mover(double ADx, double ADy) {
    Posicionar(Areas(), ADx, ADy);
    Registrar(QStringLiteral("mover"));
}

void TEdicao::Remover() {
    FecharGrupo();
    TListaElementos& lista = Lista();
    std::erase_if(lista, [this](const std::unique_ptr<TElemento>& AElemento) {
        return FSelecao.contains(AElemento->Id());
    });
    // Cleared after the erase, because the predicate reads the selection.
    FSelecao.clear();
    Registrar();
}

bool TEdicao::Copiar() {
    const std::vector<TElemento*> selecionados = Selecionados();
    if (selecionados.empty())
        return false;
    FCopiados.clear();
    // The clipboard holds copies, so later edits or removal of the originals do not affect it.
    // They keep their ids here; Colar gives each pasted copy a new one.
    for (const TElemento* e : selecionados)
        FCopiados.push_back(e->Copia(e->Id()));
    FColagens = 0;
    return true;
}

void TEdicao::Colar() {
    if (FCopiados.empty())
        return;
    FecharGrupo();
    // Each paste of the same copy lands 0.02 further along, so pastes do not hide one another,
    // until the page edge stops them: with r at 0.97 the second paste moves 0.03 instead of 0.04.
    ++FColagens;
    const double deslocamento = FColagens * 0.02;
    double r = 0, b = 0;
    int z = INT_MAX;
    for (const auto& e : FCopiados) {
        r = std::max(r, e->X() + e->Largura());
        b = std::max(b, e->Y() + e->Altura());
        z = std::min(z, e->Camada());
    }
    const double dx = std::min(deslocamento, std::max(1 - r, 0.0));
    const double dy = std::min(deslocamento, std::max(1 - b, 0.0));
    const int base = CamadaMaxima(Lista()) + 1;
    QStringList colados;
    for (const auto& e : FCopiados) {
        std::unique_ptr<TElemento> copia = e->Copia(TElemento::NovoId());
        copia->DefinirX(e->X() + dx);
        copia->DefinirY(e->Y() + dy);
        // Keeps the relative stacking and puts the lowest copy just above the face: layers 3 and 5
        // pasted over a top layer of 7 become 8 and 10.
        copia->DefinirCamada(e->Camada() + base - z);
        colados.append(copia->Id());
        Lista().push_back(std::move(copia));
    }
    FSelecao = colados;
    Registrar();
}

void TEdicao::Duplicar() {
    if (Copiar())
        Colar();
}

void TEdicao::ParaFrente() {
    const std::vector<TElemento*> selecionados = Selecionados();
    if (selecionados.empty())
        return;
    FecharGrupo();
    int smin = INT_MAX;
    for (const TElemento* e : selecionados)
        smin = std::min(smin, e->Camada());
    const int topo = CamadaMaxima(Lista());
    // The selection keeps its own order and gaps: layers 2 and 4 with a top of 6 become 7 and 9.
    // The top is read before the loop, so raised elements do not push it up.
    for (TElemento* e : selecionados)
        e->DefinirCamada(topo + e->Camada() - smin + 1);
    Registrar();
}

void TEdicao::ParaTras() {
    const std::vector<TElemento*> selecionados = Selecionados();
    if (selecionados.empty())
        return;
    FecharGrupo();
    int smax = INT_MIN;
    for (const TElemento* e : selecionados)
        smax = std::max(smax, e->Camada());
    const int fundo = CamadaMinima(Lista());
    for (TElemento* e : selecionados)
        e->DefinirCamada(fundo + e->Camada() - smax - 1);
    Registrar();
}
