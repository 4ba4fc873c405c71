/*
 * Finds the delimited expressions in a report text and puts their values in their place. Faixas
 * marks the ranges, then Valor cuts out each one and gives it to a fresh TAvaliador, a recursive
 * descent parser that reads it left to right and computes as it goes. A refusal travels as an
 * EExpressao up to Valor, which turns it into a line of AErros and an empty value, so one bad
 * expression does not stop the others. AvaliarTexto rebuilds a plain string; AvaliarTrechos joins
 * formatted runs first and cuts the literal parts back to their own fonts.
 */
#include "report/uRelatorioExpressao.h"

#include <optional>

namespace {

struct TFaixa {
    qsizetype Inicio; // at the opening delimiter
    qsizetype Fim;    // just past the closing delimiter
};

// Expressions of a text, outermost only; quotes and nested delimiters are respected.
QList<TFaixa> Faixas(const QString& ATexto, const QString& AAbre, const QString& AFecha) {
    QList<TFaixa> faixas;
    // An empty delimiter would match at every position, so the whole text counts as literal.
    if (AAbre.isEmpty() || AFecha.isEmpty())
        return faixas;
    qsizetype i = 0;
    const qsizetype n = ATexto.size();
    while (i < n) {
        const qsizetype inicio = ATexto.indexOf(AAbre, i);
        if (inicio < 0)
            break;
        qsizetype j = inicio + AAbre.size();
        // Open delimiters not yet closed. With "[" and "]", "[a[b]c]" rises to 2 at the inner "[",
        // falls to 1 at the first "]" and to 0 at the last, giving the single range 0 to 7.
        int nivel = 1;
        QChar aspas;
        qsizetype fim = -1;
        while (j < n) {
            const QChar c = ATexto[j];
            // Delimiters inside quotes do not count. A doubled quote closes and reopens at once,
            // so it needs no case of its own.
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
                ++j;
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                aspas = c;
                ++j;
                continue;
            }
            // The closing delimiter is tested before the opening one: when both are the same
            // string, the second occurrence must close the range instead of nesting deeper.
            if (ATexto.mid(j, AFecha.size()) == AFecha) {
                if (--nivel == 0) {
                    fim = j + AFecha.size();
                    break;
                }
                j += AFecha.size();
                continue;
            }
            if (ATexto.mid(j, AAbre.size()) == AAbre) {
                ++nivel;
                j += AAbre.size();
                continue;
            }
            ++j;
        }
        if (fim < 0)
            break; // unbalanced: the rest is literal
        // A bare pair such as "[]" has nothing to evaluate and stays in the text as written.
        if (fim - inicio > AAbre.size() + AFecha.size())
            faixas.append({inicio, fim});
        i = fim;
    }
    return faixas;
}

// Texto is what prints; Numero is set while the value can still be added as a number. A literal
// keeps its spelling: 1.50 alone prints "1.50", but 1.50+1 prints "2.5".
struct TValor {
    QString Texto;
    std::optional<double> Numero;
};

// Carries the reason, in the user's language, from any depth of the parser to Valor, the one place
// that catches it.
class EExpressao {
public:
    QString Motivo;
};

// Soma reads terms joined by +, Termo one operand, Referencia a field or variable. It keeps
// references to the source and the context, so both must outlive it.
class TAvaliador {
public:
    // The 64th nested parenthesis is accepted, the 65th throws.
    static constexpr int MaximoProfundidade = 64;

    TAvaliador(const QString& AFonte, const TContextoExpressao& AContexto)
        : FFonte(AFonte), FContexto(AContexto) {}

    TValor Avaliar() {
        // Soma stops at the first thing that is not a +, so text left over means unsupported
        // syntax: "1-2" reads 1, stops at the minus and is refused.
        TValor valor = Soma();
        Espacos();
        if (FPos < FFonte.size())
            Recusar();
        return valor;
    }

private:
    // Being noreturn, it lets Cadeia end on a refusal without a return value.
    [[noreturn]] void Recusar() {
        throw EExpressao{QStringLiteral("a expressão \"%1\" não é aceita").arg(FFonte.trimmed())};
    }

    void Espacos() {
        while (FPos < FFonte.size() && FFonte[FPos].isSpace())
            ++FPos;
    }

    // Consumes the character when it matches; otherwise only spaces are skipped.
    bool Ver(QChar AC) {
        Espacos();
        if (FPos < FFonte.size() && FFonte[FPos] == AC) {
            ++FPos;
            return true;
        }
        return false;
    }

