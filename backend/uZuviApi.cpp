/*
 * Talks to the store's server over HTTP: it logs in and out, keeps and renews the tokens, and
 * turns calls into JSON or file requests whose refusals surface as EZuviErro. The client and its
 * bound views are thin shells over one shared core. A store call goes through Autenticada, which
 * supplies the token and repeats once after a 401, then through a pooled transport, and lastly
 * through the check of the answer. A gate keeps the tokens still while those requests run. A login
 * must come before any call that needs a token.
 */
#include "backend/uZuviApi.h"

#include "backend/uConsulta.h"
#include "backend/uLote.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

const QByteArray TipoJson = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray AgenteUsuario = QByteArrayLiteral("TarvelimDesktop");
// Far above any answer of the store; only there so a broken peer cannot exhaust memory.
constexpr qint64 MaximoResposta = 64LL * 1024 * 1024;
constexpr qint64 MaximoDownload = 20LL * 1024 * 1024;

EZuviErro ErroSemConexao() {
    return EZuviErro(
        CodigoErro::SemConexao,
        QStringLiteral("Sem conexão com o servidor. Verifique a internet e tente novamente."));
}

EZuviErro ErroDeslogado() {
    return EZuviErro(CodigoErro::NaoAutenticado, QStringLiteral("Entre para continuar."));
}

EZuviErro ErroSemCorpo(int AStatus) {
    return EZuviErro(
        CodigoErro::Interno,
        QStringLiteral("O servidor não respondeu como esperado (código %1). Tente novamente.")
            .arg(AStatus));
}

EZuviErro ErroEndereco(const QString& AEndereco) {
    return EZuviErro(CodigoErro::ArgumentoInvalido,
                     QStringLiteral("O endereço do servidor \"%1\" não é aceito: use um endereço "
                                    "que comece com https://.")
                         .arg(AEndereco));
}

bool HostLocal(const QString& AHost) {
    const QString host = AHost.toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QStringList partes = host.split(QLatin1Char('.'));
    if (partes.size() != 4 || partes.first() != QLatin1String("127"))
        return false;
    return std::all_of(partes.begin(), partes.end(), [](const QString& AParte) {
        bool ok = false;
        const int n = AParte.toInt(&ok);
        return ok && n >= 0 && n <= 255 && !AParte.startsWith(QLatin1Char('+'));
    });
}

// The steady clock does not jump when the system time is changed. Its value has meaning only
// against another reading of the same clock, which is how FRenovarEm is used.
std::uint64_t RelogioPadrao() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct TResposta {
    int status = 0;
    TJson corpo; // null when the body is not a JSON object
};

} // namespace

EZuviErro::EZuviErro(QString ACodigo, QString AMensagem)
    : EErro(std::move(AMensagem)), FCodigo(std::move(ACodigo)) {}

// ---------------------------------------------------------------------------------------------

TResultado::TResultado(TJson ARaiz) : FRaiz(std::move(ARaiz)) {
    // FDocs points into FRaiz, so FRaiz must not change afterwards. An answer without a docs array
    // counts as zero documents, not as an error.
    if (FRaiz.is_object()) {
        const auto it = FRaiz.find("docs");
        if (it != FRaiz.end() && it->is_array())
            FDocs = &*it;
    }
}

int TResultado::Quantidade() const {
    return FDocs == nullptr ? 0 : static_cast<int>(FDocs->size());
}

const TJson& TResultado::Doc(int AIndice) const {
    if (AIndice < 0 || AIndice >= Quantidade())
        throw std::out_of_range("TResultado: índice fora do intervalo");
    return (*FDocs)[static_cast<std::size_t>(AIndice)];
}

QString TResultado::Id(int AIndice) const {
    const QString caminho = JsonTexto(Doc(AIndice), "caminho");
    // A path a/b/42 gives 42. Without a slash lastIndexOf is -1, so mid(0) returns the whole path.
    return caminho.mid(caminho.lastIndexOf(QLatin1Char('/')) + 1);
}

