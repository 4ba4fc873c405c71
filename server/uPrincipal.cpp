// zuvi-local: the local backend. Commands: init, tenant, usuario, senha, serve, demo, copia,
// restaurar (uLinhaDeComando describes them and their options).

#include "server/uArmazem.h"
#include "server/uCertificados.h"
#include "server/uContas.h"
#include "server/uCopia.h"
#include "server/uDadosPublicos.h"
#include "server/uDemo.h"
#include "server/uDemoCarga.h"
#include "server/uErros.h"
#include "server/uLinhaDeComando.h"
#include "server/uLogin.h"
#include "server/uRelogio.h"
#include "server/uServidor.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zuvi;
namespace fs = std::filesystem;

namespace {

// Signals a wrong command line. main answers it with the message, the synopsis and exit code 2;
// the other failures end with exit code 1 and no synopsis.
class EUso : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line after LerArgs: options with a value are in Valores, flags without one in
// Sinais. A name goes to one of the two, never both.
struct TArgs {
    std::string Comando;
    std::map<std::string, std::string> Valores;
    std::set<std::string> Sinais;

    // Null when the option was not given. The pointer aims into Valores, so it lasts only as long
    // as this object and its entry.
    const std::string* Valor(const std::string& ANome) const {
        auto it = Valores.find(ANome);
        return it == Valores.end() ? nullptr : &it->second;
    }
    // An empty value counts as missing: "--dados=" is refused just like no --dados at all.
    std::string Exigir(const std::string& ANome) const {
        auto v = Valor(ANome);
        if (!v || v->empty())
            throw EUso("falta --" + ANome);
        return *v;
    }
    // The default stands in only for an absent option. One given empty stays empty, so "--porta="
    // reaches Inteiro as an empty text and is refused there instead of becoming 8443.
    std::string Ou(const std::string& ANome, const std::string& APadrao) const {
        auto v = Valor(ANome);
        return v ? *v : APadrao;
    }
};

// Reads "--nome valor" and "--nome=valor" after the command name. AOpcoes gives the names each
// command takes, ASinais the names that are flags; anything outside them raises EUso before a
// command has touched the data folder.
TArgs LerArgs(int argc, char** argv, const std::map<std::string, std::set<std::string>>& AOpcoes,
              const std::set<std::string>& ASinais) {
    if (argc < 2)
        throw EUso("falta o comando");
    TArgs a;
    a.Comando = argv[1];
    auto it = AOpcoes.find(a.Comando);
    if (it == AOpcoes.end())
        throw EUso("comando desconhecido: " + a.Comando);
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0)
            throw EUso("argumento inesperado: " + arg);
        std::string nome = arg.substr(2), valor;
        auto igual = nome.find('=');
        bool temValor = igual != std::string::npos;
        if (temValor) {
            valor = nome.substr(igual + 1);
            nome = nome.substr(0, igual);
        }
        // A flag must also belong to this command; otherwise it falls through to the unknown
        // option error below. It does not take the next argument, so "--testes --porta 0" reads as
        // two options.
        if (ASinais.count(nome) && it->second.count(nome)) {
            a.Sinais.insert(nome);
            continue;
        }
        if (!it->second.count(nome))
            throw EUso("opção desconhecida para " + a.Comando + ": --" + nome);
        if (!temValor) {
            if (i + 1 >= argc)
                throw EUso("falta o valor de --" + nome);
            // The next argument is the value whatever it looks like, even when it begins with
            // dashes. Advancing i keeps the loop from reading it again as an option.
            valor = argv[++i];
        }
        // An option given twice keeps its last value.
        a.Valores[nome] = valor;
    }
    return a;
}

// Turns an option's text into a number from AMin to AMax, both of which must fit an int because of
// the cast. Text that is no number or overflows a long makes stol throw, and that ends in the same
// EUso as a value out of range.
int Inteiro(const std::string& ATexto, const std::string& ANome, long AMin, long AMax) {
    try {
        std::size_t fim = 0;
        long v = std::stol(ATexto, &fim);
        // stol stops at the first character it cannot use, so the end is compared too: "8443x"
        // parses as 8443 with fim 4 and size 5, and is refused.
        if (fim == ATexto.size() && v >= AMin && v <= AMax)
            return static_cast<int>(v);
    } catch (const std::exception&) {
    }
    throw EUso("valor inválido para --" + ANome + ": " + ATexto);
}

