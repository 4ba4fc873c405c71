/*
 * Keeps an INI text as an ordered list of sections, each with an ordered list of pairs, and finds
 * both by linear search without regard to letter case. DoTexto builds the list, Gravar and the
 * Apagar methods change it in memory, and nothing reaches the disk until Salvar writes the output
 * of Texto. Comment lines, and keys before the first section, are not kept, so loading and saving
 * a file drops them. The two functions at the end do the whole cycle on the settings file at each
 * call.
 */
#include "platform/uIni.h"

#include "platform/uCaminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

bool Iguais(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The pair "\r\n" goes first so that it becomes one space: "a\r\nb" gives "a b", not two spaces.
QString UmaLinha(QString ATexto) {
    ATexto.replace(QLatin1String("\r\n"), QLatin1String(" "));
    ATexto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    ATexto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return ATexto.trimmed();
}

} // namespace

TIni TIni::DoArquivo(const QString& ACaminho) {
    TIni ini;
    Abrir(ACaminho, ini);
    return ini;
}

// AIni is emptied before the file is opened, so after a failure it holds nothing of its earlier
// content.
bool TIni::Abrir(const QString& ACaminho, TIni& AIni) {
    AIni = {};
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return !QFileInfo::exists(ACaminho);
    AIni = DoTexto(arquivo.readAll());
    return true;
}

TIni TIni::DoTexto(const QByteArray& ATexto) {
    TIni ini;
    QByteArray bytes = ATexto;
    // A UTF-8 byte order mark is not part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QStringList linhas = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    qsizetype atual = -1;
    for (const QString& bruta : linhas) {
        // Also removes the "\r" left by Windows line endings.
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) ||
            linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            // A section that appears twice continues the first one, so its keys are merged.
            ini.SecaoParaGravar(linha.mid(1, linha.size() - 2));
            // An index is kept rather than a reference, because adding a section may move the
            // others in memory.
            atual = ini.IndiceDaSecao(linha.mid(1, linha.size() - 2));
            continue;
        }
        // The first "=" separates: "url=a=b" has the key "url" and the value "a=b".
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Keys before any section, or lines without "=", mean nothing here.
        if (atual < 0 || igual <= 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1).trimmed();
        auto& pares = ini.FSecoes[atual].Pares;
        // For a duplicate key the last value wins, in the place and spelling of the first.
        auto par = std::find_if(pares.begin(), pares.end(),
                                [&](const TPar& AP) { return Iguais(AP.Chave, chave); });
        if (par != pares.end())
            par->Valor = valor;
        else
            pares.push_back({chave, valor});
    }
    return ini;
}

// The index holds until a section is removed; -1 means there is none.
qsizetype TIni::IndiceDaSecao(const QString& ANome) const {
    const QString nome = ANome.trimmed();
    for (qsizetype i = 0; i < qsizetype(FSecoes.size()); ++i)
        if (Iguais(FSecoes[i].Nome, nome))
            return i;
    return -1;
}

// The reference is valid until the next section is added or removed.
TIni::TSecao& TIni::SecaoParaGravar(const QString& ANome) {
    const qsizetype indice = IndiceDaSecao(ANome);
    if (indice >= 0)
        return FSecoes[indice];
    FSecoes.push_back({UmaLinha(ANome), {}});
    return FSecoes.back();
}

// Points into the list, so it must be used before any change to it.
const TIni::TPar* TIni::Par(const QString& ASecao, const QString& AChave) const {
    const qsizetype indice = IndiceDaSecao(ASecao);
    if (indice < 0)
        return nullptr;
    const QString chave = AChave.trimmed();
    for (const TPar& par : FSecoes[indice].Pares)
        if (Iguais(par.Chave, chave))
            return &par;
    return nullptr;
}