// The pointer is good only while this result lives, which is why TTransacao keeps its results
// until the attempt ends.
const TJson* TResultado::Dados(int AIndice) const {
    return JsonObjeto(Doc(AIndice), "dados");
}

// A missing stamp comes out as "", which ILote::Exigir turns into the demand that the document not
// exist.
QString TResultado::Versao(int AIndice) const {
    return JsonTexto(Doc(AIndice), "atualizado");
}

// ---------------------------------------------------------------------------------------------

namespace {

// Store, function and storage requests share the gate; a renewal, a login and a logout hold it
// alone, so they wait for the requests in flight and no request starts while the tokens change.
// One waiting to hold it alone goes before new requests, so a stream of requests cannot starve it.
class TPortao {
public:
    // A thread that already shares the gate must not enter it again: with someone waiting in
    // Isolar, a second Compartilhar would never return, and Isolar would wait for the caller's own
    // count to drop.
    void Compartilhar() {
        std::unique_lock trava(FTrava);
        FMudou.wait(trava, [this] { return !FSozinho && FEsperando == 0; });
        ++FEmCurso;
    }
    void LiberarCompartilhado() {
        const std::lock_guard trava(FTrava);
        // Only the last request out can let a waiter in Isolar proceed, so earlier ones wake
        // nobody.
        if (--FEmCurso == 0)
            FMudou.notify_all();
    }
    void Isolar() {
        std::unique_lock trava(FTrava);
        // Counted before the wait, so new requests hold back at once. On waking, the count falls
        // and FSozinho is set under the same lock, leaving no gap for a request to slip in.
        ++FEsperando;
        FMudou.wait(trava, [this] { return !FSozinho && FEmCurso == 0; });
        --FEsperando;
        FSozinho = true;
    }
    void LiberarIsolado() {
        const std::lock_guard trava(FTrava);
        FSozinho = false;
        FMudou.notify_all();
    }

private:
    std::mutex FTrava;
    std::condition_variable FMudou;
    int FEmCurso = 0;
    int FEsperando = 0;
    bool FSozinho = false;
};

class TCompartilhado {
public:
    explicit TCompartilhado(TPortao& APortao) : FPortao(&APortao) { FPortao->Compartilhar(); }
    ~TCompartilhado() { Liberar(); }
    TCompartilhado(const TCompartilhado&) = delete;
    TCompartilhado& operator=(const TCompartilhado&) = delete;
    // May be called before the scope ends; clearing the pointer keeps the destructor from lowering
    // the count a second time.
    void Liberar() {
        if (FPortao != nullptr)
            FPortao->LiberarCompartilhado();
        FPortao = nullptr;
    }

private:
    TPortao* FPortao;
};

class TIsolado {
public:
    explicit TIsolado(TPortao& APortao) : FPortao(APortao) { FPortao.Isolar(); }
    ~TIsolado() { FPortao.LiberarIsolado(); }
    TIsolado(const TIsolado&) = delete;
    TIsolado& operator=(const TIsolado&) = delete;

private:
    TPortao& FPortao;
};

// Up to FMaximo transports, made when first needed; each request takes a free one (the most
// recently returned, whose connection is warm) and waits when all are busy.
class TConexoes {
public:
    // A limit below 1 becomes 1, since a negative one would turn into a huge size in the reserve.
    // The first transport is made here, so a factory that throws does so while the client is being
    // built.
    TConexoes(TFabricaHttp AFabrica, TConfiguracaoHttp AConfiguracao, int AMaximo)
        : FFabrica(std::move(AFabrica)), FConfiguracao(std::move(AConfiguracao)),
          FMaximo(std::max(1, AMaximo)) {
        // Returning a transport then never allocates.
        FLivres.reserve(static_cast<std::size_t>(FMaximo));
        FLivres.push_back(FFabrica(FConfiguracao));
        FFeitas = 1;
    }

