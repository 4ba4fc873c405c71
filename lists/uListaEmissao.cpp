/*
 * Turns a table into a prepared report and exports it as PDF. Preparar copies the table, Medir
 * works out an ideal width and a widest title word per column, Partes splits the columns into
 * groups that fit a page and Larguras shares out the width, and MontarPagina then lays out one
 * report page per group. All the pages read their cells from one TLinhas, which looks into
 * FTabela. Pdf exports what the last Preparar left in FRelatorio, so Preparar has to come first.
 */
#include "lists/uListaEmissao.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace {

// Medir takes title widths with this font and MontarPagina title heights, so both must keep using
// the same one.
TFonteRelatorio FonteDeMedida(bool ANegrito) {
    TFonteRelatorio fonte;
    fonte.Familia = QStringLiteral("Arial");
    fonte.Altura = 11;
    fonte.Negrito = ANegrito;
    return fonte;
}

TFonteRelatorio Arial(double APontos, bool ANegrito) {
    TFonteRelatorio fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), APontos);
    fonte.Negrito = ANegrito;
    return fonte;
}

int Largura(const QString& ATexto, const TFonteRelatorio& AFonte) {
    return int(std::ceil(LarguraTexto(ATexto, AFonte)));
}

// The width of a cell's text on one line (its widest line), as the engine measures it: the
// advance of the shaped text plus the overhang of its last glyph. Without line breaking, which
// a cell of a list seldom needs, so a list of thousands of rows measures quickly.
int LarguraCelula(const QString& ATexto, const QFontMetricsF& AMedida) {
    double largura = 0;
    for (QStringView linha : QStringView(ATexto).split(u'\n')) {
        // Trailing blanks add no width; this also drops the carriage return of a "\r\n" break.
        while (!linha.isEmpty() && linha.back().isSpace())
            linha.chop(1);
        if (linha.isEmpty())
            continue;
        // A negative right bearing means the last glyph reaches past its advance, as a slanted
        // letter may; that overhang is added so the text is not taken for narrower than it is.
        largura = std::max(largura, AMedida.horizontalAdvance(linha.toString()) +
                                        std::max(0.0, -AMedida.rightBearing(linha.back())));
    }
    return int(std::ceil(largura));
}

// The busy cursor while it lives, when there is a screen to show it.
class TCursorOcupado {
public:
    // The cast gives null under a plain QCoreApplication, where there is no cursor to change. Qt
    // stacks override cursors, so each one set needs its own restore; the destructor does that
    // also when Preparar throws, and copying is barred so it cannot happen twice.
    TCursorOcupado() : FAtivo(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (FAtivo)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TCursorOcupado() {
        if (FAtivo)
            QGuiApplication::restoreOverrideCursor();
    }
    TCursorOcupado(const TCursorOcupado&) = delete;
    TCursorOcupado& operator=(const TCursorOcupado&) = delete;

private:
    bool FAtivo;
};

} // namespace

// The data set "Lista": "n" is the row number, "c" + i the text of column i.
class TEmissorLista::TLinhas : public IConjuntoDados {
public:
    // Keeps a reference, so the table must outlive the data set; Preparar passes the member
    // FTabela for that reason. Fields are numbered by table column, not by position in a part.
    explicit TLinhas(const TTabela& ATabela) : FTabela(ATabela), FCampos({QStringLiteral("n")}) {
        for (qsizetype c = 0; c < FTabela.Colunas.size(); ++c)
            FCampos << QStringLiteral("c%1").arg(c);
    }
    QString Nome() const override { return QStringLiteral("Lista"); }
    // Asked for every cell: kept, not rebuilt.
    QStringList Campos() const override { return FCampos; }
    int Quantidade() const override { return int(FTabela.Linhas.size()); }
    QString Texto(int ARegistro, const QString& ACampo) const override {
        if (ARegistro < 0 || ARegistro >= FTabela.Linhas.size() || ACampo.isEmpty())
            return {};
        if (ACampo.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0)
            return QString::number(ARegistro + 1);
        if (ACampo[0] != QLatin1Char('c') && ACampo[0] != QLatin1Char('C'))
            return {};
        bool ok = false;
        // "c12" gives column 12. A name without a valid number, or a row shorter than the columns,
        // gives an empty text.
        const int coluna = QStringView(ACampo).mid(1).toInt(&ok);
        const QStringList& linha = FTabela.Linhas[ARegistro];
        return ok && coluna >= 0 && coluna < linha.size() ? linha[coluna] : QString();
    }
    bool EhFigura(const QString&) const override { return false; }
    QByteArray Figura(int, const QString&) const override { return {}; }

private:
    const TTabela& FTabela;
    QStringList FCampos;
};

TEmissorLista::TEmissorLista() : FRelatorio(std::make_unique<TRelatorio>()) {}

TEmissorLista::~TEmissorLista() = default;

int TEmissorLista::LarguraUtil(bool APaisagem) {
    // Paper width less 10 mm on either side, in 1/96 inch, less the number column: 190 mm is 718
    // units, which leaves 684.
    return int(((APaisagem ? 297 : 210) - 20) * 3.7795275590551185) - LarguraNumero;
}