// The presence of this file is what marks a folder as initialised: Init refuses to run when it
// exists, and AbrirArmazem when it does not.
std::string ArquivoBanco(const std::string& APasta) {
    return APasta + "/zuvi.db";
}

// Opens the store of an initialised folder. The check comes first so that a mistyped folder gets
// advice on how to initialise it, and a database error is raised again with the file it concerns.
std::unique_ptr<TArmazem> AbrirArmazem(const std::string& APasta) {
    if (!fs::exists(ArquivoBanco(APasta)))
        throw std::runtime_error("a pasta " + APasta +
                                 " não foi inicializada (use zuvi-local init --dados " + APasta +
                                 ")");
    try {
        return std::make_unique<TArmazem>(ArquivoBanco(APasta));
    } catch (const EBanco& e) {
        throw std::runtime_error(ArquivoBanco(APasta) + ": " + e.what());
    }
}

// Splits at commas and drops empty parts: "a,,b," gives "a" and "b". Spaces are kept as part of
// the names.
std::vector<std::string> Separar(const std::string& ATexto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    // Equality is allowed because a text ending in a comma leaves inicio at its size, where substr
    // still answers with an empty part; one position further it would throw.
    while (inicio <= ATexto.size()) {
        auto virgula = ATexto.find(',', inicio);
        std::string parte = ATexto.substr(inicio, virgula == std::string::npos ? std::string::npos
                                                                               : virgula - inicio);
        if (!parte.empty())
            r.push_back(parte);
        if (virgula == std::string::npos)
            break;
        inicio = virgula + 1;
    }
    return r;
}

// Creates the database last. If the certificates fail, zuvi.db does not exist yet and the folder
// still counts as not initialised.
int Init(const TArgs& A) {
    std::string pasta = A.Exigir("dados");
    if (fs::exists(ArquivoBanco(pasta)))
        throw std::runtime_error("a pasta " + pasta + " já foi inicializada");
    fs::create_directories(pasta);
    // Closes the folder to other users before the certificate files and the database are written
    // into it.
    fs::permissions(pasta, fs::perms::owner_all, fs::perm_options::replace);
    CriarCertificados(TArquivosTls::Em(pasta), Separar(A.Ou("nomes", "")));
    TArmazem::Criar(ArquivoBanco(pasta));
    std::cout << "pasta pronta: " << pasta << " (os clientes confiam em " << pasta << "/ca.pem)\n";
    return 0;
}

int Tenant(const TArgs& A) {
    auto armazem = AbrirArmazem(A.Exigir("dados"));
    std::string nome = A.Exigir("nome"), codigo = A.Exigir("codigo");
    std::string id;
    // The new id leaves the write through the captured variable, so it can be printed only after
    // Escrever has returned.
    armazem->Escrever([&](TBanco& b) { id = TContas::CriarTenant(b, nome, codigo, AgoraMs()); });
    std::cout << "tenant: " << id << " codigo: " << codigo << "\n";
    return 0;
}

// The password piped on standard input, or a generated one (AGerada) when there is none.
std::string SenhaDaEntrada(bool& AGerada) {
    std::string senha;
    // On a terminal nothing is read, so the command does not wait for typing and goes on with a
    // generated password.
    if (!::isatty(STDIN_FILENO)) {
        std::getline(std::cin, senha);
        // getline removes the line feed but leaves the carriage return of a text with CRLF
        // endings, which would otherwise become part of the password.
        while (!senha.empty() && (senha.back() == '\r' || senha.back() == '\n'))
            senha.pop_back();
    }
    // An empty first line or an empty input counts as no password. Only a password that was given
    // goes through SenhaAceita.
    AGerada = senha.empty();
    if (AGerada)
        senha = TContas::GerarSenha();
    else if (!TContas::SenhaAceita(senha))
        throw std::runtime_error("A senha tem 10 caracteres ou mais, com letras e números.");
    return senha;
}