    // Adds while both sides are numbers and joins text from the first one that is not, left to
    // right: 1+2+'x' gives "3x", 'x'+1+2 gives "x12".
    TValor Soma() {
        TValor valor = Termo();
        while (Ver(QLatin1Char('+'))) {
            const TValor direita = Termo();
            if (valor.Numero && direita.Numero) {
                valor.Numero = *valor.Numero + *direita.Numero;
                valor.Texto = QString::number(*valor.Numero, 'g', 15);
            } else {
                valor.Texto += direita.Texto;
                valor.Numero.reset();
            }
        }
        return valor;
    }

    TValor Termo() {
        Espacos();
        if (FPos >= FFonte.size())
            Recusar();
        const QChar c = FFonte[FPos];
        if (c == QLatin1Char('(')) {
            // Each level recurses; a template from outside must not exhaust the stack.
            if (++FProfundidade > MaximoProfundidade)
                throw EExpressao{QStringLiteral("a expressão tem parênteses aninhados demais")};
            ++FPos;
            TValor valor = Soma();
            if (!Ver(QLatin1Char(')')))
                Recusar();
            // Not restored on a refusal, since the exception ends this evaluator.
            --FProfundidade;
            return valor;
        }
        if (c == QLatin1Char('<')) {
            ++FPos;
            TValor valor = Referencia();
            if (!Ver(QLatin1Char('>')))
                Recusar();
            return valor;
        }
        if (c == QLatin1Char('\''))
            return {Cadeia(), std::nullopt};
        if (c.isDigit()) {
            const qsizetype inicio = FPos;
            while (FPos < FFonte.size() &&
                   (FFonte[FPos].isDigit() || FFonte[FPos] == QLatin1Char('.')))
                ++FPos;
            bool ok = false;
            const QString texto = FFonte.mid(inicio, FPos - inicio);
            const double numero = texto.toDouble(&ok);
            if (!ok)
                Recusar();
            return {texto, numero};
        }
        return Referencia();
    }

    // A doubled quote stands for one: 'a''b' gives a'b. Reaching the end without a closing quote
    // is a refusal.
    QString Cadeia() {
        ++FPos; // opening quote
        QString texto;
        while (FPos < FFonte.size()) {
            const QChar c = FFonte[FPos++];
            if (c == QLatin1Char('\'')) {
                if (FPos < FFonte.size() && FFonte[FPos] == QLatin1Char('\'')) {
                    texto += c;
                    ++FPos;
                    continue;
                }
                return texto;
            }
            texto += c;
        }
        Recusar();
    }

    QString Identificador() {
        Espacos();
        const qsizetype inicio = FPos;
        while (FPos < FFonte.size() &&
               (FFonte[FPos].isLetterOrNumber() || FFonte[FPos] == QLatin1Char('_')))
            ++FPos;
        // One "#" may end a name, which makes Page# a single identifier.
        if (FPos < FFonte.size() && FFonte[FPos] == QLatin1Char('#'))
            ++FPos;
        if (FPos == inicio)
            Recusar();
        return FFonte.mid(inicio, FPos - inicio);
    }

    TValor Referencia() {
        const QString nome = Identificador();
        Espacos();
        if (FPos < FFonte.size() && FFonte[FPos] == QLatin1Char('('))
            Recusar(); // functions belong to the script, which is never run
        if (FPos < FFonte.size() && FFonte[FPos] == QLatin1Char('.')) {
            ++FPos;
            Espacos();
            QString campo;
            // A quoted field name is taken as it stands up to the next double quote, so it may
            // hold spaces and signs that Identificador would refuse.
            if (FPos < FFonte.size() && FFonte[FPos] == QLatin1Char('"')) {
                const qsizetype fim = FFonte.indexOf(QLatin1Char('"'), FPos + 1);
                if (fim < 0)
                    Recusar();
                campo = FFonte.mid(FPos + 1, fim - FPos - 1);
                FPos = fim + 1;
            } else {
                campo = Identificador();
            }
            QString erro;
            // Calling an empty std::function throws, hence the test first; without a field source
            // any data set is reported as nonexistent.
            const QString valor = FContexto.Campo ? FContexto.Campo(nome, campo, erro) : QString();
            if (!FContexto.Campo)
                erro = QStringLiteral("o conjunto de dados \"%1\" não existe").arg(nome);
            // Failure is told by the reason, not by an empty value, which a field may rightly
            // have. Field values carry no Numero, so a field holding 2 plus 3 prints "23".
            if (!erro.isEmpty())
                throw EExpressao{erro};
            return {valor, std::nullopt};
        }
        // Variable names ignore case. The counters carry a number, so Page#+1 on page 3 prints 4.
        const QString chave = nome.toLower();
        if (chave == QLatin1String("page#"))
            return {QString::number(FContexto.Pagina), FContexto.Pagina};
        if (chave == QLatin1String("totalpages#"))
            return {QString::number(FContexto.TotalPaginas), FContexto.TotalPaginas};
        if (chave == QLatin1String("line#"))
            return {QString::number(FContexto.Linha), FContexto.Linha};
        if (chave == QLatin1String("date"))
            return {FContexto.Data.toString(QStringLiteral("dd/MM/yyyy")), std::nullopt};
        if (chave == QLatin1String("time"))
            return {FContexto.Hora.toString(QStringLiteral("HH:mm:ss")), std::nullopt};
        throw EExpressao{QStringLiteral("a variável \"%1\" não existe").arg(nome)};
    }

