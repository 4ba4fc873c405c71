/*
 * Each part is read and checked in full before anything is written: LerParte follows the part's
 * own cross-reference table and fills a TParte with the object ranges, then JuntarPdf gives each
 * object its new number. A second pass copies the objects through Reescrever, which needs those
 * numbers complete because a reference may point to an object further on. The offsets noted while
 * copying become the new cross-reference table. Input without the expected form ends in Falha, so
 * the caller gets a whole file or an exception.
 */
#include "report/uJuntarPdf.h"

#include "report/uRelatorioErro.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void Falha() {
    throw ERelatorio(QStringLiteral("Não foi possível gerar o PDF."));
}

bool Branco(char AC) {
    return AC == ' ' || AC == '\n' || AC == '\r' || AC == '\t' || AC == '\f' || AC == '\0';
}

bool Delimitador(char AC) {
    return Branco(AC) || std::strchr("()<>[]{}/%", AC) != nullptr;
}

bool Digito(char AC) {
    return AC >= '0' && AC <= '9';
}

// The bounds come first because sliced needs a range inside the array; a position too close to the
// end simply does not match.
bool Em(const QByteArray& ABytes, qsizetype AI, QByteArrayView ATexto) {
    return AI >= 0 && AI + ATexto.size() <= ABytes.size() &&
           QByteArrayView(ABytes).sliced(AI, ATexto.size()) == ATexto;
}

void PularBrancos(const QByteArray& ABytes, qsizetype& AI, qsizetype AFim) {
    while (AI < AFim && Branco(ABytes[AI]))
        ++AI;
}

// The unsigned integer at AI after any white space, or -1 (AI then stays); AI moves past it.
long long Inteiro(const QByteArray& ABytes, qsizetype& AI, qsizetype AFim) {
    qsizetype i = AI;
    PularBrancos(ABytes, i, AFim);
    qsizetype j = i;
    long long valor = 0;
    // Stopping at 12 digits keeps valor from overflowing. A 13th digit is no delimiter, so the
    // next check refuses the number rather than cutting it short; "12.5" is refused at the dot in
    // the same way.
    while (j < AFim && Digito(ABytes[j]) && j - i < 12) {
        valor = valor * 10 + (ABytes[j] - '0');
        ++j;
    }
    if (j == i || (j < AFim && !Delimitador(ABytes[j])))
        return -1;
    AI = j;
    return valor;
}

// "n 0 R" at AI; the object number, or -1 (AI then stays).
long long Referencia(const QByteArray& ABytes, qsizetype& AI, qsizetype AFim) {
    qsizetype i = AI;
    const long long numero = Inteiro(ABytes, i, AFim);
    const long long geracao = Inteiro(ABytes, i, AFim);
    PularBrancos(ABytes, i, AFim);
    // The R must stand alone: "7 0 R/Next" gives 7, while "7 0 RG" or a generation other than 0
    // gives -1.
    if (numero < 0 || geracao != 0 || i >= AFim || ABytes[i] != 'R' ||
        (i + 1 < AFim && !Delimitador(ABytes[i + 1])))
        return -1;
    AI = i + 1;
    return numero;
}

struct TObjeto {
    int Numero = 0;
    qsizetype Inicio = 0; // "n 0 obj"
    qsizetype Corpo = 0;  // just after "obj"
    qsizetype Fim = 0;    // at "endobj"
};

struct TParte {
    // Borrowed from the vector passed to JuntarPdf, which must outlive the part.
    const QByteArray* Bytes = nullptr;
    std::vector<qsizetype> Posicoes; // by object number; -1 for free entries
    std::vector<TObjeto> Objetos;    // in file order
    // 0 marks a number without an object; Reescrever refuses a reference to it.
    std::vector<int> Novos;          // new number by old number
    qsizetype Xref = 0;
    long long Raiz = -1, Info = -1, Paginas = -1;
};

// The object, which must be in the part.
const TObjeto& ObjetoDe(const TParte& AParte, long long ANumero) {
    for (const TObjeto& objeto : AParte.Objetos)
        if (objeto.Numero == ANumero)
            return objeto;
    Falha();
}

// The value of a key that holds a reference, searched in the object's dictionary.
long long ReferenciaDe(const TParte& AParte, const TObjeto& AObjeto, const char* AChave) {
    const QByteArray& b = *AParte.Bytes;
    // Only the first occurrence of the key's text is tried. If no reference follows it the result
    // is -1, which matches no object, so ObjetoDe raises.
    const qsizetype k = b.indexOf(AChave, AObjeto.Corpo);
    if (k < 0 || k >= AObjeto.Fim)
        return -1;
    qsizetype i = k + qsizetype(std::strlen(AChave));
    return Referencia(b, i, AObjeto.Fim);
}

