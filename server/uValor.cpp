/*
 * Validates slash-separated paths, parses JSON request bodies without letting any number change,
 * and turns JSON values into byte strings whose byte order is the order of the values. LerCaminho
 * does the checking for both stricter path readers, which only add a test of the path's kind.
 * LerCorpo parses first and then walks the same text again, because the parsed tree no longer
 * shows how a number was written. ChaveOrdenavel fills one buffer recursively. No state survives
 * between calls, and refused input ends in a thrown ErroArgumento.
 */
#include "server/uValor.h"

#include "server/uErros.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zuvi {

// Drops the id and the slash before it by length, so with id "7" the text "tenants/a/notas/7"
// gives "tenants/a/notas". The id must have the same length as in Texto, which is why segments
// have to stay undecoded. A path that is not a document gives an empty string.
std::string TCaminho::Colecao() const {
    if (!Documento())
        return {};
    return Texto.substr(0, Texto.size() - Id().size() - 1);
}

// Empty when the path does not lie under "tenants", so callers must handle that case.
std::string TCaminho::Tenant() const {
    if (Segmentos.size() >= 2 && Segmentos[0] == "tenants")
        return Segmentos[1];
    return {};
}

std::string TCaminho::Area() const {
    if (Segmentos.size() >= 3 && Segmentos[0] == "tenants")
        return Segmentos[2];
    return {};
}

