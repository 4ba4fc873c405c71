// Drawing of designs, compared pixel by pixel on small faces, and the sheets they print on.

#include "designer/uGraficaDados.h"
#include "designer/uGraficaDesenho.h"
#include "tests/designer/uApoioGrafica.h"

#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// One point in millimetres, about 0.353. Font sizes, border widths and corner radii are given in
// points while faces are drawn in millimetres, so the expected values are converted with it.
constexpr double Pt = 25.4 / 72;

// A member with just the fields these tests print, an empty entity, no photo and a fixed date, so
// no drawing depends on the day it is made.
std::shared_ptr<IDadosGrafica> Dados() {
    return std::make_shared<TDadosGrafica>(
        TJson{{"nome", "Ana Souza"}, {"matricula", "0042"}, {"cpf", "12345678901"}}, TEntidade(),
        QByteArray(), false, QDate(2026, 3, 5));
}

// A design of the given page and front elements.
std::unique_ptr<TModeloGrafico> Modelo(double ALargura, double AAltura,
                                       const std::vector<TJson>& AFrente,
                                       TJson APagina = TJson::object(),
                                       const char* ATipo = "fichaMatricula") {
    // Written after the page was passed in, so these sizes replace any that the caller put in it.
    APagina["larguraMm"] = ALargura;
    APagina["alturaMm"] = AAltura;
    // Starting from an explicit array keeps an empty front a list, not a null.
    TJson frente = TJson::array();
    for (const TJson& e : AFrente)
        frente.push_back(e);
    const TJson documento = {
        {"tipo", ATipo}, {"pagina", std::move(APagina)}, {"elementosFrente", std::move(frente)}};
    // The design goes through text and the normal constructor, so the elements drawn have been
    // normalised like those of a stored design.
    return std::make_unique<TModeloGrafico>(QStringLiteral("x"),
                                            QString::fromStdString(documento.dump()));
}

// Position and size are fractions of the face, not millimetres: 0.25 on a face 20 mm wide is 5 mm.
// The default style is a null TJson, which is turned into an empty object below.
TJson Caixa(const char* ATipo, double x, double y, double w, double h, TJson AEstilo = {},
            const char* AConteudo = "") {
    return TJson{{"tipo", ATipo},
                 {"x", x},
                 {"y", y},
                 {"largura", w},
                 {"altura", h},
                 {"conteudo", AConteudo},
                 {"estilo", AEstilo.is_object() ? AEstilo : TJson::object()}};
}

// Keeps the scale next to the picture, so that tests can name points in millimetres whatever the
// resolution.
struct TQuadro {
    QImage Imagem;
    double PorMm;
    // The pixel at a point given in mm.
    QColor Em(double AX, double AY) const {
        // Truncates to the pixel that holds the point: at 20 pixels per mm, (5, 2) reads pixel
        // (100, 40). The point has to lie inside the image, since outside it pixelColor gives an
        // invalid colour.
        return Imagem.pixelColor(int(AX * PorMm), int(AY * PorMm));
    }
};

// Draws one face alone, filling an image of its exact size. ASemTexto, when given, names the
// elements whose text is left out.
TQuadro Desenhar(TPintor& APintor, const TModeloGrafico& AModelo, double APorMm,
                 TFace AFace = TFace::fcFrente, const TPintor::TSemTexto* ASemTexto = nullptr) {
    QImage imagem(int(std::lround(AModelo.LarguraMm() * APorMm)),
                  int(std::lround(AModelo.AlturaMm() * APorMm)), QImage::Format_RGB32);
    // Magenta is used by no design here, so a spot the face fails to cover cannot pass for white
    // paper.
    imagem.fill(Qt::magenta);
    QPainter pincel(&imagem);
    TPintor::Preparar(pincel);
    // From here on one painter unit is one millimetre, so the face can be given its size straight
    // from the model.
    pincel.scale(APorMm, APorMm);
    APintor.Face(pincel, AModelo, AFace, QRectF(0, 0, AModelo.LarguraMm(), AModelo.AlturaMm()),
                 ASemTexto);
    // Painting has to be finished before the image is copied into the result.
    pincel.end();
    return {imagem, APorMm};
}

// Like Desenhar, but the image is the size of a sheet and Folha places the faces on it, with their
// marks.
TQuadro DesenharFolha(TPintor& APintor, const TModeloGrafico& AModelo, const TFolha& AFolha,
                      double APorMm) {
    QImage imagem(int(std::lround(AFolha.Largura * APorMm)),
                  int(std::lround(AFolha.Altura * APorMm)), QImage::Format_RGB32);
    imagem.fill(Qt::magenta);
    QPainter pincel(&imagem);
    TPintor::Preparar(pincel);
    pincel.scale(APorMm, APorMm);
    APintor.Folha(pincel, AModelo, AFolha);
    pincel.end();
    return {imagem, APorMm};
}

// Compares each channel by itself and ignores alpha. The tolerance of 12 absorbs smoothed edges
// and rounding, but it is too wide to tell pale tints apart; placeholders passes a smaller one.
bool Perto(const QColor& A, const QColor& B, int ATolerancia = 12) {
    return std::abs(A.red() - B.red()) <= ATolerancia &&
           std::abs(A.green() - B.green()) <= ATolerancia &&
           std::abs(A.blue() - B.blue()) <= ATolerancia;
}

