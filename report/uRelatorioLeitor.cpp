/*
 * Turns the XML of a report template into a TModeloRelatorio, refusing what cannot be honoured.
 * LerModeloRelatorio runs a TLeitor once: Ler finds the root, then Relatorio, Pagina, Banda and
 * Objeto descend one level each, all moving the same stream reader forward. Attributes belong to
 * the start tag under the reader, so each level reads its own before it goes on to its children or
 * skips them. Structural errors, exceeded limits and unknown objects throw ERelatorio, while
 * scripts and event handlers are only noted in the model's Scripts.
 */
#include "report/uRelatorioLeitor.h"

#include "report/uRelatorioErro.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Limits on what one template may make the program allocate or loop over. Most are checked as soon
// as the count or value is known, before the rest of the document is read.
constexpr qsizetype MaximoBytes = 16 * 1024 * 1024;
constexpr int MaximoObjetos = 20000;
constexpr int MaximoPaginas = 200;
constexpr int MaximoBandas = 1000;
constexpr int MaximoProfundidade = 32;
// Counted in QString characters (UTF-16 units), not in bytes.
constexpr qsizetype MaximoTexto = 1024 * 1024;
constexpr int MaximoLinhasBanda = 100000;
constexpr double MaximoMedida = 100000; // report units, about 26 m
// Paper sizes and margins are in millimetres, unlike the object measures above, which are in
// report units.
constexpr double MaximoPapelMm = 5000;

// A reader for a single document: the stream only moves forward and Ler moves the model out at the
// end, so an instance cannot be used twice. The methods share the stream position, the model being
// built and the counters. A method that handles an element is entered on its start tag and must
// return with its end tag consumed.
class TLeitor {
public:
    explicit TLeitor(const QByteArray& AXml) : FXml(AXml), FTamanho(AXml.size()) {}

    // Looks for the root and leaves everything inside it to Relatorio, which returns after the
    // root's end tag. The loop then goes on to the end of the document, so that whatever follows
    // the root is checked too.
    TModeloRelatorio Ler() {
        if (FTamanho > MaximoBytes)
            throw ERelatorio(QStringLiteral("O modelo passa do tamanho aceito (16 MB)."));
        bool raiz = false;
        while (!FXml.atEnd()) {
            const auto token = Recusar(FXml.readNext());
            // Input that breaks before any element is simply not a template, so it gets the
            // general message after the loop and not an XML error with a position.
            if (token == QXmlStreamReader::Invalid && !raiz)
                break;
            if (token == QXmlStreamReader::StartElement) {
                if (raiz || FXml.name() != QLatin1String("TfrxReport"))
                    throw ERelatorio(QStringLiteral("O arquivo não é um modelo de relatório."));
                raiz = true;
                Relatorio();
            }
        }
        // Catches errors after the root's end tag, such as stray text. Errors inside the root have
        // already thrown from Proximo.
        if (FXml.hasError() && raiz)
            Falhar(FXml.errorString());
        if (!raiz)
            throw ERelatorio(QStringLiteral("O arquivo não é um modelo de relatório."));
        return std::move(FModelo);
    }

private:
    // Reports where the reader stands now. For a bad attribute that is its start tag, which holds
    // only while the children have not been read.
    [[noreturn]] void Falhar(const QString& AMotivo) {
        throw ERelatorio(
            QStringLiteral("O modelo não pôde ser lido: erro na linha %1, coluna %2 (%3).")
                .arg(FXml.lineNumber())
                .arg(FXml.columnNumber())
                .arg(AMotivo));
    }

    // What the reader would otherwise accept silently.
    static QXmlStreamReader::TokenType Recusar(QXmlStreamReader::TokenType AToken) {
        // The DOCTYPE comes before the root, so refusing it here ends the reading before any
        // entity it declares could be expanded in the content.
        if (AToken == QXmlStreamReader::DTD)
            throw ERelatorio(
                QStringLiteral("O modelo contém uma declaração DOCTYPE, que não é aceita."));
        if (AToken == QXmlStreamReader::EntityReference)
            throw ERelatorio(
                QStringLiteral("O modelo usa uma entidade externa, que não é aceita."));
        return AToken;
    }

