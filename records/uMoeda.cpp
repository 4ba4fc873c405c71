/*
 * Converts reais, cents, doubles and typed text to the raw integer of Currency and back, and does
 * its arithmetic. Text passes through NumeroInvariante, which settles the separators, and a double
 * through its decimal text; both then reach BrutoDeDigitos, which scales and rounds the digits
 * without floating point. The operators work on 128-bit intermediates, call DividirPar where a
 * scale must be removed, and narrow through Caber, which raises EMoeda when the result does not
 * fit.
 */
#include "records/uMoeda.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Wide enough for the product of two 64-bit raws, so the range can be checked after the
// calculation instead of before it.
__extension__ typedef __int128 TLargo;

constexpr std::int64_t Maximo = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Minimo = std::numeric_limits<std::int64_t>::min();

std::int64_t Caber(TLargo AValor) {
    if (AValor > Maximo || AValor < Minimo)
        throw EMoeda();
    return static_cast<std::int64_t>(AValor);
}

// ANumerador / ADivisor rounded half-even (ADivisor > 0).
TLargo DividirPar(TLargo ANumerador, TLargo ADivisor) {
    // C++ division truncates toward zero and the remainder takes the numerator's sign, hence the
    // absolute value below. 25 / 10 is a tie on the even 2 and stays 2; 35 / 10 goes to 4 and -35
    // / 10 to -4.
    TLargo q = ANumerador / ADivisor;
    TLargo r = ANumerador % ADivisor;
    if (r < 0)
        r = -r;
    const TLargo dobro = r * 2;
    // The step direction comes from the numerator because q may be 0 and carry no sign: -7 / 10
    // must give -1.
    if (dobro > ADivisor || (dobro == ADivisor && q % 2 != 0))
        q += ANumerador < 0 ? -1 : 1;
    return q;
}

// The raw value of ±ADigitos × 10^AExpoente (raw = amount × 10000), half-even on the digits
// dropped. ADigitos holds only '0'..'9'.
std::int64_t BrutoDeDigitos(bool ANegativo, std::string ADigitos, int AExpoente) {
    // k is the power of ten still to apply once the four decimals are counted in: positive appends
    // zeros, negative drops digits.
    const int k = AExpoente + 4;
    // Leading zeros would only make the size checks below refuse a small amount.
    while (ADigitos.size() > 1 && ADigitos.front() == '0')
        ADigitos.erase(0, 1);
    TLargo valor = 0;
    if (k >= 0) {
        // At most 20 digits stay far below the 128-bit limit, so the loops cannot overflow; Caber
        // does the exact check at the end.
        if (ADigitos.size() + static_cast<std::size_t>(k) > 20)
            throw EMoeda();
        for (char c : ADigitos)
            valor = valor * 10 + (c - '0');
        for (int i = 0; i < k; ++i)
            valor *= 10;
    } else {
        const std::size_t cortar = static_cast<std::size_t>(-k);
        std::string inteiro, resto;
        if (cortar >= ADigitos.size()) {
            // Every digit is dropped here, so the missing zeros are restored in front: "5" with
            // two places to cut becomes "05", below half, not a tie.
            resto = std::string(cortar - ADigitos.size(), '0') + ADigitos;
        } else {
            inteiro = ADigitos.substr(0, ADigitos.size() - cortar);
            resto = ADigitos.substr(ADigitos.size() - cortar);
        }
        if (inteiro.size() > 20)
            throw EMoeda();
        for (char c : inteiro)
            valor = valor * 10 + (c - '0');
        if (!resto.empty()) {
            // Above half means a first dropped digit over 5, or a 5 followed by something other
            // than zeros. 2.00015 splits into 20001 and "5", a tie on an odd value, and becomes
            // 20002; 2.00005 stays at 20000.
            const bool maisQueMeio =
                resto[0] > '5' ||
                (resto[0] == '5' && resto.find_first_not_of('0', 1) != std::string::npos);
            const bool meio = resto[0] == '5' && !maisQueMeio;
            if (maisQueMeio || (meio && valor % 2 != 0))
                ++valor;
        }
    }
    return Caber(ANegativo ? -valor : valor);
}

} // namespace

