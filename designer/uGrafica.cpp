/*
 * Turns the JSON text of a design into objects that can be edited, and back again. TModeloGrafico
 * splits the text into a root object and two element lists, each TElemento owns its own JSON
 * object, and Json() joins the parts. In between, TAtributos views point straight into those
 * objects; a read that finds no usable value takes one from a shared defaults table without
 * storing it. Constructing a design loads and then normalises it, while restoring a snapshot only
 * loads.
 */
#include "designer/uGrafica.h"

#include "backend/uLote.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// What the code knows of an element type: its stored name, its caption, and the box (fractions of
// the page) and content of a new element. Gravado is read as Latin-1 and Titulo as UTF-8, so
// accented letters belong only in the latter.
struct TDescricaoElemento {
    TTipoElemento Tipo;
    const char* Gravado;
    const char* Titulo;
    double Largura;
    double Altura;
    const char* Conteudo;
};

// Rows must stand in the order of TTipoElemento, because Descricao uses the enumeration value as
// the index. A new type needs its row at the same position.
const TDescricaoElemento CElementos[] = {
    {TTipoElemento::teTexto, "texto", "Texto", 0.5, 0.08, "Texto"},
    {TTipoElemento::teCampo, "campo", "Campo do cadastro", 0.5, 0.08, "{{nome}}"},
    {TTipoElemento::teRetangulo, "retangulo", "Retângulo", 0.3, 0.15, ""},
    {TTipoElemento::teLinha, "linha", "Linha", 0.8, 0.01, ""},
    {TTipoElemento::teLogo, "logo", "Logo da entidade", 0.2, 0.15, "{{logo}}"},
    {TTipoElemento::teImagem, "imagem", "Imagem", 0.2, 0.15, ""},
    {TTipoElemento::teFotoSocio, "fotoSocio", "Foto do sócio", 0.15, 0.25, "{{foto}}"},
    {TTipoElemento::teQrcode, "qrcode", "QR Code", 0.15, 0.2, "{{qrcode}}"},
};

const TDescricaoElemento& Descricao(TTipoElemento ATipo) {
    return CElementos[static_cast<int>(ATipo)];
}

struct TDescricaoModelo {
    const char* Gravado;
    const char* Novo;
};

// Also indexed by enumeration value, so the order must match TTipoModelo. TipoDeModelo loops over
// exactly three rows and must grow with the table.
const TDescricaoModelo CModelos[] = {
    {"carteirinha", "Nova carteirinha"},
    {"fichaMatricula", "Nova ficha de matrícula"},
    {"documentoOficial", "Novo documento"},
};

// Defaults are kept as text so that one table serves both Texto and Numero, which parses them.
// Keys of styles, page and root share it: "tipo" here is the design's default, which is why
// TElemento reads its own "tipo" without this table.
const QHash<QString, QString>& Padroes() {
    static const QHash<QString, QString> padroes{
        {QStringLiteral("fontFamily"), QStringLiteral("Roboto")},
        {QStringLiteral("fontSize"), QStringLiteral("12")},
        {QStringLiteral("lineHeight"), QStringLiteral("1")},
        {QStringLiteral("color"), QStringLiteral("#000000")},
        {QStringLiteral("background"), QStringLiteral("transparent")},
        {QStringLiteral("align"), QStringLiteral("left")},
        {QStringLiteral("verticalAlign"), QStringLiteral("center")},
        {QStringLiteral("borderColor"), QStringLiteral("transparent")},
        {QStringLiteral("opacity"), QStringLiteral("1")},
        {QStringLiteral("tituloFontSize"), QStringLiteral("9")},
        {QStringLiteral("ajusteImagem"), QStringLiteral("conter")},
        {QStringLiteral("larguraMm"), QStringLiteral("210")},
        {QStringLiteral("alturaMm"), QStringLiteral("297")},
        {QStringLiteral("corFundo"), QStringLiteral("#FFFFFF")},
        {QStringLiteral("fundoOpacidade"), QStringLiteral("1")},
        {QStringLiteral("fundoEscala"), QStringLiteral("1")},
        {QStringLiteral("fundoAjuste"), QStringLiteral("cobrir")},
        {QStringLiteral("margemMm"), QStringLiteral("10")},
        {QStringLiteral("margemEsquerdaMm"), QStringLiteral("2")},
        {QStringLiteral("margemDireitaMm"), QStringLiteral("2")},
        {QStringLiteral("espacamentoFacesMm"), QStringLiteral("10")},
        {QStringLiteral("versao"), QStringLiteral("1")},
        {QStringLiteral("tipo"), QStringLiteral("carteirinha")},
    };
    return padroes;
}

