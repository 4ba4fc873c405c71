/*
 * Runs the program from the command line to its exit code. The arguments become options before any
 * Qt application exists, and the options are then merged with the environment, the configuration
 * file and the defaults into the addresses in use. With a server address an API object is made,
 * which serves either the captures or the loop that alternates login and main window. The end
 * waits a limited time for background work and logouts, and leaves abruptly if they do not finish.
 */
#include "app/uPrograma.h"

#include "app/uCapturas.h"
#include "app/uContexto.h"
#include "app/uFormEntrada.h"
#include "app/uFormPrincipal.h"
#include "app/uSinalDeJanela.h"
#include "app/uTarefa.h"
#include "backend/uZuviApi.h"
#include "platform/uCaminhos.h"
#include "platform/uIni.h"
#include "platform/uMarcador.h"
#include "resources/uRecursos.h"
#include "ui/uMensagem.h"
#include "ui/uTema.h"
#include "update/uAtualizacao.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <termios.h>
#include <unistd.h>

#ifndef TARVELIM_SERVIDOR_PADRAO
// The build may define this itself; it must be a string literal, because EnderecosPadrao passes it
// to QStringLiteral.
#define TARVELIM_SERVIDOR_PADRAO ""
#endif

namespace {

// How long the end of the program waits for background work and logouts before leaving them.
constexpr int EsperaDoFim = 1500;

void Escrever(FILE* ASaida, const QString& ATexto) {
    std::fputs(ATexto.toLocal8Bit().constData(), ASaida);
    std::fputc('\n', ASaida);
}

// Returns the first value that is not blank, already trimmed, so an option or variable holding
// only spaces counts as absent and the next source is used. The callers' lists are evaluated in
// full first, so lower sources are read even when a higher one wins.
QString Primeiro(std::initializer_list<QString> AValores) {
    for (const QString& valor : AValores) {
        const QString limpo = valor.trimmed();
        if (!limpo.isEmpty())
            return limpo;
    }
    return {};
}

// The password for the captures, from standard input; with a terminal it is not echoed.
QString LerSenha() {
    // With piped input there is no prompt and the terminal settings are left alone; only the line
    // is read.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios antes{};
    if (terminal) {
        // The prompt goes to stderr, which keeps standard output free of it.
        std::fputs("Senha: ", stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &antes);
        termios sem = antes;
        sem.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sem);
    }
    std::string linha;
    std::getline(std::cin, linha);
    if (terminal) {
        // Puts back the exact settings saved before, not just the echo flag. The line break is
        // written by hand because the user's Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::fputc('\n', stderr);
    }
    QString senha = QString::fromUtf8(linha.data(), qsizetype(linha.size()));
    std::fill(linha.begin(), linha.end(), '\0');
    return senha.trimmed();
}

// Each round is one login followed by one main window. AApi may be null when no server address was
// found, and the login window is asked for even then. A null session, or a main window that does
// not ask for a new login, ends the loop with code 0.
int LacoDeEntrada(const std::shared_ptr<IZuviApi>& AApi) {
    QString aviso;
    for (;;) {
        std::shared_ptr<ISessao> sessao = TFormEntrada::Pedir(AApi, aviso);
        if (!sessao)
            return 0;
        // The notice has been handed to the login window; clearing it keeps it from appearing
        // again in the next round unless Usar sets a new one.
        aviso.clear();
        if (!TFormPrincipal::Usar(std::move(sessao), aviso))
            return 0;
    }
}

// Leaves without waiting any longer for work that is still running: a request stuck on the
// network must not keep a closed program alive.
[[noreturn]] void Sair(int ACodigo) {
    // _Exit runs no destructors or exit handlers and need not flush the streams, so pending output
    // is written out first.
    std::fflush(nullptr);
    std::_Exit(ACodigo);
}

} // namespace

