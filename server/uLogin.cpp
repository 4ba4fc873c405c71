/*
 * Gives a login its two forms. LoginValidado checks what was typed and returns the text to keep,
 * with its case and accents; ChaveDeLogin reduces a login to a key that comes out equal for
 * spellings that look alike. Both rely on Invisivel, but the first refuses such characters while
 * the second drops them, so a key can be made of any text.
 */
#include "server/uLogin.h"

#include "server/uErros.h"

#include <QHash>
#include <QString>

namespace zuvi {

namespace {

// Characters that show nothing by themselves (beside the format category).
bool Invisivel(char32_t ACodigo) {
    // Unassigned code points count as invisible, and which ones those are depends on the Unicode
    // tables of the Qt in use.
    const QChar::Category categoria = QChar::category(ACodigo);
    return categoria == QChar::Other_Control || categoria == QChar::Other_Format ||
           categoria == QChar::Other_Surrogate || categoria == QChar::Other_PrivateUse ||
           categoria == QChar::Other_NotAssigned || ACodigo == 0x034F || ACodigo == 0x115F ||
           ACodigo == 0x1160 || ACodigo == 0x3164 || ACodigo == 0xFFA0 ||
           (ACodigo >= 0x180B && ACodigo <= 0x180F) || (ACodigo >= 0xFE00 && ACodigo <= 0xFE0F) ||
           (ACodigo >= 0xE0100 && ACodigo <= 0xE01EF);
}

// Letters of other scripts that read as a Latin letter, in case-folded form.
const QHash<char32_t, char32_t>& Semelhantes() {
    // ChaveDeLogin looks letters up after folding and decomposing, so a key here must be in that
    // form; a capital or an accented letter would not be found.
    static const QHash<char32_t, char32_t> mapa = {
        // Cyrillic
        {0x0430, 'a'},
        {0x0432, 'b'},
        {0x0441, 'c'},
        {0x0501, 'd'},
        {0x0435, 'e'},
        {0x04BB, 'h'},
        {0x043D, 'h'},
        {0x0456, 'i'},
        {0x0458, 'j'},
        {0x043A, 'k'},
        {0x04CF, 'l'},
        {0x043C, 'm'},
        {0x043E, 'o'},
        {0x0440, 'p'},
        {0x051B, 'q'},
        {0x0455, 's'},
        {0x0442, 't'},
        {0x0443, 'y'},
        {0x04AF, 'y'},
        {0x051D, 'w'},
        {0x0445, 'x'},
        {0x04C0, 'l'},
        // Greek
        {0x03B1, 'a'},
        {0x03B2, 'b'},
        {0x03B5, 'e'},
        {0x03B6, 'z'},
        {0x03B7, 'n'},
        {0x03B9, 'i'},
        {0x03BA, 'k'},
        {0x03BC, 'm'},
        {0x03BD, 'v'},
        {0x03BF, 'o'},
        {0x03C1, 'p'},
        {0x03C4, 't'},
        {0x03C5, 'u'},
        {0x03C7, 'x'},
        {0x03B3, 'y'},
        // Latin letters that read as another
        {0x0131, 'i'},
        {0x0251, 'a'},
        {0x0261, 'g'},
        {0x01C0, 'l'},
        {0x0269, 'i'},
        {0x028B, 'u'},
    };
    return mapa;
}

} // namespace

std::string LoginValidado(const std::string& ALogin) {
    // Composed first, so a letter typed as base plus accent counts as one character towards the
    // minimum of 3.
    const QString login =
        QString::fromStdString(ALogin).trimmed().normalized(QString::NormalizationForm_C);
    bool espaco = false, invisivel = false;
    const QList<uint> codigos = login.toUcs4();
    for (uint c : codigos) {
        espaco = espaco || QChar::isSpace(c);
        invisivel = invisivel || Invisivel(c);
    }
    // Tested before spaces because a tab inside the login is both, and gets this message.
    if (invisivel)
        throw ErroArgumento("O login não pode ter caracteres invisíveis ou de controle.");
    if (codigos.size() < 3 || espaco)
        throw ErroArgumento("O login precisa de 3 caracteres ou mais, sem espaço.");
    return login.toStdString();
}

std::string ChaveDeLogin(const std::string& ALogin) {
    // Decomposed, so a look-alike base letter is mapped whatever mark it carries.
    const QString dobrado = QString::fromStdString(ALogin)
                                .normalized(QString::NormalizationForm_KD)
                                .toCaseFolded()
                                .normalized(QString::NormalizationForm_KD);
    QString chave;
    for (uint c : dobrado.toUcs4()) {
        if (Invisivel(c))
            continue;
        // A letter without an entry stands for itself. "Ana" with a Cyrillic А (0x0410) folds to
        // 0x0430 and gives "ana", like the Latin spelling.
        const char32_t latino = Semelhantes().value(c, c);
        chave += QString::fromUcs4(&latino, 1);
    }
    // Accents were kept and are recomposed, so "José" and "Jose" have different keys.
    return chave.normalized(QString::NormalizationForm_C).toStdString();
}

} // namespace zuvi