    std::shared_ptr<ITransporteHttp> Tomar() {
        std::unique_lock trava(FTrava);
        FDevolvida.wait(trava, [this] { return !FLivres.empty() || FFeitas < FMaximo; });
        if (FLivres.empty()) {
            // Counted only after it is made, so a factory that throws uses up no slot. With a
            // limit of 3, two more can be made here before requests start to wait.
            std::shared_ptr<ITransporteHttp> nova = FFabrica(FConfiguracao);
            ++FFeitas;
            return nova;
        }
        std::shared_ptr<ITransporteHttp> http = std::move(FLivres.back());
        FLivres.pop_back();
        return http;
    }

    void Devolver(std::shared_ptr<ITransporteHttp> AHttp) {
        {
            const std::lock_guard trava(FTrava);
            // This runs from the destructor of TConexao, where an exception would end the program.
            // No more than FMaximo transports exist, so the reserved room is enough.
            FLivres.push_back(std::move(AHttp));
        }
        FDevolvida.notify_one();
    }

private:
    TFabricaHttp FFabrica;
    TConfiguracaoHttp FConfiguracao;
    const int FMaximo;
    std::mutex FTrava;
    std::condition_variable FDevolvida;
    std::vector<std::shared_ptr<ITransporteHttp>> FLivres;
    int FFeitas = 0;
};

// Borrows a transport for one scope and returns it on success and failure alike, so a request that
// throws does not shrink the pool.
class TConexao {
public:
    explicit TConexao(TConexoes& AConexoes) : FConexoes(AConexoes), FHttp(AConexoes.Tomar()) {}
    ~TConexao() { FConexoes.Devolver(std::move(FHttp)); }
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;
    ITransporteHttp& operator*() const { return *FHttp; }

private:
    TConexoes& FConexoes;
    std::shared_ptr<ITransporteHttp> FHttp;
};

} // namespace

// The state shared by the client and its bound views. The tokens and the login generation are
// read under the shared gate and written only under the gate held alone.
struct TZuviApi::TNucleo {
    using TGeracao = std::optional<std::uint64_t>;

    QString FEndereco;
    bool FAceito = false;
    QString FArquivoCa;
    TFabricaHttp FFabrica;
    TRelogio FRelogio;

    TPortao FPortao;
    std::unique_ptr<TConexoes> FConexoes;
    QString FAcesso;
    QString FSessao;
    // The reading of FRelogio, in milliseconds, from which the access token is due for renewal.
    std::uint64_t FRenovarEm = 0;
    // Counts logins and logouts; a view is valid while it still matches.
    std::uint64_t FGeracao = 0;

    // One request, with the bearer token AAcesso when it is not empty; network failures
    // become "sem_conexao".
    TResposta Enviar(const QString& ACaminho, const QByteArray& ACorpo, const QString& AAcesso,
                     const QByteArray& ATipo = {}) {
        // Tested before the request is built, so neither password nor token goes to an address
        // that EnderecoAceito turned down.
        if (!FAceito)
            throw ErroEndereco(FEndereco);
        TPedidoHttp pedido;
        // ATipo also picks the method: empty means a JSON POST, anything else a PUT of raw bytes
        // of that type.
        pedido.Metodo = ATipo.isEmpty() ? TMetodoHttp::Post : TMetodoHttp::Put;
        pedido.Endereco = FEndereco + ACaminho;
        pedido.Cabecalhos.append(
            {QByteArrayLiteral("Content-Type"), ATipo.isEmpty() ? TipoJson : ATipo});
        if (!AAcesso.isEmpty())
            pedido.Cabecalhos.append(
                {QByteArrayLiteral("Authorization"), "Bearer " + AAcesso.toUtf8()});
        pedido.Corpo = ACorpo;
        pedido.MaximoCorpo = MaximoResposta;
        TRespostaHttp http;
        try {
            const TConexao conexao(*FConexoes);
            http = (*conexao).Enviar(pedido);
        } catch (const EHttpRede& e) {
            if (e.Motivo() == EHttpRede::TMotivo::CorpoGrande)
                throw EZuviErro(CodigoErro::Interno, e.Mensagem());
            throw ErroSemConexao();
        }
        // The status is passed on unjudged, because Autenticada must see a 401 before Conferir
        // turns it into an error.
        return {http.Status, JsonLerObjeto(http.Corpo)};
    }