// Accepts empty text. Each lead byte sets how many continuation bytes must follow, and the code
// point is rebuilt six bits at a time.
bool Utf8Valido(std::string_view ATexto) {
    std::size_t i = 0, n = ATexto.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(ATexto[i]);
        std::size_t extra;
        std::uint32_t ponto;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            ponto = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            ponto = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            ponto = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the text is invalid.
            if (i + k >= n)
                return false;
            auto d = static_cast<unsigned char>(ATexto[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            ponto = (ponto << 6) | (d & 0x3F);
        }
        // Smallest code point allowed for each count of extra bytes. It rejects overlong forms: C0
        // 80 decodes to 0, below 0x80. The surrogates D800 to DFFF and values above 10FFFF are
        // refused as well.
        static const std::uint32_t minimo[] = {0, 0x80, 0x800, 0x10000};
        if (ponto < minimo[extra] || ponto > 0x10FFFF || (ponto >= 0xD800 && ponto <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {

int ValorHex(char ACaractere) {
    if (ACaractere >= '0' && ACaractere <= '9')
        return ACaractere - '0';
    if (ACaractere >= 'a' && ACaractere <= 'f')
        return ACaractere - 'a' + 10;
    if (ACaractere >= 'A' && ACaractere <= 'F')
        return ACaractere - 'A' + 10;
    return -1;
}

// Decodes percent escapes in a single pass; an incomplete or non-hex escape stays as literal text.
// The result serves only for checking a segment, never for storing it.
std::string Decodificado(std::string_view ASegmento) {
    std::string r;
    for (std::size_t i = 0; i < ASegmento.size(); ++i) {
        if (ASegmento[i] == '%' && i + 2 < ASegmento.size() && ValorHex(ASegmento[i + 1]) >= 0 &&
            ValorHex(ASegmento[i + 2]) >= 0) {
            r += static_cast<char>(ValorHex(ASegmento[i + 1]) * 16 + ValorHex(ASegmento[i + 2]));
            i += 2;
        } else {
            r += ASegmento[i];
        }
    }
    return r;
}

// Builds an error text that can be shown: at most 200 bytes of the path, with control characters
// turned into "?". The cut may split a multi-byte character, and then the whole sample gives way
// to the placeholder.
[[noreturn]] void Recusar(std::string_view ATexto, const char* AMotivo) {
    std::string amostra(ATexto.substr(0, 200));
    if (!Utf8Valido(amostra))
        amostra = "(texto inválido)";
    for (char& c : amostra)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    throw ErroArgumento("Caminho inválido (" + std::string(AMotivo) + "): " + amostra);
}

} // namespace

TCaminho LerCaminho(std::string_view ATexto) {
    if (ATexto.empty())
        Recusar(ATexto, "vazio");
    if (ATexto.size() > 1500)
        Recusar(ATexto, "longo demais");
    if (!Utf8Valido(ATexto))
        Recusar(ATexto, "não é UTF-8");
    TCaminho c;
    c.Texto = std::string(ATexto);
    std::size_t inicio = 0;
    while (true) {
        std::size_t barra = ATexto.find('/', inicio);
        std::string_view s = ATexto.substr(
            inicio, barra == std::string_view::npos ? std::string_view::npos : barra - inicio);
        // Catches a leading, trailing or doubled slash: for "a/" the last round starts at the end
        // of the text and finds an empty segment.
        if (s.empty())
            Recusar(ATexto, "segmento vazio");
        for (char ch : s) {
            auto u = static_cast<unsigned char>(ch);
            if (u < 0x20 || u == 0x7f)
                Recusar(ATexto, "caractere de controle");
            if (ch == '\\')
                Recusar(ATexto, "barra invertida");
        }
        // The decoded form is tested so that "%2e%2e" is refused like ".." and "%2F" cannot hide a
        // separator inside a segment.
        std::string d = Decodificado(s);
        if (d == "." || d == ".." || d.find('/') != std::string::npos ||
            d.find('\\') != std::string::npos)
            Recusar(ATexto, "segmento proibido");
        // The segment is kept as written, still escaped, so the segments joined by slashes give
        // back Texto.
        c.Segmentos.emplace_back(s);
        if (barra == std::string_view::npos)
            break;
        inicio = barra + 1;
    }
    return c;
}

TCaminho LerCaminhoDocumento(std::string_view ATexto) {
    TCaminho c = LerCaminho(ATexto);
    if (!c.Documento())
        Recusar(ATexto, "não é um documento");
    return c;
}

TCaminho LerCaminhoColecao(std::string_view ATexto) {
    TCaminho c = LerCaminho(ATexto);
    if (c.Documento())
        Recusar(ATexto, "não é uma coleção");
    return c;
}

namespace {

// Strings end with 00 01; a zero byte inside is written 00 FF, so a prefix sorts first.
void Texto(std::string& AChave, const std::string& ATexto) {
    // "a" becomes 61 00 01, and "a" followed by a zero byte becomes 61 00 FF 00 01, which sorts
    // after it.
    for (char c : ATexto) {
        AChave += c;
        if (c == '\0')
            AChave += '\xFF';
    }
    AChave += '\0';
    AChave += '\x01';
}

// The first byte is a type tag, so values of different types sort by tag: null, false, true,
// numbers, strings, arrays, objects. Changing a tag changes the order and makes new keys
// incomparable with older ones.
void Acrescentar(std::string& AChave, const TJson& AValor) {
    switch (AValor.type()) {
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        AChave += '\x05';
        return;
    case TJson::value_t::boolean:
        AChave += AValor.get<bool>() ? '\x11' : '\x10';
        return;
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
    case TJson::value_t::number_float: {
        double d = AValor.get<double>();
        if (d == 0)
            d = 0; // -0 sorts with 0
        // An integer a double cannot hold: the largest double below it, then the distance
        // (under 2^12), so that neighbouring integers neither tie nor match each other.
        unsigned resto = 0;
        if (!AValor.is_number_float()) {
            const long double exato = AValor.is_number_unsigned()
                                          ? static_cast<long double>(AValor.get<std::uint64_t>())
                                          : static_cast<long double>(AValor.get<std::int64_t>());
            // The conversion to double may round up, so it is stepped back to keep the distance
            // non-negative. 9007199254740995 rounds to ...996, is stepped down to ...994 and
            // leaves 1. This relies on a long double that holds 64-bit integers exactly.
            if (static_cast<long double>(d) > exato)
                d = std::nextafter(d, -HUGE_VAL);
            resto = static_cast<unsigned>(exato - static_cast<long double>(d));
        }
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // Makes the bits sort as unsigned: positives get the top bit set, negatives are inverted
        // whole because a larger magnitude must sort lower. 1.0 goes from 3FF0... to BFF0..., -1.0
        // from BFF0... to 400F..., and -2.0 to 3FFF..., below -1.0.
        bits = (bits >> 63) ? ~bits : (bits | (std::uint64_t{1} << 63));
        AChave += '\x20';
        // Highest byte first, so that comparing bytes compares the numbers.
        for (int k = 7; k >= 0; --k)
            AChave += static_cast<char>((bits >> (k * 8)) & 0xFF);
        if (resto != 0) {
            // Above every byte that may follow a number.
            AChave += '\xFF';
            AChave += static_cast<char>(resto >> 8);
            AChave += static_cast<char>(resto & 0xFF);
        }
        return;
    }
    case TJson::value_t::string:
        AChave += '\x30';
        Texto(AChave, AValor.get_ref<const std::string&>());
        return;
    case TJson::value_t::binary:
    case TJson::value_t::array:
        AChave += '\x40';
        if (AValor.is_array())
            for (const auto& e : AValor)
                Acrescentar(AChave, e);
        // The terminator is below every type tag, so [1] sorts before [1,2].
        AChave += '\0';
        return;
    case TJson::value_t::object: {
        // Maps compare by their keys in order, whatever order they were written in.
        std::vector<std::pair<const std::string*, const TJson*>> pares;
        for (auto it = AValor.begin(); it != AValor.end(); ++it)
            pares.emplace_back(&it.key(), &it.value());
        std::sort(pares.begin(), pares.end(),
                  [](const auto& a, const auto& b) { return *a.first < *b.first; });
        AChave += '\x50';
        for (const auto& [k, v] : pares) {
            // The tag before each key is above the closing zero, so a map that runs out of entries
            // first sorts first.
            AChave += '\x30';
            Texto(AChave, *k);
            Acrescentar(AChave, *v);
        }
        AChave += '\0';
        return;
    }
    }
}

} // namespace

// Equal numbers share a key however they are typed: the integer 1 and the double 1.0 give the same
// bytes.
std::string ChaveOrdenavel(const TJson& AValor) {
    std::string chave;
    Acrescentar(chave, AValor);
    return chave;
}

namespace {

// A decimal number as sign, significant digits (no leading or trailing zeros) and the power of
// ten of the last digit; zero has no digits.
struct TDecimal {
    bool Negativo = false;
    std::string Digitos;
    long Expoente = 0;
    bool operator==(const TDecimal&) const = default;
};

// Brings different spellings of one number to the same fields: "1.50" gives digits 15 and exponent
// -1, while "1500" and "15e2" both give 15 and 2. Expects text that follows the JSON number
// grammar, as it does not check the characters.
TDecimal Decimal(std::string_view ATexto) {
    TDecimal d;
    std::size_t i = 0;
    if (i < ATexto.size() && ATexto[i] == '-') {
        d.Negativo = true;
        ++i;
    }
    long casas = 0;
    bool fracao = false;
    for (; i < ATexto.size() && ATexto[i] != 'e' && ATexto[i] != 'E'; ++i) {
        if (ATexto[i] == '.') {
            fracao = true;
            continue;
        }
        d.Digitos += ATexto[i];
        if (fracao)
            ++casas;
    }
    long expoente = 0;
    if (i < ATexto.size()) {
        ++i;
        bool negativo = i < ATexto.size() && ATexto[i] == '-';
        if (i < ATexto.size() && (ATexto[i] == '-' || ATexto[i] == '+'))
            ++i;
        // The cap keeps a very long exponent from overflowing.
        for (; i < ATexto.size(); ++i)
            expoente = std::min(expoente * 10 + (ATexto[i] - '0'), 100000000L);
        if (negativo)
            expoente = -expoente;
    }
    d.Expoente = expoente - casas;
    std::size_t primeiro = d.Digitos.find_first_not_of('0');
    // Zeros of any spelling become equal except for the sign, which is kept.
    if (primeiro == std::string::npos) {
        d.Digitos.clear();
        d.Expoente = 0;
        return d;
    }
    d.Digitos.erase(0, primeiro);
    std::size_t ultimo = d.Digitos.find_last_not_of('0');
    // Each trailing zero removed raises the exponent by one, so the value stays the same.
    d.Expoente += static_cast<long>(d.Digitos.size() - ultimo - 1);
    d.Digitos.erase(ultimo + 1);
    return d;
}

[[noreturn]] void NumeroInexato(std::string_view ANumero) {
    throw ErroArgumento("O número " + std::string(ANumero.substr(0, 60)) +
                        " não pode ser guardado exatamente como foi enviado; envie-o como texto.");
}

// The parser keeps integers of 64 bits and doubles: a number it would change (a larger integer
// turned into a double, -0 read as 0, more digits than a double holds) is refused instead.
void ConferirNumero(std::string_view ANumero) {
    bool inteiro = ANumero.find_first_of(".eE") == std::string_view::npos;
    if (inteiro) {
        bool negativo = ANumero[0] == '-';
        std::string_view digitos = ANumero.substr(negativo ? 1 : 0);
        // With equal lengths, comparing the text compares the values, because JSON allows no
        // leading zeros. 18446744073709551616 has the same 20 digits as the limit but is greater,
        // so it is refused.
        std::string_view maximo = negativo ? "9223372036854775808" : "18446744073709551615";
        if ((negativo && digitos == "0") || digitos.size() > maximo.size() ||
            (digitos.size() == maximo.size() && digitos > maximo))
            NumeroInexato(ANumero);
        return;
    }
    double valor = 0;
    auto lido = std::from_chars(ANumero.data(), ANumero.data() + ANumero.size(), valor);
    char curto[40];
    // Writes the shortest text that reads back as the same double. 0.1 comes back as 0.1 and
    // passes; 9007199254740993.0 comes back as ...992 and is refused.
    auto escrito = std::to_chars(curto, curto + sizeof curto, valor);
    if (lido.ec != std::errc() || escrito.ec != std::errc() ||
        !(Decimal(ANumero) == Decimal(std::string_view(curto, escrito.ptr - curto))))
        NumeroInexato(ANumero);
}

// Walks the numbers of a text that already parsed as JSON.
void ConferirNumeros(std::string_view ATexto) {
    std::size_t i = 0, n = ATexto.size();
    while (i < n) {
        char c = ATexto[i];
        if (c == '"') {
            // Strings are skipped so that digits inside them are not taken for numbers; the
            // character after a backslash is passed over, so an escaped quote does not end the
            // string.
            for (++i; i < n && ATexto[i] != '"'; ++i)
                if (ATexto[i] == '\\')
                    ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t inicio = i;
            // strchr also matches the zero that ends its list, hence the separate test for a zero
            // byte.
            while (i < n && (std::strchr("0123456789+-.eE", ATexto[i]) && ATexto[i] != '\0'))
                ++i;
            ConferirNumero(ATexto.substr(inicio, i - inicio));
        } else {
            ++i;
        }
    }
}

} // namespace

TJson LerCorpo(std::string_view ATexto) {
    TJson corpo;
    try {
        // The callback runs during parsing, so excessive nesting stops the parse at once. This
        // also limits how deep Acrescentar recurses on values taken from a body.
        corpo = TJson::parse(ATexto.begin(), ATexto.end(),
                             [](int AProfundidade, TJson::parse_event_t, TJson&) {
                                 if (AProfundidade > 64)
                                     throw ErroArgumento("O corpo do pedido tem níveis demais.");
                                 return true;
                             });
    } catch (const TJson::exception&) {
        throw ErroArgumento("O corpo do pedido não é um JSON válido.");
    }
    if (!corpo.is_object())
        throw ErroArgumento("O corpo do pedido precisa ser um objeto JSON.");
    // Must come after the parse: the walk relies on well-formed strings and numbers.
    ConferirNumeros(ATexto);
    return corpo;
}

} // namespace zuvi
