/*
 * Turns RTF bytes into paragraphs made of runs of text, each run in one font. Ler walks the bytes
 * once with a stack of states: braces push and pop it, a backslash goes through Controle to
 * Simbolo or Palavra, and other characters reach Caractere, which sends them to the text, the font
 * table or nowhere according to the current destination. The font and colour tables and the
 * paragraph settings live outside the stack, so closing a group does not undo them. Fonts and
 * colours are looked up as their words are read, so the tables must come before the text that uses
 * them.
 */
#include "report/uRtf.h"

#include "report/uRelatorioErro.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace {

// The stack also holds the state outside all groups, so 63 groups can be open at once and the next
// one throws.
constexpr int MaximoAninhamento = 64;
constexpr qsizetype MaximoBytes = 8 * 1024 * 1024;
constexpr qsizetype MaximoCaracteres = 2 * 1024 * 1024;
constexpr qsizetype MaximoParagrafos = 50000;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
char16_t Cp1252(unsigned char c) {
    // Indexed from 0x80: byte 0x80 gives U+20AC. Bytes with no character assigned give U+FFFD, and
    // those outside the range, such as 0xE9, keep their value.
    static const char16_t tabela[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (c >= 0x80 && c <= 0x9F)
        return tabela[c - 0x80];
    return char16_t(c);
}

// Where the characters of a group go: the document text, the font table, the colour table or
// nowhere.
enum class EDestino { Texto, Fontes, Cores, Ignorar };

// What a group inherits from the one around it and gives back when it closes. Anything that must
// survive a closing brace belongs in the reader instead.
struct TEstado {
    TFonteRelatorio Fonte;
    EDestino Destino = EDestino::Texto;
    int Pular = 1; // \ucN: characters that stand for each \uN
};

// Paragraph settings, kept once for the whole document: they carry over from one paragraph to the
// next until changed or reset by \pard.
struct TPropriedades {
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    double RecuoEsquerdo = 0;
    double RecuoDireito = 0;
    double RecuoPrimeira = 0;
    double EspacoAntes = 0;
    double EspacoDepois = 0;
};

// A twip is 1/1440 inch and a report unit 1/96 inch, so 720 twips make 48 units.
constexpr double UnidadesPorTwip = 96.0 / 1440.0;

// Good for one call of Ler, since the position, tables and paragraphs are never reset. It keeps a
// reference to the bytes, which must outlive it.
class TLeitorRtf {
public:
    explicit TLeitorRtf(const QByteArray& ARtf) : FRtf(ARtf) {}

    QList<TParagrafoTexto> Ler() {
        if (FRtf.size() > MaximoBytes)
            throw ERelatorio(QStringLiteral("O texto formatado passa do tamanho aceito."));
        if (!FRtf.trimmed().startsWith("{\\rtf"))
            throw ERelatorio(QStringLiteral("O texto formatado não está no formato RTF."));
        TEstado inicial;
        // No font table has been read yet, so this is Arial at 12 points.
        inicial.Fonte = FontePadrao();
        FPilha.push_back(inicial);
        const qsizetype n = FRtf.size();
        while (FPos < n) {
            const char c = FRtf[FPos];
            if (c == '{') {
                ++FPos;
                if (FPilha.size() >= MaximoAninhamento)
                    throw ERelatorio(
                        QStringLiteral("O texto formatado tem grupos aninhados demais."));
                // The inner group starts as a copy of the outer one, so it keeps the font, and
                // groups inside an ignored one start out ignored too.
                FPilha.push_back(FPilha.back());
                FInicioGrupo = true;
                continue;
            }
            if (c == '}') {
                ++FPos;
                FecharGrupo();
                // Only a closing brace too many gets here, by removing the state outside all
                // groups. Reading must stop, as Estado() needs a state on the stack; what follows
                // is dropped.
                if (FPilha.empty())
                    break;
                continue;
            }
            if (c == '\\') {
                Controle();
                FInicioGrupo = false;
                continue;
            }
            ++FPos;
            FInicioGrupo = false;
            // Line breaks in the source are only layout in RTF; paragraphs end with control words.
            if (c == '\r' || c == '\n')
                continue;
            Caractere(Cp1252(static_cast<unsigned char>(c)));
        }
        // The last paragraph may lack its \par. Testing for runs also keeps FecharParagrafo away
        // from Estado(), which has nothing to return if the stack was emptied.
        if (!FAtual.Trechos.isEmpty())
            FecharParagrafo();
        return FParagrafos;
    }

private:
    TFonteRelatorio FontePadrao() const {
        TFonteRelatorio fonte = TFonteRelatorio::DePontos(FamiliaDe(FFontePadrao), 12);
        return fonte;
    }

    // An index not in the table falls back to Arial.
    QString FamiliaDe(int AIndice) const { return FFontes.value(AIndice, QStringLiteral("Arial")); }

    TEstado& Estado() { return FPilha.back(); }

    // Also stores a font whose entry ends at the brace without a semicolon. After a semicolon the
    // name is already empty, so nothing is stored twice.
    void FecharGrupo() {
        if (FPilha.empty())
            return;
        const TEstado saindo = FPilha.back();
        FPilha.pop_back();
        if (saindo.Destino == EDestino::Fontes && FIndiceFonte >= 0 && !FNomeFonte.isEmpty()) {
            FFontes.insert(FIndiceFonte, FNomeFonte.trimmed());
            FNomeFonte.clear();
        }
    }

    void Caractere(char16_t AC) {
        TEstado& estado = Estado();
        if (FPularRestante > 0) {
            --FPularRestante;
            return;
        }
        switch (estado.Destino) {
        case EDestino::Ignorar:
            return;
        case EDestino::Fontes:
            if (AC == u';') {
                if (FIndiceFonte >= 0)
                    FFontes.insert(FIndiceFonte, FNomeFonte.trimmed());
                FNomeFonte.clear();
            } else if (FNomeFonte.size() < 256) {
                FNomeFonte += QChar(AC);
            }
            return;
        case EDestino::Cores:
            if (AC == u';') {
                // An entry without any control word is the automatic colour and becomes black, yet
                // still takes an index: in ";\red255\green0\blue0;" index 0 is black and 1 is red.
                FCores.append(FCorLida ? QColor(FVermelho, FVerde, FAzul) : QColor(Qt::black));
                FVermelho = FVerde = FAzul = 0;
                FCorLida = false;
            }
            return;
        case EDestino::Texto:
            break;
        }
        // Only document text counts towards the limit; table entries and ignored text have
        // returned above.
        if (++FCaracteres > MaximoCaracteres)
            throw ERelatorio(QStringLiteral("O texto formatado passa do tamanho aceito."));
        // Characters in an unchanged font extend the last run, so a run breaks only where the font
        // differs.
        if (!FAtual.Trechos.isEmpty() && FAtual.Trechos.back().Fonte == estado.Fonte)
            FAtual.Trechos.back().Texto += QChar(AC);
        else
            FAtual.Trechos.append({QString(QChar(AC)), estado.Fonte});
    }

    void FecharParagrafo() {
        if (FParagrafos.size() >= MaximoParagrafos)
            throw ERelatorio(QStringLiteral("O texto formatado tem parágrafos demais."));
        FAtual.Alinhamento = FPropriedades.Alinhamento;
        FAtual.RecuoEsquerdo = FPropriedades.RecuoEsquerdo;
        FAtual.RecuoDireito = FPropriedades.RecuoDireito;
        FAtual.RecuoPrimeira = FPropriedades.RecuoPrimeira;
        FAtual.EspacoAntes = FPropriedades.EspacoAntes;
        FAtual.EspacoDepois = FPropriedades.EspacoDepois;
        // A blank paragraph still gets one empty run, so it carries the font in force and no
        // paragraph goes out without runs.
        if (FAtual.Trechos.isEmpty())
            FAtual.Trechos.append({QString(), Estado().Fonte});
        FParagrafos.append(FAtual);
        FAtual = TParagrafoTexto{};
    }

    void Controle() {
        const qsizetype n = FRtf.size();
        ++FPos; // the backslash
        if (FPos >= n)
            return;
        const char c = FRtf[FPos];
        // A backslash before a non-letter is a one-character symbol, with no parameter and no
        // delimiting space.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++FPos;
            Simbolo(c);
            return;
        }
        const qsizetype inicio = FPos;
        while (FPos < n && FPos - inicio < 32 &&
               std::isalpha(static_cast<unsigned char>(FRtf[FPos])))
            ++FPos;
        const QByteArray palavra = FRtf.mid(inicio, FPos - inicio);
        bool temParametro = false;
        long long parametro = 0;
        bool negativo = false;
        if (FPos < n && FRtf[FPos] == '-') {
            negativo = true;
            ++FPos;
        }
        int digitos = 0;
        while (FPos < n && std::isdigit(static_cast<unsigned char>(FRtf[FPos]))) {
            // Digits after the tenth are consumed but not added, so the sum cannot overflow; the
            // clamp below then makes it fit an int.
            if (digitos < 10)
                parametro = parametro * 10 + (FRtf[FPos] - '0');
            ++digitos;
            ++FPos;
            temParametro = true;
        }
        if (negativo)
            parametro = -parametro;
        // One space only ends the control word; a second one is text.
        if (FPos < n && FRtf[FPos] == ' ')
            ++FPos;
        Palavra(palavra, temParametro,
                int(std::clamp<long long>(parametro, -2000000000, 2000000000)));
    }

    void Simbolo(char AC) {
        switch (AC) {
        case '\\':
        case '{':
        case '}':
            Caractere(char16_t(AC));
            break;
        case '~':
            Caractere(u'\u00A0');
            break;
        case '_':
            Caractere(u'-');
            break;
        case '*':
            // Marks a destination that readers may skip. Its text is dropped until the group
            // closes and the outer state returns.
            Estado().Destino = EDestino::Ignorar;
            break;
        case '\'': {
            const qsizetype n = FRtf.size();
            // Two hex digits give one Windows-1252 byte, so \'e9 is U+00E9. An invalid pair is
            // consumed without output, and a cut-off one ends the reading.
            if (FPos + 2 <= n) {
                bool ok = false;
                const int valor = FRtf.mid(FPos, 2).toInt(&ok, 16);
                FPos += 2;
                if (ok)
                    Caractere(Cp1252(static_cast<unsigned char>(valor)));
            } else {
                FPos = n;
            }
            break;
        }
        // A backslash at the end of a source line means the same as \par.
        case '\r':
        case '\n':
            if (Estado().Destino == EDestino::Texto && FPularRestante == 0)
                FecharParagrafo();
            break;
        default:
            break;
        }
    }

    void Palavra(const QByteArray& APalavra, bool ATemParametro, int AParametro) {
        // Groups whose text is not part of the body. A field loses its instruction (fldinst) but
        // keeps its result, which is not listed.
        static const QSet<QByteArray> ignorados{"stylesheet", "info",         "pict",
                                                "object",     "header",       "footer",
                                                "headerl",    "headerr",      "headerf",
                                                "footerl",    "footerr",      "footerf",
                                                "footnote",   "listtable",    "listoverridetable",
                                                "revtbl",     "rsidtbl",      "generator",
                                                "xmlnstbl",   "themedata",    "colorschememapping",
                                                "datastore",  "latentstyles", "fldinst",
                                                "nonshppict", "shpinst",      "pgdsctbl",
                                                "bkmkstart",  "bkmkend",      "filetbl",
                                                "mmathPr",    "annotation",   "atnid",
                                                "atnauthor",  "private"};
        // This reference holds throughout the method because nothing called from here pushes or
        // pops a state.
        TEstado& estado = Estado();
        const int p = AParametro;
        if (ignorados.contains(APalavra)) {
            estado.Destino = EDestino::Ignorar;
            return;
        }
        if (APalavra == "fonttbl") {
            estado.Destino = EDestino::Fontes;
            return;
        }
        if (APalavra == "colortbl") {
            estado.Destino = EDestino::Cores;
            return;
        }
        // Handled before the general words, since here \f names the entry being defined instead of
        // choosing a font. Other words of the entry are skipped.
        if (estado.Destino == EDestino::Fontes) {
            if (APalavra == "f") {
                FIndiceFonte = p;
                FNomeFonte.clear();
            }
            return;
        }
        if (estado.Destino == EDestino::Cores) {
            FCorLida = true;
            if (APalavra == "red")
                FVermelho = std::clamp(p, 0, 255);
            else if (APalavra == "green")
                FVerde = std::clamp(p, 0, 255);
            else if (APalavra == "blue")
                FAzul = std::clamp(p, 0, 255);
            return;
        }
        // A switch without a parameter is on: \b and \b1 turn bold on, \b0 turns it off.
        const bool ligado = !ATemParametro || p != 0;
        if (APalavra == "par" || APalavra == "line") {
            if (estado.Destino == EDestino::Texto)
                FecharParagrafo();
        } else if (APalavra == "row") {
            // Tables are flattened: each cell ends in a tab and each row ends a paragraph.
            if (estado.Destino == EDestino::Texto)
                FecharParagrafo();
        } else if (APalavra == "tab" || APalavra == "cell") {
            Caractere(u'\t');
        } else if (APalavra == "u") {
            Caractere(char16_t(p < 0 ? p + 65536 : p));
            // Set after Caractere, which would otherwise swallow the character itself as a
            // substitute.
            FPularRestante = estado.Pular;
        } else if (APalavra == "uc") {
            estado.Pular = std::clamp(p, 0, 8);
        } else if (APalavra == "pard") {
            FPropriedades = TPropriedades{};
        } else if (APalavra == "plain") {
            // Only the character format is reset. Losing the destination would let the rest of an
            // ignored group into the text.
            const EDestino destino = estado.Destino;
            const int pular = estado.Pular;
            estado = TEstado{};
            estado.Fonte = FontePadrao();
            estado.Destino = destino;
            estado.Pular = pular;
        } else if (APalavra == "b") {
            estado.Fonte.Negrito = ligado;
        } else if (APalavra == "i") {
            estado.Fonte.Italico = ligado;
        } else if (APalavra == "ul" || APalavra == "uld" || APalavra == "uldb" ||
                   APalavra == "ulw" || APalavra == "ulth") {
            estado.Fonte.Sublinhado = ligado;
        } else if (APalavra == "ulnone") {
            estado.Fonte.Sublinhado = false;
        } else if (APalavra == "strike") {
            estado.Fonte.Riscado = ligado;
        } else if (APalavra == "fs") {
            // The size is in half points: \fs24 is 12 points, or 16 units. The cap of 3000 gives
            // 2000 units.
            if (ATemParametro && p > 0)
                estado.Fonte.Altura = std::min(p, 3000) / 2.0 * 96.0 / 72.0;
        } else if (APalavra == "f") {
            estado.Fonte.Familia = FamiliaDe(p);
        } else if (APalavra == "deff") {
            // Only the index is kept, as this word normally precedes the font table; \plain looks
            // the family up when it is read.
            FFontePadrao = p;
        } else if (APalavra == "cf") {
            // Index 0 and those past the table give black.
            estado.Fonte.Cor = p > 0 && p < FCores.size() ? FCores[p] : QColor(Qt::black);
        } else if (APalavra == "ql") {
            FPropriedades.Alinhamento = TAlinhamento::Esquerda;
        } else if (APalavra == "qr") {
            FPropriedades.Alinhamento = TAlinhamento::Direita;
        } else if (APalavra == "qc") {
            FPropriedades.Alinhamento = TAlinhamento::Centro;
        } else if (APalavra == "qj") {
            FPropriedades.Alinhamento = TAlinhamento::Justificado;
        } else if (APalavra == "li") {
            FPropriedades.RecuoEsquerdo = std::clamp(p, 0, 30000) * UnidadesPorTwip;
        } else if (APalavra == "ri") {
            FPropriedades.RecuoDireito = std::clamp(p, 0, 30000) * UnidadesPorTwip;
        } else if (APalavra == "fi") {
            // Unlike the other indents it may be negative, for a hanging first line: \fi-360 gives
            // -24 units.
            FPropriedades.RecuoPrimeira = std::clamp(p, -30000, 30000) * UnidadesPorTwip;
        } else if (APalavra == "sb") {
            FPropriedades.EspacoAntes = std::clamp(p, 0, 30000) * UnidadesPorTwip;
        } else if (APalavra == "sa") {
            FPropriedades.EspacoDepois = std::clamp(p, 0, 30000) * UnidadesPorTwip;
        } else if (APalavra == "emdash") {
            Caractere(u'\u2014');
        } else if (APalavra == "endash") {
            Caractere(u'\u2013');
        } else if (APalavra == "bullet") {
            Caractere(u'\u2022');
        } else if (APalavra == "lquote") {
            Caractere(u'\u2018');
        } else if (APalavra == "rquote") {
            Caractere(u'\u2019');
        } else if (APalavra == "ldblquote") {
            Caractere(u'\u201C');
        } else if (APalavra == "rdblquote") {
            Caractere(u'\u201D');
        }
    }

    const QByteArray& FRtf;
    qsizetype FPos = 0;
    std::vector<TEstado> FPilha;
    bool FInicioGrupo = false;
    int FPularRestante = 0;
    qsizetype FCaracteres = 0;
    QHash<int, QString> FFontes;
    int FFontePadrao = 0;
    // Stays -1 until the font table gives an \f, so that a name with no index is not stored.
    int FIndiceFonte = -1;
    QString FNomeFonte;
    QList<QColor> FCores;
    int FVermelho = 0, FVerde = 0, FAzul = 0;
    // Tells an entry with components from an empty one, as both may leave the three at 0.
    bool FCorLida = false;
    TPropriedades FPropriedades;
    TParagrafoTexto FAtual;
    QList<TParagrafoTexto> FParagrafos;
};

} // namespace

// A new reader for each call, so no fonts, colours or settings pass from one document to the next.
// Throws ERelatorio when the text is not RTF or passes a limit.
QList<TParagrafoTexto> LerRtf(const QByteArray& ARtf) {
    return TLeitorRtf(ARtf).Ler();
}