// Any error before the values are read returns at once with only Erro set, so a help option next
// to an unknown one still reports the unknown one. The check on the captures comes last, when
// Ajuda and Versao are already filled in.
TOpcoes LerOpcoes(const QStringList& AArgumentos) {
    TOpcoes opcoes;
    QCommandLineParser linha;
    // Without this mode "-ca" would be read as the separate letters c and a; here it means the
    // same as "--ca".
    linha.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption ajuda(
        {QStringLiteral("ajuda"), QStringLiteral("help"), QStringLiteral("h")}, QString());
    const QCommandLineOption versao(
        {QStringLiteral("versao"), QStringLiteral("version"), QStringLiteral("v")}, QString());
    const QCommandLineOption servidor(QStringLiteral("servidor"), QString(), QStringLiteral("URL"));
    const QCommandLineOption ca(QStringLiteral("ca"), QString(), QStringLiteral("ARQUIVO"));
    const QCommandLineOption atualizacao(QStringLiteral("atualizacao"), QString(),
                                         QStringLiteral("URL"));
    const QCommandLineOption caAtualizacao(QStringLiteral("ca-atualizacao"), QString(),
                                           QStringLiteral("ARQUIVO"));
    const QCommandLineOption capturas(QStringLiteral("capturas"), QString(),
                                      QStringLiteral("PASTA"));
    const QCommandLineOption codigo(QStringLiteral("codigo"), QString(), QStringLiteral("CODIGO"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QString(),
                                     QStringLiteral("USUARIO"));
    linha.addOptions(
        {ajuda, versao, servidor, ca, atualizacao, caAtualizacao, capturas, codigo, usuario});
    // Looked for before parsing because no such option is declared: the parser would only call it
    // unknown, and the user would not learn where the password is read from. The message does not
    // repeat the value given.
    for (const QString& argumento : AArgumentos)
        if (argumento == QLatin1String("--senha") ||
            argumento.startsWith(QLatin1String("--senha="))) {
            // A command line is visible to every user of the machine.
            opcoes.Erro = QStringLiteral("A senha não vai na linha de comando: ela é lida da "
                                         "entrada padrão.");
            return opcoes;
        }
    // The parser skips the first entry as the program name, so one is put in front. Unlike
    // process, parse only reports failure, which leaves the messages and the exit code to this
    // program.
    if (!linha.parse(QStringList{QStringLiteral("tarvelim")} + AArgumentos)) {
        // The parser's own texts are not translated yet when this runs.
        const QStringList desconhecidas = linha.unknownOptionNames();
        if (!desconhecidas.isEmpty()) {
            const QString nome = desconhecidas.front();
            opcoes.Erro =
                QStringLiteral("Opção desconhecida: %1%2")
                    .arg(nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), nome);
        } else {
            QString nome;
            // An option lacks its value only at the end of the line, since an earlier one takes
            // the next argument as its value. The last argument starting with a dash is therefore
            // the one to name: "--ca a.pem --codigo" gives "--codigo".
            for (const QString& argumento : AArgumentos)
                if (argumento.startsWith(QLatin1Char('-')))
                    nome = argumento.section(QLatin1Char('='), 0, 0);
            opcoes.Erro = QStringLiteral("Falta o valor de %1.").arg(nome);
        }
        return opcoes;
    }
    if (!linha.positionalArguments().isEmpty()) {
        opcoes.Erro =
            QStringLiteral("Argumento inesperado: %1").arg(linha.positionalArguments().front());
        return opcoes;
    }
    opcoes.Ajuda = linha.isSet(ajuda);
    opcoes.Versao = linha.isSet(versao);
    // An option that was not given yields an empty string, which ResolverEnderecos passes over in
    // favour of the next source. When one is repeated, the last value counts.
    opcoes.Enderecos.Servidor = linha.value(servidor);
    opcoes.Enderecos.Ca = linha.value(ca);
    opcoes.Enderecos.Atualizacao = linha.value(atualizacao);
    opcoes.Enderecos.CaAtualizacao = linha.value(caAtualizacao);
    opcoes.Capturas = linha.value(capturas);
    opcoes.Codigo = linha.value(codigo);
    opcoes.Usuario = linha.value(usuario);
    if (!opcoes.Capturas.isEmpty() &&
        (opcoes.Codigo.trimmed().isEmpty() || opcoes.Usuario.trimmed().isEmpty()))
        opcoes.Erro = QStringLiteral("--capturas precisa de --codigo e --usuario.");
    return opcoes;
}

