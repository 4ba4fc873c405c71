#pragma once

// The design of a member ID card, registration form or official document: one JSON document
// shared with the companion mobile app, so its keys, values and units are an exchange format.
// The classes here are thin views that read and write straight into the JSON objects; keys the
// desktop does not know survive a load and a save unchanged. Positions and sizes of elements
// are fractions of the page; font sizes, borders, radii and spacings are points; page sizes
// and margins are millimetres.

#include "backend/uJson.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum class TTipoElemento {
    teTexto,
    teCampo,
    teRetangulo,
    teLinha,
    teLogo,
    teImagem,
    teFotoSocio,
    teQrcode,
};

enum class TTipoModelo {
    tmCarteirinha,
    tmFicha,
    tmOficial,
};

enum class TFace {
    fcFrente,
    fcVerso,
};

// The stored "tipo" values, and the reverse: trimmed, exact and case-sensitive; an unknown or
// missing value is the first member of the enumeration.
QString TipoGravado(TTipoElemento ATipo);
QString TipoGravado(TTipoModelo ATipo);
TTipoElemento TipoDeElemento(const QString& ATexto);
TTipoModelo TipoDeModelo(const QString& ATexto);
// "Texto", "Campo do cadastro", ...
QString TituloDoTipo(TTipoElemento ATipo);
// The name given to a new design: "Nova carteirinha", ...
QString NomeDoNovo(TTipoModelo ATipo);

// The value of a key in the defaults table (empty when the key has none): what reading an
// absent or null key as text or number yields.
QString PadraoDe(const QString& AChave);

// Typed access with defaults to one JSON object (an element, its "estilo", the page). Not
// owning; valid while the object lives and no key is added to or removed from the object that
// holds it (a parent's change may move it).
class TAtributos {
public:
    TAtributos() = default;
    static TAtributos De(TJson& AObjeto) { return TAtributos(&AObjeto); }
    // A read-only view: writing through the const object is not possible.
    static const TAtributos DeLeitura(const TJson& AObjeto) {
        return TAtributos(const_cast<TJson*>(&AObjeto));
    }

    // Present and not null.
    bool Tem(const QString& AChave) const;
    // A string as it is (not trimmed); a number or boolean as its JSON text; else the default
    // of the key, else empty.
    QString Texto(const QString& AChave) const;
    // A JSON number; else, for one corner's "borderRadius…" key, Numero("borderRadius"); else
    // the key's default; else 0. A number stored as a string counts as absent.
    double Numero(const QString& AChave) const;
    // True only for a JSON true.
    bool Logico(const QString& AChave) const;

    // Each replaces the pair, which moves to the end of the object. A number is stored rounded
    // to 6 decimal places, as a JSON integer when the result is whole.
    void Definir(const QString& AChave, const QString& AValor);
    void Definir(const QString& AChave, const char* AValor) {
        Definir(AChave, QString::fromUtf8(AValor));
    }
    void Definir(const QString& AChave, double AValor);
    void Definir(const QString& AChave, int AValor);
    void Definir(const QString& AChave, bool AValor);
    // The raw value (any JSON), moved to the end.
    void DefinirJson(const QString& AChave, TJson AValor);
    void Remover(const QString& AChave);

    TJson* Objeto() const { return FObjeto; }

private:
    explicit TAtributos(TJson* AObjeto) : FObjeto(AObjeto) {}
    TJson* FObjeto = nullptr;
};

// A number as stored: rounded to 6 decimal places, a JSON integer when whole.
TJson NumeroJson(double AValor);

// One element of a face; owns its JSON object.
class TElemento {
public:
    // Takes the object (an object is expected; anything else becomes an empty one); reads
    // "tipo" once; adds an empty "estilo" when there is no "estilo" object.
    explicit TElemento(TJson AObjeto);

    // A new element of the type with the default box, content and style.
    static std::unique_ptr<TElemento> Novo(TTipoElemento ATipo);
    // "el_" followed by 32 lowercase hexadecimal digits.
    static QString NovoId();
    // A deep copy with "id" replaced.
    std::unique_ptr<TElemento> Copia(const QString& AId) const;