void LerParte(TParte& AParte) {
    const QByteArray& b = *AParte.Bytes;
    const qsizetype inicio = b.lastIndexOf("startxref");
    if (inicio < 0)
        Falha();
    qsizetype i = inicio + 9;
    const long long xref = Inteiro(b, i, b.size());
    // The table has to lie before its startxref, and the keyword must really be at the given
    // offset.
    if (xref <= 0 || xref >= inicio || !Em(b, xref, "xref"))
        Falha();
    AParte.Xref = xref;

    // Cross-reference sections up to the trailer.
    i = xref + 4;
    for (;;) {
        PularBrancos(b, i, inicio);
        if (Em(b, i, "trailer")) {
            i += 7;
            break;
        }
        const long long primeiro = Inteiro(b, i, inicio);
        const long long quantos = Inteiro(b, i, inicio);
        // Bounds the entry count by the file's size before memory is reserved for it: with the
        // table at offset 800, at most 101 numbers are accepted.
        if (primeiro < 0 || quantos < 0 || primeiro + quantos > (xref / 8) + 1)
            Falha();
        // Sections may arrive in any order, so the vector only grows; numbers that no section
        // covers stay at -1, like free entries.
        if (qsizetype(AParte.Posicoes.size()) < primeiro + quantos)
            AParte.Posicoes.resize(size_t(primeiro + quantos), -1);
        for (long long n = primeiro; n < primeiro + quantos; ++n) {
            const long long posicao = Inteiro(b, i, inicio);
            const long long geracao = Inteiro(b, i, inicio);
            PularBrancos(b, i, inicio);
            if (posicao < 0 || geracao < 0 || i >= inicio)
                Falha();
            const char tipo = b[i++];
            if (tipo == 'n') {
                // An object in use must start after the file's first byte and before the table, so
                // the later reads stay inside the objects' area.
                if (geracao != 0 || posicao <= 0 || posicao >= xref)
                    Falha();
                AParte.Posicoes[size_t(n)] = posicao;
            } else if (tipo != 'f') {
                Falha();
            }
        }
    }
    const qsizetype trailer = i;
    auto chave = [&](const char* AChave) -> long long {
        const qsizetype k = b.indexOf(AChave, trailer);
        if (k < 0 || k >= inicio)
            return -1;
        qsizetype j = k + qsizetype(std::strlen(AChave));
        return Referencia(b, j, inicio);
    };
    AParte.Raiz = chave("/Root");
    AParte.Info = chave("/Info");

    // Each object runs from its offset to the next one's (or the table).
    for (size_t n = 1; n < AParte.Posicoes.size(); ++n)
        if (AParte.Posicoes[n] >= 0)
            AParte.Objetos.push_back({int(n), AParte.Posicoes[n], 0, 0});
    // File order makes the next object's start the upper limit of the current one.
    std::sort(AParte.Objetos.begin(), AParte.Objetos.end(),
              [](const TObjeto& a, const TObjeto& b) { return a.Inicio < b.Inicio; });
    for (size_t k = 0; k < AParte.Objetos.size(); ++k) {
        TObjeto& objeto = AParte.Objetos[k];
        const qsizetype proximo =
            k + 1 < AParte.Objetos.size() ? AParte.Objetos[k + 1].Inicio : xref;
        qsizetype j = objeto.Inicio;
        // The header must agree with the table entry. Two entries with the same offset also fail
        // here, since the first of them gets an empty range.
        if (Inteiro(b, j, proximo) != objeto.Numero || Inteiro(b, j, proximo) != 0)
            Falha();
        PularBrancos(b, j, proximo);
        if (!Em(b, j, "obj"))
            Falha();
        objeto.Corpo = j + 3;
        qsizetype fim = proximo;
        // "endobj" is looked for backwards from the next object, because a stream's binary data
        // could contain the same letters.
        while (fim > objeto.Corpo && Branco(b[fim - 1]))
            --fim;
        fim -= 6;
        if (fim < objeto.Corpo || !Em(b, fim, "endobj"))
            Falha();
        objeto.Fim = fim;
    }
    // Equality also catches a trailer with neither key, where both are -1. The ObjetoDe calls
    // below serve as existence checks and their results are dropped.
    if (AParte.Raiz == AParte.Info)
        Falha();
    ObjetoDe(AParte, AParte.Info);
    AParte.Paginas = ReferenciaDe(AParte, ObjetoDe(AParte, AParte.Raiz), "/Pages");
    ObjetoDe(AParte, AParte.Paginas);
    // The three must differ because each receives its own fixed number in JuntarPdf; a shared
    // object would leave one of those numbers without an entry.
    if (AParte.Paginas == AParte.Raiz || AParte.Paginas == AParte.Info)
        Falha();
}

