/*
 * Keeps report templates as .fr3 files in one folder, laid over the templates built into the
 * program. Caminho maps a key to its path; a key with the built-in prefix falls back to the
 * program's resource when the folder has no file for it, while another key lives only as a file.
 * Replacing writes a new file beside the current one and renames it into place. Both replacing and
 * deleting first put the current file under versoes/. Failures to open or write are raised as
 * EModelo.
 */
#include "documents/uRepositorio.h"

#include "platform/uCaminhos.h"
#include "resources/uRecursos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

const QString TRepositorioModelos::PrefixoPadrao = QStringLiteral("padrao\\");

namespace {

constexpr qint64 Bloco = 64 * 1024;

QString Nome(const QString& AArquivo) {
    return QFileInfo(AArquivo).fileName();
}

QString ErroDoSistema() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void FalhaAoGravar(const QString& AArquivo, const QString& AMotivo) {
    throw EModelo(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                      .arg(Nome(AArquivo), AMotivo));
}

[[noreturn]] void FalhaAoLer(const QString& AArquivo, const QString& AMotivo) {
    throw EModelo(
        QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(Nome(AArquivo), AMotivo));
}

void CriarPasta(const QString& APasta) {
    if (!QDir().mkpath(APasta))
        throw EModelo(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(APasta));
}

// Replaces ADestino at once (POSIX rename), or raises.
void Renomear(const QString& AOrigem, const QString& ADestino) {
    if (std::rename(QFile::encodeName(AOrigem).constData(),
                    QFile::encodeName(ADestino).constData()) != 0)
        FalhaAoGravar(ADestino, ErroDoSistema());
}

bool MesmoArquivo(const QString& A, const QString& B) {
    struct stat a {};
    struct stat b {};
    // Device and inode identify the file itself, so a hard link or a different spelling of the
    // path is recognised. A path that does not exist yet gives false.
    if (::stat(QFile::encodeName(A).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(B).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void Copiar(QIODevice& AFonte, QIODevice& ADestino, const QString& ANomeDestino) {
    QByteArray bloco;
    for (;;) {
        bloco = AFonte.read(Bloco);
        if (bloco.isEmpty())
            break;
        if (ADestino.write(bloco) != bloco.size())
            FalhaAoGravar(ANomeDestino, ADestino.errorString());
    }
}

} // namespace

TRepositorioModelos::TRepositorioModelos(const QString& APasta) : FPasta(APasta) {
    if (!FPasta.endsWith(QLatin1Char('/')))
        FPasta += QLatin1Char('/');
}

QString TRepositorioModelos::PastaDoPrograma() {
    return PastaDeModelosDoUsuario();
}

bool TRepositorioModelos::DoPrograma(const QString& AChave) {
    return AChave.startsWith(PrefixoPadrao, Qt::CaseSensitive);
}

// The key padrao\Recibo gives padrao/Recibo.fr3 under FPasta, and Ficha gives Ficha.fr3. The
// prefix's backslash belongs to the key only; on disk it becomes a subfolder.
QString TRepositorioModelos::Caminho(const QString& AChave) const {
    if (DoPrograma(AChave))
        return FPasta + QStringLiteral("padrao/") + AChave.mid(PrefixoPadrao.size()) +
               QStringLiteral(".fr3");
    return FPasta + AChave + QStringLiteral(".fr3");
}

QStringList TRepositorioModelos::Proprios() const {
    const QDir pasta(FPasta);
    if (!pasta.exists())
        return {};
    QStringList chaves;
    const QStringList nomes = pasta.entryList(QStringList{QStringLiteral("*.fr3")},
                                              QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (const QString& nome : nomes) {
        const QString chave = nome.chopped(4);
        // A file really named with the prefix is left out, because Caminho would look for its key
        // in the padrao subfolder. Subfolders are not listed, so saved versions do not appear
        // either.
        if (!chave.isEmpty() && !DoPrograma(chave))
            chaves << chave;
    }
    std::sort(chaves.begin(), chaves.end());
    return chaves;
}

// True whenever the folder holds a file for the key, so it is true for an existing entity template
// too, not only for a replaced built-in one.
bool TRepositorioModelos::Editado(const QString& AChave) const {
    return QFileInfo(Caminho(AChave)).isFile();
}

std::unique_ptr<QIODevice> TRepositorioModelos::Abrir(const QString& AChave) const {
    QString arquivo;
    if (Editado(AChave))
        arquivo = Caminho(AChave);
    else if (DoPrograma(AChave)) {
        IniciarRecursos();
        arquivo = RecursoModelos + QLatin1Char('/') + AChave.mid(PrefixoPadrao.size()) +
                  QStringLiteral(".fr3");
        if (!QFile::exists(arquivo))
            throw EModelo(QStringLiteral("O modelo \"%1\" não faz parte do programa.").arg(AChave));
    } else {
        throw EModelo(
            QStringLiteral("O modelo \"%1\" não está mais na pasta da entidade.").arg(AChave));
    }
    auto fluxo = std::make_unique<QFile>(arquivo);
    if (!fluxo->open(QIODevice::ReadOnly))
        FalhaAoLer(arquivo, fluxo->errorString());
    return fluxo;
}

QByteArray TRepositorioModelos::Bytes(const QString& AChave) const {
    const std::unique_ptr<QIODevice> fluxo = Abrir(AChave);
    if (fluxo->size() > MaximoBytes)
        throw EModelo(
            QStringLiteral("O modelo \"%1\" passa do tamanho aceito (16 MB).").arg(AChave));
    // Asking for one byte past the limit tells a file of exactly MaximoBytes, which is accepted,
    // from one that grew after size() was checked.
    QByteArray bytes = fluxo->read(MaximoBytes + 1);
    if (bytes.size() > MaximoBytes)
        throw EModelo(
            QStringLiteral("O modelo \"%1\" passa do tamanho aceito (16 MB).").arg(AChave));
    return bytes;
}

QString TRepositorioModelos::Conteudo(const QString& AChave) const {
    return QString::fromUtf8(Bytes(AChave));
}

bool TRepositorioModelos::EhModelo(const QString& AArquivo) {
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    // Latin-1 turns each byte into one character, so accented text in another encoding cannot
    // upset the search for the ASCII tag. A tag beyond byte 400 is not found.
    return QString::fromLatin1(arquivo.read(400)).contains(QLatin1String("<TfrxReport"));
}

void TRepositorioModelos::Validar(const QString& AArquivo) const {
    const QFileInfo info(AArquivo);
    if (!info.isFile())
        FalhaAoLer(AArquivo, QStringLiteral("o arquivo não existe."));
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        FalhaAoLer(AArquivo, arquivo.errorString());
    if (!EhModelo(AArquivo))
        throw EModelo(QStringLiteral("O arquivo \"%1\" não é um modelo de relatório (.fr3).")
                          .arg(Nome(AArquivo)));
    if (info.size() > MaximoBytes)
        throw EModelo(QStringLiteral("O arquivo \"%1\" passa do tamanho aceito para um modelo "
                                     "(16 MB).")
                          .arg(Nome(AArquivo)));
}

QString TRepositorioModelos::NomeLivre(const QString& ABase) const {
    QString candidato = ABase;
    // With "Ficha" and "Ficha (2)" taken the result is "Ficha (3)"; a free name is returned
    // unchanged.
    for (int i = 2; Editado(candidato); ++i)
        candidato = QStringLiteral("%1 (%2)").arg(ABase).arg(i);
    return candidato;
}

QString TRepositorioModelos::Importar(const QString& AArquivo) {
    Validar(AArquivo);
    // Only the last extension goes: "Ficha.v2.fr3" gives "Ficha.v2". Replacing the backslash below
    // also keeps an imported file from getting a built-in key.
    QString base = QFileInfo(AArquivo).completeBaseName();
    // On this system a backslash is an ordinary character; only the built-in prefix keeps it.
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (base.isEmpty())
        base = QStringLiteral("Modelo");
    const QString chave = NomeLivre(base);
    CriarPasta(FPasta);
    QFile origem(AArquivo);
    // QFile::copy refuses an existing destination, so a file that took the name after NomeLivre
    // looked is not overwritten.
    if (!origem.copy(Caminho(chave)))
        FalhaAoGravar(Caminho(chave), origem.errorString());
    return chave;
}

// With ACopiar the current file stays where it is and a copy is kept; without it the file is moved
// away, which removes the template. Subfolders under versoes/ follow the key, and a second version
// in the same millisecond gets " (2)".
void TRepositorioModelos::GuardarVersao(const QString& AChave, bool ACopiar) {
    const QString relativo =
        DoPrograma(AChave) ? QStringLiteral("padrao/") + AChave.mid(PrefixoPadrao.size()) : AChave;
    const QString base =
        FPasta + QStringLiteral("versoes/") + relativo +
        QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd hh-mm-ss-zzz"));
    QString destino = base + QStringLiteral(".fr3");
    for (int i = 2; QFileInfo::exists(destino); ++i)
        destino = QStringLiteral("%1 (%2).fr3").arg(base).arg(i);
    CriarPasta(QFileInfo(destino).absolutePath());
    const QString atual = Caminho(AChave);
    if (ACopiar) {
        QFile arquivo(atual);
        if (!arquivo.copy(destino))
            FalhaAoGravar(destino, arquivo.errorString());
        return;
    }
    if (std::rename(QFile::encodeName(atual).constData(), QFile::encodeName(destino).constData()) ==
        0)
        return;
    // EXDEV means versoes/ is on another file system, where rename cannot move the file. The copy
    // comes first, so the original is removed only once its version exists.
    if (errno != EXDEV)
        FalhaAoGravar(destino, ErroDoSistema());
    QFile arquivo(atual);
    if (!arquivo.copy(destino))
        FalhaAoGravar(destino, arquivo.errorString());
    if (!QFile::remove(atual))
        FalhaAoGravar(atual, ErroDoSistema());
}

// The order matters: the new content is written aside and synced to disk, a version of the old
// file is copied, and only then does the rename replace it. A failure on the way leaves the old
// file in place and removes the .novo file.
void TRepositorioModelos::Gravar(const QString& AChave, QIODevice& AFonte) {
    const QString final = Caminho(AChave);
    const QString novo = final + QStringLiteral(".novo");
    CriarPasta(QFileInfo(novo).absolutePath());
    try {
        QFile arquivo(novo);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FalhaAoGravar(novo, arquivo.errorString());
        Copiar(AFonte, arquivo, novo);
        if (!arquivo.flush() || ::fsync(arquivo.handle()) != 0)
            FalhaAoGravar(novo, ErroDoSistema());
        arquivo.close();
        // The current file stays in place until the new one takes its name.
        if (Editado(AChave))
            GuardarVersao(AChave, true);
        Renomear(novo, final);
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
}

void TRepositorioModelos::Substituir(const QString& AChave, const QString& AArquivo) {
    Validar(AArquivo);
    QFile origem(AArquivo);
    if (!origem.open(QIODevice::ReadOnly))
        FalhaAoLer(AArquivo, origem.errorString());
    Gravar(AChave, origem);
}

void TRepositorioModelos::Exportar(const QString& AChave, const QString& AArquivo) const {
    if (Editado(AChave)) {
        const QString fonte = QFileInfo(Caminho(AChave)).canonicalFilePath();
        // canonicalFilePath is empty for a destination that does not exist yet, so an empty path
        // is not taken as a match. Without this check the export could replace the very template
        // it reads.
        const QString destino = QFileInfo(AArquivo).canonicalFilePath();
        if ((!destino.isEmpty() && destino == fonte) || MesmoArquivo(Caminho(AChave), AArquivo))
            throw EModelo(QStringLiteral("O arquivo \"%1\" é o próprio modelo. Escolha outro "
                                         "nome ou outra pasta.")
                              .arg(Nome(AArquivo)));
    }
    const std::unique_ptr<QIODevice> fonte = Abrir(AChave);
    // QSaveFile writes to a temporary file until commit, so if Copiar raises, a file already at
    // the destination keeps its content.
    QSaveFile destino(AArquivo);
    if (!destino.open(QIODevice::WriteOnly))
        FalhaAoGravar(AArquivo, destino.errorString());
    Copiar(*fonte, destino, AArquivo);
    if (!destino.commit())
        FalhaAoGravar(AArquivo, destino.errorString());
}

// Does nothing when the folder has no file, so a built-in template in its original state is left
// alone.
void TRepositorioModelos::Excluir(const QString& AChave) {
    if (Editado(AChave))
        GuardarVersao(AChave, false);
}