    // Returns the body of a 200 that carries a JSON object and throws for everything else, a 200
    // with an empty or non-object body included. Code and message are read from the "error"
    // object, and each has its own fallback when missing.
    static TJson Conferir(TResposta AResposta) {
        if (AResposta.status == 200 && AResposta.corpo.is_object())
            return std::move(AResposta.corpo);
        QString codigo;
        QString mensagem;
        if (const TJson* erro = JsonObjeto(AResposta.corpo, QStringLiteral("error"))) {
            codigo = JsonTexto(*erro, QStringLiteral("code"));
            mensagem = JsonTexto(*erro, QStringLiteral("message"));
        }
        if (mensagem.startsWith(QLatin1String("Missing or insufficient"), Qt::CaseInsensitive))
            mensagem = QStringLiteral("Seu usuário não tem acesso a estes dados.");
        // A code without a message keeps the code: callers act on it (rerun, back to login).
        if (mensagem.isEmpty())
            mensagem = ErroSemCorpo(AResposta.status).Mensagem();
        if (codigo.isEmpty())
            codigo = QString::fromLatin1(CodigoErro::Interno);
        throw EZuviErro(codigo, mensagem);
    }

    static QByteArray Corpo(const char* AChave, const QString& AValor) {
        TJson corpo = TJson::object();
        corpo[AChave] = JsonChave(AValor);
        return JsonEscrever(corpo);
    }

    // An answer without an access token would leave the client logged out while it thinks
    // otherwise: refuse it before touching the tokens. Under the gate held alone.
    void AplicarTokens(const TJson& ATokens, bool ANovoLogin) {
        const QString acesso = JsonTexto(ATokens, QStringLiteral("acesso"));
        if (acesso.isEmpty())
            throw ErroSemCorpo(200);
        const QString sessao = JsonTexto(ATokens, QStringLiteral("sessao"));
        FAcesso = acesso;
        FRenovarEm = RenovarEm(FRelogio(), JsonNumero(ATokens, QStringLiteral("expiraEm")));
        // A renewal may leave out sessao, and the old one then stays in use. A new login
        // overwrites it even with an empty value; otherwise the previous login's session would
        // linger beside the new access token.
        if (!sessao.isEmpty() || ANovoLogin)
            FSessao = sessao;
    }

    // Under the gate held alone.
    void Renovar() {
        // Calls Enviar directly, because Autenticada would enter the gate this thread already
        // holds alone. If the server refuses, the exception leaves the current tokens as they
        // were.
        const TJson tokens =
            Conferir(Enviar(QStringLiteral("/auth/renovar"), Corpo("sessao", FSessao), {}));
        AplicarTokens(tokens, false);
    }

    // No value means the client itself, which follows whichever login is current. A view carries a
    // number and fails here after a later login or logout.
    void ConferirGeracao(const TGeracao& AGeracao) const {
        if (AGeracao && *AGeracao != FGeracao)
            throw ErroDeslogado();
    }

    void ConferirLogin(const TGeracao& AGeracao) const {
        ConferirGeracao(AGeracao);
        if (FAcesso.isEmpty())
            throw ErroDeslogado();
    }

    // Renews when AUsado is still the current token (AUsado empty: when the renewal is due).
    // Requests that wait here together find the token renewed by the first and renew no more.
    void RenovarSeAinda(const TGeracao& AGeracao, const QString& AUsado) {
        const TIsolado isolado(FPortao);
        ConferirLogin(AGeracao);
        // Suppose two requests sent with token A both get a 401. The first to enter renews to B;
        // the second finds that FAcesso is no longer A and goes straight to its resend. With
        // AUsado empty, the first renewal moves FRenovarEm ahead instead, to the same effect.
        if (AUsado.isEmpty() ? FRelogio() >= FRenovarEm : FAcesso == AUsado)
            Renovar();
    }

