/*
 * Cuts a stored JSON document down to chosen top-level members in two ways. ProjetarTexto walks
 * the text once with TLeitor, which checks every value and moves a position forward, and copies
 * the wanted members byte by byte. Whenever the text might differ from what the library would
 * write, it gives up and restores the output, and the caller is expected to turn to ProjetarJson,
 * which parses and writes everything. Any loosening of TLeitor's checks can make the two answers
 * differ.
 */
#include "server/uProjecao.h"

#include "server/uValor.h"

#include <algorithm>

namespace zuvi {

namespace {

// Walks a value of the compact dump. It refuses whatever the dump never writes (white space,
// escapes in another spelling), so a copied member reads exactly as a written-again one.
class TLeitor {
public:
    // Holds only a view, so the text must outlive the reader.
    explicit TLeitor(std::string_view ATexto) : FTexto(ATexto) {}

    std::size_t Posicao() const { return FPos; }
    bool Fim() const { return FPos == FTexto.size(); }
    bool E(char ACaractere) const { return FPos < FTexto.size() && FTexto[FPos] == ACaractere; }
    // Moves forward only on a match, so callers can test for optional characters without having to
    // go back.
    bool Consumir(char ACaractere) {
        if (!E(ACaractere))
            return false;
        ++FPos;
        return true;
    }

    // A string; AEscape tells whether it holds an escape.
    bool Texto(bool& AEscape) {
        if (!Consumir('"'))
            return false;
        while (FPos < FTexto.size()) {
            const auto c = static_cast<unsigned char>(FTexto[FPos]);
            if (c == '"') {
                ++FPos;
                return true;
            }
            // A raw control character cannot stand inside a JSON string. Bytes from 0x80 up pass
            // as they are, which is why c is unsigned here.
            if (c < 0x20)
                return false;
            if (c != '\\') {
                ++FPos;
                continue;
            }
            AEscape = true;
            if (FPos + 1 >= FTexto.size())
                return false;
            const char e = FTexto[FPos + 1];
            // These are the short escapes the dump uses. "\/" is valid JSON but is refused, since
            // the dump writes a plain slash.
            if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                e == 't') {
                FPos += 2;
                continue;
            }
            if (!Controle())
                return false;
            // Six characters: the backslash, the 'u' and four digits.
            FPos += 6;
        }
        return false;
    }

    // Moves past one value of any kind. After a false the position is of no use, and the whole
    // walk is given up.
    bool Valor(int AProfundidade) {
        if (FPos >= FTexto.size())
            return false;
        const char c = FTexto[FPos];
        if (c == '"') {
            bool escape = false;
            return Texto(escape);
        }
        if (c == '{' || c == '[')
            return Composto(AProfundidade);
        if (Literal("true") || Literal("false") || Literal("null"))
            return true;
        return Numero();
    }

private:
    // "\u00xx" in lower case, only for a control character without a short escape.
    bool Controle() const {
        if (FPos + 6 > FTexto.size() || FTexto.compare(FPos, 4, "\\u00") != 0)
            return false;
        const char alto = FTexto[FPos + 4], baixo = FTexto[FPos + 5];
        if (alto != '0' && alto != '1')
            return false;
        int v;
        if (baixo >= '0' && baixo <= '9')
            v = baixo - '0';
        else if (baixo >= 'a' && baixo <= 'f')
            v = baixo - 'a' + 10;
        else
            return false;
        v += (alto - '0') * 16;
        return v != 0x08 && v != 0x09 && v != 0x0A && v != 0x0C && v != 0x0D;
    }

    bool Composto(int AProfundidade) {
        // Deeper documents go to the parser, which has no recursion of ours to exhaust.
        if (AProfundidade > 200)
            return false;
        const bool objeto = FTexto[FPos] == '{';
        const char fecha = objeto ? '}' : ']';
        ++FPos;
        // An empty object or array ends here, so the loop below can demand an element each time
        // round.
        if (Consumir(fecha))
            return true;
        for (;;) {
            if (objeto) {
                bool escape = false;
                if (!Texto(escape) || !Consumir(':'))
                    return false;
            }
            if (!Valor(AProfundidade + 1))
                return false;
            // After a comma another element must follow: in "[1,]" the next Valor meets ']' and
            // fails.
            if (Consumir(','))
                continue;
            return Consumir(fecha);
        }
    }

