/*
 * Sends one HTTP request at a time through a libcurl handle that lives as long as its THttp and is
 * created by the first request. Enviar resets the handle, sets every option again, runs the
 * transfer and then turns libcurl's result into an answer or an exception. While it runs, the C
 * callbacks share one TTransferencia: they fill the answer, count the bytes and note why they
 * stopped. Enviar reads those notes first, because libcurl's own code cannot tell the reasons
 * apart.
 */
#include "platform/uHttp.h"

#include <QIODevice>

#include "platform/uCurl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include <sys/stat.h>

namespace {

// There is no default label: Rede leaves the switch, and a reason without a case of its own would
// show the same connection message.
QString MensagemDoMotivo(EHttpRede::TMotivo AMotivo) {
    switch (AMotivo) {
    case EHttpRede::TMotivo::TempoEsgotado:
        return QStringLiteral("O servidor demorou demais para responder. Tente novamente.");
    case EHttpRede::TMotivo::Interrompido:
        return QStringLiteral("A transferência foi interrompida.");
    case EHttpRede::TMotivo::CorpoGrande:
        return QStringLiteral("A resposta do servidor é grande demais.");
    case EHttpRede::TMotivo::Rede:
        break;
    }
    return QStringLiteral("Sem conexão com o servidor. Verifique a internet e tente novamente.");
}

// What one transfer needs inside the C callbacks; user callbacks may throw, and an exception
// must not unwind through libcurl, so it is kept and rethrown after the transfer.
struct TTransferencia {
    // Both pointers are borrowed from Enviar and are valid while curl_easy_perform runs.
    const TPedidoHttp* pedido = nullptr;
    TRespostaHttp* resposta = nullptr;
    qint64 recebidos = 0;
    bool grande = false;
    bool interrompido = false;
    std::exception_ptr erro;
};

// Returning a count other than the one offered makes libcurl end the transfer with a write error,
// so 0 is the way to stop and the flags tell why.
size_t AoEscrever(char* ADados, size_t ATamanho, size_t AQuantos, void* AContexto) {
    auto& t = *static_cast<TTransferencia*>(AContexto);
    const auto n = static_cast<qint64>(ATamanho * AQuantos);
    // Checked before the piece is stored: with a limit of 100 and 80 bytes received, a piece of 30
    // is refused whole and the count stays at 80.
    if (t.pedido->MaximoCorpo >= 0 && t.recebidos + n > t.pedido->MaximoCorpo) {
        t.grande = true;
        return 0;
    }
    t.recebidos += n;
    if (!t.pedido->AoReceber) {
        t.resposta->Corpo.append(ADados, n);
        return static_cast<size_t>(n);
    }
    try {
        if (t.pedido->AoReceber(ADados, n))
            return static_cast<size_t>(n);
    } catch (...) {
        t.erro = std::current_exception();
    }
    t.interrompido = true;
    return 0;
}

// libcurl hands over one complete header line per call, with its line ending. "Content-Type:
// text/html" is split at the first colon; the blank line that ends the headers matches neither
// branch. A repeated header keeps one entry for each occurrence.
size_t AoCabecalho(char* ADados, size_t ATamanho, size_t AQuantos, void* AContexto) {
    auto& t = *static_cast<TTransferencia*>(AContexto);
    const size_t n = ATamanho * AQuantos;
    const QByteArray linha = QByteArray(ADados, static_cast<qsizetype>(n)).trimmed();
    // A status line starts the headers of a new answer (after a 100 Continue, for one).
    if (linha.startsWith("HTTP/")) {
        t.resposta->Cabecalhos.clear();
    } else if (const auto dois = linha.indexOf(':'); dois > 0) {
        t.resposta->Cabecalhos.append({linha.left(dois).trimmed(), linha.mid(dois + 1).trimmed()});
    }
    return n;
}

// libcurl gives 0 as the total while the size is unknown, which becomes -1 here. Any result other
// than 0 aborts the transfer.
int AoProgredir(void* AContexto, curl_off_t ATotal, curl_off_t ARecebidos, curl_off_t, curl_off_t) {
    auto& t = *static_cast<TTransferencia*>(AContexto);
    try {
        if (t.pedido->AoProgresso(static_cast<qint64>(ARecebidos),
                                  ATotal > 0 ? static_cast<qint64>(ATotal) : -1))
            return 0;
    } catch (...) {
        t.erro = std::current_exception();
    }
    t.interrompido = true;
    return 1;
}

// Adds the extra CA file to the store libcurl built from the system certificates.
CURLcode AoPrepararTls(CURL*, void* ACtx, void* AArquivo) {
    // An extra file that cannot be loaded fails the HTTPS request instead of going on with the
    // system certificates alone.
    const TTlsDaCurl* tls = TlsDaCurl();
    X509_STORE* loja = tls ? tls->Loja(static_cast<SSL_CTX*>(ACtx)) : nullptr;
    const auto* arquivo = static_cast<const QByteArray*>(AArquivo);
    if (loja == nullptr || tls->CarregarArquivo(loja, arquivo->constData()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// Whether the system's certificates can be read from libcurl's default folder alone (hashed by
// subject, as the system keeps it): each store then loads only the certificates a chain asks
// for, not the whole bundle, which every connection's store would otherwise parse and hold.
bool PastaDeCertificados(CURL* ACurl) {
    // Decided once for the process, with the first handle; a folder that appears later is not
    // noticed.
    static const bool pasta = [ACurl] {
        char* caminho = nullptr;
        char* arquivo = nullptr;
        if (curl_easy_getinfo(ACurl, CURLINFO_CAPATH, &caminho) != CURLE_OK ||
            curl_easy_getinfo(ACurl, CURLINFO_CAINFO, &arquivo) != CURLE_OK ||
            caminho == nullptr || arquivo == nullptr)
            return false;
        struct stat informacao {};
        return stat(caminho, &informacao) == 0 && S_ISDIR(informacao.st_mode);
    }();
    return pasta;
}

// FTrava belongs to one object, so two transports could arrive here together; call_once makes the
// global start happen once for all of them.
void IniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

EHttpRede::EHttpRede(TMotivo AMotivo, QString ADetalhe)
    : EErro(MensagemDoMotivo(AMotivo)), FMotivo(AMotivo), FDetalhe(std::move(ADetalhe)) {}

// An absent header and one with an empty value both give an empty result.
QByteArray TRespostaHttp::Cabecalho(const QByteArray& ANome) const {
    for (const auto& [nome, valor] : Cabecalhos) {
        if (nome.compare(ANome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

struct THttp::TDados {
    CURL* curl = nullptr;
    QByteArray arquivoCa;
};

THttp::THttp(TConfiguracaoHttp AConfiguracao)
    : FConfiguracao(std::move(AConfiguracao)), FDados(std::make_unique<TDados>()) {
    // Kept in TDados because libcurl receives the address of this array, not a copy of the path.
    FDados->arquivoCa = FConfiguracao.ArquivoCa.toLocal8Bit();
}

THttp::~THttp() {
    if (FDados->curl != nullptr)
        curl_easy_cleanup(FDados->curl);
}

std::shared_ptr<ITransporteHttp> THttp::Criar(const TConfiguracaoHttp& AConfiguracao) {
    return std::make_shared<THttp>(AConfiguracao);
}

TRespostaHttp THttp::Enviar(const TPedidoHttp& APedido) {
    // Held during the whole transfer, callbacks included: a callback must not call Enviar on the
    // same object, since this mutex is not recursive.
    const std::lock_guard trava(FTrava);
    // The handle (and libcurl with it) comes with the first request, not with the transport.
    if (FDados->curl == nullptr) {
        IniciarCurl();
        FDados->curl = curl_easy_init();
    }
    CURL* c = FDados->curl;
    if (c == nullptr)
        throw EHttpRede(EHttpRede::TMotivo::Rede, QStringLiteral("curl_easy_init falhou"));
    // Reset keeps the open connection, so the next request to the same server reuses it.
    curl_easy_reset(c);

    TRespostaHttp resposta;
    TTransferencia t;
    t.pedido = &APedido;
    t.resposta = &resposta;

    // libcurl copies this string, unlike the POST body below.
    const QByteArray endereco = APedido.Endereco.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FConfiguracao.ConexaoMs));
    // The response time-out is a wait without data, not a cap on the whole transfer: a long
    // download that keeps flowing must not be cut.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds here, so the time is rounded up: 1500 ms gives 2. The minimum
    // of 1 matters because 0 would switch the limit off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(std::ceil(FConfiguracao.RespostaMs / 1000.0))));
    if (!FConfiguracao.AgenteUsuario.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, FConfiguracao.AgenteUsuario.constData());
    // The reset restored the default bundle, so it is cleared again for each request.
    if (PastaDeCertificados(c))
        curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    if (!FDados->arquivoCa.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &AoPrepararTls);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &FDados->arquivoCa);
    }

    switch (APedido.Metodo) {
    case TMetodoHttp::Get:
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        break;
    case TMetodoHttp::Put:
        // This changes just the verb; the body is then sent exactly as for POST.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
        [[fallthrough]];
    case TMetodoHttp::Post:
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The body is not copied: it must stay unchanged until the transfer ends. The explicit
        // size lets it contain zero bytes. Without a Content-Type among the request's headers,
        // libcurl announces form data.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, APedido.Corpo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(APedido.Corpo.size()));
        break;
    }

    curl_slist* cabecalhos = nullptr;
    // No "100 Continue" round trip before large bodies.
    cabecalhos = curl_slist_append(cabecalhos, "Expect:");
    // libcurl leaves out a header whose value is empty.
    for (const auto& [nome, valor] : APedido.Cabecalhos) {
        const QByteArray linha = nome + ": " + valor;
        cabecalhos = curl_slist_append(cabecalhos, linha.constData());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);

    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AoEscrever);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &AoCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // AoProgredir calls AoProgresso without testing it, so it is installed only when there is one.
    if (APedido.AoProgresso) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &AoProgredir);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    }
    // This refuses an announced size early; AoEscrever covers answers that announce none. With a
    // limit of 0 libcurl sees no limit, and AoEscrever stops the first byte.
    if (APedido.MaximoCorpo >= 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(APedido.MaximoCorpo));

    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    const CURLcode codigo = curl_easy_perform(c);
    // The buffer and the header list end with this call while the handle lives on, so both are
    // detached from it.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(cabecalhos);

    // Comes before the code is examined: the stopped transfer also reports an error, which would
    // hide the caller's own exception.
    if (t.erro)
        std::rethrow_exception(t.erro);
    if (codigo != CURLE_OK) {
        const QString texto =
            QString::fromUtf8(detalhe[0] != '\0' ? detalhe : curl_easy_strerror(codigo));
        // The order matters: a body past its limit and a receiver that stopped both arrive as a
        // write error, and only the flags separate them.
        if (t.grande || codigo == CURLE_FILESIZE_EXCEEDED)
            throw EHttpRede(EHttpRede::TMotivo::CorpoGrande, texto);
        if (t.interrompido)
            throw EHttpRede(EHttpRede::TMotivo::Interrompido, texto);
        if (codigo == CURLE_OPERATION_TIMEDOUT)
            throw EHttpRede(EHttpRede::TMotivo::TempoEsgotado, texto);
        throw EHttpRede(EHttpRede::TMotivo::Rede, texto);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.Status = static_cast<int>(status);
    return resposta;
}

// The device is captured by reference and must outlive the function. Bytes written before a
// failure stay in it.
std::function<bool(const char*, qint64)> ReceberEm(QIODevice& ADestino) {
    return [&ADestino](const char* ADados, qint64 ATamanho) {
        return ADestino.write(ADados, ATamanho) == ATamanho;
    };
}