    // Sends under the shared gate with the current token (renewing first when it is due and
    // ARenovarVencido), which it leaves in AUsado.
    TResposta EnviarComToken(const TGeracao& AGeracao, const QString& ACaminho,
                             const QByteArray& ACorpo, const QByteArray& ATipo,
                             bool ARenovarVencido, QString& AUsado) {
        for (;;) {
            TCompartilhado compartilhado(FPortao);
            ConferirLogin(AGeracao);
            if (ARenovarVencido && FRelogio() >= FRenovarEm) {
                // The shared hold must go first, or Isolar would wait forever for this very
                // request. The login may change in that gap, so the next round checks it again;
                // the cleared flag makes that round the last.
                compartilhado.Liberar();
                RenovarSeAinda(AGeracao, {});
                ARenovarVencido = false;
                continue;
            }
            // The shared hold lasts until Enviar returns, so the token cannot be replaced in
            // mid-request. AUsado later tells RenovarSeAinda which token the server turned down.
            AUsado = FAcesso;
            return Enviar(ACaminho, ACorpo, AUsado, ATipo);
        }
    }

    TJson Autenticada(const TGeracao& AGeracao, const QString& ACaminho, const QByteArray& ACorpo,
                      const QByteArray& ATipo = {}) {
        QString usado;
        TResposta resposta = EnviarComToken(AGeracao, ACaminho, ACorpo, ATipo, true, usado);
        // One renewal and one resend of the same body. A second 401 goes to Conferir and becomes
        // an error, so a token the server keeps refusing cannot cause a loop.
        if (resposta.status == 401) {
            RenovarSeAinda(AGeracao, usado);
            resposta = EnviarComToken(AGeracao, ACaminho, ACorpo, ATipo, false, usado);
        }
        return Conferir(std::move(resposta));
    }

    TCredencial Entrar(const QString& ACodigo, const QString& AUsuario, const QString& ASenha) {
        // Held through both network calls, so gated requests wait until the login has succeeded or
        // failed. A failure on the way leaves the earlier tokens and generation, and so the
        // earlier views, as they were.
        const TIsolado isolado(FPortao);
        QByteArray pedido;
        {
            TJson dados = TJson::object();
            dados["accessCode"] = JsonChave(ACodigo);
            dados["username"] = JsonChave(AUsuario);
            dados["password"] = JsonChave(ASenha);
            TJson corpo = TJson::object();
            corpo["data"] = std::move(dados);
            pedido = JsonEscrever(corpo);
            auto& senha = corpo["data"]["password"].get_ref<std::string&>();
            std::fill(senha.begin(), senha.end(), '\0');
        }
        TResposta resposta;
        try {
            resposta = Enviar(QStringLiteral("/v1/fn/authenticateTenantInternalUser"), pedido, {});
        } catch (...) {
            // The request text holds the password too, so it is overwritten on the failing path as
            // well as on the normal one.
            pedido.fill('\0');
            throw;
        }
        pedido.fill('\0');
        const TJson raiz = Conferir(std::move(resposta));
        const TJson* r = JsonObjeto(raiz, QStringLiteral("result"));
        if (r == nullptr)
            throw ErroSemCorpo(200);
        const QString token = JsonTexto(*r, QStringLiteral("token"));
        TCredencial credencial;
        credencial.TenantId = JsonTexto(*r, QStringLiteral("tenantId"));
        credencial.UsuarioId = JsonTexto(*r, QStringLiteral("internalUserId"));
        credencial.Nome =
            JsonPrimeiroTexto(*r, {QStringLiteral("nome"), QStringLiteral("username")});
        credencial.Perfil = JsonTexto(*r, QStringLiteral("perfil"));
        credencial.Permissoes = JsonTextos(*r, QStringLiteral("permissoes"));
        // Without them every path would come out as "tenants//…".
        if (token.isEmpty() || credencial.TenantId.isEmpty())
            throw ErroSemCorpo(200);

        const TJson tokens =
            Conferir(Enviar(QStringLiteral("/auth/token"), Corpo("token", token), {}));
        AplicarTokens(tokens, true);
        // Raised last, once nothing more can fail; views bound to the former login are out of date
        // from here on.
        ++FGeracao;
        return credencial;
    }

