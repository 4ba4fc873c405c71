/*
 * Holds the table of zuvi-local's commands and turns it into help text. Montar builds the table
 * once, Comandos shares it, and ComandoChamado finds an entry by name. For printing, Uso makes a
 * command's synopsis with a marker character between each option and its value, and Quebrar wraps
 * the text and turns the markers into spaces; Sinopse, AjudaGeral and AjudaDoComando put the
 * pieces together. A new command or option is therefore added in Montar alone, within the column
 * widths the printing functions assume.
 */
#include "server/uLinhaDeComando.h"

namespace zuvi {

namespace {

// Options shared by several commands. A command whose option has the same name but another meaning
// spells out its own, as "init" does for a folder that must be new and "tenant" for a code that is
// yet to exist.
const TOpcaoComando KDados{"dados", "PASTA", "pasta de dados do servidor", true};
const TOpcaoComando KCodigo{"codigo", "CODIGO", "código de acesso da entidade", true};
const TOpcaoComando KLogin{"login", "LOGIN", "login do usuário (sem diferença de maiúsculas)",
                           true};
const TOpcaoComando KUrlPublica{
    "url-publica", "https://HOST:PORTA",
    "endereço pelo qual os clientes chegam ao servidor (vai nos endereços de download)"};

// The braces fill the structs by position: Nome, Resumo, Texto and Opcoes for a command; Nome,
// Valor, Descricao and Obrigatoria for an option. Leaving out the last makes the option optional,
// and an empty Valor makes it a flag, like "testes". The order here is the order in the help.
std::vector<TComandoLinha> Montar() {
    return {
        {"init",
         "cria a pasta de dados, o banco e a autoridade certificadora local",
         "Cria a pasta de dados (modo 0700), o banco e uma autoridade certificadora local com o "
         "certificado do servidor. Os clientes confiam em PASTA/ca.pem; as chaves ficam com modo "
         "0600.",
         {{"dados", "PASTA", "pasta a criar (não pode já ter sido inicializada)", true},
          {"nomes", "HOST,IP,...",
           "nomes e endereços do certificado além de 127.0.0.1, ::1 e localhost"}}},
        {"tenant",
         "cria uma entidade com o seu código de acesso",
         "Cria uma entidade. O código de acesso é o que os usuários digitam ao entrar; ele é "
         "único no servidor, sem diferença de maiúsculas.",
         {KDados,
          {"nome", "NOME", "nome da entidade", true},
          {"codigo", "CODIGO", "código de acesso da nova entidade", true}}},
        {"usuario",
         "cria um usuário numa entidade",
         "Cria um usuário na entidade. A senha é lida da entrada padrão (10 caracteres ou mais, "
         "com letras e números); sem entrada, uma senha é gerada e mostrada uma vez.",
         {KDados,
          KCodigo,
          KLogin,
          {"perfil", "PERFIL", "owner, administrador, gestor, operador ou consulta", true},
          {"nome", "NOME", "nome mostrado (padrão: o login)"}}},
        {"senha",
         "troca a senha de um usuário e encerra as sessões dele",
         "Dá uma senha nova a um usuário existente, lida da entrada padrão ou gerada e mostrada, "
         "e encerra as sessões dele.",
         {KDados, KCodigo, KLogin}},
        {"serve",
         "atende os clientes em HTTPS",
         "Atende os clientes em HTTPS até receber SIGTERM ou SIGINT; então termina os pedidos em "
         "andamento e sai com 0. Um endereço que não seja de loopback só é usado quando dado em "
         "--endereco.",
         {KDados,
          {"endereco", "ENDERECO", "endereço de escuta (padrão: 127.0.0.1)"},
          {"porta", "N", "porta (padrão: 8443; 0 escolhe uma porta livre)"},
          {"arquivo-porta", "ARQUIVO", "grava nesse arquivo a porta em uso"},
          KUrlPublica,
          {"validade-acesso", "SEGUNDOS",
           "validade das fichas de acesso, de 60 a 86400 (padrão: 3600)"},
          {"dados-publicos", "PASTA",
           "pasta dos arquivos de CEPs e defesos (padrão: os instalados com o programa)"},
          {"testes", "", "liga a API de controle dos testes (só em loopback)"}}},
        {"demo",
         "cria a entidade de demonstração",
         "Cria (uma vez) uma entidade de demonstração com sócios, mensalidades, recibos, "
         "modelos e usuários de todos os perfis, e mostra numa linha o acesso do usuário "
         "administrador. A senha só é mostrada nessa vez.",
         {KDados, {"semente", "N", "semente dos dados gerados (padrão: 1)"}, KUrlPublica}},
        {"copia",
         "faz uma cópia de segurança da pasta de dados",
         "Faz uma cópia de segurança consistente da pasta de dados, mesmo com o servidor em "
         "funcionamento: o banco com os arquivos guardados e as chaves. A cópia é gravada num "
         "arquivo temporário ao lado de ARQUIVO, verificada e só então renomeada. O arquivo "
         "tem as chaves do servidor e fica com modo 0600.",
         {KDados,
          {"arquivo", "ARQUIVO", "arquivo da cópia (substituído só por uma cópia verificada)",
           true}}},
        {"restaurar",
         "restaura uma cópia numa pasta de dados nova ou vazia",
         "Verifica a cópia e a restaura numa pasta de dados nova ou vazia; uma pasta que já "
         "tenha arquivos é recusada. Se algo falhar, o que foi gravado é removido.",
         {{"dados", "PASTA", "pasta de dados a criar, ou vazia", true},
          {"arquivo", "ARQUIVO", "arquivo feito por zuvi-local copia", true}}},
    };
}

// An option and its value are joined by KJunta, so that lines break only between options.
constexpr char KJunta = '\x01';

// Required options stand bare and optional ones in brackets: "serve" gives " --dados", the marker
// and "PASTA", later " [--porta", the marker and "N]". The result must pass through Quebrar before
// it is shown, since that is what replaces the markers.
std::string Uso(const TComandoLinha& AComando) {
    std::string linha = "zuvi-local " + AComando.Nome;
    for (const auto& o : AComando.Opcoes) {
        std::string parte = "--" + o.Nome + (o.Valor.empty() ? "" : KJunta + o.Valor);
        linha += o.Obrigatoria ? " " + parte : " [" + parte + "]";
    }
    return linha;
}

// AColunas wide, continuation lines indented by AEntrada.
std::string Quebrar(const std::string& ATexto, std::size_t AEntrada, std::size_t AColunas) {
    // Fills lines greedily. The first line is measured as if it were indented too, because callers
    // print it after a prefix of their own; with an indent of 6 and 96 columns each line has room
    // for 90 characters. The prefix must not be wider than AEntrada, or the first line can run
    // over.
    std::string saida, linha;
    std::size_t inicio = 0;
    const auto larguraDe = [](const std::string& A) {
        std::size_t n = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "código" counts 6,
        // not 7. Counting bytes would break lines with accents too early.
        for (unsigned char c : A)
            n += (c & 0xC0) != 0x80; // code points, not bytes
        return n;
    };
    while (inicio < ATexto.size()) {
        std::size_t fim = ATexto.find(' ', inicio);
        if (fim == std::string::npos)
            fim = ATexto.size();
        std::string palavra = ATexto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        // The 1 is the space before the word. The test for an empty line lets a word wider than
        // the whole line stand on a line by itself, uncut, without a blank line before it.
        if (!linha.empty() && AEntrada + larguraDe(linha) + 1 + larguraDe(palavra) > AColunas) {
            saida += linha + "\n" + std::string(AEntrada, ' ');
            linha.clear();
        }
        linha += (linha.empty() ? "" : " ") + palavra;
    }
    // The last line gets no line break; callers add their own.
    saida += linha;
    // Done last, when the breaks are already set. A marker counted as one column and becomes one
    // space, so the widths still hold.
    for (char& c : saida)
        if (c == KJunta)
            c = ' ';
    return saida;
}

} // namespace

const std::vector<TComandoLinha>& Comandos() {
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay valid. Montar copies the constants above, so the first call must come after they are
    // initialized, that is, from main onwards.
    static const std::vector<TComandoLinha> comandos = Montar();
    return comandos;
}

// Exact match, case included. The loop must go by reference: the pointer returned is to the
// table's own entry.
const TComandoLinha* ComandoChamado(const std::string& ANome) {
    for (const auto& c : Comandos())
        if (c.Nome == ANome)
            return &c;
    return nullptr;
}

bool PedeAjuda(const std::string& AArgumento) {
    return AArgumento == "--ajuda" || AArgumento == "--help" || AArgumento == "-h";
}

bool PedeVersao(const std::string& AArgumento) {
    return AArgumento == "--versao" || AArgumento == "--version" || AArgumento == "-v";
}

std::string Sinopse() {
    std::string s = "uso:\n";
    // The indent of 6 is deeper than the 2 columns of the first line, so a wrapped command is not
    // mistaken for the next one.
    for (const auto& c : Comandos())
        s += "  " + Quebrar(Uso(c), 6, 96) + "\n";
    s += "  zuvi-local COMANDO --ajuda\n";
    return s;
}

std::string AjudaGeral() {
    // TARVELIM_VERSAO is joined to its neighbours by the compiler, so it has to be defined as a
    // string literal.
    std::string s = "zuvi-local " TARVELIM_VERSAO ": o servidor local do Tarvelim\n\n"
                    "uso: zuvi-local COMANDO [OPÇÕES]\n"
                    "     zuvi-local COMANDO --ajuda   (as opções do comando)\n"
                    "     zuvi-local --versao\n\n"
                    "comandos:\n";
    for (const auto& c : Comandos()) {
        std::string nome = c.Nome;
        // Pads names to a column of 11; the longest, "restaurar", has 9. A name of 11 would touch
        // its summary and a longer one would be cut. Summaries are not wrapped, so they must be
        // short.
        nome.resize(11, ' ');
        s += "  " + nome + c.Resumo + "\n";
    }
    return s;
}

std::string AjudaDoComando(const TComandoLinha& AComando) {
    // The indent of 9 goes beyond the 5 columns of "uso: ".
    std::string s = "uso: " + Quebrar(Uso(AComando), 9, 96) + "\n\n" +
                    Quebrar(AComando.Texto, 0, 96) + "\n\nopções:\n";
    for (const auto& o : AComando.Opcoes) {
        std::string nome = "--" + o.Nome + (o.Valor.empty() ? "" : " " + o.Valor);
        // Descriptions start at column 30: 2 spaces and 28 for the name. "--dados PASTA" has 13
        // characters and is padded; "--url-publica" with its placeholder has 32, so its
        // description moves to the next line at the same column. Sizes are in bytes, which works
        // as long as names and placeholders are ASCII.
        if (nome.size() < 28)
            nome.resize(28, ' ');
        else
            nome += "\n" + std::string(30, ' ');
        // "(obrigatória)" is added before wrapping so that it counts towards the line width.
        s += "  " + nome + Quebrar(o.Descricao + (o.Obrigatoria ? " (obrigatória)" : ""), 30, 96) +
             "\n";
    }
    // Written by hand because "--ajuda" is not in the table; PedeAjuda recognizes it.
    s += "  --ajuda                     mostra esta ajuda\n";
    return s;
}

} // namespace zuvi