// The nine keys of a face's background, in the order they are copied.
const char* const CChavesFundo[] = {"fundoImagem",    "fundoOpacidade", "fundoGiro",
                                    "fundoEscala",    "fundoDeslocX",   "fundoDeslocY",
                                    "fundoEspelharH", "fundoEspelharV", "fundoAjuste"};

// Lives for the whole program, so a read-only view of a missing object has something to point at
// after the call returns.
const TJson& Vazio() {
    static const TJson vazio = TJson::object();
    return vazio;
}

// Unlike TAtributos::Tem, a member that is present but JSON null is found here; callers check the
// type of the result themselves.
const TJson* Membro(const TJson& AObjeto, const char* AChave) {
    if (!AObjeto.is_object())
        return nullptr;
    const auto it = AObjeto.find(AChave);
    return it == AObjeto.end() ? nullptr : &*it;
}

double Limitar(double AValor, double AMinimo, double AMaximo) {
    return std::clamp(AValor, AMinimo, AMaximo);
}

} // namespace

QString TipoGravado(TTipoElemento ATipo) {
    return QString::fromLatin1(Descricao(ATipo).Gravado);
}

QString TipoGravado(TTipoModelo ATipo) {
    return QString::fromLatin1(CModelos[static_cast<int>(ATipo)].Gravado);
}

TTipoElemento TipoDeElemento(const QString& ATexto) {
    const QString texto = ATexto.trimmed();
    for (const TDescricaoElemento& d : CElementos)
        if (texto == QLatin1String(d.Gravado))
            return d.Tipo;
    // The fallback affects only the value returned: an element with an unknown "tipo" behaves as
    // text but keeps its stored name when the design is saved.
    return TTipoElemento::teTexto;
}

TTipoModelo TipoDeModelo(const QString& ATexto) {
    const QString texto = ATexto.trimmed();
    for (int i = 0; i < 3; ++i)
        if (texto == QLatin1String(CModelos[i].Gravado))
            return static_cast<TTipoModelo>(i);
    return TTipoModelo::tmCarteirinha;
}

QString TituloDoTipo(TTipoElemento ATipo) {
    return QString::fromUtf8(Descricao(ATipo).Titulo);
}

QString NomeDoNovo(TTipoModelo ATipo) {
    return QString::fromUtf8(CModelos[static_cast<int>(ATipo)].Novo);
}

QString PadraoDe(const QString& AChave) {
    return Padroes().value(AChave);
}

// --- TAtributos ----------------------------------------------------------------------------

bool TAtributos::Tem(const QString& AChave) const {
    return FObjeto != nullptr && JsonValor(*FObjeto, AChave) != nullptr;
}

// A stored 12 reads as "12" and true as "true"; null, an array or an object falls through to the
// default.
QString TAtributos::Texto(const QString& AChave) const {
    const TJson* v = FObjeto ? JsonValor(*FObjeto, AChave) : nullptr;
    if (v != nullptr) {
        if (v->is_string())
            return JsonParaTexto(v->get_ref<const std::string&>());
        if (v->is_number() || v->is_boolean())
            return JsonParaTexto(v->dump());
    }
    return PadraoDe(AChave);
}