// Written by hand, so a change to the options in LerOpcoes or to the order of sources in
// ResolverEnderecos must be repeated here.
QString TextoDeAjuda() {
    return QStringLiteral(
        "Uso: tarvelim [--servidor URL] [--ca ARQUIVO] [--atualizacao URL]\n"
        "              [--ca-atualizacao ARQUIVO]\n"
        "     tarvelim --capturas PASTA --codigo CODIGO --usuario USUARIO [--servidor URL]\n"
        "              [--ca ARQUIVO]   (a senha é lida da entrada padrão)\n"
        "\n"
        "  --servidor URL     endereço do servidor (https; http só em 127.0.0.1/localhost)\n"
        "  --ca ARQUIVO       autoridade certificadora do servidor aceita além das do sistema\n"
        "  --atualizacao URL  endereço do servidor de atualização\n"
        "  --ca-atualizacao ARQUIVO\n"
        "                     autoridade do servidor de atualização aceita além das do sistema\n"
        "  --capturas PASTA   grava as telas em arquivos PNG nessa pasta e sai\n"
        "  --versao           mostra a versão do programa\n"
        "  --ajuda            mostra esta ajuda\n"
        "\n"
        "Sem as opções valem as variáveis TARVELIM_SERVIDOR, TARVELIM_CA,\n"
        "TARVELIM_ATUALIZACAO e TARVELIM_CA_ATUALIZACAO e, depois delas, a seção [servidor]\n"
        "do arquivo de configuração (chaves endereco, ca, atualizacao e ca_atualizacao).");
}

// Each address is resolved on its own, in the order command line, environment, configuration,
// default. The server may thus come from --servidor while its authority comes from the file.
// AAmbiente may be empty, and then the variables are passed over.
TEnderecos ResolverEnderecos(const TEnderecos& ALinha, const TAmbiente& AAmbiente,
                             const TIni& AConfiguracao, const TEnderecos& APadrao) {
    const auto ambiente = [&](const char* ANome) {
        return AAmbiente ? AAmbiente(QString::fromLatin1(ANome)) : QString();
    };
    const QString secao = QStringLiteral("servidor");
    TEnderecos enderecos;
    enderecos.Servidor =
        Primeiro({ALinha.Servidor, ambiente("TARVELIM_SERVIDOR"),
                  AConfiguracao.Ler(secao, QStringLiteral("endereco")), APadrao.Servidor});
    enderecos.Ca = Primeiro({ALinha.Ca, ambiente("TARVELIM_CA"),
                             AConfiguracao.Ler(secao, QStringLiteral("ca")), APadrao.Ca});
    enderecos.Atualizacao =
        Primeiro({ALinha.Atualizacao, ambiente("TARVELIM_ATUALIZACAO"),
                  AConfiguracao.Ler(secao, QStringLiteral("atualizacao")), APadrao.Atualizacao});
    enderecos.CaAtualizacao = Primeiro({ALinha.CaAtualizacao, ambiente("TARVELIM_CA_ATUALIZACAO"),
                                        AConfiguracao.Ler(secao, QStringLiteral("ca_atualizacao")),
                                        APadrao.CaAtualizacao});
    return enderecos;
}

void DefinirAtualizacao(const TEnderecos& AEnderecos) {
    DefinirUrlDeAtualizacao(AEnderecos.Atualizacao, AEnderecos.CaAtualizacao);
}

bool CarregarTraducoes(const QString& APasta) {
    // The application is the translator's parent and deletes it, which turns this pointer null; a
    // later application in the same process then loads it again. While it is set, further calls
    // install nothing and ignore APasta.
    static QPointer<QTranslator> carregada;
    if (!carregada.isNull())
        return true;
    const QString pasta =
        APasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : APasta;
    auto traducao = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), pasta) ||
        !QCoreApplication::installTranslator(traducao.get()))
        return false;
    // Until here the unique_ptr deletes the translator on a failed load or installation; from now
    // on only its parent owns it.
    carregada = traducao.release();
    return true;
}

// Needs the QApplication to exist already, since the translator is installed on its instance.
void PrepararAplicacao() {
    // No display name: the platform would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("Tarvelim"));
    QApplication::setApplicationVersion(VersaoDoPrograma());
    // Lets the desktop match the windows with the menu entry (tarvelim.desktop) and its icon.
    QApplication::setDesktopFileName(QStringLiteral("tarvelim"));
    // No window is open between the login window and the main one, and by default Qt takes the
    // closing of the last window as the end of the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Without them Qt's own dialogs and menus stay in English.
    CarregarTraducoes();
}

