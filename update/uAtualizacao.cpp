/*
 * Finds the version published on the update server, downloads its installer and launches it when
 * told to. ConsultarPublicacao fetches the description and LerPublicacao refuses it unless
 * version, file name, digest and size fit the rules. BaixarPublicacao writes to a partial file
 * that gets its final name only once its SHA-256 matches. AtualizarAoSair then records that path,
 * and EntregarAtualizacao takes it once and runs it. The address, CA file, pending installer and
 * launcher form one shared state behind a mutex, which is not held during transfers or launches.
 */
#include "update/uAtualizacao.h"

#include "platform/uCaminhos.h"
#include "platform/uHttp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <mutex>
#include <stdexcept>
#include <utility>

#ifndef TARVELIM_ATUALIZACAO_PADRAO
// A build may define its own address here; DefinirUrlDeAtualizacao replaces it at run time.
#define TARVELIM_ATUALIZACAO_PADRAO ""
#endif

namespace {

const char* const SemConexao =
    "Sem conexão com o servidor de atualização. Verifique a internet e tente novamente.";
const char* const NaoRespondeu =
    "O servidor de atualização não respondeu como esperado. Tente novamente mais tarde.";
const char* const Cancelada = "Atualização cancelada.";
const char* const Alterado =
    "O arquivo baixado chegou incompleto ou alterado e foi descartado. Tente novamente.";

// The publication is a few hundred bytes; anything near this is not one.
constexpr qint64 TamanhoMaximoDaPublicacao = 1024 * 1024;

// Being noreturn, it lets callers use it as the last step of a check without a return after it.
// The texts are read as UTF-8, which their accents need.
[[noreturn]] void Falhar(const char* AMensagem) {
    throw EAtualizacao(QString::fromUtf8(AMensagem));
}

// The final slash matters because file names are appended directly to the address. An empty
// address stays empty, so Servidor can still tell that none is configured.
QString NormalizarUrl(const QString& AUrl) {
    QString url = AUrl.trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// trava guards all the other fields; code outside the constructor takes it before reading or
// writing them.
struct TEstado {
    std::mutex trava;
    QString url = NormalizarUrl(QStringLiteral(TARVELIM_ATUALIZACAO_PADRAO));
    QString arquivoCa;
    QString pendente;
    TLancador lancador;
};

TEstado& Estado() {
    // Built on the first call, which C++ makes thread-safe, so it does not depend on the
    // initialisation order of other globals.
    static TEstado estado;
    return estado;
}

bool HospedeLocal(const QString& AHospede) {
    const QString hospede = AHospede.toLower();
    if (hospede == QLatin1String("localhost") || hospede == QLatin1String("::1"))
        return true;
    static const QRegularExpression ipv4(
        QStringLiteral("\\A127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\z"));
    const QRegularExpressionMatch m = ipv4.match(hospede);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

struct TServidor {
    QString base;
    TConfiguracaoHttp http;
};

// The server to talk to, checked: an installer that will be run must not come over plain http.
TServidor Servidor() {
    TServidor servidor;
    {
        // Address and CA file are copied together under the lock, which is released before the
        // checks and the network use.
        TEstado& estado = Estado();
        const std::lock_guard trava(estado.trava);
        servidor.base = estado.url;
        servidor.http.ArquivoCa = estado.arquivoCa;
    }
    if (servidor.base.isEmpty())
        throw EAtualizacao(QStringLiteral("Nenhum servidor de atualização configurado."));
    // A query or fragment would swallow the file name appended later, so the base may have
    // neither, nor a user name or password. Plain http passes only for a host on this machine.
    const QUrl url(servidor.base, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    const bool aceito = url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
                        !url.hasQuery() && !url.hasFragment() &&
                        (esquema == QLatin1String("https") ||
                         (esquema == QLatin1String("http") && HospedeLocal(url.host())));
    if (!aceito)
        throw EAtualizacao(
            QStringLiteral("O endereço do servidor de atualização precisa usar https."));
    servidor.http.AgenteUsuario = QByteArrayLiteral("Tarvelim/" TARVELIM_VERSAO);
    servidor.http.ConexaoMs = 10000;
    servidor.http.RespostaMs = 30000;
    return servidor;
}

// A JSON value's text as the JSON routines read it.
QString TextoDoValor(const TJson& AValor) {
    // JsonTexto reads by key, so the value is wrapped in a one-key object; list items thus get the
    // same conversion as named fields.
    TJson objeto = TJson::object();
    objeto["v"] = AValor;
    return JsonTexto(objeto, QStringLiteral("v"));
}

qint64 LerTamanho(const QString& ATexto) {
    // Eighteen digits always fit in a qint64, so the conversion cannot overflow. Anything else,
    // including a sign or blanks, becomes 0, which LerPublicacao refuses.
    static const QRegularExpression digitos(QStringLiteral("\\A[0-9]{1,18}\\z"));
    return digitos.match(ATexto).hasMatch() ? ATexto.toLongLong() : 0;
}

// A plain file name (no folder part) of a self-contained installer.
bool NomeDeInstalador(const QString& ANome) {
    // Starting with a letter or digit and holding no slash, the name cannot leave the folder or be
    // a hidden file: "App-1.2.0.run" passes, while "../x.run" and ".run" do not. The ending is
    // case-sensitive.
    static const QRegularExpression nome(
        QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9.-]*\\.(run|AppImage)\\z"));
    return nome.match(ANome).hasMatch();
}

// Removes the partial file however the download ends.
struct TParcial {
    QString caminho;
    // After a successful rename this path no longer exists, so the removal has no effect.
    ~TParcial() {
        if (!caminho.isEmpty())
            QFile::remove(caminho);
    }
};

// Empties the folder without following links: a link is removed itself, never its target;
// subfolders are left alone.
void PrepararPasta(const QString& APasta) {
    const QFileInfo pasta(APasta);
    // A link standing in the folder's place is removed first, so that mkpath creates a real folder
    // instead of accepting the link's target.
    if (pasta.isSymLink())
        QFile::remove(APasta);
    if (!QDir().mkpath(APasta))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(APasta).toStdString());
    // Hidden and System are needed to list dot files and broken links as well.
    const QFileInfoList itens = QDir(APasta).entryInfoList(QDir::AllEntries | QDir::System |
                                                           QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : itens) {
        // The link test comes first because isDir follows links: a link to a folder would
        // otherwise pass for a subfolder and stay.
        if (item.isSymLink() || !item.isDir())
            QFile::remove(item.filePath());
    }
}

QString Sha256DoArquivo(const QString& ACaminho) {
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler %1: %2")
                                     .arg(ACaminho, arquivo.errorString())
                                     .toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file in pieces, so a large installer is not held in memory. A read error raises
    // instead of giving the digest of only a part.
    if (!hash.addData(&arquivo))
        throw std::runtime_error(QStringLiteral("Não foi possível ler %1: %2")
                                     .arg(ACaminho, arquivo.errorString())
                                     .toStdString());
    return QString::fromLatin1(hash.result().toHex());
}

bool LancarDeVerdade(const QString& AArquivo, const QStringList& AArgumentos,
                     const QString& APasta) {
    // Detached, so the installer keeps running after this program ends.
    return QProcess::startDetached(AArquivo, AArgumentos, APasta);
}

} // namespace

bool TPublicada::Nova() const {
    return VersaoMaisNova(Versao, QStringLiteral(TARVELIM_VERSAO));
}

bool TReceptor::Recebeu(qint64 ARecebidos) const {
    // Progress is passed on before deciding, so the last count is shown too. False, on cancelling
    // or past the size limit, asks for the transfer to stop.
    FAndamento->Receber(ARecebidos);
    return !FAndamento->Cancelado() && ARecebidos <= TamanhoMaximoDoInstalador;
}

int PercentualRecebido(qint64 ARecebido, qint64 ATotal) {
    // An unknown total shows 0. The division rounds down, so 999 of 1000 gives 99, and 100 appears
    // only when everything has arrived.
    if (ATotal <= 0 || ARecebido <= 0)
        return 0;
    if (ARecebido >= ATotal)
        return 100;
    return static_cast<int>(ARecebido * 100 / ATotal);
}

void DefinirUrlDeAtualizacao(const QString& AUrl, const QString& AArquivoCa) {
    TEstado& estado = Estado();
    const std::lock_guard trava(estado.trava);
    // Both change under one lock, so Servidor cannot pair a new address with the old CA file. The
    // address is not checked here but when it is used.
    estado.url = NormalizarUrl(AUrl);
    estado.arquivoCa = AArquivoCa;
}

QString UrlDeAtualizacao() {
    TEstado& estado = Estado();
    const std::lock_guard trava(estado.trava);
    return estado.url;
}

TPublicada ConsultarPublicacao() {
    const TServidor servidor = Servidor();
    THttp http(servidor.http);
    TPedidoHttp pedido;
    pedido.Endereco = servidor.base + QStringLiteral("versao.json");
    pedido.MaximoCorpo = TamanhoMaximoDaPublicacao;
    TRespostaHttp resposta;
    try {
        resposta = http.Enviar(pedido);
    } catch (const EHttpRede& erro) {
        // An oversized body means that something did answer, but not with a publication; other
        // network failures are reported as a lack of connection.
        if (erro.Motivo() == EHttpRede::TMotivo::CorpoGrande)
            Falhar(NaoRespondeu);
        Falhar(SemConexao);
    }
    if (resposta.Status != 200)
        Falhar(NaoRespondeu);
    const TJson json = JsonLerObjeto(resposta.Corpo);
    if (!json.is_object())
        Falhar(NaoRespondeu);
    return LerPublicacao(json);
}

TPublicada LerPublicacao(const TJson& AJson) {
    // \A..\z: "$" would also accept a final line break.
    static const QRegularExpression versao(QStringLiteral("\\A\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\z"));
    static const QRegularExpression sha(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    if (!AJson.is_object())
        Falhar(NaoRespondeu);
    TPublicada publicada;
    publicada.Versao = JsonTexto(AJson, QStringLiteral("versao"));
    publicada.Arquivo = JsonTexto(AJson, QStringLiteral("arquivo"));
    // Lower-cased before the check, so a digest published in capitals is accepted too.
    publicada.Sha256 = JsonTexto(AJson, QStringLiteral("sha256")).toLower();
    publicada.Tamanho = LerTamanho(JsonTexto(AJson, QStringLiteral("tamanho")));
    // The news list is optional: when missing or not an array it stays empty, and the publication
    // is still valid.
    if (const TJson* novidades = JsonValor(AJson, QStringLiteral("novidades"));
        novidades && novidades->is_array())
        for (const TJson& item : *novidades)
            publicada.Novidades << TextoDoValor(item);
    // All three parts of the version are required: "1.12.0" passes and "1.12" does not. The size
    // must lie between 1 and the installer limit.
    if (!versao.match(publicada.Versao).hasMatch() || !NomeDeInstalador(publicada.Arquivo) ||
        !sha.match(publicada.Sha256).hasMatch() || publicada.Tamanho <= 0 ||
        publicada.Tamanho > TamanhoMaximoDoInstalador)
        Falhar(NaoRespondeu);
    return publicada;
}

// Compares numbers from left to right, not text: 1.10.0 is newer than 1.9.5 because 10 > 9. A
// missing or unreadable part counts as 0, so "1.2" equals "1.2.0"; equal versions are not newer,
// and a fourth part is ignored.
bool VersaoMaisNova(const QString& AVersao, const QString& AAtual) {
    const QStringList nova = AVersao.split(QLatin1Char('.'));
    const QStringList atual = AAtual.split(QLatin1Char('.'));
    auto parte = [](const QStringList& APartes, int AIndice) {
        if (AIndice >= APartes.size())
            return 0LL;
        bool ok = false;
        const qlonglong valor = APartes[AIndice].toLongLong(&ok);
        return ok ? valor : 0LL;
    };
    for (int i = 0; i < 3; ++i) {
        const qlonglong a = parte(nova, i);
        const qlonglong b = parte(atual, i);
        if (a != b)
            return a > b;
    }
    return false;
}

QString PastaDeAtualizacao() {
    return PastaDeCache() + QStringLiteral("/atualizacao");
}

QString BaixarPublicacao(const TPublicada& APublicada,
                         const std::shared_ptr<IAndamento>& AAndamento) {
    // Checked before anything on disk changes, so a missing or refused server leaves earlier
    // downloads in place.
    const TServidor servidor = Servidor();
    // The name becomes a path here: only what the publication rules accept.
    if (!NomeDeInstalador(APublicada.Arquivo))
        Falhar(NaoRespondeu);
    const QString pasta = PastaDeAtualizacao();
    const QString destino = pasta + QLatin1Char('/') + APublicada.Arquivo;
    // This also deletes an installer downloaded earlier, so AtualizarAoSair should be given the
    // path returned by the latest download.
    PrepararPasta(pasta);

    // Declared before the file, so on any exit the file is closed first and then removed.
    TParcial parcial{destino + QStringLiteral(".parcial")};
    QFile arquivo(parcial.caminho);
    // Unbuffered: a short write (disk full) must fail here, not vanish in a flush.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(parcial.caminho, arquivo.errorString())
                                     .toStdString());

    const TReceptor receptor(AAndamento);
    TPedidoHttp pedido;
    pedido.Endereco = servidor.base + APublicada.Arquivo;
    // Both callbacks hold references to locals, which must therefore outlive the Enviar call
    // below.
    pedido.AoProgresso = [&receptor](qint64 ARecebidos, qint64) {
        return receptor.Recebeu(ARecebidos);
    };
    pedido.AoReceber = [&arquivo](const char* ADados, qint64 ATamanho) {
        if (arquivo.write(ADados, ATamanho) != ATamanho)
            throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                         .arg(arquivo.fileName(), arquivo.errorString())
                                         .toStdString());
        return true;
    };
    // Past the limit the transfer stops; the digest then tells the file is incomplete.
    pedido.MaximoCorpo = TamanhoMaximoDoInstalador;

    TRespostaHttp resposta;
    bool cortado = false;
    {
        THttp http(servidor.http);
        try {
            resposta = http.Enviar(pedido);
        } catch (const EHttpRede& erro) {
            // Asked first because cancelling also ends the transfer with an error, and the user
            // should read that it was cancelled, not that the connection failed.
            if (AAndamento->Cancelado())
                Falhar(Cancelada);
            if (erro.Motivo() != EHttpRede::TMotivo::CorpoGrande &&
                erro.Motivo() != EHttpRede::TMotivo::Interrompido)
                Falhar(SemConexao);
            // Without a cancellation, a too-large body or an interruption means the size limit was
            // passed. The failure is raised after the file is closed.
            cortado = true;
        }
    }
    arquivo.close();
    // Asked again because a cancellation may come after the last progress report, when the
    // transfer has already ended normally.
    if (AAndamento->Cancelado())
        Falhar(Cancelada);
    if (cortado)
        Falhar(Alterado);
    if (resposta.Status != 200)
        Falhar(NaoRespondeu);
    // The digest is taken from the file on disk, not from the received bytes, so it also covers
    // what was actually written.
    if (Sha256DoArquivo(parcial.caminho).compare(APublicada.Sha256, Qt::CaseInsensitive) != 0)
        Falhar(Alterado);
    // QFile::rename does not replace an existing file, so the destination has to be free first.
    QFile::remove(destino);
    if (!QFile::rename(parcial.caminho, destino))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar %1.").arg(destino).toStdString());
    return QFileInfo(destino).absoluteFilePath();
}

void AtualizarAoSair(const QString& AArquivo) {
    TEstado& estado = Estado();
    const std::lock_guard trava(estado.trava);
    // Only records the path; nothing is launched yet. A later call replaces it, and an empty path
    // withdraws it.
    estado.pendente = AArquivo;
}

QString InstaladorPendente() {
    TEstado& estado = Estado();
    const std::lock_guard trava(estado.trava);
    return estado.pendente;
}

void EntregarAtualizacao() {
    QString arquivo;
    TLancador lancador;
    {
        TEstado& estado = Estado();
        const std::lock_guard trava(estado.trava);
        // Taken and cleared in one locked step, so a second call finds nothing and the installer
        // is not launched twice.
        arquivo = std::exchange(estado.pendente, QString());
        // Copied so that it runs after the lock is released; a launcher that calls back into this
        // module would otherwise deadlock.
        lancador = estado.lancador ? estado.lancador : LancarDeVerdade;
    }
    if (arquivo.isEmpty())
        return;
    const QFileInfo info(arquivo);
    // A freshly written download has no execute permission, without which the system will not run
    // it. The flags are added to the existing ones, so reading and writing stay as they were.
    QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFileDevice::ExeOwner |
                                       QFileDevice::ExeUser);
    lancador(info.absoluteFilePath(), {QStringLiteral("/atualizar")}, info.absolutePath());
}

void DefinirLancador(TLancador ALancador) {
    TEstado& estado = Estado();
    const std::lock_guard trava(estado.trava);
    // An empty launcher brings back the real one, since EntregarAtualizacao falls back to
    // LancarDeVerdade.
    estado.lancador = std::move(ALancador);
}