    // Reads the next token, refusing what the reader would otherwise accept silently.
    QXmlStreamReader::TokenType Proximo() {
        // Everything inside the root must be read through here and not from FXml directly, or the
        // depth count goes wrong and errors pass unnoticed. It never returns Invalid, because
        // Falhar throws.
        const auto token = Recusar(FXml.readNext());
        if (token == QXmlStreamReader::Invalid)
            Falhar(FXml.errorString());
        if (token == QXmlStreamReader::StartElement) {
            if (++FProfundidade > MaximoProfundidade)
                Falhar(QStringLiteral("elementos aninhados demais"));
            if (FXml.attributes().size() > 2000)
                Falhar(QStringLiteral("atributos demais"));
        } else if (token == QXmlStreamReader::EndElement) {
            --FProfundidade;
        }
        return token;
    }

    // Runs AFilho at the start of each child element of the current one, until its end.
    template <class F> void Filhos(F&& AFilho) {
        for (;;) {
            const auto token = Proximo();
            if (token == QXmlStreamReader::EndElement || FXml.atEnd())
                break;
            if (token == QXmlStreamReader::StartElement)
                AFilho();
        }
    }

    // Skips the rest of the current element.
    void Pular() {
        int nivel = 1;
        while (nivel > 0 && !FXml.atEnd()) {
            const auto token = Proximo();
            if (token == QXmlStreamReader::StartElement)
                ++nivel;
            else if (token == QXmlStreamReader::EndElement)
                --nivel;
        }
        if (FXml.hasError())
            Falhar(FXml.errorString());
    }

    // The default applies only when the attribute is absent; one that is present but empty gives
    // an empty string.
    QString Texto(const QString& ANome, const QString& APadrao = {}) const {
        const QXmlStreamAttributes atributos = FXml.attributes();
        if (!atributos.hasAttribute(ANome))
            return APadrao;
        return atributos.value(ANome).toString();
    }

    bool Tem(const QString& ANome) const { return FXml.attributes().hasAttribute(ANome); }

