#include "tests/report/uAjudaRelatorio.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QtTest>

namespace {

const TPaginaPreparada& Unica(const TRelatorio& ARelatorio) {
    if (ARelatorio.PaginasPreparadas().size() != 1)
        qFatal("esperava uma página, vieram %d", int(ARelatorio.PaginasPreparadas().size()));
    return ARelatorio.PaginasPreparadas().front();
}

QByteArray Png(const QSize& ATamanho, const QColor& ACor) {
    QImage imagem(ATamanho, QImage::Format_RGB32);
    imagem.fill(ACor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// The page's text items of an object, in order.
QStringList TextosDe(const TPaginaPreparada& APagina, const QString& AObjeto) {
    QStringList textos;
    for (const TItemPreparado* item : APagina.ItensDe(AObjeto))
        if (item->Tipo == TTipoItem::Texto)
            textos << item->Texto;
    return textos;
}

} // namespace

class TTesteMontagem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(RegistrarFontesRelatorio().isEmpty()); }

    void camposPreenchidos_data() {
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("titulo") << "Titulo"
                                << "DECLARAÇÃO DE FILIAÇÃO";
        QTest::newRow("expressoes de dois conjuntos")
            << "Corpo"
            << "Eu, MARIA DAS DORES, CPF 123.456.789-09, declaro ser filiado a Colônia de "
               "Pescadores Z-19.";
        QTest::newRow("ligado a um campo") << "Ligado"
                                           << "Penedo";
        QTest::newRow("data") << "Data"
                              << "05/03/2026";
    }
    void camposPreenchidos() {
        QFETCH(QString, objeto);
        QFETCH(QString, texto);
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("campos.fr3"));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(Unica(relatorio).TextoDe(objeto).simplified(), texto);
    }

    void opcoesDoModelo() {
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("campos.fr3"));
        QCOMPARE(relatorio.Nome, QStringLiteral("Declaração"));
        QCOMPARE(relatorio.Impressora, QStringLiteral("HP LaserJet"));
        relatorio.Limpar();
        QVERIFY(relatorio.Paginas().empty());
        QCOMPARE(relatorio.Impressora, QStringLiteral("Default"));
        QCOMPARE(relatorio.Conjuntos().size(), size_t(2)); // data sets survive a clear
    }

    void camposFaltantesSaoErros_data() {
        QTest::addColumn<QString>("erro");
        QTest::newRow("campo do socio")
            << "\"Zona\": o campo \"Zona\" não existe no conjunto de dados \"frxDBdsSocios\"";
        QTest::newRow("campo da entidade com &quot;")
            << "\"RgPresidente\": o campo \"RG\" não existe no conjunto de dados "
               "\"frxDBParametros\"";
        QTest::newRow("conjunto nao fornecido")
            << "\"Outro\": o conjunto de dados \"frxDBOutro\" não existe";
        QTest::newRow("objeto ligado")
            << "\"Ligado\": o campo \"Apelido\" não existe no conjunto de dados \"frxDBdsSocios\"";
    }
    void camposFaltantesSaoErros() {
        QFETCH(QString, erro);
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("faltantes.fr3"));
        QVERIFY(!relatorio.Preparar());
        QVERIFY2(relatorio.Erros().contains(erro), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(relatorio.Erros().size(), 4);
    }

    void soConjuntosDadosSaoVisiveis() {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("campos.fr3")));
        relatorio.AdicionarConjunto(Socios());
        QVERIFY(!relatorio.Preparar());
        QVERIFY(relatorio.Erros().join('\n').contains(
            QStringLiteral("\"frxDBParametros\" não existe")));
    }

    void expressoes_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("desligadas imprimem literal") << "MARIA"
                                                     << "Desligado"
                                                     << "Marque [x] e [frxDBdsSocios.\"Nome\"]";
        QTest::newRow("ligadas") << "MARIA"
                                 << "Ligado"
                                 << "Nome: MARIA";
        QTest::newRow("valor com colchetes nao e reavaliado") << "[Page#] [x]"
                                                              << "Ligado"
                                                              << "Nome: [Page#] [x]";
        QTest::newRow("campos dentro de <>") << "MARIA"
                                             << "Soma"
                                             << "MARIA - Penedo";
    }
    void expressoes() {
        QFETCH(QString, nome);
        QFETCH(QString, objeto);
        QFETCH(QString, texto);
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("literal.fr3"));
        auto socios = Socios();
        socios->Definir(0, QStringLiteral("Nome"), nome);
        relatorio.AdicionarConjunto(socios); // replaces the one of the same name
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(Unica(relatorio).TextoDe(objeto), texto);
    }

    void objetosPorNome() {
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("literal.fr3"));
        QCOMPARE(relatorio.Objetos().size(), size_t(3));
        QVERIFY(relatorio.Objeto(QStringLiteral("ligado")));
        QVERIFY(!relatorio.Figura(QStringLiteral("Ligado")));
        TMemo* memo = relatorio.Memo(QStringLiteral("LIGADO"));
        QVERIFY(memo);
        memo->Expressoes = false;
        memo->Texto = QStringLiteral("digitado [frxDBdsSocios.\"Nome\"]");
        QVERIFY(relatorio.Preparar());
        QCOMPARE(Unica(relatorio).TextoDe(QStringLiteral("Ligado")),
                 QStringLiteral("digitado [frxDBdsSocios.\"Nome\"]"));
        QVERIFY(!relatorio.Objeto(QStringLiteral("Nenhum")));
    }

    void scriptImpedeAPreparacao() {
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("script.fr3"));
        QVERIFY(!relatorio.Preparar());
        QVERIFY(relatorio.PaginasPreparadas().empty());
        QVERIFY(relatorio.Erros().first().contains(QStringLiteral("não executa")));
    }

    void paginasEmTodasAsPartes_data() {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("rodape");
        QTest::addColumn<QString>("cabecalho");
        QTest::addColumn<QString>("primeiraLinha");
        QTest::newRow("1") << 0 << "Página 1 de 3"
                           << "Lista [parte A]"
                           << "linha 1";
        QTest::newRow("2") << 1 << "Página 2 de 3"
                           << "Lista [parte B]"
                           << "linha 1";
        QTest::newRow("3") << 2 << "Página 3 de 3"
                           << "Lista [parte B]"
                           << "linha 34";
    }
    void paginasEmTodasAsPartes() {
        QFETCH(int, pagina);
        QFETCH(QString, rodape);
        QFETCH(QString, cabecalho);
        QFETCH(QString, primeiraLinha);
        // Part A is portrait (49 rows a page), part B landscape (33 rows a page): 40 rows
        // give 1 + 2 pages.
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("paginas.fr3")));
        relatorio.AdicionarConjunto(Lista(40));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(relatorio.PaginasPreparadas().size(), size_t(3));
        const TPaginaPreparada& p = relatorio.PaginasPreparadas()[size_t(pagina)];
        QCOMPARE(p.Numero, pagina + 1);
        const QString parte = pagina == 0 ? QStringLiteral("A") : QStringLiteral("B");
        QCOMPARE(p.TextoDe(QStringLiteral("Numero") + parte), rodape);
        QCOMPARE(p.TextoDe(QStringLiteral("Titulo") + parte), cabecalho);
        QCOMPARE(TextosDe(p, QStringLiteral("Celula") + parte).first(), primeiraLinha);
        // The footer sits at the bottom margin whatever the content.
        const TItemPreparado* numero = p.ItensDe(QStringLiteral("Numero") + parte).front();
        const double base = p.Altura - 10 * UnidadesPorMm;
        QVERIFY(numero->Area.top() > base - 20 && numero->Area.bottom() <= base);
    }

    void tituloAntesDoCabecalhoSoNaPrimeira() {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("titulo_cabecalho.fr3")));
        relatorio.AdicionarConjunto(Lista(60));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const auto& paginas = relatorio.PaginasPreparadas();
        QCOMPARE(paginas.size(), size_t(2));
        const double topo = 10 * UnidadesPorMm;
        const auto titulo = paginas[0].ItensDe(QStringLiteral("TextoTitulo"));
        const auto cabecalho = paginas[0].ItensDe(QStringLiteral("TextoCabecalho"));
        QVERIFY(!titulo.empty() && !cabecalho.empty());
        QVERIFY(titulo.front()->Area.top() < topo + 30);
        QVERIFY(cabecalho.front()->Area.top() >= topo + 30);
        QVERIFY(paginas[1].ItensDe(QStringLiteral("TextoTitulo")).empty());
        QVERIFY(paginas[1].ItensDe(QStringLiteral("TextoCabecalho")).front()->Area.top() <
                topo + 20);
        // The summary closes the last page, after the last record.
        QCOMPARE(paginas[1].TextoDe(QStringLiteral("Fim")), QStringLiteral("Fim da lista"));
        QVERIFY(paginas[1].ItensDe(QStringLiteral("Fim")).front()->Area.top() >
                paginas[1].ItensDe(QStringLiteral("Celula")).back()->Area.bottom());
    }

    // Layout measures once and painting draws what layout placed: a memo exactly as wide as
    // its measured text keeps it on one line, one pixel less wraps it.
    void medidaUnica_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("familia");
        QTest::addColumn<double>("pontos");
        QTest::addColumn<bool>("negrito");
        QTest::newRow("Arial 8") << "MARIA DAS DORES SILVA"
                                 << "Arial" << 8.25 << false;
        QTest::newRow("Arial 8 negrito") << "Categoria profissional"
                                         << "Arial" << 8.25 << true;
        QTest::newRow("Times 12") << "Declaração de residência"
                                  << "Times New Roman" << 12.0 << false;
        QTest::newRow("Segoe UI 10") << "Associação dos pescadores"
                                     << "Segoe UI" << 10.0 << false;
        QTest::newRow("fonte desconhecida") << "Texto qualquer aqui"
                                            << "Wingdings" << 9.0 << false;
    }
    void medidaUnica() {
        QFETCH(QString, texto);
        QFETCH(QString, familia);
        QFETCH(double, pontos);
        QFETCH(bool, negrito);
        TFonteRelatorio fonte = TFonteRelatorio::DePontos(familia, pontos);
        fonte.Negrito = negrito;
        const double largura = LarguraTexto(texto, fonte);
        QVERIFY(largura > 0);
        QVERIFY(MedirTexto(texto, fonte).width() <= largura);
        const auto linhas = [&](double ALargura) {
            TRelatorio relatorio;
            TBanda& banda =
                relatorio.NovaPagina().NovaBanda(TTipoBanda::Titulo, QStringLiteral("T"), 40);
            TMemo& memo =
                banda.NovoMemo(QStringLiteral("M"), QRectF(0, 0, ALargura + 4, 40), texto);
            memo.Fonte = fonte;
            if (!relatorio.Preparar())
                qFatal("falhou");
            QSet<double> bases;
            for (const TItemPreparado& item : relatorio.PaginasPreparadas().front().Itens)
                bases.insert(item.Base);
            return bases.size();
        };
        QCOMPARE(linhas(std::ceil(largura)), 1);
        QCOMPARE(linhas(largura - 1), 2);
    }

    void familiasEmbutidas_data() {
        QTest::addColumn<QString>("familia");
        QTest::addColumn<QString>("embutida");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("Tahoma") << "Tahoma"
                                << "Liberation Sans";
        QTest::newRow("Verdana") << "verdana"
                                 << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman"
                                         << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New"
                                     << "Liberation Mono";
        QTest::newRow("Segoe UI") << "Segoe UI"
                                  << "Lato";
        QTest::newRow("embutida") << "Lato"
                                  << "Lato";
        QTest::newRow("desconhecida") << "Comic Sans MS"
                                      << "Liberation Sans";
    }
    void familiasEmbutidas() {
        QFETCH(QString, familia);
        QFETCH(QString, embutida);
        QCOMPARE(FamiliaRelatorio(familia), embutida);
        QCOMPARE(QFontInfo(FonteMedida(TFonteRelatorio::DePontos(familia, 10))).family(), embutida);
    }

    void bandaEsticadaVaiParaAProximaPagina() {
        // Each short record is 36 high (the text grows to its content, the line below stays
        // at 20): 28 fit in the 1047 of an A4 page, and the long 29th moves whole to page 2.
        auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
        const QString longo =
            QStringLiteral("um texto longo que quebra em muitas linhas dentro de uma coluna "
                           "estreita de duzentas unidades, empurrando para baixo o que estiver "
                           "embaixo dele e fazendo a banda crescer bastante");
        for (int i = 0; i < 29; ++i) {
            const int n = lista->NovoRegistro();
            lista->Definir(n, QStringLiteral("n"), QString::number(i + 1));
            lista->Definir(n, QStringLiteral("texto"),
                           i == 28 ? longo : QStringLiteral("curto %1").arg(i + 1));
        }
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("esticar.fr3")));
        relatorio.AdicionarConjunto(lista);
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(relatorio.PaginasPreparadas().size(), size_t(2));
        const TPaginaPreparada& primeira = relatorio.PaginasPreparadas()[0];
        const TPaginaPreparada& segunda = relatorio.PaginasPreparadas()[1];
        QCOMPARE(TextosDe(primeira, QStringLiteral("Abaixo")).size(), 28);
        QVERIFY(!primeira.Procurar(QStringLiteral("estreita")));
        QCOMPARE(segunda.TextoDe(QStringLiteral("Texto")).simplified(), longo);

        const auto textos = segunda.ItensDe(QStringLiteral("Texto"));
        QVERIFY(textos.size() > 4);
        const double fimTexto = textos.back()->Area.bottom();
        const TItemPreparado* abaixo = segunda.ItensDe(QStringLiteral("Abaixo")).front();
        QVERIFY2(abaixo->Area.top() >= fimTexto, "o objeto de baixo foi empurrado");
        // The framed number stretches to the band's height: its left line ends below "Abaixo".
        double fundoMoldura = 0;
        for (const TItemPreparado* item : segunda.ItensDe(QStringLiteral("Numero")))
            if (item->Tipo == TTipoItem::Linha)
                fundoMoldura = std::max(fundoMoldura, item->Linha.y2());
        QVERIFY(fundoMoldura >= abaixo->Area.bottom() - 1);
    }

    void bandaMaiorQueAPaginaEDividida() {
        auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
        QStringList linhas;
        for (int i = 1; i <= 80; ++i)
            linhas << QStringLiteral("linha %1").arg(i);
        lista->Definir(lista->NovoRegistro(), QStringLiteral("texto"), linhas.join('\n'));
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("banda_alta.fr3")));
        relatorio.AdicionarConjunto(lista);
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QVERIFY(relatorio.PaginasPreparadas().size() >= 4);
        QStringList impressas;
        for (const TPaginaPreparada& pagina : relatorio.PaginasPreparadas())
            for (const TItemPreparado& item : pagina.Itens) {
                QVERIFY(item.Area.top() >= 5 * UnidadesPorMm - 0.01);
                QVERIFY(item.Area.bottom() <= pagina.Altura - 5 * UnidadesPorMm + 0.01);
                impressas << item.Texto;
            }
        QCOMPARE(impressas, linhas);
    }

    void figuras() {
        auto socios = Socios();
        socios->DefinirFigura(0, QStringLiteral("Foto"), Png(QSize(10, 20), Qt::blue));
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("figura.fr3")));
        relatorio.AdicionarConjunto(socios);
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const TPaginaPreparada& pagina = Unica(relatorio);
        const double x0 = 10 * UnidadesPorMm, y0 = 10 * UnidadesPorMm;

        // Embedded 4 x 2 picture in a 100 x 100 box, aspect kept and centred.
        const auto logo = pagina.ItensDe(QStringLiteral("Logo"));
        QCOMPARE(logo.size(), size_t(1));
        QCOMPARE(logo.front()->Area, QRectF(x0, y0 + 25, 100, 50));
        QCOMPARE(logo.front()->Imagem.pixelColor(0, 0), QColor(Qt::red));
        // Bound 10 x 20 picture in 80 x 100: aspect kept, at the top left.
        const auto foto = pagina.ItensDe(QStringLiteral("Foto"));
        QCOMPARE(foto.size(), size_t(1));
        QCOMPARE(foto.front()->Area, QRectF(x0 + 200, y0, 50, 100));
        QCOMPARE(foto.front()->Imagem.pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(pagina.ItensDe(QStringLiteral("Vazia")).empty());

        // A picture loaded by the program goes where the template has none; clearing empties it.
        TFigura* vazia = relatorio.Figura(QStringLiteral("Vazia"));
        QVERIFY(vazia && vazia->Vazia());
        QVERIFY(!vazia->Carregar("não é imagem"));
        QVERIFY(vazia->Carregar(Png(QSize(8, 10), Qt::green)));
        relatorio.Figura(QStringLiteral("Logo"))->Limpar();
        QVERIFY(relatorio.Preparar());
        QCOMPARE(Unica(relatorio).ItensDe(QStringLiteral("Vazia")).size(), size_t(1));
        QVERIFY(Unica(relatorio).ItensDe(QStringLiteral("Logo")).empty());
    }

    // Past Qt's decoder memory limit at full size (here lowered to 8 MB): loaded at the
    // largest size within it, same shape.
    void figuraGrandeReduzida() {
        const int anterior = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(8);
        TFigura figura;
        const bool carregou = figura.Carregar(Png(QSize(2400, 1200), Qt::blue));
        QImageReader::setAllocationLimit(anterior);
        QVERIFY(carregou);
        const QSize tamanho = figura.Imagem().size();
        QVERIFY(qint64(tamanho.width()) * tamanho.height() * 4 <= 8 * 1048576);
        QVERIFY(tamanho.width() >= 1200);
        QVERIFY(qAbs(tamanho.width() - 2 * tamanho.height()) <= 2);
        QCOMPARE(figura.Imagem().pixelColor(tamanho.width() / 2, tamanho.height() / 2),
                 QColor(Qt::blue));
    }

    void figuraLigadaSemBytesFicaVazia() {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("figura.fr3")));
        auto socios = Socios();
        socios->DefinirFigura(0, QStringLiteral("Foto"), {});
        relatorio.AdicionarConjunto(socios);
        QVERIFY(relatorio.Preparar());
        QVERIFY(Unica(relatorio).ItensDe(QStringLiteral("Foto")).empty());
    }

    void textoRicoComAcentos_data() {
        QTest::addColumn<QString>("trecho");
        QTest::addColumn<bool>("negrito");
        QTest::addColumn<bool>("italico");
        QTest::addColumn<bool>("sublinhado");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("titulo") << "PROCURAÇÃO PARTICULAR" << true << false << false
                                << QColor(Qt::black);
        QTest::newRow("campo substituido")
            << "MARIA DAS DORES" << false << false << false << QColor(Qt::black);
        QTest::newRow("italico") << "associação" << false << true << false << QColor(Qt::black);
        QTest::newRow("unicode sublinhado") << "São" << false << false << true << QColor(Qt::black);
        QTest::newRow("cor e campo") << "Vigência:" << false << false << false << QColor(255, 0, 0);
    }
    void textoRicoComAcentos() {
        QFETCH(QString, trecho);
        QFETCH(bool, negrito);
        QFETCH(bool, italico);
        QFETCH(bool, sublinhado);
        QFETCH(QColor, cor);
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("rico.fr3"));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const TPaginaPreparada& pagina = Unica(relatorio);
        const TItemPreparado* item = pagina.Procurar(trecho);
        QVERIFY2(item, qPrintable(pagina.Textos().join('|')));
        QCOMPARE(item->Fonte.Negrito, negrito);
        QCOMPARE(item->Fonte.Italico, italico);
        QCOMPARE(item->Fonte.Sublinhado, sublinhado);
        QCOMPARE(item->Fonte.Cor, cor);
        QVERIFY(pagina.TextoDe(QStringLiteral("Corpo"))
                    .contains(QStringLiteral("1 de novembro de 2026 a 31 de outubro de 2027")));
    }

    void papel_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<double>("largura");
        QTest::addColumn<double>("altura");
        QTest::newRow("A4 retrato") << "campos.fr3" << 210.0 << 297.0;
        QTest::newRow("A4 paisagem") << "paisagem.fr3" << 297.0 << 210.0;
        QTest::newRow("cartao") << "cartao.fr3" << 85.6 << 54.0;
    }
    void papel() {
        QFETCH(QString, arquivo);
        QFETCH(double, largura);
        QFETCH(double, altura);
        TRelatorio relatorio;
        CarregarFixture(relatorio, arquivo);
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const TPaginaPreparada& pagina = relatorio.PaginasPreparadas().front();
        QCOMPARE(pagina.LarguraMm, largura);
        QCOMPARE(pagina.AlturaMm, altura);
        QCOMPARE(pagina.Largura, largura * UnidadesPorMm);
        QCOMPARE(pagina.Altura, altura * UnidadesPorMm);
    }

    // A card sheet built in code: no margins, a full-sheet picture and single-line texts,
    // with sizes rounded the caller's way; it stays on one page.
    void folhaDeCartaoEmCodigo() {
        constexpr double mm = 3.77953;
        TRelatorio relatorio;
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        pagina.DefinirOrientacao(TOrientacao::Retrato);
        pagina.DefinirPapel(85.6, 54);
        pagina.DefinirMargens(0);
        TBanda& banda = pagina.NovaBanda(TTipoBanda::Titulo, QStringLiteral("Folha"), 54 * mm);
        TFigura& fundo =
            banda.NovaFigura(QStringLiteral("Fundo"), QRectF(0, 0, 85.6 * mm, 54 * mm));
        QImage imagem(1011, 638, QImage::Format_RGB32);
        imagem.fill(QColor(0, 90, 160));
        fundo.DefinirImagem(imagem);
        fundo.ManterProporcao = false;
        TMemo& nome =
            banda.NovoMemo(QStringLiteral("Nome"), QRectF(5 * mm, 30 * mm, 60 * mm, 6 * mm),
                           QStringLiteral("MARIA [DAS] DORES"));
        nome.Expressoes = false;
        nome.Quebrar = false;
        nome.FolgaX = nome.FolgaY = 0;
        nome.Fonte.Altura = std::round(9 * 96.0 / 72.0);
        nome.Fonte.Cor = Qt::white;
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(relatorio.PaginasPreparadas().size(), size_t(1));
        const TPaginaPreparada& folha = relatorio.PaginasPreparadas().front();
        QCOMPARE(folha.ItensDe(QStringLiteral("Fundo")).front()->Area,
                 QRectF(0, 0, 85.6 * mm, 54 * mm));
        QCOMPARE(folha.TextoDe(QStringLiteral("Nome")), QStringLiteral("MARIA [DAS] DORES"));
        QCOMPARE(folha.ItensDe(QStringLiteral("Nome")).front()->Fonte.Cor, QColor(Qt::white));
    }

    void cabecalhoERodapeNaPrimeiraENaUltima_data() {
        QTest::addColumn<bool>("naPrimeira");
        QTest::addColumn<bool>("naUltima");
        QTest::addColumn<QString>("cabecalhos"); // pages with a header, then with a footer
        QTest::addColumn<QString>("rodapes");
        QTest::newRow("em todas") << true << true << "123"
                                  << "123";
        QTest::newRow("nao na primeira") << false << true << "23"
                                         << "23";
        QTest::newRow("nao na ultima") << true << false << "123"
                                       << "12";
    }
    void cabecalhoERodapeNaPrimeiraENaUltima() {
        QFETCH(bool, naPrimeira);
        QFETCH(bool, naUltima);
        QFETCH(QString, cabecalhos);
        QFETCH(QString, rodapes);
        TRelatorio relatorio;
        relatorio.AdicionarConjunto(Lista(120));
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        TBanda& cabecalho = pagina.NovaBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("C"), 20);
        cabecalho.NaPrimeiraPagina = naPrimeira;
        cabecalho.NovoMemo(QStringLiteral("Cabeca"), QRectF(0, 0, 200, 20),
                           QStringLiteral("[Page#]"));
        TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("D"), 20);
        dados.Conjunto = QStringLiteral("Lista");
        TMemo& celula = dados.NovoMemo(QStringLiteral("Celula"), QRectF(0, 0, 200, 20));
        celula.Conjunto = QStringLiteral("Lista");
        celula.Campo = QStringLiteral("c0");
        TBanda& rodape = pagina.NovaBanda(TTipoBanda::RodapePagina, QStringLiteral("R"), 20);
        rodape.NaPrimeiraPagina = naPrimeira;
        rodape.NaUltimaPagina = naUltima;
        rodape.NovoMemo(QStringLiteral("Pe"), QRectF(0, 0, 200, 20), QStringLiteral("[Page#]"));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        QCOMPARE(relatorio.PaginasPreparadas().size(), size_t(3));
        QString comCabecalho, comRodape;
        for (const TPaginaPreparada& p : relatorio.PaginasPreparadas()) {
            comCabecalho += p.TextoDe(QStringLiteral("Cabeca"));
            comRodape += p.TextoDe(QStringLiteral("Pe"));
        }
        QCOMPARE(comCabecalho, cabecalhos);
        QCOMPARE(comRodape, rodapes);
    }

    void bandaFilhaSegueAMae() {
        TRelatorio relatorio;
        relatorio.AdicionarConjunto(Lista(3));
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("D"), 20);
        dados.Conjunto = QStringLiteral("Lista");
        dados.Filha = QStringLiteral("Detalhe");
        TMemo& celula = dados.NovoMemo(QStringLiteral("Celula"), QRectF(0, 0, 200, 20));
        celula.Conjunto = QStringLiteral("Lista");
        celula.Campo = QStringLiteral("c0");
        TBanda& filha = pagina.NovaBanda(TTipoBanda::Filha, QStringLiteral("Detalhe"), 20);
        filha.Filha = QStringLiteral("D"); // a cycle back to the master must not loop
        filha.NovoMemo(QStringLiteral("Nota"), QRectF(0, 0, 200, 20),
                       QStringLiteral("nota [Line#]"));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const TPaginaPreparada& p = Unica(relatorio);
        QCOMPARE(p.Textos(),
                 (QStringList{"linha 1", "nota 1", "linha 2", "nota 2", "linha 3", "nota 3"}));
    }

    void linhasEFormas() {
        TRelatorio relatorio;
        TBanda& banda =
            relatorio.NovaPagina().NovaBanda(TTipoBanda::Titulo, QStringLiteral("T"), 100);
        TLinhaRelatorio& linha =
            banda.NovaLinha(QStringLiteral("Subindo"), QRectF(10, 90, 100, -80));
        linha.Moldura.Largura = 2;
        linha.Moldura.Cor = Qt::red;
        TForma& elipse =
            banda.NovaForma(QStringLiteral("Elipse"), QRectF(0, 0, 50, 30), TTipoForma::Elipse);
        elipse.Fundo = Qt::yellow;
        banda.NovaForma(QStringLiteral("Losango"), QRectF(60, 0, 40, 40), TTipoForma::Losango);
        QVERIFY(relatorio.Preparar());
        const TPaginaPreparada& p = Unica(relatorio);
        const double m = 10 * UnidadesPorMm;
        const TItemPreparado* reta = p.ItensDe(QStringLiteral("Subindo")).front();
        QCOMPARE(reta->Tipo, TTipoItem::Linha);
        QCOMPARE(reta->Linha, QLineF(m + 10, m + 90, m + 110, m + 10));
        QCOMPARE(reta->Cor, QColor(Qt::red));
        QCOMPARE(reta->Espessura, 2.0);
        const TItemPreparado* oval = p.ItensDe(QStringLiteral("Elipse")).front();
        QCOMPARE(oval->Tipo, TTipoItem::Elipse);
        QCOMPARE(oval->Fundo, QColor(Qt::yellow));
        QCOMPARE(p.ItensDe(QStringLiteral("Losango")).front()->Pontos.size(), 4);
    }

    void orientacaoEmCodigoViraOPapel() {
        TPaginaRelatorio pagina;
        pagina.DefinirOrientacao(TOrientacao::Paisagem);
        QCOMPARE(pagina.LarguraMm, 297.0);
        QCOMPARE(pagina.AlturaMm, 210.0);
        pagina.DefinirOrientacao(TOrientacao::Retrato);
        QCOMPARE(pagina.LarguraMm, 210.0);
        // A card sheet keeps its size: orientation set first, paper after.
        pagina.DefinirPapel(85.6, 54);
        QCOMPARE(pagina.LarguraMm, 85.6);
    }

    // A list built in code: header on every page, cells of a row grow together to the
    // tallest, long texts wrap inside their column.
    void listaMontadaEmCodigo() {
        TRelatorio relatorio;
        relatorio.DuploPasso = true;
        auto lista = Lista(60);
        lista->Definir(
            4, QStringLiteral("c0"),
            QStringLiteral("uma célula com um texto comprido que não cabe em uma linha"));
        relatorio.AdicionarConjunto(lista);
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        TBanda& cabecalho = pagina.NovaBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("C"), 30);
        TMemo& titulo = cabecalho.NovoMemo(QStringLiteral("Titulo"), QRectF(0, 0, 400, 24),
                                           QStringLiteral("Lista [de teste]"));
        titulo.Expressoes = false;
        TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("D"), 18);
        dados.Conjunto = QStringLiteral("lista");
        dados.Esticar = true;
        for (int c = 0; c < 2; ++c) {
            TMemo& celula =
                dados.NovoMemo(QStringLiteral("C%1").arg(c), QRectF(c * 150, 0, 150, 18));
            celula.Conjunto = QStringLiteral("Lista");
            celula.Campo = c == 0 ? QStringLiteral("n") : QStringLiteral("c0");
            celula.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 8);
            celula.Esticar = TEsticar::Maxima;
            celula.Moldura.Base = true;
        }
        TBanda& rodape = pagina.NovaBanda(TTipoBanda::RodapePagina, QStringLiteral("R"), 20);
        rodape.NovoMemo(QStringLiteral("Pagina"), QRectF(0, 2, 400, 18),
                        QStringLiteral("Página [Page#] de [TotalPages#]"));
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const auto& paginas = relatorio.PaginasPreparadas();
        QCOMPARE(paginas.size(), size_t(2));
        for (const TPaginaPreparada& p : paginas) {
            QCOMPARE(p.TextoDe(QStringLiteral("Titulo")), QStringLiteral("Lista [de teste]"));
            QCOMPARE(p.TextoDe(QStringLiteral("Pagina")),
                     QStringLiteral("Página %1 de 2").arg(p.Numero));
        }
        const TPaginaPreparada& primeira = paginas.front();
        QVERIFY(TextosDe(primeira, QStringLiteral("C1")).size() > 1);
        // Row 5 wraps in the second column; the first column's cell grows with it, so both
        // bottom borders are at the same height, below the wrapped text.
        const TItemPreparado* longa = primeira.Procurar(QStringLiteral("uma célula"));
        QVERIFY(longa);
        QVERIFY(longa->Area.right() <= 10 * UnidadesPorMm + 300);
        const auto borda = [&](const QString& ANome, double ADepois) {
            for (const TItemPreparado* item : primeira.ItensDe(ANome))
                if (item->Tipo == TTipoItem::Linha && item->Linha.y1() > ADepois)
                    return item->Linha.y1();
            return -1.0;
        };
        const double bordaLonga = borda(QStringLiteral("C1"), longa->Area.top());
        QVERIFY(bordaLonga > longa->Area.bottom() + AlturaLinha(longa->Fonte));
        QCOMPARE(borda(QStringLiteral("C0"), longa->Area.top()), bordaLonga);
    }
};

QTEST_MAIN(TTesteMontagem)
#include "tRelatorioMontagem.moc"