// Builds the whole account first and opens the write only to find the tenant by its code and store
// the account under it. The display name falls back to the login as LoginValidado returned it.
int Usuario(const TArgs& A) {
    auto armazem = AbrirArmazem(A.Exigir("dados"));
    TConta c;
    c.Login = LoginValidado(A.Exigir("login"));
    c.Nome = A.Ou("nome", c.Login);
    // Lower case first, so "Gestor" is accepted and stored as "gestor".
    c.Perfil = Minusculas(A.Exigir("perfil"));
    // "owner" is accepted beside the profiles PerfilConhecido knows.
    if (!PerfilConhecido(c.Perfil) && c.Perfil != "owner")
        throw EUso("perfil desconhecido: " + c.Perfil +
                   " (owner, administrador, gestor, operador ou consulta)");
    bool gerada = false;
    std::string senha = SenhaDaEntrada(gerada);
    c.Id = AleatorioHex(10);
    // The hash is slow, so it is made before the write begins rather than inside it.
    c.Hash = TContas::Hash(senha);
    std::string codigo = A.Exigir("codigo");
    armazem->Escrever([&](TBanco& b) {
        auto t = TContas::TenantPorCodigo(b, codigo);
        if (!t)
            throw std::runtime_error("não há entidade com o código " + codigo);
        c.Tenant = t->Id;
        TContas::Gravar(b, c, AgoraMs());
    });
    // The account keeps only the hash, so a generated password has to be shown now or it is lost.
    // One that was piped in is not echoed.
    if (gerada)
        std::cout << "usuario: " << c.Login << " senha: " << senha << "\n";
    else
        std::cout << "usuario: " << c.Login << " criado\n";
    return 0;
}

// A new password for an existing user; their sessions end. Lets the owner of the data folder
// get into a tenant again without any password being kept anywhere in the clear.
int Senha(const TArgs& A) {
    auto armazem = AbrirArmazem(A.Exigir("dados"));
    std::string codigo = A.Exigir("codigo"), login = A.Exigir("login");
    bool gerada = false;
    std::string senha = SenhaDaEntrada(gerada);
    armazem->Escrever([&](TBanco& b) {
        auto t = TContas::TenantPorCodigo(b, codigo);
        if (!t)
            throw std::runtime_error("não há entidade com o código " + codigo);
        auto c = TContas::PorLogin(b, t->Id, login);
        if (!c)
            throw std::runtime_error("não há usuário " + login + " na entidade " + codigo);
        // The new hash and the end of the sessions go in the same Escrever call, so the old
        // sessions are not left to a separate step.
        c->Hash = TContas::Hash(senha);
        TContas::Gravar(b, *c, AgoraMs());
        TContas::Revogar(b, c->Id);
    });
    if (gerada)
        std::cout << "usuario: " << login << " senha: " << senha << "\n";
    else
        std::cout << "usuario: " << login << " senha trocada\n";
    return 0;
}

// Follows the Linux link to the running executable, so the answer does not depend on the current
// folder. When the link cannot be read it falls back to ".".
std::string PastaDoPrograma() {
    std::error_code erro;
    fs::path exe = fs::read_symlink("/proc/self/exe", erro);
    return erro ? std::string(".") : exe.parent_path().string();
}

// Beside the program in the build tree; under share/ when installed.
std::string PastaDosDadosPublicos() {
    const std::string programa = PastaDoPrograma();
    std::error_code erro;
    // With an error code, is_directory answers false instead of throwing. A program in /usr/bin
    // without /usr/bin/dados therefore gets /usr/share/zuvi-local/dados.
    if (fs::is_directory(programa + "/dados", erro))
        return programa + "/dados";
    return (fs::path(programa).parent_path() / "share/zuvi-local/dados").string();
}

