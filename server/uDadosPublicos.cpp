/*
 * Loads postal codes and closed seasons into memory at construction, then answers lookups from
 * there without touching the files again. LerCeps reads the CSV record by record and packs the six
 * texts of a row, zero-terminated, into FTextos, while FIndice pairs the numeric code with the
 * row's offset. It ends by sorting FIndice and removing duplicates, which the binary search in Cep
 * depends on. LerDefesos groups the ordinances by town code in FDefesos, where Defesos finds them.
 * A malformed file raises EDadosPublicos out of the constructor, so no half-loaded object is left
 * to query.
 */
#include "server/uDadosPublicos.h"
#include "backend/uCodigosErro.h"

#include "records/uFormularios.h"
#include "records/uModelos.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace {

// The order is part of the arena layout: LerCeps writes the texts in this order and Cep reads them
// back in it. LerCeps also picks localidade, uf and ibge by their positions 3, 4 and 5, so moving
// a name here means changing those indexes.
const char* const CColunas[] = {"logradouro", "complemento", "bairro", "localidade", "uf", "ibge"};
constexpr std::size_t CQuantasColunas = std::size(CColunas);

[[noreturn]] void Falhar(const std::string& AArquivo, std::size_t ALinha,
                         const std::string& ATexto) {
    std::string m = "Dados públicos inválidos em " + AArquivo;
    if (ALinha > 0)
        m += ", linha " + std::to_string(ALinha);
    throw EDadosPublicos(CodigoErro::Interno, QString::fromStdString(m + ": " + ATexto));
}