EMoeda::EMoeda() : EErro(QStringLiteral("Valor fora do limite permitido.")) {}

Currency Currency::DeReais(std::int64_t AReais) {
    return Currency(Caber(static_cast<TLargo>(AReais) * Escala));
}

Currency Currency::DeCentavos(std::int64_t ACentavos) {
    return Currency(Caber(static_cast<TLargo>(ACentavos) * 100));
}

Currency Currency::DeDouble(double AValor) {
    if (!std::isfinite(AValor))
        throw EMoeda();
    if (AValor == 0)
        return Currency();
    char texto[64];
    const auto fim =
        std::to_chars(texto, texto + sizeof texto, AValor, std::chars_format::scientific);
    if (fim.ec != std::errc())
        throw EMoeda();
    // d.ddddde±xx
    const std::string s(texto, fim.ptr);
    const bool negativo = s[0] == '-';
    const std::size_t e = s.find('e');
    std::string digitos;
    for (std::size_t i = negativo ? 1 : 0; i < e; ++i)
        if (s[i] != '.')
            digitos += s[i];
    const int expoente = std::stoi(s.substr(e + 1));
    if (expoente > 20)
        throw EMoeda();
    // The exponent belongs to the first digit and is moved to the last: 1234.5 prints as
    // 1.2345e+03, giving digits 12345 and exponent 3 - 5 + 1 = -1.
    return Currency(
        BrutoDeDigitos(negativo, digitos, expoente - static_cast<int>(digitos.size()) + 1));
}

std::optional<Currency> Currency::DeTexto(const QString& ATexto) {
    QString texto = ATexto.trimmed();
    bool negativo = false;
    if (texto.startsWith(QLatin1Char('-'))) {
        negativo = true;
        texto = texto.mid(1).trimmed();
    }
    if (texto.startsWith(QLatin1String("R$")))
        texto = texto.mid(2);
    const auto numero = NumeroInvariante(texto);
    if (!numero)
        return std::nullopt;
    QString n = *numero;
    // The minus may stand before or after "R$", but not in both places.
    if (n.startsWith(QLatin1Char('-'))) {
        if (negativo)
            return std::nullopt;
        negativo = true;
        n = n.mid(1);
    }
    const qsizetype ponto = n.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? n : n.left(ponto);
    const QString fracao = ponto < 0 ? QString() : n.mid(ponto + 1);
    try {
        // The digits are joined without the point and the fraction's length becomes the negative
        // exponent: "1234.56" is 123456 × 10^-2, raw 12345600.
        return Currency(BrutoDeDigitos(negativo, (inteiro + fracao).toStdString(),
                                       -static_cast<int>(fracao.size())));
    } catch (const EMoeda&) {
        // An amount out of range gives the same empty result as text that is not a number.
        return std::nullopt;
    }
}