    QString Id() const;
    TTipoElemento Tipo() const { return FTipo; }
    double X() const;
    double Y() const;
    double Largura() const;
    double Altura() const;
    void DefinirX(double AValor);
    void DefinirY(double AValor);
    void DefinirLargura(double AValor);
    void DefinirAltura(double AValor);
    // "zIndex" rounded to an integer; stored as an integer.
    int Camada() const;
    void DefinirCamada(int AValor);
    QString Conteudo() const;
    void DefinirConteudo(const QString& AValor);

    TAtributos Dados() { return TAtributos::De(FObjeto); }
    const TAtributos Dados() const { return TAtributos::DeLeitura(FObjeto); }
    TAtributos Estilo() { return TAtributos::De(FObjeto["estilo"]); }
    const TAtributos Estilo() const { return TAtributos::DeLeitura(FObjeto.at("estilo")); }

    QString TituloDoTipo() const { return ::TituloDoTipo(FTipo); }
    // teTexto and teCampo.
    bool TemTexto() const;
    // A teCampo drawn as a framed box with a floating caption.
    bool Suspenso() const;

    const TJson& Objeto() const { return FObjeto; }

private:
    TJson FObjeto;
    TTipoElemento FTipo;
};

using TListaElementos = std::vector<std::unique_ptr<TElemento>>;

class TModeloGrafico {
public:
    // Loads AJson (text that is not a JSON object gives an empty design) and normalises it.
    TModeloGrafico(const QString& AId, const QString& AJson);
    TModeloGrafico(const TModeloGrafico&) = delete;
    TModeloGrafico& operator=(const TModeloGrafico&) = delete;

    // A new design of the type for the tenant, with a new 32-hex-digit id.
    static std::unique_ptr<TModeloGrafico> Novo(TTipoModelo ATipo, const QString& ATenantId);
    // The current local time as yyyy-mm-ddThh:nn:ss.zzz.
    static QString Agora();

    // The document to store: the root, then "elementosFrente" and "elementosVerso" (null
    // without a back face). Whole numbers are written as JSON integers.
    QString Json() const;
    // Reloads from a snapshot without normalising.
    void Restaurar(const QString& AJson);

    const QString& Id() const { return FId; }
    QString Nome() const;
    TTipoModelo Tipo() const;
    bool TemVerso() const { return FTemVerso; }

    TAtributos Raiz() { return TAtributos::De(FRaiz); }
    const TAtributos Raiz() const { return TAtributos::DeLeitura(FRaiz); }
    // The "pagina" object; the writable view creates it when missing.
    TAtributos Pagina();
    const TAtributos Pagina() const;
    // The background keys of a face: the page itself for the front, "pagina.fundoVerso" for
    // the back (the writable view creates it when missing).
    TAtributos Fundo(TFace AFace);
    const TAtributos Fundo(TFace AFace) const;

    void CriarVerso() { FTemVerso = true; }
    // A back face with at least one element or a background picture.
    bool VersoImprimivel() const;
    // The page size, clamped to 10..1000 mm.
    double LarguraMm() const;
    double AlturaMm() const;

    // The face's elements by layer, equal layers in face-list order (not owning).
    std::vector<TElemento*> EmOrdem(TFace AFace) const;
    // The distinct image addresses the design needs: front background, front pictures, back
    // background, back pictures (the back's even without a back face).
    QStringList Imagens() const;

    TListaElementos& GetFace(TFace AFace) { return AFace == TFace::fcFrente ? FFrente : FVerso; }
    const TListaElementos& GetFace(TFace AFace) const {
        return AFace == TFace::fcFrente ? FFrente : FVerso;
    }

private:
    void Carregar(const QString& AJson);
    void Normalizar();

    QString FId;
    TJson FRaiz;
    TListaElementos FFrente;
    TListaElementos FVerso;
    bool FTemVerso = false;
};

// Every float that holds a whole number, anywhere in AValor, becomes a JSON integer.
void InteirosComoInteiros(TJson& AValor);