int Demo(const TArgs& A) {
    auto armazem = AbrirArmazem(A.Exigir("dados"));
    // The upper limit, 1 << 30, fits an int, and the lower one is 0, so the conversion to unsigned
    // does not change the number.
    unsigned semente = static_cast<unsigned>(Inteiro(A.Ou("semente", "1"), "semente", 0, 1 << 30));
    TDemo demo = GerarDemo(semente);
    TResultadoDemo r = CarregarDemo(*armazem, demo, A.Ou("url-publica", "https://127.0.0.1:8443"));
    // A demo that already exists is not an error: the exit code is 0 and the message goes to
    // standard error, leaving standard output empty for scripts that read the access line.
    if (!r.Criado) {
        std::cerr << "zuvi-local: a demonstração (código " << r.Codigo
                  << ") já existe; a senha foi mostrada quando ela foi criada.\n";
        return 0;
    }
    std::cout << "acesso: " << r.Codigo << " usuario: " << r.Login << " senha: " << r.Senha
              << std::endl;
    return 0;
}

// Checks the options, takes the folder for this process, prepares the store and the public data,
// and only then starts the server. The signal mask has to be set before the server and the watcher
// are created.
int Serve(const TArgs& A) {
    TConfigServidor cfg;
    cfg.Pasta = A.Exigir("dados");
    cfg.Endereco = A.Ou("endereco", "127.0.0.1");
    // Port 0 is accepted, so the port to report is the one Ligar returns, not this one.
    cfg.Porta = Inteiro(A.Ou("porta", "8443"), "porta", 0, 65535);
    cfg.ArquivoPorta = A.Ou("arquivo-porta", "");
    cfg.Testes = A.Sinais.count("testes") > 0;
    cfg.UrlPublica = A.Ou("url-publica", "");
    cfg.ValidadeAcesso = Inteiro(A.Ou("validade-acesso", "3600"), "validade-acesso", 60, 86400);
    if (!cfg.UrlPublica.empty() && cfg.UrlPublica.rfind("https://", 0) != 0)
        throw EUso("--url-publica precisa começar com https://");
    while (!cfg.UrlPublica.empty() && cfg.UrlPublica.back() == '/')
        cfg.UrlPublica.pop_back();

    auto armazem = AbrirArmazem(cfg.Pasta);
    // One server per folder.
    std::string trava = cfg.Pasta + "/servidor.trava";
    // The descriptor stays open on purpose: the lock lasts as long as it does, and the system
    // drops it when the process ends, even by a crash. The file left behind means nothing by
    // itself; only the lock counts. O_CLOEXEC keeps an executed program from inheriting it.
    int fd = ::open(trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a second server fail at once instead of waiting for the first one to end.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw std::runtime_error("outro servidor já usa a pasta " + cfg.Pasta);
    try {
        // These steps change the store, so they come after the lock, when no other server can hold
        // the folder.
        armazem->PrepararIndices();
        armazem->Escrever([](TBanco& b) { TContas::AtualizarChaves(b); });
    } catch (const EBanco& e) {
        throw std::runtime_error(ArquivoBanco(cfg.Pasta) + ": " + e.what());
    }

    std::string pastaDados = A.Ou("dados-publicos", PastaDosDadosPublicos());
    std::shared_ptr<const TDadosPublicos> dados;
    try {
        dados = std::make_shared<TDadosPublicos>(pastaDados);
    } catch (const EErro& e) {
        throw std::runtime_error("dados públicos de " + pastaDados + ": " +
                                 e.Mensagem().toStdString());
    }

    // Signals are taken by one thread only, so the request threads never see them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    // New threads inherit this mask, so it must be set before TServidor or the watcher is created.
    // sigwait also needs the signals blocked; unblocked, SIGTERM would end the process without
    // passing through Parar.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    TServidor servidor(cfg, *armazem, dados);
    int porta = servidor.Ligar();
    // Sleeps until SIGINT or SIGTERM arrives and then stops the server, which lets Servir return
    // in the main thread.
    std::thread vigia([&] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        servidor.Parar();
    });
    std::cerr << "zuvi-local: servindo em https://" << cfg.Endereco << ":" << porta
              << (cfg.Testes ? " (com a API de testes)" : "") << std::endl;
    servidor.Servir();
    ::kill(::getpid(), SIGTERM); // wakes the watcher if serving ended by itself
    // When a signal had already woken the watcher, the extra SIGTERM just stays pending, because
    // it is blocked in every thread, and the exit code is still 0.
    vigia.join();
    std::cerr << "zuvi-local: encerrado" << std::endl;
    return 0;
}