    void Sair(const TGeracao& AGeracao) {
        const TIsolado isolado(FPortao);
        // A view of an earlier login must not end the present one, so its logout quietly does
        // nothing.
        if (AGeracao && *AGeracao != FGeracao)
            return;
        if (FSessao.isEmpty() && FAcesso.isEmpty())
            return;
        const QByteArray corpo = Corpo("sessao", FSessao);
        const bool avisar = !FSessao.isEmpty();
        // Logged out here first: the server may be unreachable.
        FSessao.clear();
        FAcesso.clear();
        FRenovarEm = 0;
        ++FGeracao;
        if (!avisar)
            return;
        try {
            Conferir(Enviar(QStringLiteral("/auth/sair"), corpo, {}));
        } catch (const EZuviErro&) {
        }
    }

    std::shared_ptr<IResultado> LerTodos(const TGeracao& AGeracao, const QStringList& ACaminhos) {
        TJson caminhos = TJson::array();
        for (const QString& caminho : ACaminhos)
            caminhos.push_back(JsonChave(caminho));
        TJson corpo = TJson::object();
        corpo["caminhos"] = std::move(caminhos);
        return std::make_shared<TResultado>(
            Autenticada(AGeracao, QStringLiteral("/v1/store/get"), JsonEscrever(corpo)));
    }

    std::optional<TJson> Ler(const TGeracao& AGeracao, const QString& ACaminho) {
        const auto resultado = LerTodos(AGeracao, {ACaminho});
        if (resultado->Quantidade() > 0) {
            // The fields are copied out, because the pointer dies with resultado when this
            // function returns.
            if (const TJson* dados = resultado->Dados(0))
                return *dados;
        }
        return std::nullopt;
    }

    std::shared_ptr<IResultado> Consultar(const TGeracao& AGeracao, const IConsulta& AConsulta) {
        return std::make_shared<TResultado>(Autenticada(AGeracao, QStringLiteral("/v1/store/query"),
                                                        JsonEscrever(AConsulta.ParaJson())));
    }

    // The answer's body is dropped, but a refusal still throws, and its code is what makes
    // TTransacao run a step again.
    void Gravar(const TGeracao& AGeracao, const ILote& ALote) {
        Autenticada(AGeracao, QStringLiteral("/v1/store/commit"), JsonEscrever(ALote.ParaJson()));
    }

    TJson Chamar(const TGeracao& AGeracao, const QString& AFuncao, TJson ADados) {
        TJson corpo = TJson::object();
        corpo["data"] = std::move(ADados);
        const TJson raiz =
            Autenticada(AGeracao, QStringLiteral("/v1/fn/") + AFuncao, JsonEscrever(corpo));
        const TJson* resultado = JsonObjeto(raiz, QStringLiteral("result"));
        if (resultado == nullptr)
            throw ErroSemCorpo(200);
        return *resultado;
    }

