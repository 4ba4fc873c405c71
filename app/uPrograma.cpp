#include "app/uPrograma.h"

#include "app/uCapturas.h"
#include "app/uContexto.h"
#include "app/uFormEntrada.h"
#include "app/uFormPrincipal.h"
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
#include <QLibraryInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <termios.h>
#include <unistd.h>

#ifndef TARVELIM_SERVIDOR_PADRAO
#define TARVELIM_SERVIDOR_PADRAO ""
#endif

namespace {

// How long the end of the program waits for background work and logouts before leaving them.
constexpr int EsperaDoFim = 1500;

void Escrever(FILE* ASaida, const QString& ATexto) {
    std::fputs(ATexto.toLocal8Bit().constData(), ASaida);
    std::fputc('\n', ASaida);
}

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
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios antes{};
    if (terminal) {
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
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::fputc('\n', stderr);
    }
    QString senha = QString::fromUtf8(linha.data(), qsizetype(linha.size()));
    std::fill(linha.begin(), linha.end(), '\0');
    return senha.trimmed();
}

int LacoDeEntrada(const std::shared_ptr<IZuviApi>& AApi) {
    QString aviso;
    for (;;) {
        std::shared_ptr<ISessao> sessao = TFormEntrada::Pedir(AApi, aviso);
        if (!sessao)
            return 0;
        aviso.clear();
        if (!TFormPrincipal::Usar(std::move(sessao), aviso))
            return 0;
    }
}

// Leaves without waiting any longer for work that is still running: a request stuck on the
// network must not keep a closed program alive.
[[noreturn]] void Sair(int ACodigo) {
    std::fflush(nullptr);
    std::_Exit(ACodigo);
}

} // namespace

TOpcoes LerOpcoes(const QStringList& AArgumentos) {
    TOpcoes opcoes;
    const auto valorDe = [&](qsizetype& AIndice, const QString& ANome, QString& AValor) {
        const QString argumento = AArgumentos[AIndice];
        if (argumento.startsWith(ANome + QLatin1Char('='))) {
            AValor = argumento.mid(ANome.size() + 1);
            return true;
        }
        if (argumento != ANome)
            return false;
        if (AIndice + 1 >= AArgumentos.size()) {
            opcoes.Erro = QStringLiteral("Falta o valor de %1.").arg(ANome);
            return true;
        }
        AValor = AArgumentos[++AIndice];
        return true;
    };
    for (qsizetype i = 0; i < AArgumentos.size() && opcoes.Erro.isEmpty(); ++i) {
        const QString& argumento = AArgumentos[i];
        if (argumento == QLatin1String("--ajuda") || argumento == QLatin1String("--help") ||
            argumento == QLatin1String("-h")) {
            opcoes.Ajuda = true;
        } else if (valorDe(i, QStringLiteral("--servidor"), opcoes.Enderecos.Servidor) ||
                   valorDe(i, QStringLiteral("--ca"), opcoes.Enderecos.Ca) ||
                   valorDe(i, QStringLiteral("--atualizacao"), opcoes.Enderecos.Atualizacao) ||
                   valorDe(i, QStringLiteral("--capturas"), opcoes.Capturas) ||
                   valorDe(i, QStringLiteral("--codigo"), opcoes.Codigo) ||
                   valorDe(i, QStringLiteral("--usuario"), opcoes.Usuario)) {
        } else if (argumento == QLatin1String("--senha") ||
                   argumento.startsWith(QLatin1String("--senha="))) {
            // A command line is visible to every user of the machine.
            opcoes.Erro = QStringLiteral("A senha não vai na linha de comando: ela é lida da "
                                         "entrada padrão.");
        } else {
            opcoes.Erro = QStringLiteral("Opção desconhecida: %1").arg(argumento);
        }
    }
    if (opcoes.Erro.isEmpty() && !opcoes.Capturas.isEmpty() &&
        (opcoes.Codigo.trimmed().isEmpty() || opcoes.Usuario.trimmed().isEmpty()))
        opcoes.Erro = QStringLiteral("--capturas precisa de --codigo e --usuario.");
    return opcoes;
}

QString TextoDeAjuda() {
    return QStringLiteral(
        "Uso: tarvelim [--servidor URL] [--ca ARQUIVO] [--atualizacao URL]\n"
        "     tarvelim --capturas PASTA --codigo CODIGO --usuario USUARIO [--servidor URL]\n"
        "              [--ca ARQUIVO]   (a senha é lida da entrada padrão)\n"
        "\n"
        "  --servidor URL     endereço do servidor (https; http só em 127.0.0.1/localhost)\n"
        "  --ca ARQUIVO       autoridade certificadora aceita além das do sistema\n"
        "  --atualizacao URL  endereço do servidor de atualização\n"
        "  --capturas PASTA   grava as telas em arquivos PNG nessa pasta e sai\n"
        "\n"
        "Sem as opções valem as variáveis TARVELIM_SERVIDOR, TARVELIM_CA e\n"
        "TARVELIM_ATUALIZACAO e, depois delas, a seção [servidor] do arquivo de configuração\n"
        "(chaves endereco, ca e atualizacao).");
}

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
    return enderecos;
}

bool CarregarTraducoes(const QString& APasta) {
    static QPointer<QTranslator> carregada;
    if (!carregada.isNull())
        return true;
    const QString pasta =
        APasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : APasta;
    auto traducao = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), pasta) ||
        !QCoreApplication::installTranslator(traducao.get()))
        return false;
    carregada = traducao.release();
    return true;
}

void PrepararAplicacao() {
    // No display name: the platform would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("Tarvelim"));
    QApplication::setApplicationVersion(VersaoDoPrograma());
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

int Executar(int argc, char** argv) {
    bool capturas = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--capturas", 10) == 0)
            capturas = true;
    // The captures draw without a display and show nothing on the screen.
    if (capturas && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication aplicacao(argc, argv);
    PrepararAplicacao();

    const TOpcoes opcoes = LerOpcoes(QApplication::arguments().mid(1));
    if (opcoes.Ajuda) {
        Escrever(stdout, TextoDeAjuda());
        return 0;
    }
    if (!opcoes.Erro.isEmpty()) {
        Escrever(stderr, QStringLiteral("tarvelim: ") + opcoes.Erro);
        Escrever(stderr, QStringLiteral("Use --ajuda para ver as opções."));
        return 2;
    }

    const QStringList faltando = RegistrarFontes();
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
    if (!enderecos.Atualizacao.isEmpty() || !enderecos.Ca.isEmpty())
        DefinirUrlDeAtualizacao(enderecos.Atualizacao, enderecos.Ca);
    std::shared_ptr<IZuviApi> api;
    if (!enderecos.Servidor.isEmpty())
        api = std::make_shared<TZuviApi>(enderecos.Servidor, enderecos.Ca);

    int codigo = 0;
    if (capturas) {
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
    QCoreApplication::sendPostedEvents();
    const bool encerrados = EsperarEncerramentos(EsperaDoFim);
    if (!trabalhoFeito || !encerrados)
        Sair(codigo);
    return codigo;
}
