#include "platform/uMarcador.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const NomeDoMarcador = "Tarvelim.Desktop.Aberto";

// A folder we may put the marker in: a real directory (not a link) of this user that nobody
// else may write to.
bool PastaPropria(const QString& APasta) {
    struct stat info {};
    if (lstat(QFile::encodeName(APasta).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0022) == 0;
}

QString PastaDoMarcador() {
    const QString execucao = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!execucao.isEmpty() && QDir::isAbsolutePath(execucao) && PastaPropria(execucao))
        return QDir::cleanPath(execucao);
    const QString pasta =
        QDir::tempPath() + QStringLiteral("/Tarvelim-%1").arg(static_cast<qulonglong>(geteuid()));
    // mkdir fails on an existing entry; PastaPropria then decides whether it can be trusted.
    mkdir(QFile::encodeName(pasta).constData(), 0700);
    return PastaPropria(pasta) ? pasta : QString();
}

int AbrirMarcador() {
    const QString caminho = CaminhoDoMarcador();
    if (caminho.isEmpty())
        return -1;
    return open(QFile::encodeName(caminho).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                0600);
}

} // namespace

QString CaminhoDoMarcador() {
    const QString pasta = PastaDoMarcador();
    return pasta.isEmpty() ? QString() : pasta + QLatin1Char('/') + QLatin1String(NomeDoMarcador);
}

// O_CLOEXEC: the installer started at exit must not inherit the lock and see itself as the
// program still running.
TMarcador::TMarcador() {
    const int descritor = AbrirMarcador();
    if (descritor < 0)
        return;
    int resultado;
    do {
        resultado = flock(descritor, LOCK_SH);
    } while (resultado != 0 && errno == EINTR);
    if (resultado != 0) {
        close(descritor);
        return;
    }
    FDescritor = descritor;
}

TMarcador::~TMarcador() {
    if (FDescritor >= 0)
        close(FDescritor);
}

bool MarcarEmExecucao() {
    // Released only when the process ends.
    static TMarcador marcador;
    return marcador.Ativo();
}

bool ProgramaAberto() {
    const int descritor = AbrirMarcador();
    if (descritor < 0)
        return false;
    const bool ocupado = flock(descritor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(descritor);
    return ocupado;
}
