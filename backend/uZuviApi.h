#pragma once

// The client of the platform's HTTPS JSON backend: login and token renewal, store reads, queries
// and commits, server functions and file storage. One client lives for the whole process and is
// shared by all threads. Store, function and storage requests go out together on up to a few
// connections; a renewal, a login and a logout run alone: they wait for the requests in flight,
// and no request starts until they are done, so no request goes out with a token being
// replaced and two renewals never overlap. Requests that get 401 together share one renewal.

#include "backend/uJson.h"
#include "platform/uErro.h"
#include "platform/uHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "backend/uCodigosErro.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class IConsulta;
class ILote;

// A backend failure: a short machine code (one of CodigoErro or the server's own) and a
// Portuguese message ready to show.
class EZuviErro : public EErro {
public:
    EZuviErro(QString ACodigo, QString AMensagem);
    EZuviErro(const char* ACodigo, QString AMensagem)
        : EZuviErro(QString::fromLatin1(ACodigo), std::move(AMensagem)) {}
    const QString& Codigo() const noexcept { return FCodigo; }
    // Whether the code is ACodigo (one of CodigoErro).
    bool Eh(const char* ACodigo) const { return FCodigo == QLatin1String(ACodigo); }

private:
    QString FCodigo;
};

// Who logged in.
struct TCredencial {
    QString TenantId;
    QString UsuarioId;
    QString Nome;
    QString Perfil;
    QStringList Permissoes; // trimmed, lower case
};

// Documents of a read or a query. An index outside 0..Quantidade()-1 throws std::out_of_range.
class IResultado {
public:
    virtual ~IResultado() = default;
    virtual int Quantidade() const = 0;
    // The text after the last "/" of the document's path.
    virtual QString Id(int AIndice) const = 0;
    // The document's fields, owned by the result; nullptr when the document does not exist.
    virtual const TJson* Dados(int AIndice) const = 0;
    // The opaque version stamp, sent back in commit preconditions.
    virtual QString Versao(int AIndice) const = 0;
};

class TResultado : public IResultado {
public:
    // Takes the parsed answer; without a "docs" array the result is empty.
    explicit TResultado(TJson ARaiz);
    // FDocs points into FRaiz.
    TResultado(const TResultado&) = delete;
    TResultado& operator=(const TResultado&) = delete;
    int Quantidade() const override;
    QString Id(int AIndice) const override;
    const TJson* Dados(int AIndice) const override;
    QString Versao(int AIndice) const override;

private:
    const TJson& Doc(int AIndice) const;
    TJson FRaiz;
    const TJson* FDocs = nullptr;
};

class IZuviApi {
public:
    virtual ~IZuviApi() = default;
    // Logs in (replacing any earlier login). A wrong login arrives as the server's error.
    virtual TCredencial Entrar(const QString& ACodigo, const QString& AUsuario,
                               const QString& ASenha) = 0;
    // Logs out locally, then tells the server; failures of the backend are swallowed.
    virtual void Sair() = 0;
    // One entry per path, in order.
    virtual std::shared_ptr<IResultado> LerTodos(const QStringList& ACaminhos) = 0;
    // A copy of the document's fields, or nothing when it does not exist.
    virtual std::optional<TJson> Ler(const QString& ACaminho) = 0;
    virtual std::shared_ptr<IResultado> Consultar(const IConsulta& AConsulta) = 0;
    // A refused precondition or conflict raises EZuviErro "aborted" (see TTransacao).
    virtual void Gravar(const ILote& ALote) = 0;
    // Calls a server function with ADados as its arguments; returns its "result" object.
    virtual TJson Chamar(const QString& AFuncao, TJson ADados) = 0;
    // Stores AConteudo at the storage path ACaminho; returns its download URL.
    virtual QString Enviar(const QString& ACaminho, const QByteArray& AConteudo,
                           const QString& ATipo) = 0;
    // GET of an https address outside the request queue, without credentials. Empty for a
    // non-https address, any status but 200, or a body past 20 MiB. Network failures raise
    // EHttpRede.
    virtual QByteArray Baixar(const QString& AEndereco) = 0;

    // A view of this client bound to the current login generation: a later successful Entrar,
    // or a Sair that logs the client out, ends the generation. From then on every
    // authenticated call through the view fails with EZuviErro "unauthenticated" / "Entre para
    // continuar." (checked as the request starts, so no request of an old session goes out
    // with a newer login's token), and Sair through it does nothing. Entrar and Baixar pass
    // straight to the client. The view of a view keeps the view's generation.
    virtual std::shared_ptr<IZuviApi> Vinculada() = 0;
};

// Monotonic milliseconds (tests inject their own).
using TRelogio = std::function<std::uint64_t()>;

class TZuviApi : public IZuviApi {
public:
    // Requests in flight at once by default: a search, a page and the home tiles need not wait
    // behind an upload.
    static constexpr int Conexoes = 4;

    // AEndereco: the base URL, https (plain http only for loopback hosts); a trailing "/" is
    // dropped. Any other address makes every request fail with "invalid-argument".
    // AArquivoCa: an extra CA file trusted beside the system store (empty: none).
    // AFabrica: makes the transports (default THttp); ARelogio: the tick clock (default a
    // steady clock). AConexoes: how many requests may be in flight at once, each on a transport
    // of its own, made when first needed (1: one request at a time).
    explicit TZuviApi(const QString& AEndereco, const QString& AArquivoCa = {},
                      TFabricaHttp AFabrica = {}, TRelogio ARelogio = {}, int AConexoes = Conexoes);
    ~TZuviApi() override;
    TZuviApi(const TZuviApi&) = delete;
    TZuviApi& operator=(const TZuviApi&) = delete;

    TCredencial Entrar(const QString& ACodigo, const QString& AUsuario,
                       const QString& ASenha) override;
    void Sair() override;
    std::shared_ptr<IResultado> LerTodos(const QStringList& ACaminhos) override;
    std::optional<TJson> Ler(const QString& ACaminho) override;
    std::shared_ptr<IResultado> Consultar(const IConsulta& AConsulta) override;
    void Gravar(const ILote& ALote) override;
    TJson Chamar(const QString& AFuncao, TJson ADados) override;
    QString Enviar(const QString& ACaminho, const QByteArray& AConteudo,
                   const QString& ATipo) override;
    QByteArray Baixar(const QString& AEndereco) override;
    std::shared_ptr<IZuviApi> Vinculada() override;

    // True for an https URL, or an http one whose host is loopback (127.0.0.0/8, localhost, ::1).
    static bool EnderecoAceito(const QString& AEndereco);
    // Renewal moment for a token valid AExpiraEm seconds, issued at AAgora ms.
    static std::uint64_t RenovarEm(std::uint64_t AAgora, double AExpiraEm);

    // The state shared with the bound views (defined in the source).
    struct TNucleo;

private:
    std::shared_ptr<TNucleo> FNucleo;
};