// Fills FIdeais and FPalavras, which Minimo, Larguras and Partes rely on. The 8 units added to
// each width are the same 8 that MontarPagina takes off when it measures title heights.
void TEmissorLista::Medir() {
    const qsizetype colunas = FTabela.Colunas.size();
    FIdeais = QList<int>(colunas, 0);
    FPalavras = QList<int>(colunas, 0);
    const TFonteRelatorio negrito = FonteDeMedida(true);
    const QFontMetricsF regular(FonteMedida(FonteDeMedida(false)));
    // Once a column reaches IdealMaximo no further text can widen it, so its remaining cells are
    // not measured.
    for (const QStringList& linha : std::as_const(FTabela.Linhas))
        for (qsizetype c = 0; c < colunas && c < linha.size(); ++c)
            if (FIdeais[c] < IdealMaximo && !linha[c].isEmpty())
                FIdeais[c] =
                    std::min(IdealMaximo, std::max(FIdeais[c], LarguraCelula(linha[c], regular) + 8));
    for (qsizetype c = 0; c < colunas; ++c) {
        const QString& titulo = FTabela.Colunas[c].Titulo;
        // A title may wrap, so it asks for about a third of its length: 300 units give 108. Its
        // longest word must still fit on one line, and that can push the ideal past IdealMaximo.
        FIdeais[c] = std::max(FIdeais[c], Largura(titulo, negrito) / 3 + 8);
        for (const QString& palavra : titulo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            FPalavras[c] = std::max(FPalavras[c], Largura(palavra, negrito) + 8);
        FIdeais[c] = std::max(FIdeais[c], FPalavras[c]);
    }
}

int TEmissorLista::Minimo(int AColuna) const {
    const int ideal = FIdeais[AColuna];
    if (ideal <= MinimoLargo)
        return ideal;
    // A column up to 110 wide does not shrink. Wider ones give up to 35%, stopping at 110 or at
    // the longest title word: an ideal of 200 goes down to 130, one of 120 to 110.
    return std::max({MinimoLargo, FPalavras[AColuna], int(std::lround(ideal * 0.65))});
}

// Spreads spare width in proportion to the ideals, or takes the shortage in proportion to what
// each column can give up. Ideals of 100 and 200 in 684 leave 384 spare and become 228 and 456.
// Six columns of 200 in 1012 lack 188: with minimums of 130 each loses 31 and gets 169. AColunas
// must not be empty, since the last entry is read.
QList<int> TEmissorLista::Larguras(const QList<int>& AColunas, int AUtil) const {
    QList<int> larguras;
    long long soma = 0, folga = 0;
    for (int c : AColunas) {
        larguras.append(FIdeais[c]);
        soma += FIdeais[c];
        folga += FIdeais[c] - Minimo(c);
    }
    const long long extra = AUtil - soma;
    for (qsizetype i = 0; i < AColunas.size(); ++i) {
        const int c = AColunas[i];
        if (extra >= 0 && soma > 0)
            larguras[i] += int(extra * FIdeais[c] / soma);
        else if (extra < 0 && folga > 0)
            // Never below the minimum, even when the minimums alone do not fit.
            larguras[i] -= int(std::min<long long>(-extra * (FIdeais[c] - Minimo(c)) / folga,
                                                   FIdeais[c] - Minimo(c)));
    }
    long long total = 0;
    for (int l : larguras)
        total += l;
    const int ultima = AColunas.constLast();
    // The last column absorbs the rounding: in the case of six columns the sum is 1014, so it ends
    // at 167. It is held at its minimum, and then the total may exceed AUtil.
    larguras.last() = std::max<long long>(larguras.last() + (AUtil - total), Minimo(ultima));
    return larguras;
}

QList<TEmissorLista::TParte> TEmissorLista::Partes() const {
    const int paisagem = LarguraUtil(true);
    QList<QList<int>> grupos;
    QList<int> atual;
    long long minimos = 0;
    for (int c = 0; c < FTabela.Colunas.size(); ++c) {
        // A part closes when the next minimum would pass the landscape width, and the new one
        // opens with column 0. Ten columns with minimums of 130 split into 0 to 6 and then 0, 7,
        // 8, 9. The size test guarantees that a part takes at least one column besides the first,
        // however wide, so the split moves forward.
        if (atual.size() > 1 && minimos + Minimo(c) > paisagem) {
            grupos.append(atual);
            atual = {0};
            minimos = Minimo(0);
        }
        atual.append(c);
        minimos += Minimo(c);
    }
    if (!atual.isEmpty())
        grupos.append(atual);

    QList<TParte> partes;
    for (const QList<int>& colunas : grupos) {
        TParte parte;
        parte.Colunas = colunas;
        long long ideais = 0;
        for (int c : colunas)
            ideais += FIdeais[c];
        // Several parts are all landscape; a single one stays portrait if its ideals fit in 684
        // without shrinking.
        parte.Paisagem = grupos.size() > 1 || ideais > LarguraUtil(false);
        parte.Larguras = Larguras(colunas, LarguraUtil(parte.Paisagem));
        partes.append(parte);
    }
    return partes;
}

void TEmissorLista::MontarPagina(const TParte& AParte, int ANumero, int ATotal) {
    TPaginaRelatorio& pagina = FRelatorio->NovaPagina();
    pagina.Nome = QStringLiteral("Parte%1").arg(ANumero);
    pagina.DefinirPapel(210, 297);
    if (AParte.Paisagem)
        pagina.DefinirOrientacao(TOrientacao::Paisagem);
    pagina.DefinirMargens(10);
    // The number column is added back, so headings and footer span the whole printable width.
    const double largura = LarguraUtil(AParte.Paisagem) + LarguraNumero;

    const TFonteRelatorio negrito = FonteDeMedida(true);
    double alturaTitulos = 0;
    for (qsizetype i = 0; i < AParte.Colunas.size(); ++i) {
        const QString& titulo = FTabela.Colunas[AParte.Colunas[i]].Titulo;
        alturaTitulos =
            std::max(alturaTitulos, MedirTexto(titulo, negrito, AParte.Larguras[i] - 8).height());
    }
    // All titles share the height of the tallest once wrapped, plus 8: a height of 41.2 gives 50,
    // and 30 is the least.
    alturaTitulos = std::max(30.0, std::ceil(alturaTitulos) + 8);

    TBanda& cabecalho = pagina.NovaBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("Cabecalho"),
                                         74 + alturaTitulos);
    auto texto = [&](const char* ANome, double ATopo, double AAltura, const QString& ATexto,
                     const TFonteRelatorio& AFonte) -> TMemo& {
        TMemo& memo = cabecalho.NovoMemo(QString::fromLatin1(ANome),
                                         QRectF(0, ATopo, largura, AAltura), ATexto);
        memo.Fonte = AFonte;
        // Names and titles are data: with expressions off, square brackets in them print as
        // written. The footer memo leaves the setting alone, as its page numbers are expressions.
        memo.Expressoes = false;
        return memo;
    };
    texto("Entidade", 0, 18, FTabela.Entidade, Arial(10, true));
    texto("Titulo", 20, 24, FTabela.Titulo, Arial(14, true));
    QString resumo = FTabela.Resumo();
    if (ATotal > 1)
        resumo += QStringLiteral(". Parte %1 de %2 das colunas").arg(ANumero).arg(ATotal);
    texto("Resumo", 46, 18, resumo, Arial(9, false));

    TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("Dados"), 18);
    dados.Topo = 1;
    dados.Conjunto = FLinhas->Nome();
    dados.Esticar = true;
    QList<TColunaLista> colunas = {{QStringLiteral("Nº"), QStringLiteral("n"), LarguraNumero}};
    for (qsizetype i = 0; i < AParte.Colunas.size(); ++i) {
        // The table's own index, so that in a second part the column after the first may be "c7",
        // which TLinhas can resolve.
        const int c = AParte.Colunas[i];
        colunas.append({FTabela.Colunas[c].Titulo, QStringLiteral("c%1").arg(c),
                        double(AParte.Larguras[i])});
    }
    DisporColunas(cabecalho, 74, alturaTitulos, dados, colunas);

    TBanda& rodape = pagina.NovaBanda(TTipoBanda::RodapePagina, QStringLiteral("Rodape"), 20);
    rodape.Topo = 2;
    TMemo& numero = rodape.NovoMemo(QStringLiteral("Pagina"), QRectF(0, 2, largura, 18),
                                    QStringLiteral("Página [Page#] de [TotalPages#]"));
    numero.Fonte = Arial(8, false);
    numero.Alinhamento = TAlinhamento::Direita;
}