    const QString& FFonte;
    const TContextoExpressao& FContexto;
    qsizetype FPos = 0;
    int FProfundidade = 0;
};

QString Valor(const QString& ATexto, const TFaixa& AFaixa, const QString& AAbre,
              const QString& AFecha, const TContextoExpressao& AContexto, QStringList& AErros) {
    // Strips both delimiters: "[Page#]" is the range 0 to 7, and 5 characters from position 1
    // leave "Page#".
    const QString fonte = ATexto.mid(AFaixa.Inicio + AAbre.size(),
                                     AFaixa.Fim - AFaixa.Inicio - AAbre.size() - AFecha.size());
    try {
        return TAvaliador(fonte, AContexto).Avaliar().Texto;
    } catch (const EExpressao& erro) {
        // The same reason is listed once, even when many texts share the list.
        if (!AErros.contains(erro.Motivo))
            AErros << erro.Motivo;
        return {};
    }
}

} // namespace

QString AvaliarTexto(const QString& ATexto, const QString& AAbre, const QString& AFecha,
                     const TContextoExpressao& AContexto, QStringList& AErros) {
    const QList<TFaixa> faixas = Faixas(ATexto, AAbre, AFecha);
    if (faixas.isEmpty())
        return ATexto;
    QString resultado;
    qsizetype i = 0;
    for (const TFaixa& faixa : faixas) {
        resultado += ATexto.mid(i, faixa.Inicio - i);
        resultado += Valor(ATexto, faixa, AAbre, AFecha, AContexto, AErros);
        i = faixa.Fim;
    }
    resultado += ATexto.mid(i);
    return resultado;
}

QList<TTrechoTexto> AvaliarTrechos(const QList<TTrechoTexto>& ATrechos, const QString& AAbre,
                                   const QString& AFecha, const TContextoExpressao& AContexto,
                                   QStringList& AErros) {
    // Runs are joined before the search because an expression may straddle them: "Pag [" and
    // "Page#]" start at 0 and 5 and hold one range, 4 to 11.
    QString texto;
    QList<qsizetype> inicios;
    for (const TTrechoTexto& trecho : ATrechos) {
        inicios.append(texto.size());
        texto += trecho.Texto;
    }
    const QList<TFaixa> faixas = Faixas(texto, AAbre, AFecha);
    if (faixas.isEmpty())
        return ATrechos;
    // The last run starting at or before APos. Empty runs share their offset with the next one,
    // and this picks the run that really holds the character.
    auto trechoEm = [&](qsizetype APos) {
        qsizetype k = 0;
        while (k + 1 < inicios.size() && inicios[k + 1] <= APos)
            ++k;
        return k;
    };
    QList<TTrechoTexto> resultado;
    // Copies the literal stretch [AInicio, AFim), cut at run borders so that each piece keeps its
    // font; empty pieces are dropped.
    auto copiar = [&](qsizetype AInicio, qsizetype AFim) {
        for (qsizetype k = 0; k < ATrechos.size(); ++k) {
            const qsizetype a = std::max(AInicio, inicios[k]);
            const qsizetype b = std::min(AFim, inicios[k] + ATrechos[k].Texto.size());
            if (a < b)
                resultado.append({texto.mid(a, b - a), ATrechos[k].Fonte});
        }
    };
    qsizetype i = 0;
    for (const TFaixa& faixa : faixas) {
        copiar(i, faixa.Inicio);
        const QString valor = Valor(texto, faixa, AAbre, AFecha, AContexto, AErros);
        if (!valor.isEmpty())
            resultado.append({valor, ATrechos[trechoEm(faixa.Inicio)].Fonte});
        i = faixa.Fim;
    }
    copiar(i, texto.size());
    // When everything evaluates to nothing, one empty run keeps the first font, from which
    // DisporTexto takes the height of the blank line.
    if (resultado.isEmpty() && !ATrechos.isEmpty())
        resultado.append({QString(), ATrechos.first().Fonte});
    return resultado;
}

// A substring search, without parsing. TotalPages# does not match Page#, as an "s" comes before
// its "#".
bool UsaVariavel(const QString& ATexto, const QString& AVariavel) {
    return ATexto.contains(AVariavel, Qt::CaseInsensitive);
}