QString Nome(const QColor& ACor) {
    return ACor.name();
}

// The box around every pixel darker than mid grey, in mm.
QRectF Escuro(const TQuadro& AQuadro) {
    // The corners start reversed, so the first dark pixel sets all four; x1 stays at -1 when there
    // is none, and the result is then a null rectangle. Pure red, green, blue and the magenta
    // filling all have a grey below 128 and count as dark, so this only finds ink on white or pale
    // faces.
    int x0 = AQuadro.Imagem.width(), y0 = AQuadro.Imagem.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < AQuadro.Imagem.height(); ++y)
        for (int x = 0; x < AQuadro.Imagem.width(); ++x)
            if (qGray(AQuadro.Imagem.pixel(x, y)) < 128) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    // The last dark pixel belongs to the box, hence the + 1: 14 rows at 40 pixels per mm measure
    // 14 / 40 = 0.35 mm, not 13 / 40.
    return QRectF(x0 / AQuadro.PorMm, y0 / AQuadro.PorMm, (x1 + 1 - x0) / AQuadro.PorMm,
                  (y1 + 1 - y0) / AQuadro.PorMm);
}

} // namespace

// The tests share one painter and one picture store, filled once by initTestCase; a test that
// needs other pictures builds its own store. Most draw a small design and read single pixels,
// choosing points well away from edges so that smoothing does not decide the result.
class TTesteGraficaDesenho : public QObject {
    Q_OBJECT

    TAcervo FAcervo;
    // The painter is given the address of FAcervo, so the store has to stay declared before it:
    // members are created in that order and destroyed in reverse.
    TPintor FPintor{Dados(), &FAcervo};

private slots:
    // Runs once before the first test. As the later checks read it, "duas" is twice as wide as
    // high, red on the left and blue on the right; "quebrada" is stored but cannot be decoded as a
    // picture.
    void initTestCase() {
        FAcervo.Incluir(QStringLiteral("duas"), Colunas({Qt::red, Qt::blue}, 10, 10));
        FAcervo.Incluir(QStringLiteral("quebrada"), QByteArray("não é imagem"));
    }