    bool Literal(std::string_view APalavra) {
        // compare stops at the end of the text, so a word cut short, such as "tru", simply does
        // not match.
        if (FTexto.compare(FPos, APalavra.size(), APalavra) != 0)
            return false;
        FPos += APalavra.size();
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][-+]?[0-9]+)?
    bool Numero() {
        auto digitos = [&] {
            const std::size_t inicio = FPos;
            while (FPos < FTexto.size() && FTexto[FPos] >= '0' && FTexto[FPos] <= '9')
                ++FPos;
            return FPos - inicio;
        };
        const std::size_t numero = FPos;
        const bool negativo = Consumir('-');
        const std::size_t inicio = FPos;
        const std::size_t inteiros = digitos();
        // Refuses a number without digits and one with a leading zero, such as "07".
        if (inteiros == 0 || (inteiros > 1 && FTexto[inicio] == '0'))
            return false;
        bool simples = true;
        if (Consumir('.')) {
            simples = false;
            if (digitos() == 0)
                return false;
        }
        if (Consumir('e') || Consumir('E')) {
            simples = false;
            if (!Consumir('-'))
                Consumir('+');
            if (digitos() == 0)
                return false;
        }
        // A short integer reads back as written; anything else ("-0", fractions, integers
        // past 64 bits) only when writing it again gives the same text.
        if (simples && inteiros <= 18 && !(negativo && FTexto[inicio] == '0'))
            return true;
        // Writes the number again to see whether the spelling is the library's own: "1.50" parses
        // as 1.5 and comes back as "1.5", so it is refused, while "1.5" is kept. Parsing runs
        // without exceptions, hence the test for a discarded value.
        const std::string_view texto = FTexto.substr(numero, FPos - numero);
        const TJson valor = TJson::parse(texto, nullptr, false);
        return !valor.is_discarded() && valor.dump() == texto;
    }

    std::string_view FTexto;
    std::size_t FPos = 0;
};

} // namespace

bool ProjetarTexto(std::string_view ADados, const std::vector<std::string>& ACampos,
                   std::string& ASaida) {
    // ASaida may already hold text from earlier documents. Remembering its size lets a refusal cut
    // off just what this call added.
    const std::size_t tamanho = ASaida.size();
    auto recusar = [&] {
        ASaida.resize(tamanho);
        return false;
    };
    TLeitor leitor(ADados);
    if (!leitor.Consumir('{'))
        return false;
    ASaida += '{';
    // A member met twice would be kept once by the parser: leave that case to it.
    std::vector<bool> copiado(ACampos.size(), false);
    bool primeiro = true;
    if (!leitor.Consumir('}')) {
        for (;;) {
            const std::size_t inicio = leitor.Posicao();
            // Names with escapes would need decoding before the comparison.
            bool escape = false;
            if (!leitor.Texto(escape) || escape)
                return recusar();
            // The two quotes are left out: for "ab" starting at 5 the position after it is 9, so
            // the name is 2 characters from 6.
            const std::string_view nome =
                ADados.substr(inicio + 1, leitor.Posicao() - inicio - 2);
            // Members that will be dropped are checked as well, because an error anywhere in the
            // document sends it to the parsing form.
            if (!leitor.Consumir(':') || !leitor.Valor(0))
                return recusar();
            const auto it = std::find(ACampos.begin(), ACampos.end(), nome);
            if (it != ACampos.end()) {
                const auto k = static_cast<std::size_t>(it - ACampos.begin());
                if (copiado[k])
                    return recusar();
                copiado[k] = true;
                if (!primeiro)
                    ASaida += ',';
                primeiro = false;
                // Copies name, colon and value in one piece, since inicio is still at the opening
                // quote.
                ASaida.append(ADados.substr(inicio, leitor.Posicao() - inicio));
            }
            if (leitor.Consumir(','))
                continue;
            if (!leitor.Consumir('}'))
                return recusar();
            break;
        }
    }
    // Anything after the closing brace, even a space, means this is not the compact dump.
    if (!leitor.Fim())
        return recusar();
    ASaida += '}';
    return true;
}

std::string ProjetarJson(const std::string& ADados, const std::vector<std::string>& ACampos) {
    TJson todos = TJson::parse(ADados);
    TJson parte = TJson::object();
    for (auto it = todos.begin(); it != todos.end(); ++it)
        for (const auto& nome : ACampos)
            if (it.key() == nome) {
                parte[it.key()] = std::move(it.value());
                // Stops at the first match because the value has been moved away: with a name
                // listed twice in ACampos, a second pass would overwrite the kept member with
                // null.
                break;
            }
    return parte.dump();
}

} // namespace zuvi