    // Absent or blank gives APadrao, but text that is not a number stops the reading. A decimal
    // comma is accepted on the second try: "12,5" fails first and is then read as 12.5, while
    // "1.234,5" becomes "1.234.5" and is refused. Negative values pass, so callers that need a
    // range check it themselves.
    double Numero(const QString& ANome, double APadrao) {
        const QString texto = Texto(ANome).trimmed();
        if (texto.isEmpty())
            return APadrao;
        bool ok = false;
        double valor = texto.toDouble(&ok);
        if (!ok)
            valor = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(valor))
            Falhar(QStringLiteral("o valor \"%1\" de %2 não é um número").arg(texto, ANome));
        if (std::abs(valor) > MaximoMedida)
            Falhar(QStringLiteral("o valor %1 de %2 passa do limite").arg(texto, ANome));
        return valor;
    }

    // APadrao covers only absent or blank values. Any other text than "True" or "1" is false, even
    // where the default is true.
    bool Logico(const QString& ANome, bool APadrao) const {
        const QString texto = Texto(ANome).trimmed();
        if (texto.isEmpty())
            return APadrao;
        return texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
               texto == QLatin1String("1");
    }

    QString NomeObjeto() const { return Texto(QStringLiteral("Name")); }

    // A set written as a number (bit i for ANomes[i]) or as the names themselves.
    int Marcas(const QString& ANome, std::initializer_list<QLatin1String> ANomes) const {
        const QString texto = Texto(ANome).trimmed();
        bool ok = false;
        const int bits = texto.toInt(&ok);
        if (ok)
            return bits;
        int marcas = 0;
        int bit = 1;
        for (const QLatin1String nome : ANomes) {
            if (texto.contains(nome))
                marcas |= bit;
            bit <<= 1;
        }
        return marcas;
    }

    // The data set an object names: by its name, or by reference ("frxReport1.Lista").
    QString ConjuntoDoObjeto() const {
        const QString nome = Texto(QStringLiteral("DataSetName"));
        return nome.isEmpty() ? SemPrefixo(Texto(QStringLiteral("DataSet"))) : nome;
    }

    // Pages, bands and objects all draw on this one total, besides the separate limits for pages
    // and for bands in a page.
    void Contar() {
        if (++FObjetos > MaximoObjetos)
            throw ERelatorio(
                QStringLiteral("O modelo tem objetos demais (mais de %1).").arg(MaximoObjetos));
    }

    // Notes every attribute that looks like an event handler and has a value: OnBeforePrint
    // matches, a name like "Online" does not because a capital must follow "On". It does not
    // throw, so the rest of the template is still read and the caller finds the messages in
    // Scripts.
    void Eventos(const QString& ADono) {
        static const QRegularExpression evento(QStringLiteral("^On[A-Z]"));
        for (const QXmlStreamAttribute& atributo : FXml.attributes()) {
            const QString nome = atributo.name().toString();
            if (evento.match(nome).hasMatch() && !atributo.value().trimmed().isEmpty())
                FModelo.Scripts << QStringLiteral(
                                       "O modelo depende de script (evento %1 de \"%2\"), "
                                       "que este programa não executa.")
                                       .arg(nome, ADono);
        }
    }

    // The root's own attributes have to be read before Filhos, which moves the reader to the first
    // child.
    void Relatorio() {
        FModelo.Nome = Texto(QStringLiteral("ReportOptions.Name"));
        FModelo.Impressora = Texto(QStringLiteral("PrintOptions.Printer"));
        FModelo.DuploPasso = Logico(QStringLiteral("EngineOptions.DoublePass"), false);
        Eventos(QStringLiteral("Report"));
        if (ScriptTemConteudo(Texto(QStringLiteral("ScriptText.Text"))))
            FModelo.Scripts << QStringLiteral(
                "O modelo depende de script, que este programa não executa.");
        Filhos([this] {
            const QString nome = FXml.name().toString();
            if (nome == QLatin1String("TfrxReportPage"))
                Pagina();
            else if (nome == QLatin1String("TfrxDialogPage"))
                throw ERelatorio(QStringLiteral("O modelo tem uma página de diálogo (\"%1\"), que "
                                                "este programa não aceita.")
                                     .arg(NomeObjeto()));
            else
                Pular(); // data page, data set list, variables, styles: nothing to print
        });
    }

    // Tells whether a script has a main block that does something. Comments, string literals and
    // white space are removed and the rest is lowercased, so an empty "begin ... end." shrinks to
    // "beginend." and counts as no content, while "begin x := 1; end." becomes "beginx:=1;end."
    // and counts.
    static bool ScriptTemConteudo(const QString& AScript) {
        QString texto = AScript;
        // Strings and comments are matched in one pass, so whichever starts first wins: "//" or a
        // brace inside a string does not open a comment. The dot must match line breaks for (* *)
        // comments that span lines.
        static const QRegularExpression comentarios(
            QStringLiteral(R"(\{[^}]*\}|\(\*.*?\*\)|//[^\r\n]*|'[^']*')"),
            QRegularExpression::DotMatchesEverythingOption);
        texto.remove(comentarios);
        texto.remove(QRegularExpression(QStringLiteral("\\s+")));
        texto = texto.toLower();
        if (texto.isEmpty() || texto == QLatin1String("{}"))
            return false;
        // Declarations without a main block do nothing unless an event or expression calls them;
        // events are reported on their own and unknown expressions fail on their own.
        return !texto.endsWith(QLatin1String("beginend."));
    }

    // Builds the page apart and adds it to the model only when all its bands are read.
    void Pagina() {
        if (++FPaginas > MaximoPaginas)
            throw ERelatorio(QStringLiteral("O modelo tem páginas demais."));
        Contar();
        auto pagina = std::make_unique<TPaginaRelatorio>();
        pagina->Nome = NomeObjeto();
        const double largura = Numero(QStringLiteral("PaperWidth"), 210);
        const double altura = Numero(QStringLiteral("PaperHeight"), 297);
        if (largura < 10 || altura < 10 || largura > MaximoPapelMm || altura > MaximoPapelMm)
            Falhar(QStringLiteral("tamanho de papel inválido na página \"%1\"").arg(pagina->Nome));
        pagina->DefinirPapel(largura, altura);
        pagina->MargemEsquerda = Numero(QStringLiteral("LeftMargin"), 10);
        pagina->MargemDireita = Numero(QStringLiteral("RightMargin"), 10);
        pagina->MargemTopo = Numero(QStringLiteral("TopMargin"), 10);
        pagina->MargemBase = Numero(QStringLiteral("BottomMargin"), 10);
        // Margins must leave some printable area in both directions. On paper 210 wide, 100 and
        // 109 leave 1 and pass, while 100 and 110 leave nothing and are refused.
        if (pagina->MargemEsquerda < 0 || pagina->MargemDireita < 0 || pagina->MargemTopo < 0 ||
            pagina->MargemBase < 0 || pagina->MargemEsquerda + pagina->MargemDireita >= largura ||
            pagina->MargemTopo + pagina->MargemBase >= altura)
            Falhar(QStringLiteral("margens inválidas na página \"%1\"").arg(pagina->Nome));
        pagina->DefinirOrientacaoLida(Texto(QStringLiteral("Orientation")) ==
                                              QLatin1String("poLandscape")
                                          ? TOrientacao::Paisagem
                                          : TOrientacao::Retrato);
        pagina->TituloAntesDoCabecalho = Logico(QStringLiteral("TitleBeforeHeader"), true);
        Eventos(pagina->Nome);
        // The only band classes accepted. Another class starting with "Tfrx", including an object
        // placed straight on the page, is refused below, since skipping it would leave content out
        // of the print without notice. Elements with other names are skipped.
        static const QHash<QString, TTipoBanda> bandas{
            {QStringLiteral("TfrxReportTitle"), TTipoBanda::Titulo},
            {QStringLiteral("TfrxPageHeader"), TTipoBanda::CabecalhoPagina},
            {QStringLiteral("TfrxMasterData"), TTipoBanda::Dados},
            {QStringLiteral("TfrxChild"), TTipoBanda::Filha},
            {QStringLiteral("TfrxReportSummary"), TTipoBanda::Sumario},
            {QStringLiteral("TfrxPageFooter"), TTipoBanda::RodapePagina}};
        Filhos([&] {
            const QString nome = FXml.name().toString();
            if (const auto tipo = bandas.constFind(nome); tipo != bandas.cend()) {
                if (pagina->Bandas.size() >= MaximoBandas)
                    throw ERelatorio(QStringLiteral("O modelo tem bandas demais."));
                Banda(*pagina, tipo.value());
            } else if (nome.startsWith(QLatin1String("Tfrx"))) {
                Desconhecido(nome);
            } else {
                Pular();
            }
        });
        FModelo.Paginas.push_back(std::move(pagina));
    }

    [[noreturn]] void Desconhecido(const QString& AClasse) {
        const QString nome = NomeObjeto();
        throw ERelatorio(QStringLiteral("O modelo usa o objeto \"%1\" do tipo %2, que este "
                                        "programa não aceita.")
                             .arg(nome.isEmpty() ? QStringLiteral("?") : nome, AClasse));
    }

    // Only what follows the last dot is kept; text without a dot comes back unchanged.
    static QString SemPrefixo(const QString& ATexto) {
        // References may name the owner first ("frxReport1.Child1").
        const qsizetype ponto = ATexto.lastIndexOf(QLatin1Char('.'));
        return ponto >= 0 ? ATexto.mid(ponto + 1) : ATexto;
    }

    // Creates the band in the page first and then fills it through the reference, which is used
    // only until the band's end tag, before another band is added. The name, events and visibility
    // are read before the children for the same reason as everywhere: the attributes go with the
    // start tag.
    void Banda(TPaginaRelatorio& APagina, TTipoBanda ATipo) {
        Contar();
        TBanda& banda = APagina.NovaBanda(ATipo, NomeObjeto(), 0);
        banda.Topo = Numero(QStringLiteral("Top"), 0);
        banda.Altura = Numero(QStringLiteral("Height"), 0);
        if (banda.Altura < 0)
            Falhar(QStringLiteral("altura negativa na banda \"%1\"").arg(banda.Nome));
        banda.Esticar = Logico(QStringLiteral("Stretched"), false);
        banda.Conjunto = ConjuntoDoObjeto();
        const double linhas = Numero(QStringLiteral("RowCount"), 1);
        if (linhas < 0 || linhas > MaximoLinhasBanda)
            Falhar(QStringLiteral("RowCount fora do limite na banda \"%1\"").arg(banda.Nome));
        // The fraction is dropped, so 2.7 gives 2 rows. The range check above keeps the conversion
        // within int.
        banda.Linhas = int(linhas);
        banda.Filha = SemPrefixo(Texto(QStringLiteral("Child")));
        banda.NovaPagina = Logico(QStringLiteral("StartNewPage"), false);
        banda.NaPrimeiraPagina = Logico(QStringLiteral("PrintOnFirstPage"), true);
        banda.NaUltimaPagina = Logico(QStringLiteral("PrintOnLastPage"), true);
        const bool visivel = Logico(QStringLiteral("Visible"), true);
        Eventos(banda.Nome);
        Filhos([&] { Objeto(banda); });
        // The objects of a hidden band are still read, so they count towards the limits, can be
        // refused and have their events noted. The band itself stays in the page, with its name
        // and child link, but empty and with no height.
        if (!visivel) {
            banda.Objetos.clear();
            banda.Altura = 0;
        }
    }

    // The attributes all object types share. Callers run it first and then replace what their type
    // treats differently, as lines and shapes do with the frame.
    void Comum(TObjetoRelatorio& AObjeto) {
        AObjeto.Nome = NomeObjeto();
        AObjeto.Area =
            QRectF(Numero(QStringLiteral("Left"), 0), Numero(QStringLiteral("Top"), 0),
                   Numero(QStringLiteral("Width"), 0), Numero(QStringLiteral("Height"), 0));
        AObjeto.Visivel = Logico(QStringLiteral("Visible"), true);
        // Color is used only when Fill.BackColor is absent. If Fill.BackColor is present but
        // empty, the background is transparent whatever Color says.
        AObjeto.Fundo =
            CorDoModelo(Texto(QStringLiteral("Fill.BackColor"), Texto(QStringLiteral("Color"))),
                        Qt::transparent);
        Moldura(AObjeto.Moldura);
        Eventos(AObjeto.Nome);
    }

    void Moldura(TMoldura& AMoldura) {
        const int bordas = Marcas(QStringLiteral("Frame.Typ"),
                                  {QLatin1String("ftLeft"), QLatin1String("ftRight"),
                                   QLatin1String("ftTop"), QLatin1String("ftBottom")});
        // The bits follow the order of the names above: "ftLeft,ftTop" gives 1 | 4 = 5, which sets
        // left and top.
        AMoldura.Esquerda = bordas & 1;
        AMoldura.Direita = bordas & 2;
        AMoldura.Topo = bordas & 4;
        AMoldura.Base = bordas & 8;
        // Out of range widths are brought to the nearest limit; only text that is not a number
        // stops the reading.
        AMoldura.Largura = std::clamp(Numero(QStringLiteral("Frame.Width"), 1), 0.0, 100.0);
        AMoldura.Cor = CorDoModelo(Texto(QStringLiteral("Frame.Color")), Qt::black);
        const QString estilo = Texto(QStringLiteral("Frame.Style"));
        AMoldura.Estilo = estilo == QLatin1String("fsDash")         ? Qt::DashLine
                          : estilo == QLatin1String("fsDot")        ? Qt::DotLine
                          : estilo == QLatin1String("fsDashDot")    ? Qt::DashDotLine
                          : estilo == QLatin1String("fsDashDotDot") ? Qt::DashDotDotLine
                                                                    : Qt::SolidLine;
    }

    // Font.Height wins over Font.Size when both are present. A height of -13 becomes 13, as the
    // sign is dropped; a size of 10 points becomes 10 * 96 / 72 = 13.33 report units. With
    // neither, the default of TFonteRelatorio stays.
    TFonteRelatorio Fonte() {
        TFonteRelatorio fonte;
        fonte.Familia = Texto(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
        if (Tem(QStringLiteral("Font.Height")))
            fonte.Altura = std::abs(Numero(QStringLiteral("Font.Height"), -13));
        else if (Tem(QStringLiteral("Font.Size")))
            fonte.Altura = std::abs(Numero(QStringLiteral("Font.Size"), 10)) * 96.0 / 72.0;
        fonte.Altura = std::clamp(fonte.Altura, 1.0, 2000.0);
        const int estilo = Marcas(QStringLiteral("Font.Style"),
                                  {QLatin1String("fsBold"), QLatin1String("fsItalic"),
                                   QLatin1String("fsUnderline"), QLatin1String("fsStrikeOut")});
        fonte.Negrito = estilo & 1;
        fonte.Italico = estilo & 2;
        fonte.Sublinhado = estilo & 4;
        fonte.Riscado = estilo & 8;
        fonte.Cor = CorDoModelo(Texto(QStringLiteral("Font.Color")), Qt::black);
        // A transparent font colour, such as clNone, would make the text invisible, so it becomes
        // black.
        if (fonte.Cor.alpha() == 0)
            fonte.Cor = Qt::black;
        return fonte;
    }

    TEsticar Esticar() const {
        const QString modo = Texto(QStringLiteral("StretchMode"));
        if (modo == QLatin1String("smActualHeight"))
            return TEsticar::Altura;
        if (modo == QLatin1String("smMaxHeight"))
            return TEsticar::Maxima;
        return TEsticar::Nao;
    }

    QString TextoLimitado(const QString& ANome) {
        const QString texto = Texto(ANome);
        if (texto.size() > MaximoTexto)
            Falhar(QStringLiteral("texto longo demais em \"%1\"").arg(NomeObjeto()));
        return texto;
    }

    QByteArray Hexadecimal(const QString& ANome) {
        const QString texto = Texto(ANome).trimmed();
        if (texto.size() % 2 != 0)
            Falhar(QStringLiteral("dados hexadecimais inválidos em \"%1\"").arg(NomeObjeto()));
        // QByteArray::fromHex skips characters it does not know, which would shift the data
        // without any error, so every character is checked first. Those beyond ASCII are passed as
        // 0, which keeps the argument within what isxdigit accepts and is refused as not
        // hexadecimal.
        for (const QChar c : texto)
            if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
                Falhar(QStringLiteral("dados hexadecimais inválidos em \"%1\"").arg(NomeObjeto()));
        return QByteArray::fromHex(texto.toLatin1());
    }

    // Reads one child of a band. Every branch takes all its attributes, and only then calls Pular
    // to reach the end tag and hands the object to the band, so the order of ABanda.Objetos is the
    // order in the template. An unknown class stops the reading.
    void Objeto(TBanda& ABanda) {
        const QString classe = FXml.name().toString();
        if (!classe.startsWith(QLatin1String("Tfrx"))) {
            Pular(); // a property written as an element (display formats and the like)
            return;
        }
        Contar();
        if (classe == QLatin1String("TfrxMemoView") || classe == QLatin1String("TfrxSysMemoView")) {
            auto memo = std::make_unique<TMemo>();
            Comum(*memo);
            memo->Texto = TextoLimitado(QStringLiteral("Text"));
            // Memo.UTF8W is only a fallback for a missing Text; an empty Text stays empty.
            if (!Tem(QStringLiteral("Text")))
                memo->Texto = TextoLimitado(QStringLiteral("Memo.UTF8W"));
            memo->Fonte = Fonte();
            const QString h = Texto(QStringLiteral("HAlign"));
            memo->Alinhamento = h == QLatin1String("haRight")    ? TAlinhamento::Direita
                                : h == QLatin1String("haCenter") ? TAlinhamento::Centro
                                : h == QLatin1String("haBlock")  ? TAlinhamento::Justificado
                                                                 : TAlinhamento::Esquerda;
            const QString v = Texto(QStringLiteral("VAlign"));
            memo->AlinhamentoV = v == QLatin1String("vaCenter")   ? TAlinhamentoV::Centro
                                 : v == QLatin1String("vaBottom") ? TAlinhamentoV::Base
                                                                  : TAlinhamentoV::Topo;
            memo->Quebrar = Logico(QStringLiteral("WordWrap"), true);
            memo->Expressoes = Logico(QStringLiteral("AllowExpressions"), true);
            const QStringList delimitadores =
                Texto(QStringLiteral("ExpressionDelimiters")).split(QLatin1Char(','));
            // "[,]" splits into "[" and "]". Anything but two non-empty parts leaves the
            // delimiters the memo was created with.
            if (delimitadores.size() == 2 && !delimitadores[0].isEmpty() &&
                !delimitadores[1].isEmpty()) {
                memo->Abre = delimitadores[0];
                memo->Fecha = delimitadores[1];
            }
            memo->FolgaX = std::clamp(Numero(QStringLiteral("GapX"), 2), 0.0, 1000.0);
            memo->FolgaY = std::clamp(Numero(QStringLiteral("GapY"), 1), 0.0, 1000.0);
            // May be negative, which brings the lines closer together.
            memo->Entrelinha = std::clamp(Numero(QStringLiteral("LineSpacing"), 2), -100.0, 1000.0);
            memo->Esticar = Esticar();
            memo->Campo = Texto(QStringLiteral("DataField"));
            memo->Conjunto = ConjuntoDoObjeto();
            Pular();
            ABanda.Objetos.push_back(std::move(memo));
        } else if (classe == QLatin1String("TfrxPictureView")) {
            auto figura = std::make_unique<TFigura>();
            Comum(*figura);
            // Defaults to true here, while the attribute of the same name on a band defaults to
            // false.
            figura->Esticada = Logico(QStringLiteral("Stretched"), true);
            figura->ManterProporcao = Logico(QStringLiteral("KeepAspectRatio"), true);
            figura->Centralizar = Logico(QStringLiteral("Center"), false);
            figura->Campo = Texto(QStringLiteral("DataField"));
            figura->Conjunto = ConjuntoDoObjeto();
            const QByteArray dados = Hexadecimal(QStringLiteral("Picture.PropData"));
            if (!dados.isEmpty())
                CarregarEmbutida(*figura, dados);
            Pular();
            ABanda.Objetos.push_back(std::move(figura));
        } else if (classe == QLatin1String("TfrxLineView")) {
            auto linha = std::make_unique<TLinhaRelatorio>();
            Comum(*linha);
            // Comum has taken Color as the background, but on a line it may be the colour of the
            // stroke. The background is cleared, and Color is used for the frame when Frame.Color
            // is absent.
            linha->Fundo = Qt::transparent;
            linha->Diagonal = Logico(QStringLiteral("Diagonal"), false);
            if (!Tem(QStringLiteral("Frame.Color")) && Tem(QStringLiteral("Color")))
                linha->Moldura.Cor = CorDoModelo(Texto(QStringLiteral("Color")), Qt::black);
            linha->Moldura.Todos(true);
            Pular();
            ABanda.Objetos.push_back(std::move(linha));
        } else if (classe == QLatin1String("TfrxShapeView")) {
            auto forma = std::make_unique<TForma>();
            Comum(*forma);
            const QString tipo = Texto(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
            forma->Forma = tipo == QLatin1String("skRoundRectangle")
                               ? TTipoForma::RetanguloArredondado
                           : tipo == QLatin1String("skEllipse")   ? TTipoForma::Elipse
                           : tipo == QLatin1String("skTriangle")  ? TTipoForma::Triangulo
                           : tipo == QLatin1String("skDiamond")   ? TTipoForma::Losango
                           : tipo == QLatin1String("skDiagonal1") ? TTipoForma::Diagonal1
                           : tipo == QLatin1String("skDiagonal2") ? TTipoForma::Diagonal2
                                                                  : TTipoForma::Retangulo;
            // The limit applies before the factor: the default 2 gives 8 and the largest result is
            // 400.
            forma->Raio = std::clamp(Numero(QStringLiteral("Curve"), 2), 0.0, 100.0) * 4;
            forma->Moldura.Todos(true);
            Pular();
            ABanda.Objetos.push_back(std::move(forma));
        } else if (classe == QLatin1String("TfrxRichView")) {
            auto rico = std::make_unique<TTextoRico>();
            Comum(*rico);
            rico->Expressoes = Logico(QStringLiteral("AllowExpressions"), true);
            rico->FolgaX = std::clamp(Numero(QStringLiteral("GapX"), 2), 0.0, 1000.0);
            rico->FolgaY = std::clamp(Numero(QStringLiteral("GapY"), 1), 0.0, 1000.0);
            rico->Esticar = Esticar();
            const QByteArray dados = Hexadecimal(QStringLiteral("PropData"));
            const QByteArray rtf = RtfDosDados(dados);
            // Without data the object is kept with no text loaded.
            if (!rtf.isEmpty()) {
                try {
                    rico->CarregarRtf(rtf);
                } catch (const ERelatorio& erro) {
                    // Thrown again so that the message names the object, which CarregarRtf is not
                    // given.
                    throw ERelatorio(
                        QStringLiteral("O texto formatado \"%1\" não pôde ser lido: %2")
                            .arg(rico->Nome, erro.Mensagem()));
                }
            }
            Pular();
            ABanda.Objetos.push_back(std::move(rico));
        } else {
            Desconhecido(classe);
        }
    }

    // The stored property data is a length-prefixed property name ("RichEdit") followed by a
    // binary value: a type byte (10), a 32-bit little-endian length and the RTF bytes.
    QByteArray RtfDosDados(const QByteArray& ADados) {
        if (ADados.isEmpty())
            return {};
        // The header takes 14 bytes: the name length at 0, the name at 1 to 8, the type at 9 and
        // the length at 10 to 13. Requiring more than 14 makes all these reads valid.
        if (ADados.size() > 14 && ADados[0] == 8 && ADados.mid(1, 8) == "RichEdit" &&
            ADados[9] == 10) {
            // Read as unsigned bytes, since a negative char would spread its sign over the upper
            // bits. The bytes 2C 01 00 00 give 44 + 256 = 300.
            const auto* p = reinterpret_cast<const unsigned char*>(ADados.constData() + 10);
            const quint32 tamanho =
                quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
            // A declared length beyond the data gives what is there: 300 in a block of 200 bytes
            // is cut to 200, and mid then returns the 186 bytes after the header.
            return ADados.mid(14, qsizetype(std::min<quint32>(tamanho, quint32(ADados.size()))));
        }
        const qsizetype inicio = ADados.indexOf("{\\rtf");
        if (inicio < 0)
            throw ERelatorio(
                QStringLiteral("O texto formatado \"%1\" não pôde ser lido.").arg(NomeObjeto()));
        return ADados.mid(inicio);
    }

    // Embedded pictures may carry a class name or length before the image bytes: the image
    // starts at the first known signature. An unknown format leaves the picture empty.
    static void CarregarEmbutida(TFigura& AFigura, const QByteArray& ADados) {
        static const QByteArray assinaturas[] = {QByteArray("\x89PNG", 4),
                                                 QByteArray("\xFF\xD8\xFF", 3),
                                                 QByteArray("GIF8", 4), QByteArray("BM", 2)};
        // Only the first 64 bytes are searched and the earliest match wins. "BM" is just two bytes
        // and can turn up by chance inside another image: with a PNG signature at 12 and "BM" at
        // 40, the data is taken from 12.
        const QByteArray cabeca = ADados.left(64);
        qsizetype melhor = -1;
        for (const QByteArray& assinatura : assinaturas) {
            const qsizetype i = cabeca.indexOf(assinatura);
            if (i >= 0 && (melhor < 0 || i < melhor))
                melhor = i;
        }
        if (melhor >= 0)
            AFigura.Carregar(ADados.mid(melhor));
    }

    QXmlStreamReader FXml;
    qsizetype FTamanho;
    TModeloRelatorio FModelo;
    // Starts at 1 for the root, whose start tag is read by Ler and not by Proximo, though its end
    // tag does pass through Proximo.
    int FProfundidade = 1;
    int FObjetos = 0;
    int FPaginas = 0;
};

} // namespace

