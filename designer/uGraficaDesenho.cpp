/*
 * Lays the faces of a design out on sheets of paper and paints them with QPainter, in millimetres
 * with y pointing down. TFolha::De decides the sheets; TPintor::Folha maps each face onto its
 * place and hands it to Face, which paints the background and then the elements with their frames
 * and texts. Pictures come from a TAcervo that has to be filled beforehand and must outlive the
 * painting, as TPintor takes it as a plain pointer, which may be null. A QRgb of 0 means that
 * nothing is painted.
 */
#include "designer/uGraficaDesenho.h"

#include "designer/uGraficaDados.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double FolgaLateral = 3 * MmPorPonto;

// The A4 sheet every ID card prints on.
constexpr double A4Largura = 210;
constexpr double A4Altura = 297;

double Limitar(double AValor, double AMinimo, double AMaximo) {
    return std::clamp(AValor, AMinimo, AMaximo);
}

bool Hexadecimal(QStringView ATexto) {
    return std::all_of(ATexto.begin(), ATexto.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
}

// Explicitly no colour, as opposed to a value that is not a colour at all.
bool SemCor(const QString& ATexto) {
    const QString t = ATexto.trimmed();
    return t.isEmpty() || t.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0;
}

// Three cases: a readable colour is returned, an empty text or "transparent" gives 0, and
// something unreadable such as "verde" falls back to the default of AChave. Cor gives a readable
// colour an alpha of at least 1, so 0 can't be mistaken for one.
QRgb CorOuPadrao(const QString& ATexto, const QString& AChave, double AOpacidade) {
    const QRgb cor = TPintor::Cor(ATexto, AOpacidade);
    if (cor != 0 || SemCor(ATexto))
        return cor;
    return TPintor::Cor(PadraoDe(AChave), AOpacidade);
}

QColor Qcor(QRgb ACor) {
    return QColor::fromRgba(ACor);
}

void Preencher(QPainter& APincel, const QRectF& ARet, QRgb ACor) {
    if (ACor != 0)
        APincel.fillRect(ARet, Qcor(ACor));
}

bool AlgumRaio(const double ARaios[4]) {
    return std::any_of(ARaios, ARaios + 4, [](double r) { return r > 0; });
}

// The pixels per world unit of the painter's transform.
double EscalaDe(const QPainter& APincel) {
    // The determinant is the factor by which areas grow, so its root is a length factor: scaling
    // by 10 both ways gives 100, then 10. The abs removes the minus sign that mirroring brings.
    return std::sqrt(std::abs(APincel.worldTransform().determinant()));
}

} // namespace

// --- TAcervo -------------------------------------------------------------------------------

void TAcervo::Incluir(const QString& AEndereco, const QByteArray& AConteudo) {
    // The entry is stored even when Tentar yields no picture. Faltam then no longer reports the
    // address, while Obter still returns null for it. An address already present gets the new
    // picture.
    FItens[AEndereco] = TImagem::Tentar(AConteudo);
}

void TAcervo::Incluir(const QList<QPair<QString, QByteArray>>& AImagens) {
    for (const auto& [endereco, conteudo] : AImagens)
        Incluir(endereco, conteudo);
}

void TAcervo::Incluir(const IDadosGrafica& ADados) {
    Incluir(QStringLiteral("foto"), ADados.Foto());
    Incluir(QStringLiteral("logo"), ADados.Logo());
}

const TImagem* TAcervo::Obter(const QString& AEndereco) const {
    const auto it = FItens.find(AEndereco);
    return it == FItens.end() ? nullptr : it->second.get();
}

QStringList TAcervo::Faltam(const QStringList& AEnderecos) const {
    QStringList faltam;
    for (const QString& e : AEnderecos)
        if (FItens.find(e) == FItens.end())
            faltam << e;
    return faltam;
}

// --- TFolha --------------------------------------------------------------------------------