double TAtributos::Numero(const QString& AChave) const {
    const TJson* v = FObjeto ? JsonValor(*FObjeto, AChave) : nullptr;
    if (v != nullptr && v->is_number()) {
        const double n = v->get<double>();
        if (std::isfinite(n))
            return n;
    }
    // Excluding the plain key stops the recursion. A corner without a number takes "borderRadius",
    // and when that is absent too the result is 0, as the table has no default for it.
    if (AChave.startsWith(QLatin1String("borderRadius")) && AChave != QLatin1String("borderRadius"))
        return Numero(QStringLiteral("borderRadius"));
    bool ok = false;
    // The C locale keeps the decimal point independent of the user's settings. "fontSize" yields
    // 12, while a default that is not a number, such as the "#000000" of "color", yields 0.
    const double padrao = QLocale::c().toDouble(PadraoDe(AChave), &ok);
    return ok ? padrao : 0;
}

bool TAtributos::Logico(const QString& AChave) const {
    return FObjeto != nullptr && JsonLogico(*FObjeto, AChave);
}

void TAtributos::Definir(const QString& AChave, const QString& AValor) {
    DefinirJson(AChave, JsonChave(AValor));
}

void TAtributos::Definir(const QString& AChave, double AValor) {
    DefinirJson(AChave, NumeroJson(AValor));
}

void TAtributos::Definir(const QString& AChave, int AValor) {
    DefinirJson(AChave, TJson(AValor));
}

void TAtributos::Definir(const QString& AChave, bool AValor) {
    DefinirJson(AChave, TJson(AValor));
}

// All the Definir overloads end here. A view without an object ignores the write, and a value that
// is not an object is replaced by an empty one first. Since the pair changes place, don't hold
// references to other members of the object across a call.
void TAtributos::DefinirJson(const QString& AChave, TJson AValor) {
    if (FObjeto == nullptr)
        return;
    if (!FObjeto->is_object())
        *FObjeto = TJson::object();
    JsonTrocar(*FObjeto, AChave, std::move(AValor));
}

void TAtributos::Remover(const QString& AChave) {
    if (FObjeto != nullptr && FObjeto->is_object())
        FObjeto->erase(JsonChave(AChave));
}

TJson NumeroJson(double AValor) {
    // JSON has no notation for infinity or NaN, so these are stored as 0.
    if (!std::isfinite(AValor))
        return TJson(0);
    // 0.1234567 becomes 0.123457, and 2.0000001 becomes 2 and is then stored as an integer.
    const double arredondado = std::round(AValor * 1e6) / 1e6;
    // The limit is 2^53, up to which a double holds every whole number exactly; it also keeps the
    // cast within 64 bits.
    if (std::abs(arredondado) < 9007199254740992.0 && arredondado == std::floor(arredondado))
        return TJson(static_cast<std::int64_t>(arredondado));
    return TJson(arredondado);
}

// Walks arrays and objects recursively and replaces values in place. It does not round as
// NumeroJson does: 95.0 becomes 95, but 0.1234567 stays as it is.
void InteirosComoInteiros(TJson& AValor) {
    if (AValor.is_number_float()) {
        const double n = AValor.get<double>();
        if (std::isfinite(n) && std::abs(n) < 9007199254740992.0 && n == std::floor(n))
            AValor = static_cast<std::int64_t>(n);
    } else if (AValor.is_structured()) {
        for (TJson& item : AValor)
            InteirosComoInteiros(item);
    }
}

// --- TElemento -----------------------------------------------------------------------------