    void cor_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<double>("opacidade");
        // Written as alpha, red, green, blue, where a plain 0 means no colour at all.
        QTest::addColumn<uint>("cor");
        QTest::newRow("vermelho") << "#FF0000" << 1.0 << 0xFFFF0000u;
        // Half opacity is 127.5 of 255, which becomes 128, hex 80.
        QTest::newRow("sem cerquilha, meia opacidade") << "FF0000" << 0.5 << 0x80FF0000u;
        QTest::newRow("três dígitos") << "#FFF" << 1.0 << 0xFFFFFFFFu;
        // Each of three digits is doubled: 1, a, 3 become 11, AA, 33.
        QTest::newRow("três dígitos mistos") << "#1a3" << 1.0 << 0xFF11AA33u;
        QTest::newRow("transparente") << "transparent" << 1.0 << 0u;
        QTest::newRow("vazio") << "" << 1.0 << 0u;
        QTest::newRow("sete dígitos") << "#1234567" << 1.0 << 0u;
        QTest::newRow("dois dígitos") << "#FF" << 1.0 << 0u;
        QTest::newRow("não hexadecimal") << "#GGGGGG" << 1.0 << 0u;
        // Opacity 0 still gives an alpha of 1. With pure black a zero alpha would make the whole
        // value 0, which already means no colour.
        QTest::newRow("opacidade zero ainda pinta") << "#FF0000" << 0.0 << 0x01FF0000u;
        QTest::newRow("opacidade acima de um") << "#000000" << 3.0 << 0xFF000000u;
        QTest::newRow("metade exata arredonda ao par") << "#000000" << 0.5 << 0x80000000u;
    }
    void cor() {
        QFETCH(QString, hex);
        QFETCH(double, opacidade);
        QFETCH(uint, cor);
        QCOMPARE(TPintor::Cor(hex, opacidade), QRgb(cor));
        // Visivel sees only the text, so it has to agree with Cor at any opacity; the row with
        // opacity 0 passes because its alpha is 1.
        QCOMPARE(TPintor::Visivel(hex), cor != 0);
    }

    // A value that is not a colour falls back to the key's default; "no colour" stays none.
    void corDoEstilo_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<uint>("cor");
        // What happens to an unreadable colour depends on the key: text turns black, a page
        // background white, and a fill is left out.
        QTest::newRow("texto ilegível fica preto") << "color"
                                                   << "azul" << 0xFF000000u;
        // "transparent" is a legible value, so the default black must not replace it.
        QTest::newRow("texto transparente") << "color"
                                            << "transparent" << 0u;
        QTest::newRow("fundo ilegível fica sem") << "background"
                                                 << "azul" << 0u;
        QTest::newRow("fundo de página ilegível fica branco") << "corFundo"
                                                              << "#12" << 0xFFFFFFFFu;
        QTest::newRow("legível") << "borderColor"
                                 << "#0B4F6C" << 0xFF0B4F6Cu;
    }
    void corDoEstilo() {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(uint, cor);
        // The style needs a name of its own here, because the attributes read from it in the next
        // line.
        const TJson estilo = {{chave.toStdString(), valor.toStdString()}};
        QCOMPARE(TPintor::CorDoEstilo(TAtributos::DeLeitura(estilo), chave, 1), QRgb(cor));
    }

    void area() {
        const TElemento e(Caixa("retangulo", 0.25, 0.5, 0.5, 0.25));
        // The fractions are scaled by the face and then shifted by its corner: x is 10 + 0.25 *
        // 100 = 35 and y is 20 + 0.5 * 40 = 40, with a size of 50 by 10.
        QCOMPARE(TPintor::Area(e, QRectF(10, 20, 100, 40)), QRectF(35, 40, 50, 10));
    }

    void retanguloArredondado() {
        // Only the fourth radius is 0, and the checks find the sharp corner at the bottom left, so
        // that is the corner the last entry stands for.
        const double raios[4] = {20 * Pt, 20 * Pt, 20 * Pt, 0};
        const QPainterPath caminho = RetanguloArredondado(QRectF(0, 0, 10, 4), raios);
        // 20 pt is more than half the 4 mm side: the corners are 2 mm.
        QVERIFY(!caminho.contains(QPointF(0.2, 0.2)));
        QVERIFY(caminho.contains(QPointF(2, 0.05)));
        QVERIFY(caminho.contains(QPointF(0.05, 2)));
        QVERIFY(!caminho.contains(QPointF(9.8, 0.2)));
        QVERIFY(caminho.contains(QPointF(0.05, 3.95))); // the sharp corner
        QCOMPARE(caminho.boundingRect(), QRectF(0, 0, 10, 4));
    }

    void fundoArredondado() {
        const auto modelo = Modelo(
            20, 10,
            {Caixa("retangulo", 0, 0, 0.5, 0.4, {{"background", "#FF0000"}, {"borderRadius", 20}})},
            {{"corFundo", "#00FF00"}});
        // The box covers 10 by 4 mm, and its 20 pt radius is again cut to 2 mm, half the shorter
        // side.
        const TQuadro q = Desenhar(FPintor, *modelo, 20);
        QVERIFY2(Perto(q.Em(0.1, 0.1), Qt::green), qPrintable(Nome(q.Em(0.1, 0.1))));
        // A close probe of the curve: (1, 0.2) lies 2.06 mm from the centre of the corner at (2,
        // 2), just outside the 2 mm, so the page still shows.
        QVERIFY(Perto(q.Em(1, 0.2), Qt::green));
        QVERIFY(Perto(q.Em(5, 2), Qt::red));
        QVERIFY(Perto(q.Em(2, 0.2), Qt::red));
        QVERIFY(Perto(q.Em(9.9, 3.9), Qt::green));
        QVERIFY(Perto(q.Em(12, 2), Qt::green));
    }

    void borda_data() {
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<double>("faixa"); // mm of border inside the box; 0: none
        // A border of 2 pt is about 0.71 mm wide, all of it inside the box.
        QTest::newRow("2 pt") << R"({"borderColor":"#000000","borderWidth":2})" << 2 * Pt;
        QTest::newRow("sem cor") << R"({"borderWidth":2})" << 0.0;
        // borderColor has no default to fall back on, so an unreadable colour means no border, not
        // a black one.
        QTest::newRow("cor ilegível é sem cor")
            << R"({"borderColor":"preto","borderWidth":2})" << 0.0;
        QTest::newRow("sem largura") << R"({"borderColor":"#000000"})" << 0.0;
    }
    void borda() {
        QFETCH(QString, estilo);
        QFETCH(double, faixa);
        const auto modelo =
            Modelo(20, 10, {Caixa("retangulo", 0.25, 0, 0.5, 1, JsonLerObjeto(estilo.toUtf8()))});
        // The box runs from 5 to 15 mm and is as tall as the face; reading at half height keeps
        // the top and bottom borders out of the probes.
        const TQuadro q = Desenhar(FPintor, *modelo, 20);
        QVERIFY(Perto(q.Em(4.8, 5), Qt::white)); // outside the box: the stroke lies inside
        QVERIFY(Perto(q.Em(10, 5), Qt::white));
        if (faixa > 0) {
            // Reads the middle of the band, about 5.35 mm; the next probe, 0.2 mm past its inner
            // edge, must be white again.
            QVERIFY2(Perto(q.Em(5 + faixa / 2, 5), Qt::black), qPrintable(Nome(q.Em(5.3, 5))));
            QVERIFY(Perto(q.Em(5 + faixa + 0.2, 5), Qt::white));
        } else {
            QVERIFY(Perto(q.Em(5.3, 5), Qt::white));
        }
    }

    // A field with a floating caption: a frame in the default colour and width, open where the
    // caption sits, and the caption's text.
    void tituloSuspenso() {
        const auto modelo = Modelo(20, 10,
                                   {Caixa("campo", 0.1, 0.2, 0.8, 0.6,
                                          {{"tituloSuspenso", true}, {"fontSize", 12}}, "{{uf}}")});
        const TElemento& e = *modelo->GetFace(TFace::fcFrente).front();
        // The caption is laid out by the painter's own layout object, so the expected positions
        // follow the fonts of the machine and are not fixed numbers. The rectangle is the
        // element's box in mm: 0.1 * 20 = 2, 0.2 * 10 = 2, 0.8 * 20 = 16 and 0.6 * 10 = 6.
        const TTrecho titulo = FPintor.Diagramador().MontarTitulo(e, QRectF(2, 2, 16, 6));
        QCOMPARE(titulo.Texto, QStringLiteral("UF"));
        const TQuadro q = Desenhar(FPintor, *modelo, 40);
        const QColor moldura(0x4F, 0x5F, 0xD5);
        // The frame starts half a caption below the top of the box, so that its upper edge passes
        // behind the caption. A caption 3 mm high would put the middle of that edge at 2 + 1.5 +
        // 0.35 = 3.85.
        const double topo = 2 + titulo.Altura / 2 + Pt; // middle of the 2 pt frame's top edge
        QVERIFY2(Perto(q.Em(2 + Pt, 5), moldura), qPrintable(Nome(q.Em(2 + Pt, 5))));
        QVERIFY2(Perto(q.Em(15, topo), moldura), qPrintable(Nome(q.Em(15, topo))));
        // The opening is wider than the text: half a millimetre before the first letter the frame
        // has already stopped.
        QVERIFY2(Perto(q.Em(titulo.X - 0.5, topo), Qt::white),
                 qPrintable(Nome(q.Em(titulo.X - 0.5, topo))));
        // The caption text is drawn, dark, inside its run.
        bool escuro = false;
        // Scans the caption's area in steps of 0.05 mm, two pixels at this scale. The frame colour
        // has a grey of about 107, so the limit of 100 keeps the frame itself from passing as
        // text.
        for (double x = titulo.X; x < titulo.X + titulo.Largura; x += 0.05)
            for (double y = titulo.Y; y < titulo.Y + titulo.Altura; y += 0.05)
                escuro = escuro || qGray(q.Em(x, y).rgb()) < 100;
        QVERIFY(escuro);
    }

    void ajusteDeImagem_data() {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QColor>("esquerdaEmCima"); // at (2.5, 1) mm of a 10 mm box
        QTest::addColumn<QColor>("direitaEmBaixo"); // at (7.5, 9)
        QTest::addColumn<QColor>("esquerdaNoMeio"); // at (2.5, 5)
        const QColor branco(Qt::white), vermelho(Qt::red), azul(Qt::blue);
        // Pale grey shown in place of an image that cannot be drawn, whether its address is
        // unknown or its bytes do not decode.
        const QColor espera(0xF1, 0xF3, 0xF4);
        // The picture is twice as wide as high, so fitted whole into the 10 mm square it is 5 mm
        // high and lies between 2.5 and 7.5: white at heights 1 and 9, red in the middle of the
        // left side.
        QTest::newRow("conter") << "conter"
                                << "duas" << branco << branco << vermelho;
        // Covering the square scales the picture to 20 by 10 and cuts both sides equally, so the
        // change from red to blue stays in the middle of the box.
        QTest::newRow("cobrir") << "cobrir"
                                << "duas" << vermelho << azul << vermelho;
        QTest::newRow("esticar") << "esticar"
                                 << "duas" << vermelho << azul << vermelho;
        // A fit value that is not known behaves like "conter" and does not drop the picture.
        QTest::newRow("desconhecido contém") << "encher"
                                             << "duas" << branco << branco << vermelho;
        QTest::newRow("sem imagem") << "conter"
                                    << "faltando" << espera << espera << espera;
        QTest::newRow("imagem ilegível") << "conter"
                                         << "quebrada" << espera << espera << espera;
    }
    void ajusteDeImagem() {
        QFETCH(QString, ajuste);
        QFETCH(QString, endereco);
        QFETCH(QColor, esquerdaEmCima);
        QFETCH(QColor, direitaEmBaixo);
        QFETCH(QColor, esquerdaNoMeio);
        const QByteArray conteudo = endereco.toUtf8();
        const auto modelo =
            Modelo(20, 10,
                   {Caixa("imagem", 0, 0, 0.5, 1, {{"ajusteImagem", ajuste.toStdString()}},
                          conteudo.constData())});
        const TQuadro q = Desenhar(FPintor, *modelo, 10);
        QVERIFY2(Perto(q.Em(2.5, 1), esquerdaEmCima), qPrintable(Nome(q.Em(2.5, 1))));
        QVERIFY2(Perto(q.Em(7.5, 9), direitaEmBaixo), qPrintable(Nome(q.Em(7.5, 9))));
        QVERIFY2(Perto(q.Em(2.5, 5), esquerdaNoMeio), qPrintable(Nome(q.Em(2.5, 5))));
        QVERIFY(Perto(q.Em(15, 5), Qt::white)); // nothing outside the box
    }

    void placeholders_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("logo") << "logo" << QColor(0xE8, 0xF0, 0xFE);
        QTest::newRow("foto") << "fotoSocio" << QColor(0xE3, 0xE7, 0xED);
        QTest::newRow("imagem") << "imagem" << QColor(0xF1, 0xF3, 0xF4);
    }
    void placeholders() {
        QFETCH(QString, tipo);
        QFETCH(QColor, cor);
        const QByteArray t = tipo.toLatin1();
        const auto modelo = Modelo(20, 10, {Caixa(t.constData(), 0, 0, 0.5, 1)});
        // An empty store with a painter of its own makes sure that no logo or photo is found,
        // whatever the shared store holds.
        TAcervo vazio;
        TPintor pintor(Dados(), &vazio);
        // The tolerance is 2 because the tints are close: the logo's and the image's differ by at
        // most 10 in a channel, which the usual 12 would accept as equal.
        QVERIFY(Perto(Desenhar(pintor, *modelo, 10).Em(5, 5), cor, 2));
    }

    void linha() {
        // The box is 50 mm long and 0.5 mm high, starting at y = 5. The bar takes its thickness
        // from borderWidth, not from the box: 1 pt, about 0.35 mm, centred on 5.25.
        const auto modelo = Modelo(60, 10,
                                   {Caixa("linha", 0, 0.5, 50.0 / 60, 0.05,
                                          {{"borderWidth", 1}, {"borderColor", "#000000"}})});
        const TQuadro q = Desenhar(FPintor, *modelo, 40);
        const QRectF barra = Escuro(q);
        QVERIFY2(std::abs(barra.height() - Pt) < 0.05, qPrintable(QString::number(barra.height())));
        QVERIFY(std::abs(barra.center().y() - 5.25) < 0.03);
        QVERIFY(std::abs(barra.left()) < 0.03);
        QVERIFY(std::abs(barra.right() - 50) < 0.03);
        // Taller than wide: a vertical bar.
        const auto vertical =
            Modelo(20, 20, {Caixa("linha", 0.25, 0, 0.01, 1, {{"borderColor", "#000000"}})});
        const QRectF v = Escuro(Desenhar(FPintor, *vertical, 40));
        QVERIFY(std::abs(v.width() - 0.5 * Pt) < 0.05);
        QVERIFY(std::abs(v.height() - 20) < 0.03);
    }

    void opacidade() {
        const auto modelo =
            Modelo(20, 10,
                   {Caixa("retangulo", 0, 0, 1, 1, {{"background", "#000000"}, {"opacity", 0.5}})});
        // Black at half opacity over the white page leaves about 127 in each channel.
        const QColor c = Desenhar(FPintor, *modelo, 10).Em(5, 5);
        QVERIFY2(std::abs(c.red() - 127) <= 2, qPrintable(Nome(c)));
    }

    void semTamanhoNaoDesenha() {
        // A box of zero width must draw nothing, although its 4 pt border on its own would leave a
        // visible stroke.
        const auto modelo = Modelo(
            20, 10,
            {Caixa("retangulo", 0.2, 0.2, 0, 0.5,
                   {{"background", "#000000"}, {"borderColor", "#000000"}, {"borderWidth", 4}})});
        QVERIFY(Escuro(Desenhar(FPintor, *modelo, 10)).isNull());
    }

    void textoExcluido() {
        const auto modelo =
            Modelo(40, 10, {Caixa("campo", 0, 0, 1, 1, {{"fontSize", 20}}, "{{nome}}")});
        // Shows first that the text is normally drawn; without this the empty result below would
        // prove nothing.
        QVERIFY(!Escuro(Desenhar(FPintor, *modelo, 10)).isNull());
        // The set holds pointers to elements owned by the model, so it is valid only while the
        // model lives and keeps them.
        const TPintor::TSemTexto sem{modelo->GetFace(TFace::fcFrente).front().get()};
        QVERIFY(Escuro(Desenhar(FPintor, *modelo, 10, TFace::fcFrente, &sem)).isNull());
    }

    // A quarter turn lays the text out along the tall box.
    void textoGirado() {
        const auto modelo =
            Modelo(20, 60,
                   {Caixa("texto", 0.25, 0, 0.5, 1, {{"fontSize", 20}, {"rotacaoGraus", 90}},
                          "Girado de lado")});
        const QRectF escuro = Escuro(Desenhar(FPintor, *modelo, 10));
        // The box is 10 mm wide and 60 high, and the ink must be more than three times as tall as
        // it is wide, which upright text in one line would not be.
        QVERIFY(escuro.height() > 3 * escuro.width());
        QVERIFY(QRectF(5, 0, 10, 60).contains(escuro));
    }

    void fundo_data() {
        QTest::addColumn<QString>("fundo");
        QTest::addColumn<QColor>("esquerda"); // at (5, 5) of a 20 x 10 face
        QTest::addColumn<QColor>("direita");  // at (15, 5)
        const QColor verde(Qt::green);
        // Stretched over the 20 by 10 face the picture is red up to x = 10 and blue after it; the
        // two probes sit in the middle of each half.
        QTest::newRow("esticada") << R"({"fundoAjuste":"esticar"})" << QColor(Qt::red)
                                  << QColor(Qt::blue);
        QTest::newRow("espelhada") << R"({"fundoAjuste":"esticar","fundoEspelharH":true})"
                                   << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("meia volta") << R"({"fundoAjuste":"esticar","fundoGiro":180})"
                                    << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("invisível")
            << R"({"fundoAjuste":"esticar","fundoOpacidade":0})" << verde << verde;
        // The shift is a fraction of the face: 0.5 moves the picture 10 mm to the right, which
        // leaves the page colour on the left and brings the red half under the right probe.
        QTest::newRow("deslocada")
            << R"({"fundoAjuste":"esticar","fundoDeslocX":0.5})" << verde << QColor(Qt::red);
        // At a scale of 0.2 the picture measures only 4 by 2 mm, and around the middle of the face
        // it reaches neither probe.
        QTest::newRow("reduzida") << R"({"fundoAjuste":"esticar","fundoEscala":0.2})" << verde
                                  << verde;
        // An unreadable background leaves the page colour, unlike an image element, which shows a
        // grey box.
        QTest::newRow("ilegível") << R"({"fundoImagem":"quebrada"})" << verde << verde;
    }
    void fundo() {
        QFETCH(QString, fundo);
        QFETCH(QColor, esquerda);
        QFETCH(QColor, direita);
        TJson pagina = JsonLerObjeto(fundo.toUtf8());
        // Rows that name no picture get the two-coloured one; the unreadable row brings its own
        // and must keep it.
        if (!pagina.contains("fundoImagem"))
            pagina["fundoImagem"] = "duas";
        pagina["corFundo"] = "#00FF00";
        const auto modelo = Modelo(20, 10, {}, pagina);
        const TQuadro q = Desenhar(FPintor, *modelo, 10);
        QVERIFY2(Perto(q.Em(5, 5), esquerda), qPrintable(Nome(q.Em(5, 5))));
        QVERIFY2(Perto(q.Em(15, 5), direita), qPrintable(Nome(q.Em(15, 5))));
    }

    void fundoDoVerso() {
        // The back has a background object of its own, with an empty picture, so loading does not
        // copy the front's into it.
        TJson pagina = {{"fundoImagem", "duas"},
                        {"fundoAjuste", "esticar"},
                        {"fundoVerso", {{"fundoImagem", ""}}},
                        {"corFundo", "#00FF00"}};
        auto modelo = Modelo(20, 10, {}, pagina);
        modelo->CriarVerso();
        const TQuadro q = Desenhar(FPintor, *modelo, 10, TFace::fcVerso);
        QVERIFY(Perto(q.Em(5, 5), Qt::green)); // the page colour, not the front's picture
    }

    // The QR code carries the registration and the CPF's digits, is square on the smaller side
    // of its box, centred, and decodes.
    void qrCode() {
        // The registration keeps its leading zeros, and the text comes from the member's data: the
        // element's own content, "ignorado" below, plays no part.
        QCOMPARE(FPintor.DadosDoQr(), QStringLiteral("MAT:0042|CPF:12345678901"));
        // The box is 30 by 20 mm, starting at x = 5. The symbol takes the smaller side, 20, and is
        // centred, so it spans 10 to 30 with its middle at 20.
        const auto modelo = Modelo(40, 20, {Caixa("qrcode", 0.125, 0, 0.75, 1, {}, "ignorado")});
        // 300 dots per inch, turned into pixels per millimetre.
        const TQuadro q = Desenhar(FPintor, *modelo, 300 / 25.4);
        const QRectF simbolo = Escuro(q);
        QVERIFY2(std::abs(simbolo.width() - 20) < 0.2,
                 qPrintable(QString::number(simbolo.width())));
        QVERIFY(std::abs(simbolo.height() - 20) < 0.2);
        QVERIFY(std::abs(simbolo.center().x() - 20) < 0.2);

        // The program is required: without it the test fails and is not skipped.
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        QVERIFY2(!zbar.isEmpty(), "zbarimg (zbar-tools) is needed to read the QR code");
        // The folder is removed when this object goes, so it has to live until the reader has
        // finished with the file.
        QTemporaryDir pasta;
        // The reader needs the quiet zone the symbol itself leaves out.
        QImage comMargem(q.Imagem.width() + 200, q.Imagem.height() + 200, QImage::Format_RGB32);
        comMargem.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the image is no longer
        // being painted when it is saved.
        QPainter(&comMargem).drawImage(100, 100, q.Imagem);
        const QString arquivo = pasta.filePath(QStringLiteral("qr.png"));
        QVERIFY(comMargem.save(arquivo));
        QProcess leitor;
        // With -q and --raw the program prints only the decoded text, so the output can be
        // compared after trimming the line end.
        leitor.start(zbar, {QStringLiteral("-q"), QStringLiteral("--raw"), arquivo});
        QVERIFY(leitor.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(leitor.readAllStandardOutput()).trimmed(),
                 QStringLiteral("MAT:0042|CPF:12345678901"));
    }

    void acervo() {
        TAcervo acervo;
        acervo.Incluir(QStringLiteral("a"), Colunas({Qt::red}));
        acervo.Incluir(QStringLiteral("b"), QByteArray("lixo"));
        QVERIFY(acervo.Obter(QStringLiteral("a")) != nullptr);
        QVERIFY(acervo.Obter(QStringLiteral("b")) == nullptr);
        // "b" has no usable picture but has been delivered, so it is not listed as lacking;
        // otherwise a broken picture would be asked for again and again. The answer keeps the
        // order of the request.
        QCOMPARE(acervo.Faltam({"c", "a", "b", "d"}), (QStringList{"c", "d"}));
        // Storing empty bytes under a known address takes the earlier picture away.
        acervo.Incluir(QStringLiteral("a"), QByteArray());
        QVERIFY(acervo.Obter(QStringLiteral("a")) == nullptr);
        TDadosGrafica dados(TJson::object(), TEntidade{.Logo = Colunas({Qt::blue})},
                            Colunas({Qt::red}), false);
        // Logo and photo of the data are stored under the fixed names "logo" and "foto".
        acervo.Incluir(dados);
        QCOMPARE(acervo.Obter(QStringLiteral("logo"))->Desenho().pixelColor(0, 0),
                 QColor(Qt::blue));
        QCOMPARE(acervo.Obter(QStringLiteral("foto"))->Desenho().pixelColor(0, 0), QColor(Qt::red));
    }

    // Where the faces go on the printed sheets.
    void folhas_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("verso");
        QTest::addColumn<QString>("esperado"); // per sheet "WxH:face@x,y,w,h;…|…", m = marks
        // The back is placed against the right margin: 210 - 2 - 95 = 113.
        QTest::newRow("cartão com verso")
            << "carteirinha"
            << R"({"larguraMm":95,"alturaMm":54,"margemMm":2,"margemEsquerdaMm":2,"margemDireitaMm":2})"
            << true << "210x297m:F@2,2,95,54;V@113,2,95,54";
        QTest::newRow("cartão sem verso imprimível")
            << "carteirinha"
            << R"({"larguraMm":95,"alturaMm":54})" << false << "210x297m:F@2,10,95,54";
        // 4 + 100 + 100 + 20 is 224, more than the 210 of the sheet, so the right margin gives way
        // and the back starts where the front ends, at 104.
        QTest::newRow("margens maiores que o espaço")
            << "carteirinha"
            << R"({"larguraMm":100,"alturaMm":54,"margemMm":5,"margemEsquerdaMm":4,"margemDireitaMm":20})"
            << true << "210x297m:F@4,5,100,54;V@104,5,100,54";
        // Two faces of 120 do not fit side by side; the back goes below, at 2 + 54 + 10 = 66.
        QTest::newRow("cartão largo vai para baixo")
            << "carteirinha"
            << R"({"larguraMm":120,"alturaMm":54,"margemMm":2,"margemEsquerdaMm":2,"espacamentoFacesMm":10})"
            << true << "210x297m:F@2,2,120,54;V@2,66,120,54";
        // Neither beside nor below is there room, since two heights of 150 already exceed 297, so
        // the back gets a sheet of its own.
        QTest::newRow("cartão alto vai para outra folha")
            << "carteirinha"
            << R"({"larguraMm":120,"alturaMm":150,"margemMm":2,"margemEsquerdaMm":2})" << true
            << "210x297m:F@2,2,120,150|210x297m:V@2,2,120,150";
        // The margins are cut so that the card stays on the sheet: x becomes 210 - 95 = 115 and y
        // 297 - 54 = 243.
        QTest::newRow("margem que empurra para fora")
            << "carteirinha"
            << R"({"larguraMm":95,"alturaMm":54,"margemMm":280,"margemEsquerdaMm":150})" << false
            << "210x297m:F@115,243,95,54";
        // A card wider than the sheet gets sheets of its own size, one for each face and without
        // crop marks.
        QTest::newRow("cartão maior que a folha") << "carteirinha"
                                                  << R"({"larguraMm":250,"alturaMm":100})" << true
                                                  << "250x100:F@0,0,250,100|250x100:V@0,0,250,100";
        QTest::newRow("ficha A4") << "fichaMatricula"
                                  << R"({"larguraMm":210,"alturaMm":297})" << true
                                  << "210x297:F@0,0,210,297|210x297:V@0,0,210,297";
        // A form of half a sheet, lying down, goes on the upper half of an upright sheet and is
        // stretched slightly, from 148 to 148.5 mm.
        QTest::newRow("ficha A5 deitada")
            << "fichaMatricula"
            << R"({"larguraMm":210,"alturaMm":148})" << false << "210x297:F@0,0,210,148.5";
        // 297.3 still counts as 297, and the whole page is reduced to the same upper half.
        QTest::newRow("ficha A4 deitada")
            << "documentoOficial"
            << R"({"larguraMm":297.3,"alturaMm":210})" << false << "210x297:F@0,0,210,148.5";
        QTest::newRow("outro tamanho")
            << "fichaMatricula"
            << R"({"larguraMm":200,"alturaMm":100})" << false << "200x100:F@0,0,200,100";
    }
    void folhas() {
        QFETCH(QString, tipo);
        QFETCH(QString, pagina);
        QFETCH(bool, verso);
        QFETCH(QString, esperado);
        TJson documento = {{"tipo", tipo.toStdString()},
                           {"pagina", JsonLerObjeto(pagina.toUtf8())},
                           {"elementosFrente", TJson::array()}};
        // A back without elements or picture is not printed, so the case with a back needs at
        // least one element; without one the key is null.
        documento["elementosVerso"] = verso ? TJson::array({Caixa("texto", 0, 0, 1, 1)}) : TJson();
        const TModeloGrafico modelo(QStringLiteral("x"), QString::fromStdString(documento.dump()));
        QStringList folhas;
        for (const TFolha& f : TFolha::De(modelo)) {
            QStringList faces;
            for (const TFaceNaFolha& face : f.Faces)
                faces << QStringLiteral("%1@%2,%3,%4,%5")
                             .arg(face.Face == TFace::fcFrente ? "F" : "V")
                             .arg(face.Area.x())
                             .arg(face.Area.y())
                             .arg(face.Area.width())
                             .arg(face.Area.height());
            // The + binds more tightly than the <<, so the sheet's heading and its faces enter the
            // list as one entry.
            folhas << QStringLiteral("%1x%2%3:")
                              .arg(f.Largura)
                              .arg(f.Altura)
                              .arg(f.MarcasDeCorte ? "m" : "") +
                          faces.join(QLatin1Char(';'));
        }
        QCOMPARE(folhas.join(QLatin1Char('|')), esperado);
    }

    // A landscape form on the top half of a portrait sheet is scaled as a whole: boxes and
    // text alike.
    void fichaDeitadaEscalada() {
        const auto modelo = Modelo(
            297, 210,
            {Caixa("retangulo", 0.5, 0, 0.5, 1, {{"background", "#00FFFF"}}),
             Caixa("texto", 0, 0, 0.5, 0.5, {{"fontSize", 100}, {"verticalAlign", "top"}}, "M")});
        const std::vector<TFolha> folhas = TFolha::De(*modelo);
        QCOMPARE(folhas.size(), size_t(1));
        // The transform takes millimetres of the face to millimetres of the sheet, so the far
        // corner of the face must land on the far corner of the half sheet.
        const QTransform t = TPintor::NaFolha(*modelo, folhas.front().Faces.front());
        QCOMPARE(t.map(QPointF(297, 210)), QPointF(210, 148.5));
        const TQuadro q = DesenharFolha(FPintor, *modelo, folhas.front(), 4);
        // The page is reduced by 210 / 297, about 0.707, so the middle of the face moves from
        // 148.5 to 105 mm: 150 lies in the cyan half and 100 in the white one.
        QVERIFY(Perto(q.Em(150, 100), Qt::cyan));
        QVERIFY(Perto(q.Em(100, 100), Qt::white));
        QVERIFY(Perto(q.Em(150, 160), Qt::white));
        // The letter shrinks with the sheet: its ink is 0.707 of what the face alone shows.
        const TQuadro sozinha = Desenhar(FPintor, *modelo, 4);
        // Cyan has a grey of 167 and does not count as dark, so the box found is that of the
        // letter alone.
        const QRectF naFace = Escuro(sozinha);
        const QRectF naFolha = Escuro(q);
        QVERIFY2(std::abs(naFolha.height() / naFace.height() - 210.0 / 297) < 0.03,
                 qPrintable(QString::number(naFolha.height() / naFace.height())));
    }

    // Crop marks sit outside each face, drawn after every face, and never over another face.
    void marcasDeCorte() {
        TJson pagina = {{"margemMm", 10},
                        {"margemEsquerdaMm", 2},
                        {"margemDireitaMm", 5},
                        {"corFundo", "#00FF00"}};
        pagina["larguraMm"] = 100;
        pagina["alturaMm"] = 50;
        // The element on the back has no size: it makes the back printable without drawing
        // anything on it.
        const TJson documento = {{"tipo", "carteirinha"},
                                 {"pagina", pagina},
                                 {"elementosFrente", TJson::array()},
                                 {"elementosVerso", TJson::array({Caixa("texto", 0, 0, 0, 0)})}};
        const TModeloGrafico modelo(QStringLiteral("x"), QString::fromStdString(documento.dump()));
        const std::vector<TFolha> folhas = TFolha::De(modelo);
        QCOMPARE(folhas.size(), size_t(1));
        // The front ends at 2 + 100 = 102 and the back starts at 210 - 5 - 100 = 105.
        QCOMPARE(folhas.front().Faces[1].Area.left(), 105.0); // a gap of 3 mm
        const TQuadro q = DesenharFolha(FPintor, modelo, folhas.front(), 20);
        const QColor cinza(0xB3, 0xB3, 0xB3);
        // Marks begin 1.5 mm from a corner, so in the gap of 3 mm the front's runs from 103.5
        // towards the back and the back's from 103.5 towards the front. Each would enter the other
        // face if it were not stopped at the edge, which the probes at 101 and 107 check.
        QVERIFY2(Perto(q.Em(103.8, 10), cinza), qPrintable(Nome(q.Em(103.8, 10))));
        QVERIFY(Perto(q.Em(102, 8), cinza));        // the front's vertical mark, going up
        QVERIFY(Perto(q.Em(2, 63), cinza));         // and down at the bottom left
        QVERIFY(Perto(q.Em(101, 10.1), Qt::green)); // the back's mark does not enter the front
        QVERIFY(Perto(q.Em(107, 10.1), Qt::green)); // the front's does not enter the back
        QVERIFY(Perto(q.Em(102, 9.2), Qt::white));  // 1.5 mm clear of the corner
        QVERIFY(Perto(q.Em(50, 30), Qt::green));
        // Beyond both faces the sheet is plain white, so the page colour does not spill over it.
        QVERIFY(Perto(q.Em(150, 100), Qt::white));
    }
};

// Drawing text needs fonts, so this program starts a GUI application, unlike the tests of the
// model and of the data.
QTEST_MAIN(TTesteGraficaDesenho)
#include "tGraficaDesenho.moc"