// A key that exists with an empty value returns that empty value, not APadrao.
QString TIni::Ler(const QString& ASecao, const QString& AChave, const QString& APadrao) const {
    const TPar* par = Par(ASecao, AChave);
    return par ? par->Valor : APadrao;
}

bool TIni::Tem(const QString& ASecao, const QString& AChave) const {
    return Par(ASecao, AChave) != nullptr;
}

void TIni::Gravar(const QString& ASecao, const QString& AChave, const QString& AValor) {
    const QString chave = UmaLinha(AChave);
    // A key with "=" would be read back differently: "a=b" with the value "c" becomes "a" with
    // "b=c". The test comes before SecaoParaGravar, so a refused key leaves no empty section
    // behind.
    if (chave.isEmpty() || chave.contains(QLatin1Char('=')))
        return;
    TSecao& secao = SecaoParaGravar(ASecao);
    const QString valor = UmaLinha(AValor);
    for (TPar& par : secao.Pares)
        if (Iguais(par.Chave, chave)) {
            // The key keeps the spelling it already had.
            par.Valor = valor;
            return;
        }
    secao.Pares.push_back({chave, valor});
}

// The section stays, even when its last key goes.
void TIni::Apagar(const QString& ASecao, const QString& AChave) {
    const qsizetype indice = IndiceDaSecao(ASecao);
    if (indice < 0)
        return;
    const QString chave = AChave.trimmed();
    std::erase_if(FSecoes[indice].Pares, [&](const TPar& AP) { return Iguais(AP.Chave, chave); });
}

void TIni::ApagarSecao(const QString& ASecao) {
    const QString nome = ASecao.trimmed();
    std::erase_if(FSecoes, [&](const TSecao& AS) { return Iguais(AS.Nome, nome); });
}

QStringList TIni::Secoes() const {
    QStringList nomes;
    for (const TSecao& secao : FSecoes)
        nomes << secao.Nome;
    return nomes;
}

QStringList TIni::Chaves(const QString& ASecao) const {
    QStringList chaves;
    const qsizetype indice = IndiceDaSecao(ASecao);
    if (indice >= 0)
        for (const TPar& par : FSecoes[indice].Pares)
            chaves << par.Chave;
    return chaves;
}

// A blank line separates sections: "[A]", "x=1", a blank line, "[B]".
QByteArray TIni::Texto() const {
    QString texto;
    for (const TSecao& secao : FSecoes) {
        if (!texto.isEmpty())
            texto += QLatin1Char('\n');
        texto += QLatin1Char('[') + secao.Nome + QStringLiteral("]\n");
        for (const TPar& par : secao.Pares)
            texto += par.Chave + QLatin1Char('=') + par.Valor + QLatin1Char('\n');
    }
    return texto.toUtf8();
}

bool TIni::Salvar(const QString& ACaminho) const {
    const QFileInfo info(ACaminho);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile arquivo(ACaminho);
    // Unbuffered: a short write (disk full, size limit) must show here; through the buffer it
    // can go unreported and commit a cut file.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray texto = Texto();
    // A negative result, which means a write error, also differs from the size and ends here.
    if (arquivo.write(texto) != texto.size()) {
        arquivo.cancelWriting();
        return false;
    }
    return arquivo.commit();
}

// Parses the file anew at each call, so a change saved meanwhile is seen; a caller that needs many
// keys does better with one TIni.
QString LerConfiguracao(const QString& ASecao, const QString& AChave, const QString& APadrao) {
    return TIni::DoArquivo(ArquivoDeConfiguracao()).Ler(ASecao, AChave, APadrao);
}

// Starts from the current file, so the other keys and sections are written back with their present
// values.
void GravarConfiguracao(const QString& ASecao, const QString& AChave, const QString& AValor) {
    const QString caminho = ArquivoDeConfiguracao();
    TIni ini;
    if (!TIni::Abrir(caminho, ini))
        return;
    ini.Gravar(ASecao, AChave, AValor);
    ini.Salvar(caminho);
}