TElemento::TElemento(TJson AObjeto) : FObjeto(std::move(AObjeto)) {
    if (!FObjeto.is_object())
        FObjeto = TJson::object();
    // Kept in FTipo from here on; writing "tipo" through Dados() later does not change what Tipo()
    // returns.
    FTipo = TipoDeElemento(JsonTexto(FObjeto, "tipo"));
    // The read-only Estilo() uses at("estilo"), which throws when the key is missing, so every
    // element must leave the constructor with this object.
    const auto estilo = FObjeto.find("estilo");
    if (estilo == FObjeto.end())
        FObjeto["estilo"] = TJson::object();
    else if (!estilo->is_object())
        *estilo = TJson::object();
}

std::unique_ptr<TElemento> TElemento::Novo(TTipoElemento ATipo) {
    const TDescricaoElemento& d = Descricao(ATipo);
    TJson estilo = {{"fontSize", 10}};
    // The default background and border colour are transparent, so without these values a new
    // rectangle or line would not be visible.
    if (ATipo == TTipoElemento::teRetangulo)
        estilo["background"] = "#E3E7ED";
    if (ATipo == TTipoElemento::teLinha) {
        estilo["borderColor"] = "#000000";
        estilo["borderWidth"] = 1;
    }
    TJson objeto = {{"id", JsonChave(NovoId())},
                    {"tipo", d.Gravado},
                    {"tituloCampo", ""},
                    {"estilo", std::move(estilo)},
                    {"x", 0.05},
                    {"y", 0.05},
                    {"largura", d.Largura},
                    {"altura", d.Altura},
                    {"conteudo", d.Conteudo},
                    {"zIndex", 0}};
    return std::make_unique<TElemento>(std::move(objeto));
}

QString TElemento::NovoId() {
    return QStringLiteral("el_") + TLote::NovoId();
}

// Keys the program does not know are copied as well, and so is "zIndex": the copy shares the layer
// of its source until it is given another.
std::unique_ptr<TElemento> TElemento::Copia(const QString& AId) const {
    TJson copia = FObjeto;
    copia["id"] = JsonChave(AId);
    return std::make_unique<TElemento>(std::move(copia));
}

QString TElemento::Id() const {
    return Dados().Texto(QStringLiteral("id"));
}

double TElemento::X() const {
    return Dados().Numero(QStringLiteral("x"));
}
double TElemento::Y() const {
    return Dados().Numero(QStringLiteral("y"));
}
double TElemento::Largura() const {
    return Dados().Numero(QStringLiteral("largura"));
}
double TElemento::Altura() const {
    return Dados().Numero(QStringLiteral("altura"));
}
void TElemento::DefinirX(double AValor) {
    Dados().Definir(QStringLiteral("x"), AValor);
}
void TElemento::DefinirY(double AValor) {
    Dados().Definir(QStringLiteral("y"), AValor);
}
void TElemento::DefinirLargura(double AValor) {
    Dados().Definir(QStringLiteral("largura"), AValor);
}
void TElemento::DefinirAltura(double AValor) {
    Dados().Definir(QStringLiteral("altura"), AValor);
}

int TElemento::Camada() const {
    const double z = Dados().Numero(QStringLiteral("zIndex"));
    // Clamping comes before rounding so that the result fits an int: a stored 1e12 gives
    // 1000000000. Halves round away from zero, so 2.5 gives 3.
    return static_cast<int>(std::lround(Limitar(z, -1e9, 1e9)));
}

void TElemento::DefinirCamada(int AValor) {
    Dados().Definir(QStringLiteral("zIndex"), AValor);
}

QString TElemento::Conteudo() const {
    return Dados().Texto(QStringLiteral("conteudo"));
}

void TElemento::DefinirConteudo(const QString& AValor) {
    Dados().Definir(QStringLiteral("conteudo"), AValor);
}

bool TElemento::TemTexto() const {
    return FTipo == TTipoElemento::teTexto || FTipo == TTipoElemento::teCampo;
}

bool TElemento::Suspenso() const {
    return FTipo == TTipoElemento::teCampo && Estilo().Logico(QStringLiteral("tituloSuspenso"));
}

// --- TModeloGrafico ------------------------------------------------------------------------