// Accepts a colour name in any case, a decimal number or a hexadecimal one after "$". Text it
// cannot read gives APadrao and not an error, so a bad colour never stops a template.
QColor CorDoModelo(const QString& ATexto, const QColor& APadrao) {
    const QString texto = ATexto.trimmed();
    if (texto.isEmpty())
        return APadrao;
    static const QHash<QString, QColor> nomes{{QStringLiteral("clnone"), Qt::transparent},
                                              {QStringLiteral("clblack"), Qt::black},
                                              {QStringLiteral("clwhite"), Qt::white},
                                              {QStringLiteral("clred"), QColor(255, 0, 0)},
                                              {QStringLiteral("clgreen"), QColor(0, 128, 0)},
                                              {QStringLiteral("clblue"), QColor(0, 0, 255)},
                                              {QStringLiteral("clnavy"), QColor(0, 0, 128)},
                                              {QStringLiteral("clgray"), QColor(128, 128, 128)},
                                              {QStringLiteral("clsilver"), QColor(192, 192, 192)},
                                              {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
                                              {QStringLiteral("clyellow"), QColor(255, 255, 0)},
                                              {QStringLiteral("clwindow"), Qt::white},
                                              {QStringLiteral("clwindowtext"), Qt::black},
                                              {QStringLiteral("clbtnface"), QColor(240, 240, 240)}};
    if (const auto i = nomes.constFind(texto.toLower()); i != nomes.cend())
        return i.value();
    bool ok = false;
    qlonglong valor = texto.toLongLong(&ok);
    if (!ok && texto.startsWith(QLatin1Char('$')))
        valor = texto.mid(1).toLongLong(&ok, 16);
    if (!ok)
        return APadrao;
    // Must come before the range test below, which would take this value for a system colour and
    // return black.
    if (valor == 0x1FFFFFFF)
        return Qt::transparent;
    // System colours are told apart by their low byte: -16777211 is FF000005 in 32 bits, so the
    // low byte is 5 and the result is white.
    if (valor < 0 || valor > 0xFFFFFF) {
        // System colours: the usual ones for printing.
        switch (valor & 0xFF) {
        case 5:
            return Qt::white;
        case 15:
            return QColor(240, 240, 240);
        default:
            return Qt::black;
        }
    }
    // The lowest byte is red and the highest is blue, the reverse of the usual RRGGBB: "255" is
    // red and "$FF0000" is blue.
    return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
}

// Each call uses a fresh reader, so no position, count or partial model is carried from one
// template to the next.
TModeloRelatorio LerModeloRelatorio(const QByteArray& AXml) {
    return TLeitor(AXml).Ler();
}
