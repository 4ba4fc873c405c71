#include "app/uSessao.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// How long a failed session start waits for its logout before reporting the failure.
constexpr int EsperaDoEncerramento = 1500;
// How long a process returning from main waits for the logouts still running.
constexpr int EsperaNaSaida = 5000;

struct TEncerramentos {
    std::mutex trava;
    std::condition_variable mudou;
    int pendentes = 0;
};

TEncerramentos& Encerramentos() {
    // Never destroyed: a logout thread may outlive the wait at exit below.
    static auto* const encerramentos = new TEncerramentos;
    return *encerramentos;
}

// The program leaves with _Exit while a logout still runs (Executar); a process that returns
// from main instead waits here for them, or the libraries' clean-up at exit (TLS state among
// it) would run under a live transfer. Made on the first logout, so after the TLS library was
// set up, and therefore run before its clean-up.
struct TEsperaNaSaida {
    TEsperaNaSaida() = default;
    TEsperaNaSaida(const TEsperaNaSaida&) = delete;
    TEsperaNaSaida& operator=(const TEsperaNaSaida&) = delete;
    ~TEsperaNaSaida() { EsperarEncerramentos(EsperaNaSaida); }
};

// Runs AEncerrar on a counted thread of its own; the future is ready when it has returned.
std::future<void> EmSegundoPlano(std::function<void()> AEncerrar) {
    static const TEsperaNaSaida espera;
    TEncerramentos& e = Encerramentos();
    {
        const std::lock_guard trava(e.trava);
        ++e.pendentes;
    }
    std::promise<void> fim;
    std::future<void> pronto = fim.get_future();
    std::thread([encerrar = std::move(AEncerrar), fim = std::move(fim)]() mutable {
        try {
            encerrar();
        } catch (...) {
            // Logging out is best effort; the server drops the tokens when they expire.
        }
        encerrar = nullptr;
        fim.set_value();
        TEncerramentos& e = Encerramentos();
        const std::lock_guard trava(e.trava);
        --e.pendentes;
        e.mudou.notify_all();
    }).detach();
    return pronto;
}

} // namespace

QString PermissaoDoModulo(TModulo AModulo) {
    switch (AModulo) {
    case TModulo::mdSocios:
        return QStringLiteral("representados.ler");
    case TModulo::mdEditarSocios:
        return QStringLiteral("representados.editar");
    case TModulo::mdDocumentos:
    case TModulo::mdModelos:
    case TModulo::mdGrafica:
        return QStringLiteral("documentos.gerar");
    case TModulo::mdMensalidades:
        return QStringLiteral("mensalidades.ler");
    case TModulo::mdReceber:
        return QStringLiteral("mensalidades.editar");
    case TModulo::mdEntidade:
        return QStringLiteral("configuracoes.ler");
    case TModulo::mdUsuarios:
        break;
    }
    return {};
}

TSessao::TSessao(const std::shared_ptr<IZuviApi>& AApi, const QString& ACodigo,
                 const QString& AUsuario, const QString& ASenha)
    : FCredencial(AApi->Entrar(ACodigo, AUsuario, ASenha)) {
    // Bound to this login: a task of this session that ends after a logout and a new login
    // fails instead of running with the next user's token.
    FApi = AApi->Vinculada();
    try {
        // A tenant without its document still opens the session, with no entity name.
        if (const std::optional<TJson> tenant = FApi->Ler(Caminho(QString())))
            FNomeEntidade =
                JsonPrimeiroTexto(*tenant, {QStringLiteral("name"), QStringLiteral("nome")});
    } catch (...) {
        // No session comes of this login: end it rather than leave it live at the backend.
        EmSegundoPlano([api = FApi] { api->Sair(); })
            .wait_for(std::chrono::milliseconds(EsperaDoEncerramento));
        throw;
    }
}

TSessao::TSessao(std::shared_ptr<IZuviApi> AApi, TCredencial ACredencial, QString ANomeEntidade)
    : FApi(std::move(AApi)), FCredencial(std::move(ACredencial)),
      FNomeEntidade(std::move(ANomeEntidade)) {}

bool TSessao::DaGestao(const QString& APerfil) {
    static const QStringList gestao = {QStringLiteral("owner"), QStringLiteral("admin"),
                                       QStringLiteral("administrador"), QStringLiteral("gestor")};
    return gestao.contains(APerfil, Qt::CaseInsensitive);
}

QString TSessao::Caminho(const QString& ARelativo) const {
    QString caminho = QStringLiteral("tenants/") + FCredencial.TenantId;
    if (!ARelativo.isEmpty())
        caminho += QLatin1Char('/') + ARelativo;
    return caminho;
}

bool TSessao::Libera(TModulo AModulo) const {
    if (AModulo == TModulo::mdUsuarios)
        return DaGestao(FCredencial.Perfil);
    return FCredencial.Permissoes.contains(PermissaoDoModulo(AModulo), Qt::CaseInsensitive);
}

void TSessao::Encerrar() {
    if (FApi)
        FApi->Sair();
}

void EncerrarSessao(std::shared_ptr<ISessao> ASessao) {
    if (!ASessao)
        return;
    EmSegundoPlano([sessao = std::move(ASessao)] { sessao->Encerrar(); });
}

bool EsperarEncerramentos(int AMs) {
    TEncerramentos& e = Encerramentos();
    std::unique_lock trava(e.trava);
    return e.mudou.wait_for(trava, std::chrono::milliseconds(AMs),
                            [&e] { return e.pendentes == 0; });
}