TModeloGrafico::TModeloGrafico(const QString& AId, const QString& AJson) : FId(AId) {
    Carregar(AJson);
    Normalizar();
}

std::unique_ptr<TModeloGrafico> TModeloGrafico::Novo(TTipoModelo ATipo, const QString& ATenantId) {
    TJson pagina = {{"corFundo", "#FFFFFF"}, {"fundoVerso", TJson::object()}};
    if (ATipo == TTipoModelo::tmCarteirinha) {
        pagina["larguraMm"] = 95;
        pagina["alturaMm"] = 54;
        pagina["margemMm"] = 2;
        pagina["margemEsquerdaMm"] = 2;
        pagina["margemDireitaMm"] = 2;
        pagina["espacamentoFacesMm"] = 16;
    } else {
        pagina["larguraMm"] = 210;
        pagina["alturaMm"] = 297;
        pagina["margemMm"] = 10;
    }
    // There is no "elementosVerso" key, so the new design starts without a back face.
    const TJson raiz = {{"entidadeId", JsonChave(ATenantId)},
                        {"nome", JsonChave(NomeDoNovo(ATipo))},
                        {"tipo", JsonChave(TipoGravado(ATipo))},
                        {"pagina", std::move(pagina)},
                        {"elementosFrente", TJson::array()},
                        {"criadoEm", JsonChave(Agora())},
                        {"versao", 1}};
    // Going through text gives a new design the same normalisation as a stored one. That is how a
    // form gets its side margins: Normalizar copies the 10 of "margemMm" to both, where the table
    // default would be 2.
    return std::make_unique<TModeloGrafico>(TLote::NovoId(), JsonParaTexto(raiz.dump()));
}

QString TModeloGrafico::Agora() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Replaces the whole content except FId. The old elements are destroyed, so pointers obtained
// earlier from EmOrdem or GetFace must not be used afterwards.
void TModeloGrafico::Carregar(const QString& AJson) {
    FRaiz = JsonLerObjeto(AJson.toUtf8());
    if (!FRaiz.is_object())
        FRaiz = TJson::object();
    const TJson* verso = Membro(FRaiz, "elementosVerso");
    // An empty array still counts as a back face; null, a missing key or another type does not.
    FTemVerso = verso != nullptr && verso->is_array();
    for (TFace face : {TFace::fcFrente, TFace::fcVerso}) {
        const char* chave = face == TFace::fcFrente ? "elementosFrente" : "elementosVerso";
        TListaElementos& lista = GetFace(face);
        lista.clear();
        if (const TJson* itens = Membro(FRaiz, chave); itens != nullptr && itens->is_array())
            for (const TJson& item : *itens)
                if (item.is_object())
                    lista.push_back(std::make_unique<TElemento>(item));
        // From here the elements live only in the lists, so the root cannot hold a stale second
        // copy. The erase must follow the loop, because itens points into FRaiz.
        FRaiz.erase(chave);
    }
}

// Normalising here would alter the snapshot: a border frame the user had moved to a lower layer,
// for example, would jump back to 10000.
void TModeloGrafico::Restaurar(const QString& AJson) {
    Carregar(AJson);
}