// Non-empty and nothing but digits.
bool SoAlgarismos(const std::string& ATexto) {
    // The emptiness test is needed because std::all_of is true for an empty range.
    return !ATexto.empty() &&
           std::all_of(ATexto.begin(), ATexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One record of RFC 4180 text: fields split at commas, quotes around a field, "" inside quotes.
// A quoted field may span lines, so the reader pulls more lines while a quote is open.
bool LerRegistro(std::istream& AEntrada, std::vector<std::string>& ACampos, std::size_t& ALinha,
                 const std::string& AArquivo) {
    std::string linha;
    if (!std::getline(AEntrada, linha))
        return false;
    ++ALinha;
    // Starting with one empty field keeps back() valid throughout, and makes a blank line come out
    // as a single empty field, which LerCeps uses to recognise it.
    ACampos.assign(1, std::string());
    bool aspas = false;
    for (;;) {
        // The files are opened in binary mode, so the carriage return of a CRLF ending is still
        // there and would otherwise stick to the last field.
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        for (std::size_t i = 0; i < linha.size(); ++i) {
            char c = linha[i];
            if (aspas) {
                if (c == '"') {
                    // Looks one character ahead to tell an escaped quote from a closing one:
                    // "a""b" gives a"b, and the extra increment skips the second quote of the
                    // pair.
                    if (i + 1 < linha.size() && linha[i + 1] == '"') {
                        ACampos.back() += '"';
                        ++i;
                    } else {
                        aspas = false;
                    }
                } else {
                    ACampos.back() += c;
                }
            } else if (c == '"' && ACampos.back().empty()) {
                // A quote opens quoting just while the field is still empty; in the middle of
                // unquoted text it is kept as an ordinary character.
                aspas = true;
            } else if (c == ',') {
                ACampos.emplace_back();
            } else {
                ACampos.back() += c;
            }
        }
        if (!aspas)
            return true;
        if (!std::getline(AEntrada, linha))
            Falhar(AArquivo, ALinha, "aspas sem fechamento");
        ++ALinha;
        // std::getline dropped the line break, which belongs to the quoted value, so it is put
        // back before the next line is added.
        ACampos.back() += '\n';
    }
}

std::string Arquivo(const std::string& APasta, const char* ANome) {
    if (APasta.empty())
        return ANome;
    return APasta.back() == '/' ? APasta + ANome : APasta + "/" + ANome;
}

} // namespace

TDadosPublicos::TDadosPublicos(const std::string& APastaDados) {
    LerCeps(Arquivo(APastaDados, "ceps.csv"));
    LerDefesos(Arquivo(APastaDados, "defesos.json"));
}

void TDadosPublicos::LerCeps(const std::string& AArquivo) {
    std::ifstream entrada(AArquivo, std::ios::binary);
    if (!entrada)
        Falhar(AArquivo, 0, "arquivo não encontrado");
    std::vector<std::string> campos;
    std::size_t linha = 0;
    if (!LerRegistro(entrada, campos, linha, AArquivo))
        Falhar(AArquivo, 0, "arquivo vazio");
    // A UTF-8 byte order mark would stay glued to the first column name, and a leading "cep"
    // column would not be recognised.
    if (!campos.empty() && campos[0].rfind("\xEF\xBB\xBF", 0) == 0)
        campos[0].erase(0, 3);

    // Columns are found by name, so an import may bring them in any order or with extra ones.
    std::size_t colCep = campos.size();
    std::array<std::size_t, CQuantasColunas> col;
    // The header's field count is one past its last index and so marks a column that was not
    // found.
    col.fill(campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (campos[i] == "cep")
            colCep = i;
        for (std::size_t k = 0; k < CQuantasColunas; ++k)
            if (campos[i] == CColunas[k])
                col[k] = i;
    }
    if (colCep == campos.size() || col[3] == campos.size() || col[4] == campos.size() ||
        col[5] == campos.size())
        Falhar(AArquivo, 1, "o cabeçalho precisa das colunas cep, localidade, uf e ibge");

    while (LerRegistro(entrada, campos, linha, AArquivo)) {
        if (campos.size() == 1 && campos[0].empty())
            continue;
        auto campo = [&](std::size_t AIndice) -> std::string {
            return AIndice < campos.size() ? campos[AIndice] : std::string();
        };
        std::string cep = SoDigitos(QString::fromStdString(campo(colCep))).toStdString();
        if (cep.size() != 8)
            Falhar(AArquivo, linha, "CEP sem 8 dígitos");
        std::string ibge = campo(col[5]);
        if (!ibge.empty() && (ibge.size() != 7 || !SoAlgarismos(ibge)))
            Falhar(AArquivo, linha, "código IBGE sem 7 dígitos");
        if (campo(col[3]).empty() || campo(col[4]).size() != 2)
            Falhar(AArquivo, linha, "falta a localidade ou a UF");
        // Offsets are stored in 32 bits. Stopping at 0xF0000000 leaves about 268 million bytes for
        // the row being added before an offset could wrap round.
        if (FTextos.size() > 0xF0000000u)
            Falhar(AArquivo, linha, "arquivo grande demais");
        // The number loses leading zeros, 01001000 becoming 1001000, but Cep converts its argument
        // the same way, so the two still match.
        FIndice.emplace_back(static_cast<std::uint32_t>(std::stoul(cep)),
                             static_cast<std::uint32_t>(FTextos.size()));
        for (std::size_t k = 0; k < CQuantasColunas; ++k) {
            std::string v = campo(col[k]);
            // The zero byte ends a text in the arena, so one inside a value would shift the fields
            // that Cep reads after it.
            if (v.find('\0') != std::string::npos)
                Falhar(AArquivo, linha, "caractere nulo");
            FTextos += v;
            FTextos += '\0';
        }
    }
    // A repeated code keeps its last row: a later line of an import corrects an earlier one.
    std::stable_sort(FIndice.begin(), FIndice.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    // After the stable sort, equal codes are neighbours in file order, so overwriting back()
    // leaves the last one. With offsets 0 and 90 for one code, 90 stays; the text at 0 remains in
    // FTextos, unreferenced.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unicos;
    unicos.reserve(FIndice.size());
    for (const auto& p : FIndice) {
        if (!unicos.empty() && unicos.back().first == p.first)
            unicos.back() = p;
        else
            unicos.push_back(p);
    }
    FIndice = std::move(unicos);
}

void TDadosPublicos::LerDefesos(const std::string& AArquivo) {
    std::ifstream entrada(AArquivo, std::ios::binary);
    if (!entrada)
        Falhar(AArquivo, 0, "arquivo não encontrado");
    std::stringstream texto;
    texto << entrada.rdbuf();
    // The false argument makes the parser return a discarded value instead of throwing, so bad
    // JSON is reported through Falhar with the file name.
    TJson raiz = TJson::parse(texto.str(), nullptr, false);
    if (raiz.is_discarded() || !raiz.is_object())
        Falhar(AArquivo, 0, "não é um objeto JSON");
    auto lista = raiz.find("defesos");
    if (lista == raiz.end() || !lista->is_array())
        Falhar(AArquivo, 0, "falta a lista \"defesos\"");
    std::size_t n = 0;
    for (const TJson& item : *lista) {
        ++n;
        auto codigo = item.is_object() ? item.find("codigoIbge") : item.end();
        if (!item.is_object() || codigo == item.end() || !codigo->is_string() ||
            codigo->get_ref<const std::string&>().size() != 7 ||
            !SoAlgarismos(codigo->get_ref<const std::string&>()))
            Falhar(AArquivo, 0,
                   "o item " + std::to_string(n) + " não tem \"codigoIbge\" com 7 dígitos");
        // The ordinance is copied without its town code, which becomes the map key. The code is
        // read from item, not from the copy, so the erase cannot disturb it.
        TJson portaria = item;
        std::string ibge = codigo->get<std::string>();
        portaria.erase("codigoIbge");
        FDefesos[ibge].push_back(std::move(portaria));
    }
}

TJson TDadosPublicos::Cep(const std::string& ACepDigitos) const {
    // Checked before std::stoul, which would throw exceptions of its own on text without digits
    // and accept trailing characters.
    if (ACepDigitos.size() != 8 || !SoAlgarismos(ACepDigitos))
        throw EDadosPublicos(CodigoErro::ArgumentoInvalido,
                             QStringLiteral("Informe o CEP com 8 números."));
    auto codigo = static_cast<std::uint32_t>(std::stoul(ACepDigitos));
    auto it = std::lower_bound(FIndice.begin(), FIndice.end(), codigo,
                               [](const auto& A, std::uint32_t B) { return A.first < B; });
    if (it == FIndice.end() || it->first != codigo)
        throw EDadosPublicos(CodigoErro::NaoEncontrado, QStringLiteral("CEP não encontrado."));

    TJson r = TJson::object();
    r["cep"] = AplicarMascara(QString::fromStdString(ACepDigitos), MascaraCep).toStdString();
    // The six texts lie one after another from this offset; a step of the text's length plus one
    // passes its terminator and lands on the next column.
    const char* p = FTextos.data() + it->second;
    for (const char* nome : CColunas) {
        std::string v(p);
        p += v.size() + 1;
        r[nome] = std::move(v);
    }
    return r;
}

TJson TDadosPublicos::Defesos(const std::string& AMunicipioIbge) const {
    if (AMunicipioIbge.size() != 7 || !SoAlgarismos(AMunicipioIbge))
        throw EDadosPublicos(CodigoErro::ArgumentoInvalido,
                             QStringLiteral("Informe o código IBGE do município com 7 números."));
    TJson r = TJson::object();
    // Created up front so that a town without ordinances answers with an empty list rather than
    // without the key.
    r["defesos"] = TJson::array();
    auto it = FDefesos.find(AMunicipioIbge);
    if (it != FDefesos.end())
        for (const TJson& p : it->second)
            r["defesos"].push_back(p);
    return r;
}