// The six letters that mark a font subset, from a number unique in the file.
QByteArray Marca(int ANumero) {
    QByteArray marca(6, 'A');
    // Base 26 with the lowest digit first: 30 gives 30 % 26 = 4, "E", then 1, "B", then zeros, so
    // "EBAAAA".
    for (int i = 0; i < 6; ++i) {
        marca[i] = char('A' + ANumero % 26);
        ANumero /= 26;
    }
    return marca;
}

// Copies [AI, AFim) to ASaida with every reference renumbered and a subset font name marked
// anew, up to a stream's data, which is copied as it is.
void Reescrever(const QByteArray& ABytes, qsizetype AI, qsizetype AFim,
                const std::vector<int>& ANovos, int ANumero, QByteArray& ASaida) {
    const char* const d = ABytes.constData();
    // Set by the name /FontName and kept across white space, so that only the name following it
    // can get a new tag.
    bool nomeDaFonte = false;
    qsizetype i = AI;
    while (i < AFim) {
        const char c = d[i];
        qsizetype j = i + 1;
        if (c == '(') {
            for (int nivel = 1; j < AFim && nivel > 0; ++j) {
                // A backslash takes the next character with it, so "\)" does not close the string.
                // Strings are copied whole, which keeps text such as "5 0 R" inside them from
                // being renumbered.
                if (d[j] == '\\')
                    ++j;
                else if (d[j] == '(')
                    ++nivel;
                else if (d[j] == ')')
                    --nivel;
            }
        } else if (c == '<' && j < AFim && d[j] == '<') {
            ++j;
        } else if (c == '<') {
            while (j < AFim && d[j] != '>')
                ++j;
            ++j;
        } else if (c == '%') {
            while (j < AFim && d[j] != '\n' && d[j] != '\r')
                ++j;
        } else if (c == '/') {
            while (j < AFim && !Delimitador(d[j]))
                ++j;
            const QByteArrayView nome(d + i, j - i);
            // Position 0 is the slash, 1 to 6 the tag and 7 the plus sign, which is why the copy
            // resumes at 7.
            if (nomeDaFonte && nome.size() > 8 && nome[7] == '+' &&
                std::all_of(nome.begin() + 1, nome.begin() + 7,
                            [](char a) { return a >= 'A' && a <= 'Z'; })) {
                ASaida += '/' + Marca(ANumero);
                ASaida += nome.sliced(7);
                i = j;
                nomeDaFonte = false;
                continue;
            }
            nomeDaFonte = nome == "/FontName";
        } else if (Digito(c)) {
            qsizetype k = i;
            // Tried at every number, working on a copy of the position. In "1 5 0 R" the attempt
            // at 1 fails because 5 is no zero generation, so "1" is copied alone and the next
            // attempt finds "5 0 R".
            const long long numero = Referencia(ABytes, k, AFim);
            if (numero >= 0) {
                if (numero >= qsizetype(ANovos.size()) || ANovos[size_t(numero)] <= 0)
                    Falha();
                ASaida += QByteArray::number(ANovos[size_t(numero)]) + " 0 R";
                i = k;
                continue;
            }
            while (j < AFim && !Delimitador(d[j]))
                ++j;
        } else if (!Delimitador(c)) {
            while (j < AFim && !Delimitador(d[j]))
                ++j;
            // From here the bytes are data in which digits or names mean nothing, and any change
            // of size would contradict the stream's length.
            if (QByteArrayView(d + i, j - i) == "stream") {
                ASaida.append(d + i, AFim - i);
                return;
            }
        }
        // An unclosed string or a trailing backslash can carry j past the end.
        j = std::min(j, AFim);
        ASaida.append(d + i, j - i);
        i = j;
    }
}

} // namespace