TEnderecos EnderecosPadrao() {
    TEnderecos padrao;
    padrao.Servidor = QStringLiteral(TARVELIM_SERVIDOR_PADRAO);
    // The update library keeps its own compiled-in default.
    padrao.Atualizacao = UrlDeAtualizacao();
    return padrao;
}

// Returns 0 for help, version and a normal end, 2 for a bad command line or captures without a
// server, and otherwise the code from Capturar.
int Executar(int argc, char** argv) {
    // Read before any display is opened: help, version and a wrong command line need none.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const TOpcoes opcoes = LerOpcoes(argumentos);
    // Help wins over version, and both win over an error that LerOpcoes left beside them.
    if (opcoes.Ajuda) {
        Escrever(stdout, TextoDeAjuda());
        return 0;
    }
    if (opcoes.Versao) {
        Escrever(stdout, QStringLiteral("tarvelim %1").arg(VersaoDoPrograma()));
        return 0;
    }
    if (!opcoes.Erro.isEmpty()) {
        Escrever(stderr, QStringLiteral("tarvelim: ") + opcoes.Erro);
        Escrever(stderr, QStringLiteral("Use --ajuda para ver as opções."));
        return 2;
    }
    // The platform has to be chosen before QApplication is constructed, because its constructor
    // reads the variable. A value already set is respected.
    const bool capturas = !opcoes.Capturas.isEmpty();
    // The captures draw without a display and show nothing on the screen.
    if (capturas && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication aplicacao(argc, argv);
    PrepararAplicacao();
    PrepararSinalDeJanela();

    // The document fonts are registered by the report and the designer on their first use.
    const QStringList faltando = RegistrarFontesDaInterface();
    if (!faltando.isEmpty())
        Escrever(stderr, QStringLiteral("tarvelim: fontes não carregadas: ") +
                             faltando.join(QStringLiteral(", ")));
    QApplication::setFont(FonteTema(TamanhoPadrao));
    TExecutor::DefinirTratador([](const EErro& AErro) { MostrarErro(AErro); });
    MarcarEmExecucao();

    const TEnderecos enderecos = ResolverEnderecos(
        opcoes.Enderecos,
        [](const QString& ANome) { return qEnvironmentVariable(ANome.toLatin1().constData()); },
        TIni::DoArquivo(ArquivoDeConfiguracao()), EnderecosPadrao());
    // Comes after EnderecosPadrao has read UrlDeAtualizacao, so the default gathered there is the
    // one in force before this call.
    DefinirAtualizacao(enderecos);
    std::shared_ptr<IZuviApi> api;
    if (!enderecos.Servidor.isEmpty())
        api = std::make_shared<TZuviApi>(enderecos.Servidor, enderecos.Ca);

    int codigo = 0;
    if (capturas) {
        // Checked before LerSenha, so nobody is asked for a password that could not be used.
        if (!api) {
            Escrever(stderr, QStringLiteral("tarvelim: ") + TFormEntrada::SemServidor());
            return 2;
        }
        const QString senha = LerSenha();
        QString erro;
        codigo = Capturar(opcoes.Capturas, api, opcoes.Codigo.trimmed(), opcoes.Usuario.trimmed(),
                          senha, erro);
        if (!erro.isEmpty())
            Escrever(stderr, QStringLiteral("tarvelim: ") + erro);
    } else {
        codigo = LacoDeEntrada(api);
        EntregarAtualizacao();
    }

    // Stale results still queued are dropped now; a login that finished after its window
    // closed logs its session out on the way.
    const bool trabalhoFeito = QThreadPool::globalInstance()->waitForDone(EsperaDoFim);
    // Stands between the two waits on purpose: delivering the queued results may start a logout,
    // which the next line then waits for.
    QCoreApplication::sendPostedEvents();
    // Each wait has its own limit of 1500, so the end may take about twice that in total.
    const bool encerrados = EsperarEncerramentos(EsperaDoFim);
    // A normal return would destroy the global thread pool, whose destructor waits for running
    // tasks without a limit; it is taken only when both waits succeeded.
    if (!trabalhoFeito || !encerrados)
        Sair(codigo);
    return codigo;
}