std::vector<TFolha> TFolha::De(const TModeloGrafico& AModelo) {
    const double w = AModelo.LarguraMm();
    const double h = AModelo.AlturaMm();
    const bool verso = AModelo.VersoImprimivel();
    std::vector<TFolha> folhas;
    auto sozinha = [&folhas](TFace AFace, double ALargura, double AAltura, QRectF AArea) {
        TFolha folha;
        folha.Largura = ALargura;
        folha.Altura = AAltura;
        folha.Faces.push_back({AFace, AArea});
        folhas.push_back(folha);
    };

    if (AModelo.Tipo() == TTipoModelo::tmCarteirinha) {
        // One side that is too long is enough: 250 by 100 mm takes this path, as turning the card
        // isn't tried. Past this test A4Largura - w and A4Altura - h are at least 0, which the
        // clamps below need as upper limits.
        if (w > A4Largura || h > A4Altura) {
            // Too large for the sheet: each face on paper of its own size.
            sozinha(TFace::fcFrente, w, h, QRectF(0, 0, w, h));
            if (verso)
                sozinha(TFace::fcVerso, w, h, QRectF(0, 0, w, h));
            return folhas;
        }
        const TAtributos pagina = AModelo.Pagina();
        const double esquerda =
            Limitar(pagina.Numero(QStringLiteral("margemEsquerdaMm")), 0, A4Largura - w);
        const double topo = Limitar(pagina.Numero(QStringLiteral("margemMm")), 0, A4Altura - h);
        const double direita = pagina.Numero(QStringLiteral("margemDireitaMm"));
        const double espaco = std::max(pagina.Numero(QStringLiteral("espacamentoFacesMm")), 0.0);
        TFolha folha;
        folha.MarcasDeCorte = true;
        folha.Faces.push_back({TFace::fcFrente, QRectF(esquerda, topo, w, h)});
        if (verso) {
            // The gap that lets the back end at the right margin: with w = 86 and both margins 10
            // it is 210 - (20 + 172) = 18, so the back runs from 114 to 200. Without room the gap
            // is 0 and the right margin gives way.
            const double g = std::max(A4Largura - (esquerda + direita + 2 * w), 0.0);
            const double lado = esquerda + w + g;
            // Beside the front if the back fits there, else below it, else on a second sheet. With
            // w = 150, h = 100, left and top margins 10 and spacing 5, it would end at 310 beside
            // the front but at 215 below, so it starts at y = 115. The 1e-9 absorbs rounding when
            // a face fits exactly.
            if (lado + w <= A4Largura + 1e-9) {
                folha.Faces.push_back({TFace::fcVerso, QRectF(lado, topo, w, h)});
            } else if (topo + 2 * h + espaco <= A4Altura + 1e-9) {
                folha.Faces.push_back({TFace::fcVerso, QRectF(esquerda, topo + h + espaco, w, h)});
            } else {
                // Stores the front's sheet as a copy, then reuses folha for the back with its
                // cutting marks still on; the push after the branches adds it.
                folhas.push_back(folha);
                folha.Faces = {{TFace::fcVerso, QRectF(esquerda, topo, w, h)}};
            }
        }
        folhas.push_back(folha);
        return folhas;
    }

    auto perto = [](double A, double B) { return std::abs(A - B) <= 0.5; };
    // Landscape A4 and the 210 by 148.5 half sheet, with half a millimetre of tolerance, both go
    // on the upper half of a portrait A4. A 297 by 210 design shrinks by 210 / 297 = 0.707 in both
    // directions, as 148.5 / 210 is the same.
    const bool metade = (perto(w, 297) && perto(h, 210)) || (perto(w, 210) && perto(h, 148.5));
    for (TFace face : {TFace::fcFrente, TFace::fcVerso}) {
        if (face == TFace::fcVerso && !verso)
            break;
        if (metade)
            sozinha(face, A4Largura, A4Altura, QRectF(0, 0, 210, 148.5));
        else
            sozinha(face, w, h, QRectF(0, 0, w, h));
    }
    return folhas;
}

// --- TPintor -------------------------------------------------------------------------------

TPintor::TPintor(std::shared_ptr<IDadosGrafica> ADados, const TAcervo* AAcervo)
    : FDados(std::move(ADados)), FAcervo(AAcervo) {}

