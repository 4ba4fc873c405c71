// Print output: which texts print as real text, the report pages built for each sheet and
// the size limits of the sheet pictures.

#include "designer/uGraficaDados.h"
#include "designer/uGraficaEmissao.h"
#include "tests/designer/uApoioGrafica.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

namespace {

// The date is fixed, so any text that depends on the current day comes out the same whenever the
// tests run. The member data comes from the socio.json fixture.
std::shared_ptr<IDadosGrafica> Dados() {
    TEntidade entidade;
    entidade.Nome = QStringLiteral("Associação de Teste");
    return std::make_shared<TDadosGrafica>(LerJson(LerFixture(QStringLiteral("socio.json"))),
                                           entidade, QByteArray(), false, QDate(2026, 3, 5));
}

// Builds one element as the model's JSON. Position and size are fractions of the face, not
// millimetres: x 0.1 on a 50 mm face is 5 mm. A call without AEstilo passes a null TJson, which is
// replaced by an empty object so that "estilo" is an object in every case.
TJson Caixa(const char* ATipo, double x, double y, double w, double h, TJson AEstilo = {},
            const char* AConteudo = "texto") {
    return TJson{{"tipo", ATipo},
                 {"x", x},
                 {"y", y},
                 {"largura", w},
                 {"altura", h},
                 {"conteudo", AConteudo},
                 {"estilo", AEstilo.is_object() ? AEstilo : TJson::object()}};
}

// Goes through text on purpose: the document is dumped and handed to TModeloGrafico as a string,
// so the tests use the same parsing constructor as the fixtures. Only the front has elements.
std::unique_ptr<TModeloGrafico> Modelo(double ALargura, double AAltura, const TJson& AFrente,
                                       const char* ATipo = "fichaMatricula") {
    const TJson documento = {{"tipo", ATipo},
                             {"pagina", {{"larguraMm", ALargura}, {"alturaMm", AAltura}}},
                             {"elementosFrente", AFrente}};
    return std::make_unique<TModeloGrafico>(QStringLiteral("x"),
                                            QString::fromStdString(documento.dump()));
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. The slots share one painter and its data, while each builds its own model
// and emitter.
class TTesteGraficaEmissao : public QObject {
    Q_OBJECT

    TAcervo FAcervo;
    // Must stay declared after FAcervo, whose address it takes: members are built in this order
    // and destroyed in reverse, so the pointer is valid for the painter's whole life.
    TPintor FPintor{Dados(), &FAcervo};

private slots:
    // The first element (a text at the top left) prints as real text or not, depending on
    // itself and on what is drawn after it.
    void textosVivos_data() {
        QTest::addColumn<QString>("primeiro"); // estilo of the text element
        QTest::addColumn<QString>("depois");   // a later element, JSON; empty: none
        QTest::addColumn<bool>("vivo");
        QTest::newRow("sozinho") << "{}"
                                 << "" << true;
        // Even 0.99 is enough to lose real text; there is no tolerance below full opacity.
        QTest::newRow("translúcido") << R"({"opacity":0.99})"
                                     << "" << false;
        QTest::newRow("girado") << R"({"rotacaoGraus":90})"
                                << "" << false;
        // Spans 0.1 to 0.6 both ways, so it overlaps the text's box (0 to 0.6 by 0 to 0.3). A half
        // transparent fill counts as covering.
        QTest::newRow("sob retângulo com fundo")
            << "{}"
            << R"({"tipo":"retangulo","x":0.1,"y":0.1,"largura":0.5,"altura":0.5,"estilo":{"background":"#FFFFFF","opacity":0.5}})"
            << false;
        // Same place as the row above but without a fill: the text stays live although the border
        // runs through its box.
        QTest::newRow("sob retângulo vazado")
            << "{}"
            << R"({"tipo":"retangulo","x":0.1,"y":0.1,"largura":0.5,"altura":0.5,"estilo":{"borderColor":"#000000","borderWidth":1}})"
            << true;
        QTest::newRow("sob retângulo com fundo transparente")
            << "{}"
            << R"({"tipo":"retangulo","x":0,"y":0,"largura":1,"altura":1,"estilo":{"background":"transparent"}})"
            << true;
        QTest::newRow("sob linha")
            << "{}"
            << R"({"tipo":"linha","x":0,"y":0.1,"largura":1,"altura":0.01})" << false;
        // At y 0.9 the line is clear of the text's box, which ends at 0.3, so being drawn later is
        // not enough by itself.
        QTest::newRow("linha longe")
            << "{}"
            << R"({"tipo":"linha","x":0,"y":0.9,"largura":1,"altura":0.01})" << true;
        QTest::newRow("sob foto")
            << "{}"
            << R"({"tipo":"fotoSocio","x":0.3,"y":0,"largura":0.2,"altura":0.2})" << false;
        QTest::newRow("sob texto sem fundo")
            << "{}"
            << R"({"tipo":"texto","x":0,"y":0,"largura":1,"altura":1,"conteudo":"x"})" << true;
        QTest::newRow("sob campo com fundo")
            << "{}"
            << R"({"tipo":"campo","x":0,"y":0,"largura":1,"altura":1,"estilo":{"background":"#EEEEEE"}})"
            << false;
        // No background here: the raised title alone makes a later field count as covering.
        QTest::newRow("sob campo com título")
            << "{}"
            << R"({"tipo":"campo","x":0,"y":0,"largura":1,"altura":1,"estilo":{"tituloSuspenso":true}})"
            << false;
        // The only row with its own zIndex. At -1 the rectangle is drawn before the text, so its
        // opaque fill covers nothing, even though it comes second in the array.
        QTest::newRow("sobre retângulo com fundo")
            << "{}"
            << R"({"tipo":"retangulo","zIndex":-1,"x":0,"y":0,"largura":1,"altura":1,"estilo":{"background":"#000000"}})"
            << true;
    }
    void textosVivos() {
        QFETCH(QString, primeiro);
        QFETCH(QString, depois);
        QFETCH(bool, vivo);
        TJson estilo = JsonLerObjeto(primeiro.toUtf8());
        estilo["fontSize"] = 10;
        TJson frente = TJson::array({Caixa("texto", 0, 0, 0.6, 0.3, estilo, "Texto")});
        frente[0]["zIndex"] = 0;
        if (!depois.isEmpty()) {
            TJson outro = JsonLerObjeto(depois.toUtf8());
            // The text has zIndex 0, so 1 puts the other element on top unless the row chose its
            // own order.
            if (!outro.contains("zIndex"))
                outro["zIndex"] = 1;
            frente.push_back(outro);
        }
        const auto modelo = Modelo(50, 30, frente);
        const std::vector<const TElemento*> vivos =
            TEmissorGrafica::TextosVivos(FPintor, *modelo, TFace::fcFrente);
        // GetFace keeps the order of the JSON array, so the text is first even in the row whose
        // rectangle has zIndex -1.
        const TElemento* texto = modelo->GetFace(TFace::fcFrente).front().get();
        // Compared by address, and by membership instead of count, since the later element may be
        // a live text as well.
        QCOMPARE(std::find(vivos.begin(), vivos.end(), texto) != vivos.end(), vivo);
    }

    // The word has 15 letters at 10 pt in a box of 0.2 × 50 = 10 mm, so it can't fit and is left
    // out. The field has room and stays live in spite of its raised title and its rotacaoGraus, a
    // style that does rule out a text element.
    void textosQueTransbordam() {
        const auto modelo = Modelo(
            50, 30,
            TJson::array({Caixa("texto", 0, 0, 0.2, 0.3, {{"fontSize", 10}}, "Paralelepipedal"),
                          Caixa("campo", 0, 0.5, 0.9, 0.3,
                                {{"fontSize", 10}, {"tituloSuspenso", true}, {"rotacaoGraus", 90}},
                                "{{nome}}")}));
        const std::vector<const TElemento*> vivos =
            TEmissorGrafica::TextosVivos(FPintor, *modelo, TFace::fcFrente);
        QCOMPARE(vivos.size(), size_t(1));
        QCOMPARE(vivos.front(), modelo->GetFace(TFace::fcFrente)[1].get());
    }

    // A card: one A4 page with the sheet's picture at 300 dpi and the live texts over it, at
    // their exact heights and on the picture's baselines.
    void cartao() {
        const TModeloGrafico modelo(QStringLiteral("carteirinha_padrao"),
                                    LerFixture(QStringLiteral("carteirinha_oficial.json")));
        TEmissorGrafica emissor;
        emissor.Preparar(modelo, FPintor, QStringLiteral("Carteirinha - Ana Souza"));
        const TRelatorio& relatorio = emissor.Relatorio();
        QCOMPARE(relatorio.Nome, QStringLiteral("Carteirinha - Ana Souza"));
        QCOMPARE(relatorio.Impressora, QStringLiteral("Default"));
        QCOMPARE(relatorio.PaginasPreparadas().size(), size_t(1));
        const TPaginaPreparada& pagina = relatorio.PaginasPreparadas().front();
        QCOMPARE(pagina.LarguraMm, 210.0);
        QCOMPARE(pagina.AlturaMm, 297.0);
        const std::vector<const TItemPreparado*> arte = pagina.ItensDe(QStringLiteral("Arte"));
        QCOMPARE(arte.size(), size_t(1));
        // 210 / 25.4 × 300 = 2480.3 and 297 / 25.4 × 300 = 3507.9, each rounded to the nearest
        // pixel.
        QCOMPARE(arte.front()->Imagem.size(), QSize(2480, 3508));
        QCOMPARE(arte.front()->Area, QRectF(0, 0, 210 * UnidadesPorMm, 297 * UnidadesPorMm));

        const TElemento& nome = *modelo.GetFace(TFace::fcFrente)[1];
        // Laid out in millimetres from the corner of the 95 × 54 mm face. The page sets that face
        // 2 mm in from the left and top, hence the 2 added to X and Y below.
        const QList<TTrecho> trechos = FPintor.Trechos(nome, QRectF(0, 0, 95, 54));
        const TTrecho& ana = trechos.front();
        QCOMPARE(ana.Texto, QStringLiteral("Ana"));
        const TItemPreparado* item = pagina.Procurar(QStringLiteral("Ana"));
        QVERIFY(item != nullptr);
        QVERIFY(item->Fonte.Exata);
        QCOMPARE(item->Fonte.Familia, QStringLiteral("Roboto"));
        // Points to units of 1/96 inch: 7 pt gives 9.33, not rounded to a whole number.
        QCOMPARE(item->Fonte.Altura, 7 * 96.0 / 72);
        // The baseline is the top of the piece plus the font's ascent, in millimetres before the
        // conversion.
        const double base =
            (2 + ana.Y + FPintor.Diagramador().Medidor().Ascendente(ana.Fonte)) * UnidadesPorMm;
        QVERIFY2(std::abs(item->Base - base) < 0.01,
                 qPrintable(QString::number(item->Base - base)));
        QVERIFY(std::abs(item->Area.left() - (2 + ana.X) * UnidadesPorMm) < 0.01);
        QCOMPARE(item->Fonte.Cor, QColor(Qt::black));
        // The caption prints too; the back's text sits on the back face, 113 mm across.
        QVERIFY(pagina.Procurar(QStringLiteral("Nome")) != nullptr);
        // The front face ends at 2 + 95 = 97 mm, so an item beyond 113 mm can only belong to the
        // back.
        const TItemPreparado* pessoal = pagina.Procurar(QStringLiteral("Documento"));
        QVERIFY(pessoal != nullptr);
        QVERIFY(pessoal->Fonte.Italico);
        QVERIFY(pessoal->Area.left() > 113 * UnidadesPorMm);

        // Preparing again starts over.
        emissor.Preparar(modelo, FPintor, QStringLiteral("De novo"));
        // Read again through the emitter, because pagina and item point into the pages of the
        // first run.
        QCOMPARE(emissor.Relatorio().Paginas().size(), size_t(1));
        QCOMPARE(emissor.Relatorio().PaginasPreparadas().size(), size_t(1));
    }

    // A landscape A4 form on a portrait sheet: the texts shrink with the face.
    void fichaDeitada() {
        const auto modelo = Modelo(
            297, 210,
            TJson::array({Caixa("texto", 0.1, 0.1, 0.5, 0.2, {{"fontSize", 20}}, "Grande")}));
        TEmissorGrafica emissor;
        emissor.Preparar(*modelo, FPintor, QStringLiteral("Ficha"));
        const TPaginaPreparada& pagina = emissor.Relatorio().PaginasPreparadas().front();
        QCOMPARE(pagina.LarguraMm, 210.0);
        QCOMPARE(pagina.AlturaMm, 297.0);
        const TItemPreparado* item = pagina.Procurar(QStringLiteral("Grande"));
        QVERIFY(item != nullptr);
        // The width goes from 297 to 210 mm and the height from 210 to 148.5 mm, half the sheet.
        // The font takes the geometric mean of both ratios, √0.5 ≈ 0.707, so 20 pt becomes 26.67 ×
        // 0.707 ≈ 18.86.
        const double escala = std::sqrt(210.0 / 297 * 148.5 / 210);
        QVERIFY(std::abs(item->Fonte.Altura - 20 * 96.0 / 72 * escala) < 1e-9);
        // The left edge follows the shrunk width: 0.1 × 210 = 21 mm, where the full size form
        // would give 29.7 mm.
        QVERIFY(item->Area.left() < 210 * 0.1 * UnidadesPorMm + 4);
        QCOMPARE(pagina.ItensDe(QStringLiteral("Arte")).front()->Imagem.size(), QSize(2480, 3508));
    }

    void tamanhos_data() {
        QTest::addColumn<double>("largura");
        QTest::addColumn<double>("altura");
        QTest::addColumn<QSize>("pixels"); // empty: too large
        // 95 mm gives 1122.05 and 54 mm gives 637.8 pixels, so sizes round to nearest instead of
        // being cut.
        QTest::newRow("cartão") << 95.0 << 54.0 << QSize(1122, 638);
        QTest::newRow("A4") << 210.0 << 297.0 << QSize(2480, 3508);
        QTest::newRow("A3") << 297.0 << 420.0 << QSize(3508, 4961);
        // A3 passes in both orientations, so the limit is not a fixed width and height.
        QTest::newRow("A3 deitada") << 420.0 << 297.0 << QSize(4961, 3508);
        QTest::newRow("maior que A3") << 300.0 << 421.0 << QSize();
        QTest::newRow("um metro") << 1000.0 << 1000.0 << QSize();
    }
    void tamanhos() {
        QFETCH(double, largura);
        QFETCH(double, altura);
        QFETCH(QSize, pixels);
        // A default QSize counts as empty, which marks the rows that must throw.
        if (pixels.isEmpty()) {
            try {
                PixelsDaFolha(largura, altura);
                QFAIL("no error");
            } catch (const EModelo& erro) {
                QVERIFY2(erro.Mensagem().contains(QStringLiteral("grande demais")),
                         qPrintable(erro.Mensagem()));
            }
        } else {
            QCOMPARE(PixelsDaFolha(largura, altura), pixels);
        }
    }

    void faceA300Dpi() {
        const TModeloGrafico modelo(QStringLiteral("x"),
                                    LerFixture(QStringLiteral("carteirinha_oficial.json")));
        const QImage frente = ImagemDaFace(FPintor, modelo, TFace::fcFrente);
        QCOMPARE(frente.size(), QSize(1122, 638));
        // 300 dots per inch / 0.0254 = 11811.02 dots per metre, which QImage stores as a whole
        // number.
        QCOMPARE(frente.dotsPerMeterX(), 11811);
        QCOMPARE(frente.pixelColor(500, 20), QColor(0x0B, 0x4F, 0x6C)); // the top band
    }

    // A sheet whose picture would pass the limit is refused with a clear message, and nothing
    // is left prepared.
    void folhaGrandeDemais() {
        const auto modelo = Modelo(600, 600, TJson::array({Caixa("texto", 0, 0, 1, 1)}));
        TEmissorGrafica emissor;
        try {
            emissor.Preparar(*modelo, FPintor, QStringLiteral("Enorme"));
            QFAIL("no error");
        } catch (const EModelo& erro) {
            // The message opens with a general sentence, and the reason with the sheet's size
            // follows on the next line.
            QVERIFY2(erro.Mensagem().startsWith(
                         QStringLiteral("Não foi possível montar o documento.\n")),
                     qPrintable(erro.Mensagem()));
            QVERIFY(erro.Mensagem().contains(QStringLiteral("600 × 600 mm")));
        }
        QVERIFY(emissor.Relatorio().PaginasPreparadas().empty());
        // Drawing a single face has to refuse the same size on its own, without going through
        // Preparar.
        try {
            ImagemDaFace(FPintor, *modelo, TFace::fcFrente);
            QFAIL("no error");
        } catch (const EModelo&) {
        }
    }
};

// Creates the application object before the test object, so the painter member is built with Qt
// already running. The .moc include is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TTesteGraficaEmissao)
#include "tGraficaEmissao.moc"
