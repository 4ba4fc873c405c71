/*
 * Draws the demonstration's pictures (member photos, a logo and a card background) and returns
 * each as the bytes of a PNG. TDesenho holds one palette index per pixel; its shapes all paint
 * through Ponto, so later shapes cover earlier ones and the order of calls is the stacking order.
 * Png then wraps the pixels in chunks built by Bloco, which relies on Be32 and Crc32.
 */
#include "server/uDemoImagem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace zuvi::demo {

using std::string;

namespace {

// 8-bit palette images in stored (uncompressed) deflate blocks, which every decoder reads and
// which need no compression library.
std::uint32_t Crc32(const string& ADados, std::uint32_t ACrc = 0) {
    // Built once, on the first call: entry n is the remainder of byte n after eight shifts with
    // the reflected polynomial.
    static const auto tabela = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting here and at the end lets a previous result be passed as ACrc to continue over more
    // data.
    std::uint32_t c = ACrc ^ 0xFFFFFFFFu;
    for (unsigned char b : ADados)
        c = tabela[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
void Be32(string& ASaida, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        ASaida += static_cast<char>((v >> s) & 0xFF);
}
// ATipo must have four characters. The length counts only the data, while the checksum covers type
// and data together.
void Bloco(string& APng, const char* ATipo, const string& ADados) {
    Be32(APng, static_cast<std::uint32_t>(ADados.size()));
    string corpo = string(ATipo, 4) + ADados;
    APng += corpo;
    Be32(APng, Crc32(corpo));
}

struct TCor {
    unsigned char r, g, b;
};

// Pixels start at index 0, so the first palette entry is the background. Every index painted must
// exist in the palette, or the PNG is invalid.
class TDesenho {
public:
    TDesenho(int ALargura, int AAltura, std::vector<TCor> APaleta)
        : FL(ALargura), FA(AAltura), FPaleta(std::move(APaleta)),
          FPixels(static_cast<std::size_t>(ALargura * AAltura), 0) {}

    // Points outside the canvas are dropped, which lets shapes run over the edges.
    void Ponto(int x, int y, unsigned char c) {
        if (x >= 0 && y >= 0 && x < FL && y < FA)
            FPixels[static_cast<std::size_t>(y * FL + x)] = c;
    }
    void Elipse(double cx, double cy, double rx, double ry, unsigned char c) {
        for (int y = 0; y < FA; ++y)
            for (int x = 0; x < FL; ++x) {
                // Tests the pixel's centre, hence the 0.5; the radii must not be zero.
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    Ponto(x, y, c);
            }
    }
    // x1 and y1 are exclusive: from 40 to 56 paints 16 columns, 40 to 55.
    void Retangulo(int x0, int y0, int x1, int y1, unsigned char c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Ponto(x, y, c);
    }
    // Triangle by barycentric sign test.
    void Triangulo(double ax, double ay, double bx, double by, double cx, double cy,
                   unsigned char c) {
        auto lado = [](double px, double py, double x1, double y1, double x2, double y2) {
            return (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2);
        };
        for (int y = 0; y < FA; ++y)
            for (int x = 0; x < FL; ++x) {
                double px = x + 0.5, py = y + 0.5;
                double d1 = lado(px, py, ax, ay, bx, by), d2 = lado(px, py, bx, by, cx, cy),
                       d3 = lado(px, py, cx, cy, ax, ay);
                bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
                // A centre is outside only when the signs differ, so corners may come in either
                // winding and points on an edge count as inside.
                if (!(neg && pos))
                    Ponto(x, y, c);
            }
    }
    unsigned char Cor(int x, int y) const { return FPixels[static_cast<std::size_t>(y * FL + x)]; }
    int Largura() const { return FL; }
    int Altura() const { return FA; }

    string Png() const {
        string png("\x89PNG\r\n\x1a\n", 8);
        string ihdr;
        Be32(ihdr, static_cast<std::uint32_t>(FL));
        Be32(ihdr, static_cast<std::uint32_t>(FA));
        // Bit depth 8, colour type 3 (palette), then default compression and filter and no
        // interlace. The explicit length keeps the zero bytes, which would otherwise end the
        // literal.
        ihdr += string("\x08\x03\x00\x00\x00", 5);
        Bloco(png, "IHDR", ihdr);
        string plte;
        for (const TCor& c : FPaleta) {
            plte += static_cast<char>(c.r);
            plte += static_cast<char>(c.g);
            plte += static_cast<char>(c.b);
        }
        Bloco(png, "PLTE", plte);

        string cru;
        for (int y = 0; y < FA; ++y) {
            // Each row starts with its filter type; 0 means the bytes are stored unfiltered.
            cru += '\0';
            cru.append(reinterpret_cast<const char*>(&FPixels[static_cast<std::size_t>(y * FL)]),
                       static_cast<std::size_t>(FL));
        }
        string z("\x78\x01", 2);
        std::size_t pos = 0;
        do {
            // A stored block holds at most 65535 bytes. The 380 x 216 background has 381 * 216 =
            // 82296 bytes with the filter bytes, so it takes two blocks: 65535 and 16761.
            std::size_t n = std::min<std::size_t>(65535, cru.size() - pos);
            bool ultimo = pos + n == cru.size();
            // Block header: 1 marks the last block, then come the length and its complement, both
            // low byte first, unlike the big-endian PNG fields.
            z += static_cast<char>(ultimo ? 1 : 0);
            z += static_cast<char>(n & 0xFF);
            z += static_cast<char>(n >> 8);
            z += static_cast<char>(~n & 0xFF);
            z += static_cast<char>((~n >> 8) & 0xFF);
            z.append(cru, pos, n);
            pos += n;
        } while (pos < cru.size());
        // Adler-32 of the uncompressed rows, filter bytes included, closes the zlib stream.
        std::uint32_t s1 = 1, s2 = 0;
        for (unsigned char b : cru) {
            s1 = (s1 + b) % 65521;
            s2 = (s2 + s1) % 65521;
        }
        Be32(z, (s2 << 16) | s1);
        Bloco(png, "IDAT", z);
        Bloco(png, "IEND", "");
        return png;
    }

private:
    int FL, FA;
    std::vector<TCor> FPaleta;
    std::vector<unsigned char> FPixels;
};

} // namespace

string FotoSocio(TSorteio& ARng, bool AMulher) {
    static const TCor fundos[] = {{214, 234, 248}, {232, 245, 233}, {255, 243, 224},
                                  {243, 229, 245}, {224, 242, 241}, {236, 239, 241}};
    static const TCor peles[] = {{241, 194, 125}, {224, 172, 105}, {198, 134, 66},
                                 {141, 85, 36},   {255, 219, 172}, {172, 112, 61}};
    static const TCor cabelos[] = {
        {35, 25, 20}, {70, 45, 30}, {20, 20, 20}, {120, 90, 60}, {160, 160, 160}};
    static const TCor roupas[] = {{21, 101, 192}, {46, 125, 50}, {198, 40, 40},
                                  {255, 143, 0},  {94, 53, 177}, {0, 131, 143}};
    // The brace list is evaluated left to right, so the choices are drawn in a fixed order;
    // reordering them changes the pictures a seed gives. Indexes: 0 background, 1 skin, 2 hair, 3
    // clothes, 4 eyes and mouth.
    std::vector<TCor> paleta = {
        ARng.Um(fundos), ARng.Um(peles), ARng.Um(cabelos), ARng.Um(roupas), {30, 30, 30}};
    TDesenho d(96, 120, paleta);
    // Long hair goes behind the neck and shoulders, or it reads as a beard.
    if (AMulher)
        d.Elipse(48, 58, 27, 33, 2);
    d.Retangulo(40, 74, 56, 92, 1);
    // Centred below the 120-pixel canvas, so only the top of the ellipse, from y 88, shows as
    // shoulders.
    d.Elipse(48, 128, 44, 40, 3);
    d.Elipse(48, 52, 21, 26, 1);
    // Hair over the top of the head.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 96; ++x) {
            double dx = (x + 0.5 - 48) / 22.0, dy = (y + 0.5 - 49) / 27.0;
            // The cut leaves the face free: hair ends above y 36 for women and above y 32
            // otherwise.
            if (dx * dx + dy * dy <= 1.0 && y < 36 - (AMulher ? 0 : 4))
                d.Ponto(x, y, 2);
        }
    d.Elipse(40, 52, 2.2, 2.6, 4);
    d.Elipse(56, 52, 2.2, 2.6, 4);
    d.Retangulo(42, 64, 54, 66, 4);
    return d.Png();
}

string Logotipo() {
    TDesenho d(160, 160,
               {{255, 255, 255},
                {11, 79, 108},
                {255, 255, 255},
                {129, 212, 250},
                {30, 30, 30},
                {255, 193, 7}});
    // Nested discs leave rings: 10 pixels dark, 6 light, then the dark centre on which the rest is
    // painted.
    d.Elipse(80, 80, 76, 76, 1);
    d.Elipse(80, 80, 66, 66, 3);
    d.Elipse(80, 80, 60, 60, 1);
    d.Elipse(72, 72, 34, 16, 2);
    // The tip at x 100 lies inside the body, which reaches x 106, so tail and body join without a
    // gap.
    d.Triangulo(100, 72, 128, 52, 128, 92, 2);
    d.Elipse(54, 68, 3, 3, 4);
    d.Retangulo(30, 104, 130, 110, 3);
    d.Retangulo(40, 116, 120, 121, 3);
    d.Elipse(80, 34, 8, 8, 5);
    return d.Png();
}

string FundoCarteirinha() {
    std::vector<TCor> paleta;
    for (int i = 0; i < 64; ++i) {
        // Runs from white at i = 0 to (66, 129, 255) at i = 63; blue stays full.
        auto c = static_cast<unsigned char>(255 - i * 2);
        paleta.push_back({static_cast<unsigned char>(c - i), c, 255});
    }
    TDesenho d(380, 216, paleta);
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 380; ++x) {
            // A sawtooth that climbs from 0 to 11 over 95 columns and drops back, giving the
            // gradient visible steps.
            int onda = static_cast<int>(12.0 * ((x % 95) / 95.0));
            // The clamp matters in the lower right corner: x 379, y 215 gives (379 + 107 + 11) *
            // 63 / 480 = 65, past the last palette index, 63.
            int v = std::clamp((x + y / 2 + onda) * 63 / 480, 0, 63);
            d.Ponto(x, y, static_cast<unsigned char>(v));
        }
    return d.Png();
}

} // namespace zuvi::demo