QByteArray JuntarPdf(const std::vector<QByteArray>& APartes) {
    if (APartes.empty())
        Falha();
    std::vector<TParte> partes(APartes.size());
    // The page tree, the catalog and the information of every part become the first three
    // objects; the rest follow part after part.
    int proximo = 4;
    qsizetype tamanho = 0;
    for (size_t p = 0; p < partes.size(); ++p) {
        TParte& parte = partes[p];
        parte.Bytes = &APartes[p];
        LerParte(parte);
        parte.Novos.assign(parte.Posicoes.size(), 0);
        // Numbers 1 to 3 are shared by all parts. With two parts of ten objects each, the first
        // part's others get 4 to 10 and the second's 11 to 17, leaving proximo at 18, the final
        // /Size.
        parte.Novos[size_t(parte.Info)] = 1;
        parte.Novos[size_t(parte.Raiz)] = 2;
        parte.Novos[size_t(parte.Paginas)] = 3;
        for (const TObjeto& objeto : parte.Objetos)
            if (parte.Novos[size_t(objeto.Numero)] == 0)
                parte.Novos[size_t(objeto.Numero)] = proximo++;
        tamanho += APartes[p].size();
    }

    QByteArray saida;
    saida.reserve(tamanho + 64 * qsizetype(partes.size()) + 4096);
    // Everything before the first part's first object is the file header, kept as it stands.
    saida.append(APartes.front().constData(), partes.front().Objetos.front().Inicio);
    std::vector<qsizetype> posicoes(size_t(proximo), -1);
    QByteArray filhas;
    long long paginas = 0;
    for (size_t p = 0; p < partes.size(); ++p) {
        const TParte& parte = partes[p];
        const QByteArray& b = *parte.Bytes;
        // The part's pages, in order, from its flat tree.
        const TObjeto& arvore = ObjetoDe(parte, parte.Paginas);
        qsizetype i = b.indexOf("/Kids", arvore.Corpo);
        if (i < 0 || i >= arvore.Fim)
            Falha();
        i += 5;
        PularBrancos(b, i, arvore.Fim);
        if (i >= arvore.Fim || b[i] != '[')
            Falha();
        ++i;
        long long filhasDaParte = 0;
        for (;;) {
            PularBrancos(b, i, arvore.Fim);
            if (i < arvore.Fim && b[i] == ']')
                break;
            const long long pagina = Referencia(b, i, arvore.Fim);
            // A child must be an ordinary object of this part; 0 means no such object and 1 to 3
            // are the shared ones. A missing "]" ends here too, as Referencia then returns -1.
            if (pagina <= 0 || pagina >= qsizetype(parte.Novos.size()) ||
                parte.Novos[size_t(pagina)] <= 3)
                Falha();
            filhas += QByteArray::number(parte.Novos[size_t(pagina)]) + " 0 R\n";
            ++filhasDaParte;
        }
        qsizetype c = b.indexOf("/Count", arvore.Corpo);
        if (c < 0 || c >= arvore.Fim)
            Falha();
        c += 6;
        // In a flat tree /Count equals the number of children; a nested tree with a differing
        // count is refused.
        if (Inteiro(b, c, arvore.Fim) != filhasDaParte)
            Falha();
        paginas += filhasDaParte;

        for (const TObjeto& objeto : parte.Objetos) {
            // References to the skipped objects stay valid, because they were mapped to the shared
            // numbers: a page's /Parent becomes "3 0 R" in every part.
            if (objeto.Numero == parte.Paginas ||
                (p > 0 && (objeto.Numero == parte.Info || objeto.Numero == parte.Raiz)))
                continue;
            const int novo = parte.Novos[size_t(objeto.Numero)];
            // Must be noted before the header is appended, since the table points at the object's
            // number.
            posicoes[size_t(novo)] = saida.size();
            saida += QByteArray::number(novo) + " 0 obj";
            Reescrever(b, objeto.Corpo, objeto.Fim, parte.Novos, novo, saida);
            saida += "endobj\n";
        }
    }
    // Written last, when filhas and paginas cover all parts.
    posicoes[3] = saida.size();
    saida += "3 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + filhas + "]\n/Count " +
             QByteArray::number(paginas) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";

    const qsizetype xref = saida.size();
    saida += "xref\n0 " + QByteArray::number(proximo) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < posicoes.size(); ++n) {
        if (posicoes[n] < 0)
            Falha();
        // Entries have a fixed width of 20 bytes, line end included: offset 1234 becomes
        // "0000001234 00000 n ".
        saida += QByteArray::number(posicoes[n]).rightJustified(10, '0') + " 00000 n \n";
    }
    saida += "trailer\n<<\n/Size " + QByteArray::number(proximo) +
             "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" + QByteArray::number(xref) +
             "\n%%EOF\n";
    return saida;
}