    QString EnviarArquivo(const TGeracao& AGeracao, const QString& ACaminho,
                          const QByteArray& AConteudo, const QString& ATipo) {
        // Must not be empty, since Enviar would then send the file as a JSON POST.
        const QByteArray tipo =
            ATipo.isEmpty() ? QByteArrayLiteral("application/octet-stream") : ATipo.toUtf8();
        // The path travels in the query string, so its slashes are encoded too: a/b c becomes
        // a%2Fb%20c.
        Autenticada(AGeracao,
                    QStringLiteral("/v1/storage/objeto?caminho=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(ACaminho)),
                    AConteudo, tipo);
        // Asked for once the upload has been accepted, so an exception from here on does not mean
        // the file was refused.
        const TJson raiz =
            Autenticada(AGeracao, QStringLiteral("/v1/storage/url"), Corpo("caminho", ACaminho));
        const QString url = JsonTexto(raiz, QStringLiteral("url"));
        if (url.isEmpty())
            throw ErroSemCorpo(200);
        return url;
    }

    // Works without the gate, the pool or a token, on a transport made for this one request.
    // Another scheme, a status other than 200 or an oversized body gives an empty array, while
    // other network failures leave as EHttpRede, not as EZuviErro.
    QByteArray Baixar(const QString& AEndereco) {
        if (!AEndereco.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            return {};
        TConfiguracaoHttp configuracao;
        configuracao.ArquivoCa = FArquivoCa;
        const auto http = FFabrica(configuracao);
        TPedidoHttp pedido;
        pedido.Metodo = TMetodoHttp::Get;
        pedido.Endereco = AEndereco;
        pedido.MaximoCorpo = MaximoDownload;
        try {
            TRespostaHttp resposta = http->Enviar(pedido);
            return resposta.Status == 200 ? resposta.Corpo : QByteArray();
        } catch (const EHttpRede& e) {
            if (e.Motivo() == EHttpRede::TMotivo::CorpoGrande)
                return {};
            throw;
        }
    }

    std::uint64_t Geracao() {
        const TCompartilhado compartilhado(FPortao);
        return FGeracao;
    }
};

namespace {

// A client view bound to one login generation.
class TZuviVinculada : public IZuviApi {
public:
    // The view shares ownership of the core, so it still works after the client object is gone.
    TZuviVinculada(std::shared_ptr<TZuviApi::TNucleo> ANucleo, std::uint64_t AGeracao)
        : FNucleo(std::move(ANucleo)), FGeracao(AGeracao) {}

    TCredencial Entrar(const QString& ACodigo, const QString& AUsuario,
                       const QString& ASenha) override {
        // Not checked against FGeracao. A successful login starts a new generation, so this view
        // is itself out of date afterwards.
        return FNucleo->Entrar(ACodigo, AUsuario, ASenha);
    }
    void Sair() override { FNucleo->Sair(FGeracao); }
    std::shared_ptr<IResultado> LerTodos(const QStringList& ACaminhos) override {
        return FNucleo->LerTodos(FGeracao, ACaminhos);
    }
    std::optional<TJson> Ler(const QString& ACaminho) override {
        return FNucleo->Ler(FGeracao, ACaminho);
    }
    std::shared_ptr<IResultado> Consultar(const IConsulta& AConsulta) override {
        return FNucleo->Consultar(FGeracao, AConsulta);
    }
    void Gravar(const ILote& ALote) override { FNucleo->Gravar(FGeracao, ALote); }
    TJson Chamar(const QString& AFuncao, TJson ADados) override {
        return FNucleo->Chamar(FGeracao, AFuncao, std::move(ADados));
    }
    QString Enviar(const QString& ACaminho, const QByteArray& AConteudo,
                   const QString& ATipo) override {
        return FNucleo->EnviarArquivo(FGeracao, ACaminho, AConteudo, ATipo);
    }
    QByteArray Baixar(const QString& AEndereco) override { return FNucleo->Baixar(AEndereco); }
    std::shared_ptr<IZuviApi> Vinculada() override {
        // Passes on its own generation rather than the current one, so a stale view cannot produce
        // a valid one.
        return std::make_shared<TZuviVinculada>(FNucleo, FGeracao);
    }

private:
    std::shared_ptr<TZuviApi::TNucleo> FNucleo;
    std::uint64_t FGeracao;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TZuviApi::TZuviApi(const QString& AEndereco, const QString& AArquivoCa, TFabricaHttp AFabrica,
                   TRelogio ARelogio, int AConexoes)
    : FNucleo(std::make_shared<TNucleo>()) {
    QString endereco = AEndereco.trimmed();
    // Request paths begin with a slash, so the trailing ones are cut to avoid doubling it.
    while (endereco.endsWith(QLatin1Char('/')))
        endereco.chop(1);
    FNucleo->FEndereco = endereco;
    // A refused address does not stop construction; the first request that needs it throws
    // instead.
    FNucleo->FAceito = EnderecoAceito(endereco);
    FNucleo->FArquivoCa = AArquivoCa;
    FNucleo->FFabrica = AFabrica ? std::move(AFabrica) : TFabricaHttp(&THttp::Criar);
    FNucleo->FRelogio = ARelogio ? std::move(ARelogio) : TRelogio(&RelogioPadrao);
    TConfiguracaoHttp configuracao;
    configuracao.AgenteUsuario = AgenteUsuario;
    configuracao.ArquivoCa = AArquivoCa;
    FNucleo->FConexoes =
        std::make_unique<TConexoes>(FNucleo->FFabrica, std::move(configuracao), AConexoes);
}

TZuviApi::~TZuviApi() = default;

bool TZuviApi::EnderecoAceito(const QString& AEndereco) {
    const QUrl url(AEndereco, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("https"))
        return true;
    // Plain http is let through for loopback hosts only. For IPv6, host() leaves out the brackets,
    // which is the form HostLocal compares with.
    return esquema == QLatin1String("http") && HostLocal(url.host());
}

std::uint64_t TZuviApi::RenovarEm(std::uint64_t AAgora, double AExpiraEm) {
    // Clamped so an absurd lifetime cannot overflow the tick arithmetic (ten years is plenty).
    const double segundos = std::isfinite(AExpiraEm) ? std::clamp(AExpiraEm, -1.0, 315360000.0) : 0;
    // Renewal falls 300 seconds before expiry but at least 60 seconds from now. A lifetime of 3600
    // gives 3300 seconds, so AAgora + 3300000; one of 200 gives -100, raised to 60. A value that
    // is not finite counts as 0 and also gives 60.
    const auto n = static_cast<std::int64_t>(std::trunc(segundos));
    return AAgora + static_cast<std::uint64_t>(std::max<std::int64_t>(n - 300, 60)) * 1000;
}

TCredencial TZuviApi::Entrar(const QString& ACodigo, const QString& AUsuario,
                             const QString& ASenha) {
    return FNucleo->Entrar(ACodigo, AUsuario, ASenha);
}

void TZuviApi::Sair() {
    FNucleo->Sair(std::nullopt);
}

std::shared_ptr<IResultado> TZuviApi::LerTodos(const QStringList& ACaminhos) {
    return FNucleo->LerTodos(std::nullopt, ACaminhos);
}

std::optional<TJson> TZuviApi::Ler(const QString& ACaminho) {
    return FNucleo->Ler(std::nullopt, ACaminho);
}

std::shared_ptr<IResultado> TZuviApi::Consultar(const IConsulta& AConsulta) {
    return FNucleo->Consultar(std::nullopt, AConsulta);
}

void TZuviApi::Gravar(const ILote& ALote) {
    FNucleo->Gravar(std::nullopt, ALote);
}

TJson TZuviApi::Chamar(const QString& AFuncao, TJson ADados) {
    return FNucleo->Chamar(std::nullopt, AFuncao, std::move(ADados));
}

QString TZuviApi::Enviar(const QString& ACaminho, const QByteArray& AConteudo,
                         const QString& ATipo) {
    return FNucleo->EnviarArquivo(std::nullopt, ACaminho, AConteudo, ATipo);
}

QByteArray TZuviApi::Baixar(const QString& AEndereco) {
    return FNucleo->Baixar(AEndereco);
}

std::shared_ptr<IZuviApi> TZuviApi::Vinculada() {
    // Bind after the login: a view taken before it carries the older number and fails once the
    // login raises the count.
    return std::make_shared<TZuviVinculada>(FNucleo, FNucleo->Geracao());
}