void TPintor::Preparar(QPainter& APincel) {
    APincel.setRenderHint(QPainter::Antialiasing, true);
    APincel.setRenderHint(QPainter::TextAntialiasing, true);
    APincel.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Position and size are fractions of the page: an X of 0.5 on a face that starts at 0 and is 86 mm
// wide lies at 43 mm.
QRectF TPintor::Area(const TElemento& AElemento, const QRectF& APagina) {
    const double esquerda = APagina.left() + AElemento.X() * APagina.width();
    const double topo = APagina.top() + AElemento.Y() * APagina.height();
    return QRectF(QPointF(esquerda, topo), QPointF(esquerda + AElemento.Largura() * APagina.width(),
                                                   topo + AElemento.Altura() * APagina.height()));
}

// Accepts three or six hex digits, with or without "#", and gives 0 for anything else. The short
// form doubles each digit, so "#f80" reads as ff8800.
QRgb TPintor::Cor(const QString& AHex, double AOpacidade) {
    QString hex = AHex.trimmed();
    hex.remove(QLatin1Char('#'));
    if ((hex.size() != 6 && hex.size() != 3) || !Hexadecimal(hex))
        return 0;
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    const QRgb rgb = hex.toUInt(nullptr, 16);
    const double o = std::isfinite(AOpacidade) ? Limitar(AOpacidade, 0, 1) : 1;
    // The lower bound of 1 keeps a readable colour apart from 0: black at opacity 0 would
    // otherwise be 0 itself. At opacity 0.5 the alpha is 127.5, rounded to 128.
    const int alfa = std::max(1, int(std::nearbyint(o * 255)));
    return (QRgb(alfa) << 24) | rgb;
}

QRgb TPintor::CorDoEstilo(const TAtributos& AEstilo, const QString& AChave, double AOpacidade) {
    return CorOuPadrao(AEstilo.Texto(AChave), AChave, AOpacidade);
}

QTransform TPintor::NaFolha(const TModeloGrafico& AModelo, const TFaceNaFolha& AFace) {
    QTransform t;
    // Moves first and scales second, so that the offset stays in sheet millimetres. The design's
    // point (0, 0) lands on the top-left of Area and its far corner on the bottom-right.
    t.translate(AFace.Area.left(), AFace.Area.top());
    t.scale(AFace.Area.width() / AModelo.LarguraMm(), AFace.Area.height() / AModelo.AlturaMm());
    return t;
}

QString TPintor::DadosDoQr() const {
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    if (!FDados)
        return QStringLiteral("MAT:|CPF:");
    // The CPF is filled in by a call of its own so that removing non-digits leaves the "MAT:" part
    // alone: "000.000.000-00" becomes "00000000000".
    return FDados->Preencher(QStringLiteral("MAT:{{matricula}}|CPF:")) +
           FDados->Preencher(QStringLiteral("{{cpf}}")).remove(naoDigito);
}

void TPintor::Face(QPainter& APincel, const TModeloGrafico& AModelo, TFace AFace,
                   const QRectF& AArea, const TSemTexto* ASemTexto) {
    APincel.save();
    // Artwork that reaches past the face is cut here. ASemTexto names elements whose text is left
    // out while their background, picture and frame are still drawn; null leaves no text out.
    APincel.setClipRect(AArea, Qt::IntersectClip);
    Fundo(APincel, AModelo, AFace, AArea);
    for (const TElemento* e : AModelo.EmOrdem(AFace))
        Elemento(APincel, *e, AArea, ASemTexto == nullptr || ASemTexto->count(e) == 0);
    APincel.restore();
}

void TPintor::Fundo(QPainter& APincel, const TModeloGrafico& AModelo, TFace AFace,
                    const QRectF& AArea) {
    APincel.fillRect(AArea, Qt::white);
    Preencher(APincel, AArea, CorDoEstilo(AModelo.Pagina(), QStringLiteral("corFundo"), 1));
    const TAtributos fundo = AModelo.Fundo(AFace);
    const TImagem* imagem =
        FAcervo ? FAcervo->Obter(fundo.Texto(QStringLiteral("fundoImagem"))) : nullptr;
    if (imagem == nullptr)
        return;
    APincel.save();
    // The origin moves to the middle of the face plus an offset given as a fraction of its size,
    // 0.1 of 86 mm being 8.6 mm. Turning, scaling and mirroring then work around the picture's
    // centre; done earlier, they would distort the offset too.
    APincel.translate(
        AArea.center().x() + fundo.Numero(QStringLiteral("fundoDeslocX")) * AArea.width(),
        AArea.center().y() + fundo.Numero(QStringLiteral("fundoDeslocY")) * AArea.height());
    APincel.rotate(fundo.Numero(QStringLiteral("fundoGiro")));
    const double s = Limitar(fundo.Numero(QStringLiteral("fundoEscala")), 0.1, 5);
    APincel.scale(s * (fundo.Logico(QStringLiteral("fundoEspelharH")) ? -1 : 1),
                  s * (fundo.Logico(QStringLiteral("fundoEspelharV")) ? -1 : 1));
    Imagem(APincel, imagem,
           QRectF(-AArea.width() / 2, -AArea.height() / 2, AArea.width(), AArea.height()),
           fundo.Texto(QStringLiteral("fundoAjuste")), 0,
           Limitar(fundo.Numero(QStringLiteral("fundoOpacidade")), 0, 1));
    APincel.restore();
}

void TPintor::Imagem(QPainter& APincel, const TImagem* AImagem, const QRectF& ARet,
                     const QString& AAjuste, QRgb APlaceholder, double AOpacidade) {
    if (AImagem == nullptr) {
        if (APlaceholder != 0) {
            const QColor cor = Qcor(APlaceholder);
            APincel.fillRect(ARet,
                             QColor(cor.red(), cor.green(), cor.blue(),
                                    std::max(1, int(std::nearbyint(cor.alpha() * AOpacidade)))));
        }
        return;
    }
    const QImage& desenho = AImagem->Desenho();
    QSizeF tamanho = ARet.size();
    // "esticar" stretches the picture to ARet, "cobrir" takes the larger ratio and any other word
    // the smaller. For 300 by 400 pixels in 30 by 30 mm the ratios are 0.1 and 0.075: covering
    // gives 30 by 40, cut by the clip below, and fitting gives 22.5 by 30.
    if (AAjuste != QLatin1String("esticar")) {
        const double sx = ARet.width() / desenho.width();
        const double sy = ARet.height() / desenho.height();
        const double s = AAjuste == QLatin1String("cobrir") ? std::max(sx, sy) : std::min(sx, sy);
        tamanho = QSizeF(desenho.width() * s, desenho.height() * s);
    }
    const QRectF alvo(ARet.center().x() - tamanho.width() / 2,
                      ARet.center().y() - tamanho.height() / 2, tamanho.width(), tamanho.height());
    APincel.save();
    APincel.setClipRect(ARet, Qt::IntersectClip);
    APincel.setOpacity(APincel.opacity() * Limitar(AOpacidade, 0, 1));
    // Averaged down to the device's size first: the painter's own filter only blends the four
    // nearest pixels, which shimmers when a large picture is drawn small.
    const double escala = EscalaDe(APincel);
    const QSize pixels(std::max(1, int(std::ceil(alvo.width() * escala))),
                       std::max(1, int(std::ceil(alvo.height() * escala))));
    // Reduces just when both sides are more than twice too large: 2000 by 1000 drawn at 400 by 200
    // pixels is scaled first, at 1200 by 600 it isn't. The aspect ratio can be ignored because
    // alvo already settled it.
    if (pixels.width() * 2 < desenho.width() && pixels.height() * 2 < desenho.height())
        APincel.drawImage(alvo,
                          desenho.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        APincel.drawImage(alvo, desenho);
    APincel.restore();
}

void RaiosDoEstilo(const TAtributos& AEstilo, double ARaios[4]) {
    const char* const chaves[] = {"borderRadiusTopLeft", "borderRadiusTopRight",
                                  "borderRadiusBottomRight", "borderRadiusBottomLeft"};
    for (int i = 0; i < 4; ++i)
        ARaios[i] = AEstilo.Numero(QString::fromLatin1(chaves[i])) * MmPorPonto;
}

// Radii are held between 0 and half the shorter side, so two arcs on one side can't overlap: in 20
// by 10 mm a radius of 8 becomes 5.
QPainterPath RetanguloArredondado(const QRectF& ARet, const double ARaios[4]) {
    const double limite = std::min(ARet.width(), ARet.height()) / 2;
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = std::min(std::max(ARaios[i], 0.0), limite);
    QPainterPath caminho;
    const double l = ARet.left(), t = ARet.top(), d = ARet.right(), b = ARet.bottom();
    // Clockwise from the top-left corner, as on the screen (y downwards).
    if (r[0] < 0.01) {
        caminho.moveTo(l, t);
    } else {
        // Qt counts angles counter-clockwise from three o'clock, so 180 is the left end of the arc
        // and a sweep of -90 runs clockwise to its top. The later arcTo calls also draw the
        // straight side that leads to their own start.
        caminho.arcMoveTo(QRectF(l, t, 2 * r[0], 2 * r[0]), 180);
        caminho.arcTo(QRectF(l, t, 2 * r[0], 2 * r[0]), 180, -90);
    }
    if (r[1] < 0.01)
        caminho.lineTo(d, t);
    else
        caminho.arcTo(QRectF(d - 2 * r[1], t, 2 * r[1], 2 * r[1]), 90, -90);
    if (r[2] < 0.01)
        caminho.lineTo(d, b);
    else
        caminho.arcTo(QRectF(d - 2 * r[2], b - 2 * r[2], 2 * r[2], 2 * r[2]), 0, -90);
    if (r[3] < 0.01)
        caminho.lineTo(l, b);
    else
        caminho.arcTo(QRectF(l, b - 2 * r[3], 2 * r[3], 2 * r[3]), 270, -90);
    caminho.closeSubpath();
    return caminho;
}

void TPintor::Borda(QPainter& APincel, const QRectF& ARet, const double ARaios[4], QRgb ACor,
                    double ALargura) {
    // The pen lies centred on its path, so insetting by half its width keeps the border inside
    // ARet. A border as wide as the element leaves no inner area and isn't drawn.
    const QRectF dentro = ARet.adjusted(ALargura / 2, ALargura / 2, -ALargura / 2, -ALargura / 2);
    if (ACor == 0 || ALargura <= 0 || dentro.width() <= 0 || dentro.height() <= 0)
        return;
    APincel.save();
    QPen caneta(Qcor(ACor), ALargura, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    APincel.setPen(caneta);
    APincel.setBrush(Qt::NoBrush);
    APincel.drawPath(RetanguloArredondado(dentro, ARaios));
    APincel.restore();
}

void TPintor::Elemento(QPainter& APincel, const TElemento& AElemento, const QRectF& APagina,
                       bool ATexto) {
    const QRectF r = Area(AElemento, APagina);
    // Negated comparisons, so that a NaN coordinate is rejected along with an empty or inverted
    // box.
    if (!(r.left() < r.right()) || !(r.top() < r.bottom()))
        return;
    const TAtributos estilo = AElemento.Estilo();
    const double o = Limitar(estilo.Numero(QStringLiteral("opacity")), 0, 1);
    const TTipoElemento tipo = AElemento.Tipo();
    const bool linha = tipo == TTipoElemento::teLinha;
    double raios[4];
    RaiosDoEstilo(estilo, raios);
    const bool arredondado = AlgumRaio(raios) && !AElemento.Suspenso() && !linha;

    APincel.save();
    // A line's stroke can be thicker than its box, and clipping would thin it.
    if (!linha)
        APincel.setClipRect(r, Qt::IntersectClip);
    if (arredondado)
        APincel.setClipPath(RetanguloArredondado(r, raios), Qt::IntersectClip);

    if (!linha && tipo != TTipoElemento::teFotoSocio) {
        const QRgb fundo = CorDoEstilo(estilo, QStringLiteral("background"), o);
        if (fundo != 0 && arredondado)
            APincel.fillPath(RetanguloArredondado(r, raios), Qcor(fundo));
        else
            Preencher(APincel, r, fundo);
    }

    switch (tipo) {
    case TTipoElemento::teLinha: {
        const double bw = estilo.Numero(QStringLiteral("borderWidth"));
        const double t = (bw > 0 ? bw : 0.5) * MmPorPonto / 2;
        const QRgb cor = CorDoEstilo(estilo, QStringLiteral("borderColor"), o);
        if (r.height() > r.width())
            Preencher(APincel,
                      QRectF(QPointF(r.center().x() - t, r.top()),
                             QPointF(r.center().x() + t, r.bottom())),
                      cor);
        else
            Preencher(APincel,
                      QRectF(QPointF(r.left(), r.center().y() - t),
                             QPointF(r.right(), r.center().y() + t)),
                      cor);
        break;
    }
    case TTipoElemento::teLogo:
        // The placeholder colour is passed at opacity 1 because Imagem applies o itself; using o
        // in both places would fade it twice.
        Imagem(APincel, FAcervo ? FAcervo->Obter(QStringLiteral("logo")) : nullptr, r,
               QStringLiteral("conter"), Cor(QStringLiteral("#E8F0FE"), 1), o);
        break;
    case TTipoElemento::teImagem:
        Imagem(APincel, FAcervo ? FAcervo->Obter(AElemento.Conteudo()) : nullptr, r,
               estilo.Texto(QStringLiteral("ajusteImagem")), Cor(QStringLiteral("#F1F3F4"), 1), o);
        break;
    case TTipoElemento::teFotoSocio:
        Imagem(APincel, FAcervo ? FAcervo->Obter(QStringLiteral("foto")) : nullptr, r,
               QStringLiteral("cobrir"), Cor(QStringLiteral("#E3E7ED"), 1), o);
        break;
    case TTipoElemento::teQrcode:
        Qr(APincel, r, o);
        break;
    case TTipoElemento::teTexto:
    case TTipoElemento::teCampo:
    case TTipoElemento::teRetangulo:
        break;
    }
    // Qr switches smoothing off, and the frame and text below need it again. The frame has to
    // precede the text, as the white strip of Moldura would otherwise cover the title.
    APincel.setRenderHint(QPainter::Antialiasing, true);

    if (AElemento.Suspenso())
        Moldura(APincel, AElemento, r, o);
    else if (!linha)
        Borda(APincel, r, raios, CorDoEstilo(estilo, QStringLiteral("borderColor"), o),
              estilo.Numero(QStringLiteral("borderWidth")) * MmPorPonto);

    if (AElemento.TemTexto() && ATexto)
        Texto(APincel, AElemento, r, o);
    APincel.restore();
}

void TPintor::Qr(QPainter& APincel, const QRectF& ARet, double AOpacidade) {
    const QByteArray dados = DadosDoQr().toUtf8();
    // Version 0 lets the library choose the symbol size for the data, and the last argument keeps
    // upper and lower case apart. On failure the result is null and no code is drawn.
    QRcode* codigo = QRcode_encodeString(dados.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (codigo == nullptr)
        return;
    const int colunas = std::max(codigo->width, 1);
    // Square modules, centred in the box: 21 modules in 21 by 30 mm are 1 mm each, with 4.5 mm
    // left above and below.
    const double m = std::min(ARet.width(), ARet.height()) / colunas;
    const double x0 = ARet.center().x() - m * colunas / 2;
    const double y0 = ARet.center().y() - m * colunas / 2;
    QPainterPath modulos;
    for (int y = 0; y < codigo->width; ++y)
        for (int x = 0; x < codigo->width; ++x)
            if (codigo->data[y * codigo->width + x] & 1)
                modulos.addRect(QRectF(x0 + x * m, y0 + y * m, m, m));
    QRcode_free(codigo);
    // Neighbouring squares may overlap by a rounding error; the winding rule keeps such a spot
    // filled, and without smoothing no pale seams show between modules.
    modulos.setFillRule(Qt::WindingFill);
    APincel.setRenderHint(QPainter::Antialiasing, false);
    APincel.fillPath(modulos, Qcor(Cor(QStringLiteral("#000000"), AOpacidade)));
}

void TPintor::Moldura(QPainter& APincel, const TElemento& AElemento, const QRectF& ARet,
                      double AOpacidade) {
    const TAtributos estilo = AElemento.Estilo();
    const TTrecho titulo = FDiagramador.MontarTitulo(AElemento, ARet);
    QRectF quadro = ARet;
    // The frame starts at half the title's height, so its upper line runs behind the middle of the
    // title: top 10 and height 4 put it at 12. The white strip painted last then hides that piece
    // of the line.
    quadro.setTop(std::min(ARet.top() + titulo.Altura / 2, ARet.bottom()));
    double raios[4];
    RaiosDoEstilo(estilo, raios);
    if (!AlgumRaio(raios))
        std::fill(raios, raios + 4, 4 * MmPorPonto);
    // Read with Cor instead of CorDoEstilo, so an empty or transparent border colour also ends in
    // the default below.
    QRgb cor = Cor(estilo.Texto(QStringLiteral("borderColor")), AOpacidade);
    if (cor == 0)
        cor = Cor(QStringLiteral("#4F5FD5"), AOpacidade);
    double largura = estilo.Numero(QStringLiteral("borderWidth")) * MmPorPonto;
    if (!(largura > 0))
        largura = 2 * MmPorPonto;
    Borda(APincel, quadro, raios, cor, largura);
    APincel.fillRect(
        QRectF(QPointF(titulo.X - FolgaLateral, titulo.Y),
               QPointF(titulo.X + titulo.Largura + FolgaLateral, titulo.Y + titulo.Altura)),
        Qcor(Cor(QStringLiteral("#FFFFFF"), AOpacidade)));
}

QList<TTrecho> TPintor::Trechos(const TElemento& AElemento, const QRectF& APagina) {
    return TrechosEm(AElemento, Area(AElemento, APagina));
}

QList<TTrecho> TPintor::TrechosEm(const TElemento& AElemento, const QRectF& ARet) {
    if (!AElemento.TemTexto() || !FDados)
        return {};
    if (!AElemento.Suspenso())
        return FDiagramador.Montar(AElemento, *FDados, ARet);
    // Measured the same way as in Moldura, so strip and title agree. The text box starts 0.8 of
    // the title's height down, at 13.2 for top 10 and height 4, and the title is appended last.
    const TTrecho titulo = FDiagramador.MontarTitulo(AElemento, ARet);
    QRectF caixa = ARet.adjusted(FolgaLateral, 0, -FolgaLateral, 0);
    caixa.setTop(std::min(ARet.top() + 0.8 * titulo.Altura, ARet.bottom()));
    QList<TTrecho> trechos = FDiagramador.Montar(AElemento, *FDados, caixa);
    trechos.append(titulo);
    return trechos;
}

void TPintor::Texto(QPainter& APincel, const TElemento& AElemento, const QRectF& ARet,
                    double AOpacidade) {
    if (!FDados)
        return;
    const double giro = AElemento.Estilo().Numero(QStringLiteral("rotacaoGraus"));
    QList<TTrecho> trechos;
    APincel.save();
    if (giro == 0 || AElemento.Suspenso()) {
        trechos = TrechosEm(AElemento, ARet);
    } else {
        // The box turns with the text, so a quarter turn fits a tall, narrow element.
        APincel.translate(ARet.center());
        // The box laid out next is centred on the new origin with its sides swapped: an element 10
        // wide and 40 high becomes 40 by 10. Suspended elements take the other branch and ignore
        // the angle.
        APincel.rotate(giro);
        trechos = FDiagramador.Montar(
            AElemento, *FDados,
            QRectF(-ARet.height() / 2, -ARet.width() / 2, ARet.height(), ARet.width()));
    }
    for (const TTrecho& t : trechos) {
        const QRgb cor = CorDoTexto(t.Cor, AOpacidade);
        if (cor != 0)
            DesenharTrecho(APincel, FDiagramador.Medidor(), t, cor);
    }
    APincel.restore();
}

QRgb TPintor::CorDoTexto(const QString& ACor, double AOpacidade) {
    return CorOuPadrao(ACor, QStringLiteral("color"), AOpacidade);
}

void DesenharTrecho(QPainter& APincel, TMedidor& AMedidor, const TTrecho& ATrecho, QRgb ACor) {
    if (ATrecho.Texto.isEmpty())
        return;
    // At the measuring size, scaled: what is drawn is exactly what was measured.
    const double escala = ATrecho.Fonte.Pontos * MmPorPonto / TMedidor::Referencia;
    APincel.save();
    // drawText puts the baseline at the given point while Y is the top of the piece, hence the
    // added ascent. The move has to precede the scaling, which would otherwise shrink or enlarge
    // it.
    APincel.translate(ATrecho.X, ATrecho.Y + AMedidor.Ascendente(ATrecho.Fonte));
    APincel.scale(escala, escala);
    APincel.setFont(TMedidor::Fonte(ATrecho.Fonte));
    APincel.setPen(Qcor(ACor));
    APincel.drawText(QPointF(0, 0), ATrecho.Texto);
    APincel.restore();
}

void TPintor::Marcas(QPainter& APincel, const QRectF& AFace) {
    APincel.save();
    APincel.setPen(QPen(QColor(0xB3, 0xB3, 0xB3), 0.3, Qt::SolidLine, Qt::FlatCap));
    const struct {
        QPointF Canto;
        double Dx, Dy; // away from the face
    } cantos[] = {{AFace.topLeft(), -1, -1},
                  {AFace.topRight(), 1, -1},
                  {AFace.bottomRight(), 1, 1},
                  {AFace.bottomLeft(), -1, 1}};
    // Two strokes per corner, from 1.5 to 7.5 mm away from it, so the edge of the artwork stays
    // clear: for a top-left corner at (10, 10) the horizontal one runs from x = 8.5 to 2.5.
    for (const auto& c : cantos) {
        APincel.drawLine(QPointF(c.Canto.x() + c.Dx * 1.5, c.Canto.y()),
                         QPointF(c.Canto.x() + c.Dx * 7.5, c.Canto.y()));
        APincel.drawLine(QPointF(c.Canto.x(), c.Canto.y() + c.Dy * 1.5),
                         QPointF(c.Canto.x(), c.Canto.y() + c.Dy * 7.5));
    }
    APincel.restore();
}

void TPintor::Folha(QPainter& APincel, const TModeloGrafico& AModelo, const TFolha& AFolha,
                    const TSemTexto* ASemTexto) {
    APincel.fillRect(QRectF(0, 0, AFolha.Largura, AFolha.Altura), Qt::white);
    for (const TFaceNaFolha& face : AFolha.Faces) {
        APincel.save();
        // The true combines this transform with the one already set, so the caller's scale from
        // sheet millimetres to the device stays in force.
        APincel.setTransform(NaFolha(AModelo, face), true);
        Face(APincel, AModelo, face.Face, QRectF(0, 0, AModelo.LarguraMm(), AModelo.AlturaMm()),
             ASemTexto);
        APincel.restore();
    }
    if (!AFolha.MarcasDeCorte)
        return;
    // After every face, and kept off the others: a mark never crosses another face's artwork.
    for (size_t i = 0; i < AFolha.Faces.size(); ++i) {
        // The sheet minus the other faces. With the back close beside the front, marks from the
        // front's right corners are cut where they would enter the back; a lone face keeps the
        // whole sheet.
        QPainterPath livre;
        livre.addRect(QRectF(0, 0, AFolha.Largura, AFolha.Altura));
        for (size_t j = 0; j < AFolha.Faces.size(); ++j)
            if (j != i) {
                QPainterPath outra;
                outra.addRect(AFolha.Faces[j].Area);
                livre = livre.subtracted(outra);
            }
        APincel.save();
        APincel.setClipPath(livre, Qt::IntersectClip);
        Marcas(APincel, AFolha.Faces[i].Area);
        APincel.restore();
    }
}