// Measuring comes before Partes, which needs the widths. The earlier pages and data sets are
// cleared so that a second call does not add to the first.
void TEmissorLista::Preparar(const TTabela& ATabela) {
    const TCursorOcupado ocupado;
    FTabela = ATabela;
    FLinhas = std::make_shared<TLinhas>(FTabela);
    Medir();
    FRelatorio->Limpar();
    FRelatorio->LimparConjuntos();
    FRelatorio->DuploPasso = true;
    FRelatorio->AdicionarConjunto(FLinhas);
    FRelatorio->Impressora = QStringLiteral("Default");
    FRelatorio->Nome = FTabela.Titulo;
    FRelatorio->Autor = FTabela.Entidade;
    const QList<TParte> partes = Partes();
    for (qsizetype k = 0; k < partes.size(); ++k)
        MontarPagina(partes[k], int(k) + 1, int(partes.size()));
    // Errors recorded by the engine count as failure even when it returns true.
    if (!FRelatorio->Preparar() || !FRelatorio->Erros().isEmpty())
        throw EListaGeral(QStringLiteral("Não foi possível montar a lista.\r\n") +
                          FRelatorio->Erros().join(QStringLiteral("\r\n")));
}

void TEmissorLista::Pdf(const QString& AArquivo) const {
    try {
        FRelatorio->ExportarPdf(AArquivo);
    } catch (const ERelatorio&) {
        // Engine errors become the list's own error with the write message; other exceptions pass
        // through unchanged.
        throw EListaGeral(MensagemGravacao);
    }
}
