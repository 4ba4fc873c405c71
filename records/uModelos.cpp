/*
 * Text, calendar and number routines in Portuguese, with a few record methods built on them. Dates
 * and month references are parsed from text and written back in stored, short or spelled-out form;
 * amounts become digits or words. Input that cannot be read generally yields an empty date, zero,
 * empty text or the original text. Spelling an amount runs from ValorPorExtenso through
 * NumeroPorExtenso and Extenso down to CentenaPorExtenso, which handles one group of three digits.
 * The routines share only constant tables, whose order is tied to the index arithmetic that reads
 * them.
 */
#include "records/uModelos.h"

#include <array>

namespace {

// Every character a decimal digit (and at least one).
bool SoNumeros(QStringView ATexto) {
    if (ATexto.isEmpty())
        return false;
    for (QChar c : ATexto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The digits as a number, 0 when any character is not a digit.
int Numero(QStringView ATexto) {
    // The check comes first because toInt alone would also accept a sign. A number too large for
    // int reads as 0 as well.
    return SoNumeros(ATexto) ? ATexto.toInt() : 0;
}

// Numero returns 0 for bad text, so a malformed year stops here, and QDate rejects a zero month or
// day and dates such as 31 February.
TDate Data(int AAno, int AMes, int ADia) {
    if (AAno <= 0)
        return {};
    const QDate data(AAno, AMes, ADia);
    return data.isValid() ? data : TDate();
}

const std::array<const char*, 12> Meses = {"janeiro",  "fevereiro", "março",    "abril",
                                           "maio",     "junho",     "julho",    "agosto",
                                           "setembro", "outubro",   "novembro", "dezembro"};

// Starts at one hundred, so the index is the hundreds digit minus one. Exactly 100 does not use
// this table, its word being "cem".
const std::array<const char*, 9> Centenas = {"cento",        "duzentos",   "trezentos",
                                             "quatrocentos", "quinhentos", "seiscentos",
                                             "setecentos",   "oitocentos", "novecentos"};

// Starts at twenty, so the index is the tens digit minus two; smaller numbers have single words in
// Unidades.
const std::array<const char*, 8> Dezenas = {"vinte",    "trinta",  "quarenta", "cinquenta",
                                            "sessenta", "setenta", "oitenta",  "noventa"};

const std::array<const char*, 19> Unidades = {
    "um",     "dois",      "três",      "quatro",  "cinco",   "seis",  "sete",
    "oito",   "nove",      "dez",       "onze",    "doze",    "treze", "quatorze",
    "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};

// Names of the powers of a thousand from the millions up, singular and plural.
struct TEscala {
    const char* Um;
    const char* Varios;
};
// Indexed by group number minus two, since units and thousands are handled apart. Five entries
// cover every 64-bit value.
const std::array<TEscala, 5> Escalas = {{{"milhão", "milhões"},
                                         {"bilhão", "bilhões"},
                                         {"trilhão", "trilhões"},
                                         {"quatrilhão", "quatrilhões"},
                                         {"quintilhão", "quintilhões"}}};

QString Texto(const char* AUtf8) {
    return QString::fromUtf8(AUtf8);
}

// Positive decimal text of AValor with "." every three digits when AMilhares.
QString Agrupar(std::uint64_t AValor, bool AMilhares) {
    QString digitos = QString::number(AValor);
    if (!AMilhares)
        return digitos;
    // Working from the right keeps the remaining positions valid: "1234567" becomes "1234.567",
    // then "1.234.567". Stopping above zero avoids a leading point.
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, QLatin1Char('.'));
    return digitos;
}

} // namespace

// --- Records -------------------------------------------------------------------------------

QString TSocio::Idade(const TDate& AEm) const {
    const int anos = IdadeEm(LerData(Nascimento), AEm);
    return anos < 0 ? QString() : QString::number(anos);
}

// Compares only the first letter, without case, so "feminino" is marked for F and leaves the M box
// empty.
QString TSocio::MarcaSexo(QChar ALetra) const {
    const QString sexo = Sexo.trimmed();
    if (!sexo.isEmpty() && sexo[0].toCaseFolded() == ALetra.toCaseFolded())
        return QStringLiteral("X");
    return {};
}

// Uses the first and last words: "Maria da Silva" gives "MS", a single name gives one letter.
QString TSocioResumo::Iniciais() const {
    const QStringList partes = Nome.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (partes.isEmpty())
        return QStringLiteral("?");
    QString iniciais = partes.first().left(1);
    if (partes.size() >= 2)
        iniciais += partes.last().left(1);
    return iniciais.toUpper();
}

int TSocioResumo::Idade(const TDate& AEm) const {
    return IdadeEm(Nascimento, AEm);
}

QString TRecibo::Descricao() const {
    // A fee name takes precedence over the months.
    if (!Taxa.isEmpty())
        return Taxa;
    return (Meses.size() < 2 ? QStringLiteral("mensalidade de ")
                             : QStringLiteral("mensalidades de ")) +
           MesesPorExtenso(Meses);
}

// --- Text routines -------------------------------------------------------------------------

QString SoDigitos(const QString& ATexto) {
    QString digitos;
    digitos.reserve(ATexto.size());
    // Only ASCII digits pass; QChar::isDigit would also let through digits of other scripts.
    for (QChar c : ATexto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

// Anything without exactly eleven digits is returned as it came, so partial or foreign text stays
// visible.
QString MascararCpf(const QString& ATexto) {
    const QString d = SoDigitos(ATexto);
    if (d.size() != 11)
        return ATexto;
    // One buffer: this runs for every row of a member search.
    QString mascara(14, Qt::Uninitialized);
    QChar* p = mascara.data();
    // Eleven digits and three separators fill the fourteen characters exactly. The buffer starts
    // uninitialized, so a different layout needs a different size.
    for (qsizetype i = 0; i < 11; ++i) {
        if (i == 3 || i == 6)
            *p++ = QLatin1Char('.');
        else if (i == 9)
            *p++ = QLatin1Char('-');
        *p++ = d[i];
    }
    return mascara;
}

QString FormaDeBusca(const QString& ATexto) {
    // The two strings are paired by position, so an added letter must go at the same place in
    // both.
    static const QString com = QStringLiteral("áàãâäéèêëíìîïóòõôöúùûüç");
    static const QString sem = QStringLiteral("aaaaaeeeeiiiiooooouuuuc");
    // Lower case comes first because the table has no capitals. "  João  da Silva " ends as "joao
    // da silva".
    QString texto = ATexto.trimmed().toLower();
    for (QChar& c : texto) {
        const qsizetype i = com.indexOf(c);
        if (i >= 0)
            c = sem[i];
    }
    // Inner runs of blanks become one space, which code that splits the result at spaces relies
    // on.
    return texto.simplified();
}

// Reads year-first text, with or without the "§ts:" prefix, and dd/mm/yyyy. The sizes are tested
// before any character is indexed.
TDate LerData(const QString& ATexto) {
    QStringView texto(ATexto);
    if (texto.startsWith(QStringLiteral("§ts:")))
        texto = texto.mid(4);
    // Longer text is accepted here so that a time after the date is ignored: "2024-03-09T12:00"
    // reads as 9 March 2024.
    if (texto.size() >= 10 && texto[4] == QLatin1Char('-') && texto[7] == QLatin1Char('-'))
        return Data(Numero(texto.mid(0, 4)), Numero(texto.mid(5, 2)), Numero(texto.mid(8, 2)));
    if (texto.size() == 10 && texto[2] == QLatin1Char('/') && texto[5] == QLatin1Char('/'))
        return Data(Numero(texto.mid(6, 4)), Numero(texto.mid(3, 2)), Numero(texto.mid(0, 2)));
    return {};
}

// Text that is not a date is shown unchanged instead of disappearing.
QString ExibirData(const QString& ATexto) {
    const TDate data = LerData(ATexto);
    return data.isValid() ? ExibirData(data) : ATexto;
}

QString ExibirData(const TDate& AData) {
    if (!AData.isValid())
        return {};
    return QString::asprintf("%02d/%02d/%04d", AData.day(), AData.month(), AData.year());
}

// Zero padding makes the text sort in calendar order, which the due date comparisons depend on.
QString DataParaGravar(const TDate& AData) {
    if (!AData.isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d", AData.year(), AData.month(), AData.day());
}

QString DataPorExtenso(const TDate& AData) {
    if (!AData.isValid())
        return {};
    return QStringLiteral("%1 de %2 de %3")
        .arg(AData.day())
        .arg(NomeDoMes(AData.month(), true))
        .arg(AData.year());
}

// Returns -1 when either date is invalid or the birth lies after AEm; callers test for a negative
// age.
int IdadeEm(const TDate& ANascimento, const TDate& AEm) {
    if (!ANascimento.isValid() || !AEm.isValid() || ANascimento > AEm)
        return -1;
    int anos = AEm.year() - ANascimento.year();
    // Month and day are compared as one number. Born on 15 August (815), a person on 14 August
    // (814) has not completed the year. A birth on 29 February (229) counts from 1 March in common
    // years.
    if (AEm.month() * 100 + AEm.day() < ANascimento.month() * 100 + ANascimento.day())
        --anos;
    return anos;
}

QString NomeDoMes(int AMes, bool AMaiuscula) {
    if (AMes < 1 || AMes > 12)
        return {};
    QString nome = Texto(Meses[static_cast<std::size_t>(AMes - 1)]);
    if (AMaiuscula)
        nome[0] = nome[0].toUpper();
    return nome;
}

QString Referencia(int AAno, int AMes) {
    return QString::asprintf("%.4d-%.2d", AAno, AMes);
}

bool ReferenciaValida(const QString& ARef) {
    // The size is tested first so that the character at index 4 exists.
    if (ARef.size() != 7 || ARef[4] != QLatin1Char('-'))
        return false;
    const int mes = MesDaReferencia(ARef);
    return AnoDaReferencia(ARef) > 0 && mes >= 1 && mes <= 12;
}

int AnoDaReferencia(const QString& ARef) {
    return Numero(QStringView(ARef).left(4));
}

int MesDaReferencia(const QString& ARef) {
    return Numero(QStringView(ARef).mid(5, 2));
}

QString ProximaReferencia(const QString& ARef) {
    if (!ReferenciaValida(ARef))
        return {};
    const int ano = AnoDaReferencia(ARef);
    const int mes = MesDaReferencia(ARef);
    // December rolls over: "2024-12" is followed by "2025-01".
    return mes == 12 ? Referencia(ano + 1, 1) : Referencia(ano, mes + 1);
}

QString ExibirReferencia(const QString& ARef) {
    // Checks only the shape, not the month, and returns other text as it is.
    if (ARef.size() != 7 || ARef[4] != QLatin1Char('-'))
        return ARef;
    return ARef.mid(5, 2) + QLatin1Char('/') + ARef.left(4);
}

// Groups by year, then by runs of consecutive months, in the order given and without sorting.
// November 2023 to May 2024 becomes "novembro e dezembro de 2023 e janeiro a maio de 2024".
QString MesesPorExtenso(const QStringList& ARefs) {
    // One invalid reference makes the whole list appear as raw text, since the grouping below
    // needs real years and months.
    for (const QString& ref : ARefs)
        if (!ReferenciaValida(ref))
            return ARefs.join(QStringLiteral(", "));
    QStringList grupos;
    qsizetype i = 0;
    while (i < ARefs.size()) {
        const int ano = AnoDaReferencia(ARefs[i]);
        QStringList itens;
        while (i < ARefs.size() && AnoDaReferencia(ARefs[i]) == ano) {
            // One run of calendar-consecutive months.
            const int primeiro = MesDaReferencia(ARefs[i]);
            int ultimo = primeiro;
            ++i;
            // A gap, a repeated month or a new year ends the run. The outer loops always advance
            // because the first month was consumed already.
            while (i < ARefs.size() && AnoDaReferencia(ARefs[i]) == ano &&
                   MesDaReferencia(ARefs[i]) == ultimo + 1) {
                ++ultimo;
                ++i;
            }
            // Four months or more are written as a range; three are still listed, as in "janeiro,
            // fevereiro e março".
            if (ultimo - primeiro + 1 >= 4) {
                itens << NomeDoMes(primeiro) + QStringLiteral(" a ") + NomeDoMes(ultimo);
            } else {
                for (int m = primeiro; m <= ultimo; ++m)
                    itens << NomeDoMes(m);
            }
        }
        grupos << JuntarComE(itens) + QStringLiteral(" de ") + QString::number(ano);
    }
    return JuntarComE(grupos);
}

QString JuntarComE(const QStringList& ATextos) {
    if (ATextos.isEmpty())
        return {};
    if (ATextos.size() == 1)
        return ATextos.first();
    return ATextos.mid(0, ATextos.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           ATextos.last();
}

// Covers 1 to 999 and gives empty text outside that. 342 becomes "trezentos e quarenta e dois",
// and 115 becomes "cento e quinze".
QString CentenaPorExtenso(int AValor) {
    if (AValor <= 0 || AValor > 999)
        return {};
    if (AValor == 100)
        return QStringLiteral("cem");
    QStringList palavras;
    if (AValor >= 100)
        palavras << Texto(Centenas[static_cast<std::size_t>(AValor / 100 - 1)]);
    int r = AValor % 100;
    if (r > 19) {
        palavras << Texto(Dezenas[static_cast<std::size_t>(r / 10 - 2)]);
        r %= 10;
    }
    if (r > 0)
        palavras << Texto(Unidades[static_cast<std::size_t>(r - 1)]);
    return palavras.join(QStringLiteral(" e "));
}

namespace {

// Spells the groups from the highest down and skips those that are zero. Zero itself therefore
// gives empty text, which ValorPorExtenso avoids by asking only for positive amounts.
QString Extenso(std::uint64_t AValor) {
    // Groups of three digits, the units first.
    std::array<int, 7> grupos{};
    std::uint64_t resto = AValor;
    // Seven groups hold 21 digits, more than the 20 a 64-bit value can have, so nothing is left
    // over.
    for (int& grupo : grupos) {
        grupo = static_cast<int>(resto % 1000);
        resto /= 1000;
    }
    QString texto;
    for (int n = static_cast<int>(grupos.size()) - 1; n >= 0; --n) {
        const int g = grupos[static_cast<std::size_t>(n)];
        if (g == 0)
            continue;
        QString parte;
        if (n == 0) {
            parte = CentenaPorExtenso(g);
        } else if (n == 1) {
            // One thousand is just "mil", without "um" before it.
            parte = g == 1 ? QStringLiteral("mil") : CentenaPorExtenso(g) + QStringLiteral(" mil");
        } else {
            const TEscala& escala = Escalas[static_cast<std::size_t>(n - 2)];
            parte =
                CentenaPorExtenso(g) + QLatin1Char(' ') + Texto(g == 1 ? escala.Um : escala.Varios);
        }
        if (!texto.isEmpty()) {
            bool comE;
            if (n == 0) {
                // The last group is joined with "e" up to 100 or on a round hundred: 1200 is "mil
                // e duzentos", but 1250 is "mil, duzentos e cinquenta".
                comE = g <= 100 || g % 100 == 0;
            } else {
                // A higher group takes "e" only when nothing follows it: 1200000 is "um milhão e
                // duzentos mil", while 1200300 is "um milhão, duzentos mil e trezentos".
                comE = true;
                for (int abaixo = 0; abaixo < n; ++abaixo)
                    if (grupos[static_cast<std::size_t>(abaixo)] != 0)
                        comE = false;
            }
            texto += comE ? QStringLiteral(" e ") : QStringLiteral(", ");
        }
        texto += parte;
    }
    return texto;
}

} // namespace

QString NumeroPorExtenso(std::int64_t AValor) {
    if (AValor >= 0)
        return Extenso(static_cast<std::uint64_t>(AValor));
    // Through unsigned so that the most negative value has an absolute value too.
    return QStringLiteral("menos ") + Extenso(0 - static_cast<std::uint64_t>(AValor));
}

QString ValorPorExtenso(Currency AValor) {
    std::int64_t centavos = AValor.Centavos();
    // The sign is dropped, so the words are the same for a debit and a credit.
    if (centavos < 0)
        centavos = -centavos;
    const std::int64_t reais = centavos / 100;
    const int resto = static_cast<int>(centavos % 100);
    QString texto;
    if (reais > 0) {
        texto = NumeroPorExtenso(reais);
        // Exact millions need the preposition: "um milhão de reais", but "um milhão e um reais".
        if (reais % 1000000 == 0)
            texto += QStringLiteral(" de");
        texto += reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    // Amounts below one real start directly with the cents: 0.05 is "cinco centavos" and 1.05 is
    // "um real e cinco centavos".
    if (resto > 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += CentenaPorExtenso(resto) +
                 (resto == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    return texto.isEmpty() ? QStringLiteral("zero real") : texto;
}

QString FormatarValor(Currency AValor) {
    const QString numero = FormatarDecimal(AValor, 2, true);
    // The minus sign is moved in front of the currency symbol, as in "-R$ 5,00".
    if (numero.startsWith(QLatin1Char('-')))
        return QStringLiteral("-R$ ") + numero.mid(1);
    return QStringLiteral("R$ ") + numero;
}

QString FormatarDecimal(Currency AValor, int ACasas, bool AMilhares) {
    // Amounts carry four decimals, so the number shown is held between 0 and 4.
    if (ACasas < 0)
        ACasas = 0;
    if (ACasas > 4)
        ACasas = 4;
    // With two places the divisor is 100: 1234.5678 has the raw value 12345678, which rounds to
    // 123457 and prints as "1.234,57" when grouped.
    std::int64_t divisor = 1;
    for (int i = ACasas; i < 4; ++i)
        divisor *= 10;
    // The raw of the quotient is the amount in units of the last decimal shown, half-even.
    const Currency arredondado = AValor.Dividir(divisor);
    const std::int64_t unidades = arredondado.Bruto();
    // The sign is taken after rounding, so -0.001 at two places prints "0,00" without a minus.
    const bool negativo = unidades < 0;
    const std::uint64_t absoluto =
        negativo ? 0 - static_cast<std::uint64_t>(unidades) : static_cast<std::uint64_t>(unidades);
    std::uint64_t potencia = 1;
    for (int i = 0; i < ACasas; ++i)
        potencia *= 10;
    QString texto = negativo ? QStringLiteral("-") : QString();
    texto += Agrupar(absoluto / potencia, AMilhares);
    // The fraction is padded with zeros on the left; otherwise 5 cents would read as ",5".
    if (ACasas > 0)
        texto += QLatin1Char(',') +
                 QStringLiteral("%1").arg(absoluto % potencia, ACasas, 10, QLatin1Char('0'));
    return texto;
}

// Tries the masks in order and keeps the first with room for all digits, so alternatives must go
// from short to long. With the phone masks, ten digits give "(11) 3333-4444" and eleven give "(11)
// 93333-4444".
QString AplicarMascara(const QString& ATexto, const QString& AMascaras) {
    if (AMascaras.isEmpty())
        return ATexto;
    const QString d = SoDigitos(ATexto);
    QString construido;
    for (const QString& mascara : AMascaras.split(QLatin1Char('|'))) {
        construido.clear();
        qsizetype j = 0;
        for (QChar c : mascara) {
            // Literals after the last digit are not written.
            if (j >= d.size())
                break;
            if (c == QLatin1Char('0'))
                construido += d[j++];
            else
                construido += c;
        }
        if (j >= d.size())
            return construido;
    }
    // Reached when the digits exceed every mask: the last one is returned filled and the excess
    // digits are lost.
    return construido;
}

// Other characters are refused first because SoDigitos would silently drop them. After that only
// the digit count must match one mask; where the punctuation stands is not checked.
bool MascaraCompleta(const QString& ATexto, const QString& AMascaras) {
    static const QString aceitos = QStringLiteral(" ()-./0123456789");
    for (QChar c : ATexto)
        if (!aceitos.contains(c))
            return false;
    const qsizetype digitos = SoDigitos(ATexto).size();
    for (const QString& mascara : AMascaras.split(QLatin1Char('|')))
        if (mascara.count(QLatin1Char('0')) == digitos)
            return true;
    return false;
}
