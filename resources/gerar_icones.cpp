// Copies the icon font with its family renamed (the name table only, same length), so that the
// program asks for its own embedded copy and never for the system's faces of the same font.
// Run at build time:  gerar_icones ORIGEM DESTINO FAMILIA_ANTIGA FAMILIA_NOVA

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads four bytes, highest first, as font files store their numbers: 00 00 01 2C gives 300. The
// index is not checked here, so the caller must know that AOnde + 3 lies inside ADados.
uint32_t Ler32(const std::vector<unsigned char>& ADados, size_t AOnde) {
    return uint32_t(ADados[AOnde]) << 24 | uint32_t(ADados[AOnde + 1]) << 16 |
           uint32_t(ADados[AOnde + 2]) << 8 | uint32_t(ADados[AOnde + 3]);
}

void Gravar32(std::vector<unsigned char>& ADados, size_t AOnde, uint32_t AValor) {
    for (int i = 0; i < 4; ++i)
        ADados[AOnde + i] = static_cast<unsigned char>(AValor >> (24 - 8 * i));
}

// The checksum of a table: its big-endian words summed, the last one padded with zeros.
uint32_t Soma(const std::vector<unsigned char>& ADados, size_t AInicio, size_t ATamanho) {
    // Unsigned arithmetic wraps at 2^32, which is just the sum a font checksum asks for.
    uint32_t soma = 0;
    for (size_t i = 0; i < ATamanho; i += 4) {
        uint32_t palavra = 0;
        for (size_t j = 0; j < 4; ++j)
            palavra = palavra << 8 | (i + j < ATamanho ? ADados[AInicio + i + j] : 0u);
        soma += palavra;
    }
    return soma;
}

// Puts a zero byte before each character, the big-endian UTF-16 form in which the name table is
// searched: "AB" becomes 00 41 00 42. This holds for ASCII names.
std::string Utf16(const std::string& ATexto) {
    std::string saida;
    for (char c : ATexto) {
        saida += '\0';
        saida += c;
    }
    return saida;
}

} // namespace

int main(int argc, char** argv) {
    // Equal lengths let the new name overwrite the old one in place, so no table offset or length
    // has to change.
    if (argc != 5 || std::string(argv[3]).size() != std::string(argv[4]).size()) {
        std::fprintf(stderr, "uso: gerar_icones ORIGEM DESTINO ANTIGA NOVA (do mesmo tamanho)\n");
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    std::vector<unsigned char> dados((std::istreambuf_iterator<char>(entrada)),
                                     std::istreambuf_iterator<char>());
    if (dados.size() < 12) {
        std::fprintf(stderr, "gerar_icones: %s não é uma fonte\n", argv[1]);
        return 1;
    }
    // The table count is a 16-bit number at offset 4. The directory follows at offset 12, with 16
    // bytes a record: tag, checksum, offset, length.
    const size_t tabelas = size_t(dados[4]) << 8 | dados[5];
    size_t nome = 0, nomeTamanho = 0, nomeEntrada = 0, cabeca = 0;
    for (size_t i = 0; i < tabelas && 12 + 16 * (i + 1) <= dados.size(); ++i) {
        const size_t entradaTabela = 12 + 16 * i;
        const std::string marca(dados.begin() + long(entradaTabela),
                                dados.begin() + long(entradaTabela) + 4);
        const size_t inicio = Ler32(dados, entradaTabela + 8);
        const size_t tamanho = Ler32(dados, entradaTabela + 12);
        if (inicio + tamanho > dados.size())
            break;
        if (marca == "name") {
            nome = inicio;
            nomeTamanho = tamanho;
            nomeEntrada = entradaTabela;
        } else if (marca == "head" && tamanho >= 12) {
            cabeca = inicio;
        }
    }
    // Zero can stand for "not found", since directory records start at 12.
    if (nomeEntrada == 0 || cabeca == 0) {
        std::fprintf(stderr, "gerar_icones: %s sem as tabelas name e head\n", argv[1]);
        return 1;
    }
    const std::string antiga = Utf16(argv[3]), nova = Utf16(argv[4]);
    int trocas = 0;
    std::string tabela(dados.begin() + long(nome), dados.begin() + long(nome + nomeTamanho));
    // The search goes on after the text just written, so a new name that contains the old one is
    // not matched again.
    for (size_t onde = tabela.find(antiga); onde != std::string::npos;
         onde = tabela.find(antiga, onde + nova.size())) {
        tabela.replace(onde, nova.size(), nova);
        ++trocas;
    }
    if (trocas == 0) {
        std::fprintf(stderr, "gerar_icones: a família %s não está em %s\n", argv[3], argv[1]);
        return 1;
    }
    std::copy(tabela.begin(), tabela.end(), dados.begin() + long(nome));
    // The table's own checksum goes into its directory record first, because the whole-file sum
    // below covers the directory too.
    Gravar32(dados, nomeEntrada + 4, Soma(dados, nome, nomeTamanho));
    // The whole-file sum is defined with this field at zero, so it is cleared before the sum is
    // taken.
    Gravar32(dados, cabeca + 8, 0);
    Gravar32(dados, cabeca + 8, 0xB1B0AFBAu - Soma(dados, 0, dados.size()));
    std::ofstream saida(argv[2], std::ios::binary | std::ios::trunc);
    saida.write(reinterpret_cast<const char*>(dados.data()), std::streamsize(dados.size()));
    return saida ? 0 : 1;
}