QString Currency::ParaTexto() const {
    const TLargo bruto = FBruto;
    // The lowest 64-bit value has no positive counterpart in 64 bits, so the sign is removed in
    // the wide type.
    const TLargo absoluto = bruto < 0 ? -bruto : bruto;
    const auto inteiro = static_cast<unsigned long long>(absoluto / Escala);
    const auto fracao = static_cast<int>(absoluto % Escala);
    QString texto = FBruto < 0 ? QStringLiteral("-") : QString();
    texto += QString::number(inteiro);
    if (fracao != 0) {
        // Padding to four digits keeps the leading zeros: a remainder of 500 becomes "0500", then
        // "05", so the text reads "0.05".
        QString f = QStringLiteral("%1").arg(fracao, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        texto += QLatin1Char('.') + f;
    }
    return texto;
}

Currency Currency::ArredondarCentavos() const {
    // Raw 12350 (1.235) is 123.5 cents, which goes to 124 and back to raw 12400.
    return Currency(Caber(DividirPar(FBruto, 100) * 100));
}

std::int64_t Currency::Centavos() const {
    return static_cast<std::int64_t>(DividirPar(FBruto, 100));
}

Currency Currency::Abs() const {
    // Raises EMoeda for the lowest raw value, through the negation.
    return FBruto < 0 ? -*this : *this;
}

Currency Currency::operator-() const {
    return Currency(Caber(-static_cast<TLargo>(FBruto)));
}

Currency& Currency::operator+=(Currency AOutro) {
    // Caber throws before the assignment, so a failed operation leaves the amount unchanged; the
    // other compound operators work the same way.
    FBruto = Caber(static_cast<TLargo>(FBruto) + AOutro.FBruto);
    return *this;
}

Currency& Currency::operator-=(Currency AOutro) {
    FBruto = Caber(static_cast<TLargo>(FBruto) - AOutro.FBruto);
    return *this;
}

Currency& Currency::operator*=(std::int64_t AFator) {
    FBruto = Caber(static_cast<TLargo>(FBruto) * AFator);
    return *this;
}

Currency& Currency::operator*=(Currency AFator) {
    // Both raws below 2^63: the product fits in 126 bits.
    FBruto = Caber(DividirPar(static_cast<TLargo>(FBruto) * AFator.FBruto, Escala));
    return *this;
}

Currency Currency::Dividir(std::int64_t ADivisor) const {
    if (ADivisor == 0)
        throw EMoeda();
    TLargo numerador = FBruto;
    TLargo divisor = ADivisor;
    // DividirPar needs a positive divisor, so the sign moves to the numerator.
    if (divisor < 0) {
        numerador = -numerador;
        divisor = -divisor;
    }
    return Currency(Caber(DividirPar(numerador, divisor)));
}

std::optional<QString> NumeroInvariante(const QString& ATexto) {
    QString texto;
    texto.reserve(ATexto.size());
    for (QChar c : ATexto)
        if (!c.isSpace())
            texto += c;
    QString sinal;
    if (texto.startsWith(QLatin1Char('-')) || texto.startsWith(QLatin1Char('+'))) {
        if (texto[0] == QLatin1Char('-'))
            sinal = QStringLiteral("-");
        texto = texto.mid(1);
    }
    QString inteiro, fracao;
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula >= 0) {
        if (texto.indexOf(QLatin1Char(','), virgula + 1) >= 0)
            return std::nullopt;
        inteiro = texto.left(virgula);
        // Dots are removed only before the comma; one after it stays in the fraction and fails the
        // digit check, so "1,234.56" is refused.
        inteiro.remove(QLatin1Char('.'));
        fracao = texto.mid(virgula + 1);
    } else if (!texto.contains(QLatin1Char('.'))) {
        inteiro = texto;
    } else {
        static const QRegularExpression milhares(QStringLiteral("^[1-9][0-9]{0,2}(\\.[0-9]{3})+$"));
        if (milhares.match(texto).hasMatch()) {
            inteiro = texto;
            inteiro.remove(QLatin1Char('.'));
        } else {
            const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
            // Several dots that do not form groups of three, as in "1.234.56", are ambiguous and
            // refused.
            if (texto.indexOf(QLatin1Char('.'), ponto + 1) >= 0)
                return std::nullopt;
            inteiro = texto.left(ponto);
            fracao = texto.mid(ponto + 1);
        }
    }
    if (inteiro.isEmpty() && fracao.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, which BrutoDeDigitos relies on when it subtracts '0'.
    for (const QString* parte : {&inteiro, &fracao})
        for (QChar c : *parte)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    while (inteiro.size() > 1 && inteiro.startsWith(QLatin1Char('0')))
        inteiro.remove(0, 1);
    // A bare fraction such as ",5" becomes "0.5".
    if (inteiro.isEmpty())
        inteiro = QStringLiteral("0");
    QString resultado = sinal + inteiro;
    if (!fracao.isEmpty())
        resultado += QLatin1Char('.') + fracao;
    return resultado;
}