int Copia(const TArgs& A) {
    std::string pasta = A.Exigir("dados"), arquivo = A.Exigir("arquivo");
    TResumoCopia r = FazerCopia(pasta, arquivo);
    std::cout << "copia: " << arquivo << " documentos: " << r.Documentos
              << " objetos: " << r.Objetos << "\n";
    return 0;
}

int Restaurar(const TArgs& A) {
    std::string pasta = A.Exigir("dados"), arquivo = A.Exigir("arquivo");
    // The arguments run from source to destination, the reverse of FazerCopia: here the archive
    // comes first and the folder second.
    TResumoCopia r = RestaurarCopia(arquivo, pasta);
    std::cout << "restaurada: " << pasta << " documentos: " << r.Documentos
              << " objetos: " << r.Objetos << "\n";
    return 0;
}

// Help and version need no data folder and are answered before anything else is read.
bool Ajuda(int argc, char** argv, int& ASaida) {
    // True means the request was answered and ASaida is the exit code; false leaves the command
    // line to LerArgs.
    ASaida = 0;
    if (argc < 2)
        return false;
    const std::string primeiro = argv[1];
    if (PedeVersao(primeiro)) {
        std::cout << "zuvi-local " TARVELIM_VERSAO "\n";
        return true;
    }
    if (PedeAjuda(primeiro) || primeiro == "ajuda") {
        const TComandoLinha* comando = argc > 2 ? ComandoChamado(argv[2]) : nullptr;
        // "ajuda" with an unknown command ends like any other usage error: synopsis on standard
        // error and exit code 2.
        if (argc > 2 && !comando) {
            std::cerr << "zuvi-local: comando desconhecido: " << argv[2] << "\n" << Sinopse();
            ASaida = 2;
        } else {
            std::cout << (comando ? AjudaDoComando(*comando) : AjudaGeral());
        }
        return true;
    }
    const TComandoLinha* comando = ComandoChamado(primeiro);
    // A help request anywhere after a known command wins, even beside options LerArgs would
    // refuse. With an unknown command the loop does not run, and LerArgs reports the name.
    for (int i = 2; comando && i < argc; ++i)
        if (PedeAjuda(argv[i])) {
            std::cout << AjudaDoComando(*comando);
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::set<std::string>> opcoes;
    std::set<std::string> sinais;
    // The accepted options come from the same Comandos() list that finds the commands for the
    // help. A command enters the map only through its options, so one listed without options would
    // be refused as unknown.
    for (const auto& c : Comandos())
        for (const auto& o : c.Opcoes) {
            opcoes[c.Nome].insert(o.Nome);
            // Flags are gathered over all commands: a name listed without a value in one command
            // is read as a flag in every command that has it.
            if (o.Valor.empty())
                sinais.insert(o.Nome);
        }
    // Handlers are tried in order, so EUso has to come before std::exception, its base, or usage
    // errors would lose their synopsis and their exit code 2.
    try {
        int saida = 0;
        if (Ajuda(argc, argv, saida))
            return saida;
        TArgs a = LerArgs(argc, argv, opcoes, sinais);
        if (a.Comando == "init")
            return Init(a);
        if (a.Comando == "tenant")
            return Tenant(a);
        if (a.Comando == "usuario")
            return Usuario(a);
        if (a.Comando == "senha")
            return Senha(a);
        if (a.Comando == "serve")
            return Serve(a);
        if (a.Comando == "copia")
            return Copia(a);
        if (a.Comando == "restaurar")
            return Restaurar(a);
        // LerArgs has refused the names outside Comandos(), so what remains here is the demo. A
        // command added to that list needs its own branch above, or it would run Demo.
        return Demo(a);
    } catch (const EUso& e) {
        std::cerr << "zuvi-local: " << e.what() << "\n" << Sinopse();
        return 2;
    } catch (const EPedido& e) {
        std::cerr << "zuvi-local: " << e.what() << "\n";
        return 1;
    } catch (const EErro& e) {
        std::cerr << "zuvi-local: " << e.Mensagem().toStdString() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "zuvi-local: " << e.what() << "\n";
        return 1;
    }
}