// Brings a loaded design to the form the rest of the code expects: first the elements of both
// faces, then the side margins, then the back background.
void TModeloGrafico::Normalizar() {
    for (TFace face : {TFace::fcFrente, TFace::fcVerso}) {
        TListaElementos& lista = GetFace(face);
        for (size_t j = 0; j < lista.size(); ++j) {
            TElemento& e = *lista[j];
            const bool temCamada = e.Dados().Tem(QStringLiteral("zIndex"));
            const QString id = e.Id();
            if (id == QLatin1String("frente_borda") || id == QLatin1String("verso_borda")) {
                e.DefinirCamada(10000);
                TAtributos estilo = e.Estilo();
                // The frame's inside is made transparent so that it does not cover what it
                // surrounds. Its border is at least 2 points: 1 becomes 2, while 3 stays.
                estilo.Definir(QStringLiteral("background"), QStringLiteral("transparent"));
                estilo.Definir(QStringLiteral("borderWidth"),
                               std::max(estilo.Numero(QStringLiteral("borderWidth")), 2.0));
            }
            const QString prefixo = QStringLiteral("mensalidade_col_");
            if (id.startsWith(prefixo)) {
                bool ok = false;
                // At most three characters after the prefix are read, and they must form a number:
                // "mensalidade_col_3" gives 3, and anything unreadable gives 0, which the range
                // check below rejects.
                int n = id.mid(prefixo.size(), 3).toInt(&ok);
                if (!ok)
                    n = 0;
                // Only a column still at its expected place is moved. For n = 3 that is 0.2 + 0.24
                // = 0.44, and the new position is 0.2 + 2 * 0.725 / 9, stored as 0.361111. No new
                // position matches the test again, so a later load leaves the column alone, as it
                // does one placed elsewhere by the user.
                if (n >= 1 && n <= 9 && std::abs(e.X() - (0.2 + 0.08 * n)) <= 0.0001) {
                    e.DefinirX(0.2 + (n - 1) * 0.725 / 9);
                    e.DefinirLargura(0.002);
                    e.DefinirAltura(0.52);
                }
            }
            // Without a layer, list order decides: the fourth element (j = 3) gets 3, or 1003 when
            // its id starts with "rotulo_", which lifts labels above the other elements numbered
            // this way.
            if (!temCamada)
                e.DefinirCamada(static_cast<int>(j) +
                                (id.startsWith(QLatin1String("rotulo_")) ? 1000 : 0));
        }
    }

    TAtributos pagina = Pagina();
    if (pagina.Tem(QStringLiteral("margemMm"))) {
        // A copy, not a reference, because DefinirJson adds members to the same page object while
        // the value is still needed.
        const TJson margem = pagina.Objeto()->at("margemMm");
        // Only a missing side is filled: with "margemMm" 10 and a right margin of 3, the left
        // becomes 10 and the right stays 3.
        for (const char* lado : {"margemEsquerdaMm", "margemDireitaMm"})
            if (!pagina.Tem(QString::fromLatin1(lado)))
                pagina.DefinirJson(QString::fromLatin1(lado), margem);
    }

    // The back background is made from the front's only when the design has none of its own.
    const TJson* verso = Membro(*pagina.Objeto(), "fundoVerso");
    if (verso == nullptr || !verso->is_object()) {
        TJson novo = TJson::object();
        if (!pagina.Texto(QStringLiteral("fundoImagem")).isEmpty())
            for (const char* chave : CChavesFundo)
                if (const TJson* valor = Membro(*pagina.Objeto(), chave))
                    novo[chave] = *valor;
        // Stored even when empty, so the next load finds an object and a picture given to the
        // front later is not carried over to the back.
        pagina.DefinirJson(QStringLiteral("fundoVerso"), std::move(novo));
    }
}

QString TModeloGrafico::Json() const {
    // Works on a copy, as the root kept in memory must stay without the element lists.
    TJson documento = FRaiz;
    for (TFace face : {TFace::fcFrente, TFace::fcVerso}) {
        const char* chave = face == TFace::fcFrente ? "elementosFrente" : "elementosVerso";
        // FTemVerso decides, not the list: elements put in the back list are written only if the
        // design was loaded with a back face or CriarVerso was called.
        if (face == TFace::fcVerso && !FTemVerso) {
            documento[chave] = nullptr;
            continue;
        }
        TJson itens = TJson::array();
        for (const auto& e : GetFace(face))
            itens.push_back(e->Objeto());
        documento[chave] = std::move(itens);
    }
    InteirosComoInteiros(documento);
    return JsonParaTexto(documento.dump());
}

