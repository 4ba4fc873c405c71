/*
 * Reads and writes JSON under one set of forgiving rules: a key that is absent, null or of a kind
 * that does not fit yields an empty text, 0, false or nullptr instead of an exception. The lookups
 * end in two helpers, one per key type, and the typed readers build on them. Parsing has two
 * stages: a quick reader tries first, and when it gives up the library's parser reads the same
 * bytes again from the start. The pointers handed out lie inside the caller's value and last while
 * it lives unchanged.
 */
#include "backend/uJson.h"

#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// The lookups by a key written in code, without a round trip through QString.
const TJson* Valor(const TJson& AObjeto, const char* AChave) {
    if (!AObjeto.is_object())
        return nullptr;
    const auto it = AObjeto.find(AChave);
    if (it == AObjeto.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A nullptr from a lookup gives "". Containers stop here too, so dump below meets plain values:
// 12.5 gives "12.5" and true gives "true".
QString Texto(const TJson* AValor) {
    if (AValor == nullptr || AValor->is_object() || AValor->is_array())
        return {};
    // Strings bypass dump, which would wrap them in quotes and escape their contents.
    if (AValor->is_string())
        return JsonParaTexto(AValor->get_ref<const std::string&>()).trimmed();
    return JsonParaTexto(AValor->dump()).trimmed();
}

} // namespace

const TJson* JsonValor(const TJson& AObjeto, const QString& AChave) {
    if (!AObjeto.is_object())
        return nullptr;
    const auto it = AObjeto.find(JsonChave(AChave));
    if (it == AObjeto.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString JsonTexto(const TJson& AObjeto, const QString& AChave) {
    return Texto(JsonValor(AObjeto, AChave));
}

// A blank text does not count as found: with {"a":" ","b":"x"} and the keys a, b the result is
// "x".
QString JsonPrimeiroTexto(const TJson& AObjeto, const QStringList& AChaves) {
    for (const QString& chave : AChaves) {
        QString texto = JsonTexto(AObjeto, chave);
        if (!texto.isEmpty())
            return texto;
    }
    return {};
}

QString JsonTexto(const TJson& AObjeto, const char* AChave) {
    return Texto(Valor(AObjeto, AChave));
}

QString JsonPrimeiroTexto(const TJson& AObjeto, std::initializer_list<const char*> AChaves) {
    for (const char* chave : AChaves) {
        QString texto = JsonTexto(AObjeto, chave);
        if (!texto.isEmpty())
            return texto;
    }
    return {};
}

// Stops at the first key whose value is not null, even if its text is empty: {"a":"","b":"x"} with
// the keys a, b gives "". An emptied field thus wins over the keys after it.
QString JsonTextoPresente(const TJson& AObjeto, const QStringList& AChaves) {
    for (const QString& chave : AChaves) {
        if (JsonValor(AObjeto, chave) != nullptr)
            return JsonTexto(AObjeto, chave);
    }
    return {};
}

double JsonNumero(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    if (v == nullptr)
        return 0;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        // Invariant: "." as decimal separator, no thousands separator ("12,5" does not convert).
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        // Text such as "inf" can convert with ok set, so the finite check turns it into 0. " 12.5
        // " gives 12.5 and "1,234" gives 0.
        const double n = c.toDouble(JsonParaTexto(v->get_ref<const std::string&>()).trimmed(), &ok);
        return ok && std::isfinite(n) ? n : 0;
    }
    return 0;
}

// Nothing is coerced: the text "true" and the number 1 both read as false.
bool JsonLogico(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    return v != nullptr && v->is_boolean() && v->get<bool>();
}

// Order, repeats and empty strings are kept: ["Admin ", 7, ""] gives "admin" and "".
QStringList JsonTextos(const TJson& AObjeto, const QString& AChave) {
    QStringList textos;
    const TJson* v = JsonValor(AObjeto, AChave);
    if (v == nullptr || !v->is_array())
        return textos;
    for (const TJson& item : *v) {
        if (item.is_string())
            textos.append(JsonParaTexto(item.get_ref<const std::string&>()).trimmed().toLower());
    }
    return textos;
}

const TJson* JsonObjeto(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    return v != nullptr && v->is_object() ? v : nullptr;
}

const TJson* JsonObjeto(const TJson& AObjeto, const char* AChave) {
    const TJson* v = Valor(AObjeto, AChave);
    return v != nullptr && v->is_object() ? v : nullptr;
}

// Erasing first is what moves the key to the end; assigning alone would leave it in its old place.
// The erase shifts the later members, so pointers taken from AObjeto earlier must not be used
// after this call. A null AObjeto becomes an object, while any other non-object makes erase throw.
void JsonTrocar(TJson& AObjeto, const QString& AChave, TJson AValor) {
    if (AObjeto.is_null())
        AObjeto = TJson::object();
    const std::string chave = JsonChave(AChave);
    AObjeto.erase(chave);
    AObjeto[chave] = std::move(AValor);
}

std::string JsonChave(const QString& ATexto) {
    return ATexto.toStdString();
}

QString JsonParaTexto(const std::string& ATexto) {
    return QString::fromStdString(ATexto);
}

namespace {

// A recursive-descent reader for the answers of the store: it builds the same value the
// library's parser builds, without its per-character bookkeeping. On anything it does not
// handle itself (\u escapes, a byte order mark, deep nesting, a fraction out of range) or
// anything malformed it gives up, and the library's parser decides.
class TLeitorJson {
public:
    // Borrows the bytes, which must outlive the reader. Reading them as unsigned keeps values from
    // 0x80 up positive, as the range tests and the table index need.
    TLeitorJson(const char* AInicio, const char* AFim)
        : FPos(reinterpret_cast<const unsigned char*>(AInicio)),
          FFim(reinterpret_cast<const unsigned char*>(AFim)) {}

    // Good for one call, since FPos is not rewound. Bytes left after the value make the read fail,
    // and on false AValor may be half filled and must be thrown away.
    bool Ler(TJson& AValor) {
        Espacos();
        if (!Valor(AValor, 0))
            return false;
        Espacos();
        return FPos == FFim;
    }

private:
    void Espacos() {
        while (FPos != FFim && (*FPos == ' ' || *FPos == '\n' || *FPos == '\r' || *FPos == '\t'))
            ++FPos;
    }

    bool Consumir(unsigned char ACaractere) {
        if (FPos == FFim || *FPos != ACaractere)
            return false;
        ++FPos;
        return true;
    }

    // Expects FPos on the first byte of the value, with white space already skipped. AProfundidade
    // counts the containers around it, 0 for the root.
    bool Valor(TJson& AValor, int AProfundidade) {
        if (FPos == FFim)
            return false;
        switch (*FPos) {
        case '{':
            return Objeto(AValor, AProfundidade);
        case '[':
            return Lista(AValor, AProfundidade);
        case '"':
            AValor = TJson::value_t::string;
            return Texto(AValor.get_ref<std::string&>());
        case 't':
            AValor = true;
            return Palavra("true");
        case 'f':
            AValor = false;
            return Palavra("false");
        case 'n':
            AValor = nullptr;
            return Palavra("null");
        default:
            return Numero(AValor);
        }
    }

    bool Objeto(TJson& AValor, int AProfundidade) {
        // Each level uses more of the call stack, hence the cap. The root is level 0, so 257
        // nested containers pass and one more fails.
        if (AProfundidade > 256)
            return false;
        ++FPos;
        AValor = TJson::value_t::object;
        auto& membros = AValor.get_ref<TJson::object_t&>();
        Espacos();
        if (Consumir('}'))
            return true;
        // Most objects of an answer are documents of a few fields.
        membros.reserve(8);
        std::string chave;
        for (;;) {
            Espacos();
            // The buffer is reused for each key and Texto appends, so without this the second key
            // would begin with the first.
            chave.clear();
            if (!Texto(chave))
                return false;
            Espacos();
            if (!Consumir(':'))
                return false;
            Espacos();
            // As the library does: a repeated key keeps its first place and its last value.
            if (!Valor(membros[chave], AProfundidade + 1))
                return false;
            Espacos();
            // After a comma the loop needs another key, and Texto insists on a quote, so {"a":1,}
            // fails.
            if (Consumir(','))
                continue;
            return Consumir('}');
        }
    }

    bool Lista(TJson& AValor, int AProfundidade) {
        if (AProfundidade > 256)
            return false;
        ++FPos;
        AValor = TJson::value_t::array;
        auto& itens = AValor.get_ref<TJson::array_t&>();
        Espacos();
        if (Consumir(']'))
            return true;
        for (;;) {
            Espacos();
            // Adds a null element and fills it in place. The reference from back() holds because
            // itens grows again only after Valor returns.
            itens.emplace_back();
            if (!Valor(itens.back(), AProfundidade + 1))
                return false;
            Espacos();
            if (Consumir(','))
                continue;
            return Consumir(']');
        }
    }

    bool Palavra(std::string_view APalavra) {
        // The length is tested first so that the view cannot run past FFim. In truex the word
        // matches, and the caller then fails on the x.
        if (static_cast<std::size_t>(FFim - FPos) < APalavra.size() ||
            std::string_view(reinterpret_cast<const char*>(FPos), APalavra.size()) != APalavra)
            return false;
        FPos += APalavra.size();
        return true;
    }

    // Bytes of one valid UTF-8 sequence at FPos (the ranges the library accepts), 0 if none.
    int Utf8() const {
        const auto resta = FFim - FPos;
        auto seguinte = [&](int AIndice, unsigned char ADe, unsigned char AAte) {
            return AIndice < resta && FPos[AIndice] >= ADe && FPos[AIndice] <= AAte;
        };
        const unsigned char c = *FPos;
        // The range of the second byte narrows after some lead bytes: E0 and F0 shut out overlong
        // forms, ED the surrogates, and F4 anything above U+10FFFF. C3 A9 gives 2, while C0
        // matches no case and gives 0.
        if (c >= 0xC2 && c <= 0xDF)
            return seguinte(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0)
            return seguinte(1, 0xA0, 0xBF) && seguinte(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return seguinte(1, 0x80, 0xBF) && seguinte(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xED)
            return seguinte(1, 0x80, 0x9F) && seguinte(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0)
            return seguinte(1, 0x90, 0xBF) && seguinte(2, 0x80, 0xBF) && seguinte(3, 0x80, 0xBF)
                       ? 4
                       : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return seguinte(1, 0x80, 0xBF) && seguinte(2, 0x80, 0xBF) && seguinte(3, 0x80, 0xBF)
                       ? 4
                       : 0;
        if (c == 0xF4)
            return seguinte(1, 0x80, 0x8F) && seguinte(2, 0x80, 0xBF) && seguinte(3, 0x80, 0xBF)
                       ? 4
                       : 0;
        return 0;
    }

    // Appends the decoded text to ASaida and leaves FPos after the closing quote. Plain bytes are
    // copied a run at a time; the rest of the loop deals with whatever ended the run.
    bool Texto(std::string& ASaida) {
        if (!Consumir('"'))
            return false;
        for (;;) {
            const unsigned char* inicio = FPos;
            while (FPos != FFim && Simples[*FPos])
                ++FPos;
            ASaida.append(reinterpret_cast<const char*>(inicio),
                          static_cast<std::size_t>(FPos - inicio));
            if (FPos == FFim || *FPos < 0x20)
                return false;
            if (*FPos == '"') {
                ++FPos;
                return true;
            }
            if (*FPos == '\\') {
                if (++FPos == FFim)
                    return false;
                char c;
                switch (*FPos) {
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                case '/': c = '/'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                default: return false; // \u and anything else: the library's parser
                }
                ASaida += c;
                ++FPos;
                continue;
            }
            const int n = Utf8();
            if (n == 0)
                return false;
            ASaida.append(reinterpret_cast<const char*>(FPos), static_cast<std::size_t>(n));
            FPos += n;
        }
    }

    // The library's grammar and kinds: an integer that fits is unsigned (no sign) or signed,
    // anything else a double, rounded to nearest.
    bool Numero(TJson& AValor) {
        // The grammar is checked by hand before from_chars runs, because from_chars is looser than
        // JSON and would take 007 or a bare "1." without complaint.
        const unsigned char* inicio = FPos;
        auto digitos = [&] {
            const unsigned char* de = FPos;
            while (FPos != FFim && *FPos >= '0' && *FPos <= '9')
                ++FPos;
            return FPos - de;
        };
        const bool negativo = Consumir('-');
        const unsigned char* inteiro = FPos;
        const auto n = digitos();
        // A leading zero must be the only digit before the point: 0 and 0.5 pass, while 01 and -.5
        // fail.
        if (n == 0 || (n > 1 && *inteiro == '0'))
            return false;
        bool fracao = false;
        if (Consumir('.')) {
            fracao = true;
            if (digitos() == 0)
                return false;
        }
        if (Consumir('e') || Consumir('E')) {
            fracao = true;
            if (!Consumir('+'))
                Consumir('-');
            if (digitos() == 0)
                return false;
        }
        const char* de = reinterpret_cast<const char*>(inicio);
        const char* ate = reinterpret_cast<const char*>(FPos);
        // An exponent also sets fracao, so 1e2 becomes the double 100. An integer beyond 64 bits
        // falls through to the double below: 18446744073709551615 stays unsigned, and one more
        // becomes about 1.8e19.
        if (!fracao) {
            if (negativo) {
                std::int64_t v = 0;
                const auto r = std::from_chars(de, ate, v);
                if (r.ec == std::errc() && r.ptr == ate) {
                    AValor = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                const auto r = std::from_chars(de, ate, v);
                if (r.ec == std::errc() && r.ptr == ate) {
                    AValor = v;
                    return true;
                }
            }
        }
        double v = 0;
        const auto r = std::from_chars(de, ate, v);
        if (r.ec != std::errc() || r.ptr != ate || !std::isfinite(v))
            return false;
        AValor = v;
        return true;
    }

    // Bytes copied as they are inside a string: printable ASCII but the quote and backslash.
    static constexpr auto Simples = [] {
        std::array<bool, 256> t{};
        for (int c = 0x20; c < 0x80; ++c)
            t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return t;
    }();

    const unsigned char* FPos;
    const unsigned char* FFim;
};

} // namespace

TJson JsonLerObjeto(const QByteArray& ABytes) {
    {
        TJson raiz;
        // When the reader succeeds its answer is final: a well-formed array or scalar gives null
        // with no second parse. When it gives up, the half-filled raiz is destroyed with this
        // block before the library starts.
        if (TLeitorJson(ABytes.cbegin(), ABytes.cend()).Ler(raiz))
            return raiz.is_object() ? std::move(raiz) : TJson();
    }
    // The last argument turns parse exceptions off, so malformed or empty input comes back as a
    // discarded value.
    TJson raiz = TJson::parse(ABytes.cbegin(), ABytes.cend(), nullptr, false);
    if (raiz.is_discarded() || !raiz.is_object())
        return TJson();
    return raiz;
}

QByteArray JsonEscrever(const TJson& AValor) {
    // Replace keeps a stray invalid UTF-8 byte from aborting a whole request.
    const std::string texto = AValor.dump(-1, ' ', false, TJson::error_handler_t::replace);
    return QByteArray(texto.data(), static_cast<qsizetype>(texto.size()));
}