QString TModeloGrafico::Nome() const {
    return Raiz().Texto(QStringLiteral("nome"));
}

TTipoModelo TModeloGrafico::Tipo() const {
    return TipoDeModelo(Raiz().Texto(QStringLiteral("tipo")));
}

TAtributos TModeloGrafico::Pagina() {
    auto it = FRaiz.find("pagina");
    if (it == FRaiz.end() || !it->is_object()) {
        FRaiz["pagina"] = TJson::object();
        // Adding the key can invalidate the iterator, so it is looked up again.
        it = FRaiz.find("pagina");
    }
    return TAtributos::De(*it);
}

const TAtributos TModeloGrafico::Pagina() const {
    const TJson* pagina = Membro(FRaiz, "pagina");
    // A missing page is read through the shared empty object: each key gives its default and the
    // design is not changed.
    return TAtributos::DeLeitura(pagina != nullptr && pagina->is_object() ? *pagina : Vazio());
}

TAtributos TModeloGrafico::Fundo(TFace AFace) {
    // The page must exist before "fundoVerso" is sought in it, and Pagina() creates it if needed.
    // Creating "fundoVerso" changes the page object, so views into its members taken earlier may
    // no longer be valid.
    TAtributos pagina = Pagina();
    if (AFace == TFace::fcFrente)
        return pagina;
    TJson& objeto = *pagina.Objeto();
    auto it = objeto.find("fundoVerso");
    if (it == objeto.end() || !it->is_object()) {
        objeto["fundoVerso"] = TJson::object();
        it = objeto.find("fundoVerso");
    }
    return TAtributos::De(*it);
}

const TAtributos TModeloGrafico::Fundo(TFace AFace) const {
    const TAtributos pagina = Pagina();
    if (AFace == TFace::fcFrente)
        return pagina;
    const TJson* verso = Membro(*pagina.Objeto(), "fundoVerso");
    return TAtributos::DeLeitura(verso != nullptr && verso->is_object() ? *verso : Vazio());
}

bool TModeloGrafico::VersoImprimivel() const {
    return FTemVerso && (!FVerso.empty() ||
                         !Fundo(TFace::fcVerso).Texto(QStringLiteral("fundoImagem")).isEmpty());
}

double TModeloGrafico::LarguraMm() const {
    // A missing width gives the default 210 and a stored 0 gives 10, so the result is never zero
    // or negative.
    return Limitar(Pagina().Numero(QStringLiteral("larguraMm")), 10, 1000);
}

double TModeloGrafico::AlturaMm() const {
    return Limitar(Pagina().Numero(QStringLiteral("alturaMm")), 10, 1000);
}

std::vector<TElemento*> TModeloGrafico::EmOrdem(TFace AFace) const {
    std::vector<TElemento*> ordem;
    for (const auto& e : GetFace(AFace))
        ordem.push_back(e.get());
    // Stability matters because equal layers are common: layers 5, 0, 5 come out as second, first,
    // third. The pointers are valid only while the elements stay in the face's list.
    std::stable_sort(ordem.begin(), ordem.end(), [](const TElemento* A, const TElemento* B) {
        return A->Camada() < B->Camada();
    });
    return ordem;
}

QStringList TModeloGrafico::Imagens() const {
    QStringList imagens;
    auto incluir = [&imagens](const QString& AEndereco) {
        if (!AEndereco.isEmpty() && !imagens.contains(AEndereco))
            imagens << AEndereco;
    };
    for (TFace face : {TFace::fcFrente, TFace::fcVerso}) {
        incluir(Fundo(face).Texto(QStringLiteral("fundoImagem")));
        // Only teImagem holds an address as its content; a new logo or photo element holds a
        // placeholder such as "{{logo}}", which cannot be fetched.
        for (const auto& e : GetFace(face))
            if (e->Tipo() == TTipoElemento::teImagem)
                incluir(e->Conteudo());
    }
    return imagens;
}
