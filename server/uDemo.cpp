#include "server/uDemo.h"

#include "records/uFormularios.h"
#include "records/uGravacaoSocio.h"
#include "records/uMeses.h"
#include "records/uModelos.h"
#include "records/uMoeda.h"
#include "server/uAcesso.h"
#include "server/uContas.h"
#include "server/uRelogio.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <memory>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

using std::string;

// ---------------------------------------------------------------------------------------------
// A small generator of our own: the standard distributions differ between libraries, and the
// same seed must give the same office everywhere.
class TSorteio {
public:
    explicit TSorteio(std::uint64_t ASemente)
        : FEstado(ASemente * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    std::uint64_t Proximo() {
        std::uint64_t z = (FEstado += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Entre(int A, int B) { return A + static_cast<int>(Proximo() % std::uint64_t(B - A + 1)); }
    bool Chance(int APorCento) { return Entre(1, 100) <= APorCento; }
    template <class T, std::size_t N> const T& Um(const T (&ALista)[N]) {
        return ALista[Proximo() % N];
    }
    string Digitos(int AQuantos) {
        string s;
        for (int i = 0; i < AQuantos; ++i)
            s += static_cast<char>('0' + Entre(0, 9));
        return s;
    }
    // Same shape as the client's new ids: a version 4 GUID in 32 lowercase hex digits.
    string Id() {
        static const char* hex = "0123456789abcdef";
        std::uint64_t a = Proximo(), b = Proximo();
        string s(32, '0');
        for (int i = 0; i < 16; ++i) {
            s[i] = hex[(a >> (60 - 4 * i)) & 15];
            s[16 + i] = hex[(b >> (60 - 4 * i)) & 15];
        }
        s[12] = '4';
        s[16] = hex[8 + (b >> 62)];
        return s;
    }

private:
    std::uint64_t FEstado;
};

// ---------------------------------------------------------------------------------------------
// Calendar on QDate; dates and months are written with the program's own formats.
int DiasNoMes(int AAno, int AMes) {
    return QDate(AAno, AMes, 1).daysInMonth();
}
// Month number since year 0, for walking months.
int MesAbs(int AAno, int AMes) {
    return AAno * 12 + AMes - 1;
}
int MesAbs(const QDate& AData) {
    return MesAbs(AData.year(), AData.month());
}
int AnoDe(int AMesAbs) {
    return AMesAbs / 12;
}
int MesDe(int AMesAbs) {
    return AMesAbs % 12 + 1;
}

string Quatro(int v) {
    return QString::number(v).rightJustified(4, QLatin1Char('0')).toStdString();
}
string Iso(const QDate& AData) {
    return DataParaGravar(AData).toStdString();
}
string ReferenciaDe(int AMesAbs) {
    return Referencia(AnoDe(AMesAbs), MesDe(AMesAbs)).toStdString();
}

struct TMomento {
    QDate dia;
    int h = 0, mi = 0, s = 0, ms = 0;

    QTime Hora() const { return QTime(h, mi, s, ms); }
};
bool Antes(const TMomento& A, const TMomento& B) {
    return std::make_tuple(A.dia, A.h, A.mi, A.s, A.ms) < std::make_tuple(B.dia, B.h, B.mi, B.s, B.ms);
}
// The office is in Brazil's UTC-3 zone (no daylight saving since 2019); stamps are the store's
// own UTC text.
string Carimbo(const TMomento& ALocal) {
    return zuvi::TextoUtc(
        QDateTime(ALocal.dia, ALocal.Hora(), QTimeZone(-3 * 3600)).toMSecsSinceEpoch());
}
// Local wall time without zone, as designs keep it.
string HoraLocal(const TMomento& ALocal) {
    return Iso(ALocal.dia) + "T" +
           ALocal.Hora().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

// ---------------------------------------------------------------------------------------------
// The generator works on UTF-8 std::string; the program's text rules work on QString.
QString Q(const string& ATexto) {
    return QString::fromStdString(ATexto);
}
string Std(const QString& ATexto) {
    return ATexto.toStdString();
}
string Busca(const string& ATexto) {
    return Std(FormaDeBusca(Q(ATexto)));
}
const std::shared_ptr<const IFormulario>& Formulario() {
    static const std::shared_ptr<const IFormulario> formulario =
        std::make_shared<TFormularioSocio>();
    return formulario;
}

// Check digits of CPF and CNPJ: weighted sums modulo 11.
char DigitoVerificador(const string& ABase, const std::vector<int>& APesos) {
    int soma = 0;
    for (std::size_t i = 0; i < ABase.size(); ++i)
        soma += (ABase[i] - '0') * APesos[i];
    int r = soma % 11;
    return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}
string NovoCpf(TSorteio& ARng) {
    string b;
    do
        b = ARng.Digitos(9);
    while (b.find_first_not_of(b[0]) == string::npos);
    std::vector<int> p1 = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    b += DigitoVerificador(b, p1);
    std::vector<int> p2 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    b += DigitoVerificador(b, p2);
    return b;
}
string NovoCnpj(TSorteio& ARng) {
    string b = ARng.Digitos(8) + "0001";
    b += DigitoVerificador(b, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    b += DigitoVerificador(b, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return Std(AplicarMascara(Q(b), MascaraCnpj));
}
// PIS/NIT: one check digit, weights 3 2 9 8 7 6 5 4 3 2.
string NovoPis(TSorteio& ARng) {
    string b = "1" + ARng.Digitos(9);
    int soma = 0;
    const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int i = 0; i < 10; ++i)
        soma += (b[i] - '0') * pesos[i];
    int dv = 11 - soma % 11;
    b += static_cast<char>('0' + (dv >= 10 ? 0 : dv));
    return b;
}
string Celular(TSorteio& ARng) {
    return Std(AplicarMascara(Q("919" + ARng.Digitos(8)), MascaraFone));
}

Currency Centavos(std::int64_t ACentavos) {
    return Currency::DeCentavos(ACentavos);
}

// ---------------------------------------------------------------------------------------------
// Tiny PNG writer: 8-bit palette images in stored (uncompressed) deflate blocks, which every
// decoder reads and which needs no compression library.
std::uint32_t Crc32(const string& ADados, std::uint32_t ACrc = 0) {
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
    std::uint32_t c = ACrc ^ 0xFFFFFFFFu;
    for (unsigned char b : ADados)
        c = tabela[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
void Be32(string& ASaida, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        ASaida += static_cast<char>((v >> s) & 0xFF);
}
void Bloco(string& APng, const char* ATipo, const string& ADados) {
    Be32(APng, static_cast<std::uint32_t>(ADados.size()));
    string corpo = string(ATipo, 4) + ADados;
    APng += corpo;
    Be32(APng, Crc32(corpo));
}

struct TCor {
    unsigned char r, g, b;
};

class TDesenho {
public:
    TDesenho(int ALargura, int AAltura, std::vector<TCor> APaleta)
        : FL(ALargura), FA(AAltura), FPaleta(std::move(APaleta)),
          FPixels(static_cast<std::size_t>(ALargura * AAltura), 0) {}

    void Ponto(int x, int y, unsigned char c) {
        if (x >= 0 && y >= 0 && x < FL && y < FA)
            FPixels[static_cast<std::size_t>(y * FL + x)] = c;
    }
    void Elipse(double cx, double cy, double rx, double ry, unsigned char c) {
        for (int y = 0; y < FA; ++y)
            for (int x = 0; x < FL; ++x) {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    Ponto(x, y, c);
            }
    }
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
            cru += '\0';
            cru.append(reinterpret_cast<const char*>(&FPixels[static_cast<std::size_t>(y * FL)]),
                       static_cast<std::size_t>(FL));
        }
        string z("\x78\x01", 2);
        std::size_t pos = 0;
        do {
            std::size_t n = std::min<std::size_t>(65535, cru.size() - pos);
            bool ultimo = pos + n == cru.size();
            z += static_cast<char>(ultimo ? 1 : 0);
            z += static_cast<char>(n & 0xFF);
            z += static_cast<char>(n >> 8);
            z += static_cast<char>(~n & 0xFF);
            z += static_cast<char>((~n >> 8) & 0xFF);
            z.append(cru, pos, n);
            pos += n;
        } while (pos < cru.size());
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

string FotoSocio(TSorteio& ARng, bool AMulher) {
    static const TCor fundos[] = {{214, 234, 248}, {232, 245, 233}, {255, 243, 224},
                                  {243, 229, 245}, {224, 242, 241}, {236, 239, 241}};
    static const TCor peles[] = {{241, 194, 125}, {224, 172, 105}, {198, 134, 66},
                                 {141, 85, 36},   {255, 219, 172}, {172, 112, 61}};
    static const TCor cabelos[] = {
        {35, 25, 20}, {70, 45, 30}, {20, 20, 20}, {120, 90, 60}, {160, 160, 160}};
    static const TCor roupas[] = {{21, 101, 192}, {46, 125, 50}, {198, 40, 40},
                                  {255, 143, 0},  {94, 53, 177}, {0, 131, 143}};
    std::vector<TCor> paleta = {
        ARng.Um(fundos), ARng.Um(peles), ARng.Um(cabelos), ARng.Um(roupas), {30, 30, 30}};
    TDesenho d(96, 120, paleta);
    // Long hair goes behind the neck and shoulders, or it reads as a beard.
    if (AMulher)
        d.Elipse(48, 58, 27, 33, 2);
    d.Retangulo(40, 74, 56, 92, 1);
    d.Elipse(48, 128, 44, 40, 3);
    d.Elipse(48, 52, 21, 26, 1);
    // Hair over the top of the head.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 96; ++x) {
            double dx = (x + 0.5 - 48) / 22.0, dy = (y + 0.5 - 49) / 27.0;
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
    d.Elipse(80, 80, 76, 76, 1);
    d.Elipse(80, 80, 66, 66, 3);
    d.Elipse(80, 80, 60, 60, 1);
    d.Elipse(72, 72, 34, 16, 2);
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
        auto c = static_cast<unsigned char>(255 - i * 2);
        paleta.push_back({static_cast<unsigned char>(c - i), c, 255});
    }
    TDesenho d(380, 216, paleta);
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 380; ++x) {
            int onda = static_cast<int>(12.0 * ((x % 95) / 95.0));
            int v = std::clamp((x + y / 2 + onda) * 63 / 480, 0, 63);
            d.Ponto(x, y, static_cast<unsigned char>(v));
        }
    return d.Png();
}

// ---------------------------------------------------------------------------------------------
// Name and address lists of the region.
const char* const CNomesF[] = {
    "Maria",    "Ana",       "Antônia", "Francisca",  "Raimunda", "Luíza",    "Conceição",
    "Lúcia",    "Cláudia",   "Márcia",  "Fátima",     "Sônia",    "Vitória",  "Júlia",
    "Patrícia", "Débora",    "Célia",   "Rosângela",  "Benedita", "Tânia",    "Inês",
    "Irene",    "Joana",     "Rita",    "Sebastiana", "Edna",     "Nazaré",   "Glória",
    "Rosilene", "Marlene",   "Jéssica", "Larissa",    "Ângela",   "Luciléia", "Ivanilde",
    "Socorro",  "Valdirene", "Josefa",  "Natália",    "Cristiane"};
const char* const CNomesM[] = {
    "João",     "José",     "Antônio", "Francisco", "Raimundo", "Sebastião", "Benedito", "Luís",
    "Márcio",   "Cláudio",  "Sérgio",  "Fábio",     "Vítor",    "Mário",     "Júlio",    "Rogério",
    "Edivaldo", "Manoel",   "Pedro",   "Paulo",     "Domingos", "Valdemar",  "Ivanildo", "Gilmar",
    "Adão",     "Luciano",  "Jônatas", "Rômulo",    "Otávio",   "Cícero",    "Damião",   "Evandro",
    "Josué",    "Nazareno", "Osvaldo", "Wagner",    "Elias",    "Tiago",     "André",    "Lázaro"};
const char* const CSobrenomes[] = {
    "Silva",    "Santos",   "Souza",     "Oliveira", "Pereira",   "Ferreira",   "Rodrigues",
    "Alves",    "Lima",     "Gonçalves", "Araújo",   "Conceição", "Nascimento", "Assunção",
    "Monteiro", "Brandão",  "Magalhães", "Sousa",    "Cardoso",   "Ribeiro",    "Gomes",
    "Corrêa",   "Pinheiro", "Quaresma",  "Tavares",  "Melo",      "Guimarães",  "Baía",
    "Leão",     "Simões",   "Damasceno", "Mendonça", "Cordeiro",  "Barbosa",    "Moraes",
    "Lobato",   "Pantoja",  "Serrão",    "Brito",    "Castelo",   "Farias",     "Gusmão"};
const char* const CFamiliasCompostas[] = {"da Silva",      "dos Santos", "de Jesus", "da Conceição",
                                          "do Nascimento", "das Neves",  "da Costa", "de Souza",
                                          "do Carmo",      "dos Reis"};
const char* const CApelidosM[] = {"Zé",     "Tonho",    "Chico", "Biné", "Dedé",
                                  "Galego", "Baixinho", "Nego",  "Didi", "Mundico"};
const char* const CApelidosF[] = {"Preta", "Neném", "Loura", "Dona Nena",
                                  "Tita",  "Cota",  "Bia",   "Fafá"};
const char* const CRuas[] = {"Rua Barão do Rio Branco",
                             "Travessa Senador José Pinheiro",
                             "Avenida Nazeazeno Ferreira",
                             "Rua Cônego Miguel",
                             "Travessa Padre Luiz",
                             "Rua Marechal Floriano",
                             "Travessa Quinze de Novembro",
                             "Rua Vinte e Quatro de Outubro",
                             "Travessa Benjamin Constant",
                             "Rua Coronel Antônio Pedro",
                             "Estrada de Ajuruteua",
                             "Rua da Alegria",
                             "Travessa São Benedito",
                             "Rua Santos Dumont",
                             "Passagem São José"};
const char* const CBairros[] = {
    "Centro", "Aldeia",     "Riozinho", "Vila Sinhá", "Perpétuo Socorro", "Cereja",
    "Alegre", "Padre Luiz", "Taíra",    "Morro",      "Samaumapara"};
const char* const CComunidades[] = {
    "Vila do Bonifácio",   "Ajuruteua", "Bacuriteua", "Tamatateua", "Caratateua",
    "Vila dos Pescadores", "Acarajó",   "Castelo",    "Treme",      "Fazendinha"};
const char* const CNaturalidades[] = {"Bragança/PA",       "Bragança/PA", "Bragança/PA",
                                      "Augusto Corrêa/PA", "Capanema/PA", "Viseu/PA",
                                      "Tracuateua/PA",     "Belém/PA",    "São Luís/MA"};
const char* const CEstadosCivis[] = {"Solteiro(a)",   "Casado(a)",     "Casado(a)", "União estável",
                                     "União estável", "Divorciado(a)", "Viúvo(a)",  "Separado(a)"};
const char* const CEmbarcacoes[] = {"Canoa Deus é Fiel",      "Barco Estrela do Mar",
                                    "Canoa São Benedito",     "Barco Nossa Senhora de Nazaré",
                                    "Montaria Boa Esperança", "Canoa Filho de Maria"};
const char* const CFormasPagamento[] = {"Dinheiro",         "Dinheiro",     "Dinheiro", "Dinheiro",
                                        "Dinheiro",         "PIX",          "PIX",      "PIX",
                                        "Cartão de débito", "Transferência"};

// ---------------------------------------------------------------------------------------------
// The generated office.
enum class TPerfilPagador { Regular, Atrasado, Adiantado, SemCobranca };

struct TMesGerado {
    int abs = 0;
    string ref;
    QDate venc;
    Currency valor, pago, saldo;
    string status;
    string origem;
    bool existe = true;
    int recibo = -1; // index of the receipt that paid it
    string recebimentoId;
    TMomento criado;
    TMomento alterado;
};

struct TSocioGerado {
    string id, nome, busca, cpf, cpfDigitos, sexo, status, situacaoRgp, rgp, apelido;
    string familiaMae, familiaPai;
    string pai, mae, conjuge, bairro, celular, email;
    QDate nasc, matricula;
    int numeroMatricula = 0;
    bool mulher = false, foto = false, pescador = true;
    TPerfilPagador pagador = TPerfilPagador::Regular;
    std::vector<TMesGerado> meses;
    Currency debitoAtual, debitoVencido;
    TMomento criado, alterado;
};

struct TReciboGerado {
    TMomento quando;
    int socio = 0;
    std::vector<int> meses; // indexes into the member's months
    string forma;
    bool taxa = false;
    string taxaNome, taxaId;
    Currency taxaValor;
    bool parcial = false; // a partial payment another client recorded
    int numero = 0;
    bool estornado = false;
    string motivo;
    TMomento estornoEm;
};

class TGerador {
public:
    TGerador(unsigned ASemente, QDate AHoje) : R(ASemente), FHoje(AHoje) {}

    TDemo Gerar();

private:
    TSorteio R;
    QDate FHoje;
    string FTenant;
    std::vector<TSocioGerado> FSocios;
    std::vector<TReciboGerado> FRecibos;
    TDemo FDemo;

    TMomento Momento(const QDate& ADia) {
        TMomento m;
        m.dia = ADia;
        m.h = R.Entre(8, 16);
        m.mi = R.Entre(0, 59);
        m.s = R.Entre(0, 59);
        m.ms = R.Entre(0, 999);
        return m;
    }
    QDate DiaNoMes(int AMesAbs, int ADe = 1, int AAte = 28) {
        QDate d(AnoDe(AMesAbs), MesDe(AMesAbs), R.Entre(ADe, AAte));
        return FHoje < d ? FHoje : d;
    }
    void Documento(const string& ACaminho, TJson ADados) {
        FDemo.documentos.push_back({ACaminho, std::move(ADados)});
    }
    void Comuns(TJson& ADoc, const string& AId, const string& ASocioId, const TMomento& AQuando) {
        ADoc["id"] = AId;
        ADoc["tenantId"] = FTenant;
        ADoc["representadoId"] = ASocioId;
        ADoc["createdAt"] = Carimbo(AQuando);
    }
    static TJson Estado(const string& AStatus, Currency APago, Currency ASaldo) {
        return TJson{
            {"status", AStatus}, {"valorPago", ValorJson(APago)}, {"saldo", ValorJson(ASaldo)}};
    }
    Currency ValorDoMes(int AMesAbs) const {
        return Centavos(AnoDe(AMesAbs) < FHoje.year() ? 1500 : 2000);
    }

    void GerarSocios();
    void GerarMeses();
    void GerarTaxas();
    void Numerar();
    void Estornar();
    void GravarLancamentos();
    void GravarSocios();
    void GravarEntidade();
    void GravarRecursos();
    void GravarModelos();
    void GravarUsuarios();
};

// ---------------------------------------------------------------------------------------------
void TGerador::GerarSocios() {
    std::set<string> nomes, cpfs;
    const int quantos = 300;
    for (int i = 0; i < quantos; ++i) {
        TSocioGerado s;
        s.id = R.Id();
        s.mulher = R.Chance(48);
        do {
            string nome = s.mulher ? R.Um(CNomesF) : R.Um(CNomesM);
            if (R.Chance(20))
                nome += string(" ") + (s.mulher ? R.Um(CNomesF) : R.Um(CNomesM));
            // The mother's family name, then the father's.
            s.familiaMae = R.Chance(30) ? R.Um(CFamiliasCompostas) : R.Um(CSobrenomes);
            s.familiaPai = R.Um(CSobrenomes);
            s.nome = nome + " " + s.familiaMae + " " + s.familiaPai;
        } while (!nomes.insert(s.nome).second);
        s.busca = Busca(s.nome);
        do
            s.cpfDigitos = NovoCpf(R);
        while (!cpfs.insert(s.cpfDigitos).second);
        s.cpf = Std(MascararCpf(Q(s.cpfDigitos)));
        s.sexo = s.mulher ? "Feminino" : "Masculino";

        // Ages 18 to 80; some birthdays fall in the current month and some members are just
        // around the retirement age, so the relations have something to show.
        int idade = R.Entre(19, 80); // 18 to 80 once the birthday is placed
        const int ano = FHoje.year() - idade;
        int mes = R.Entre(1, 12);
        int dia = R.Entre(1, DiasNoMes(ano, mes));
        if (i % 12 == 5) {
            mes = FHoje.month();
            dia = R.Entre(1, DiasNoMes(ano, mes));
        }
        QDate nasc(ano, mes, dia);
        if (i % 20 == 3 || i % 20 == 13) {
            int alvo = s.mulher ? 55 : 60;
            QDate aniversario = FHoje.addDays(R.Entre(-40, 25));
            // A 29 February birthday is moved to the 28th whatever the year.
            bool bissexto = aniversario.month() == 2 && aniversario.day() == 29;
            nasc = QDate(aniversario.year() - alvo, aniversario.month(),
                         bissexto ? 28 : aniversario.day());
        }
        s.nasc = nasc;

        int desdeAnos = std::min(IdadeEm(nasc, FHoje) - 16, 28);
        if (R.Chance(15))
            s.matricula = FHoje.addDays(-R.Entre(20, 500));
        else
            s.matricula = FHoje.addDays(-R.Entre(540, std::max(541, desdeAnos * 365)));

        s.pescador = !R.Chance(22);
        int st = R.Entre(1, 100);
        s.status = st <= 88 ? "Ativo" : st <= 91 ? "Suspenso" : st <= 96 ? "Cancelado" : "Falecido";
        int sr = R.Entre(1, 100);
        if (!s.pescador)
            s.situacaoRgp = sr <= 70 ? "" : "Não informado";
        else
            s.situacaoRgp = sr <= 60   ? "Ativo"
                            : sr <= 75 ? "Pendente"
                            : sr <= 80 ? "Suspenso"
                            : sr <= 83 ? "Cancelado"
                            : sr <= 88 ? "Não informado"
                                       : "";
        s.rgp = s.pescador ? "PA" + R.Digitos(9) : "";
        s.foto = R.Chance(22);
        s.apelido = R.Chance(30) ? (s.mulher ? R.Um(CApelidosF) : R.Um(CApelidosM)) : "";
        FSocios.push_back(std::move(s));
    }
    // Registration numbers follow the registration dates, as the office handed them out.
    std::vector<int> ordem(FSocios.size());
    for (std::size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = static_cast<int>(i);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return FSocios[a].matricula < FSocios[b].matricula;
    });
    for (std::size_t k = 0; k < ordem.size(); ++k)
        FSocios[ordem[k]].numeroMatricula = static_cast<int>(k + 1);
}

// ---------------------------------------------------------------------------------------------
void TGerador::GerarMeses() {
    const int hoje = MesAbs(FHoje);
    const int inicio = hoje - 17;
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        TSocioGerado& s = FSocios[si];
        int p = R.Entre(1, 100);
        s.pagador = p <= 62   ? TPerfilPagador::Regular
                    : p <= 84 ? TPerfilPagador::Atrasado
                    : p <= 91 ? TPerfilPagador::Adiantado
                              : TPerfilPagador::SemCobranca;
        if (s.pagador == TPerfilPagador::SemCobranca)
            continue;
        int primeiro = std::max(inicio, MesAbs(s.matricula));
        int ultimo = hoje;
        bool saiu = s.status == "Cancelado" || s.status == "Falecido";
        if (saiu) {
            ultimo = hoje - R.Entre(3, 10);
            s.pagador = TPerfilPagador::Regular;
        }
        if (ultimo < primeiro)
            continue;

        // Charges issued by the backend on the first day of each month.
        for (int m = primeiro; m <= ultimo; ++m) {
            TMesGerado mes;
            mes.abs = m;
            mes.ref = ReferenciaDe(m);
            mes.venc = QDate(AnoDe(m), MesDe(m), 10);
            mes.valor = ValorDoMes(m);
            mes.saldo = mes.valor;
            mes.origem = "cobranca_mensal";
            mes.criado = {QDate(AnoDe(m), MesDe(m), 1), 0, 5, R.Entre(0, 59), R.Entre(0, 999)};
            mes.alterado = mes.criado;
            s.meses.push_back(mes);
        }

        // How far the member has paid.
        int pagoAte = ultimo;
        if (s.pagador == TPerfilPagador::Regular && !saiu && FHoje.day() <= 10 && R.Chance(60))
            pagoAte = hoje - 1;
        if (s.pagador == TPerfilPagador::Atrasado)
            pagoAte = hoje - R.Entre(2, 9);
        if (s.pagador == TPerfilPagador::Adiantado) {
            int a_mais = R.Entre(1, 3);
            for (int m = ultimo + 1; m <= ultimo + a_mais; ++m) {
                TMesGerado mes;
                mes.abs = m;
                mes.ref = ReferenciaDe(m);
                mes.venc = QDate(AnoDe(m), MesDe(m), 10);
                mes.valor = ValorDoMes(hoje);
                mes.saldo = mes.valor;
                mes.origem = "recebimento_meses";
                mes.existe = false; // created by the receipt below
                s.meses.push_back(mes);
            }
            pagoAte = ultimo + a_mais;
        }

        // Exempt and cancelled months, and one partly paid month from the mobile app.
        bool isencao = R.Chance(5), cancelada = R.Chance(3), parcial = R.Chance(6);
        int nIsentos = isencao ? R.Entre(2, 3) : 0;
        int isentoDe = isencao ? R.Entre(0, std::max(0, static_cast<int>(s.meses.size()) - 4)) : -1;
        for (std::size_t k = 0; k < s.meses.size(); ++k) {
            TMesGerado& mes = s.meses[k];
            if (isentoDe >= 0 && static_cast<int>(k) >= isentoDe &&
                static_cast<int>(k) < isentoDe + nIsentos && mes.abs < hoje) {
                mes.status = "isenta";
                mes.saldo = {};
                mes.alterado = Momento(mes.venc.addDays(-R.Entre(1, 8)));
            }
        }
        if (cancelada && s.meses.size() > 3) {
            TMesGerado& mes = s.meses[R.Entre(0, static_cast<int>(s.meses.size()) - 3)];
            if (mes.status.empty() && mes.abs < hoje) {
                mes.status = "cancelada";
                mes.saldo = {};
                mes.alterado = Momento(mes.venc.addDays(R.Entre(1, 15)));
            }
        }

        // Receipts: consecutive months paid together, one to twelve at a time.
        std::size_t k = 0;
        while (k < s.meses.size()) {
            TMesGerado& mes = s.meses[k];
            if (mes.abs > pagoAte || !mes.status.empty()) {
                ++k;
                continue;
            }
            if (parcial && mes.abs < hoje - 1 && mes.abs > pagoAte - 6) {
                parcial = false;
                TReciboGerado r;
                r.socio = static_cast<int>(si);
                r.meses = {static_cast<int>(k)};
                r.forma = "PIX";
                r.parcial = true;
                r.quando = Momento(DiaNoMes(mes.abs, 5, 20));
                mes.status = "parcial";
                FRecibos.push_back(r);
                ++k;
                continue;
            }
            int tam = R.Entre(1, 100);
            int n = tam <= 50 ? 1 : tam <= 65 ? 2 : tam <= 80 ? 3 : tam <= 92 ? 6 : 12;
            TReciboGerado r;
            r.socio = static_cast<int>(si);
            r.forma = R.Um(CFormasPagamento);
            while (k < s.meses.size() && static_cast<int>(r.meses.size()) < n &&
                   s.meses[k].abs <= pagoAte && s.meses[k].status.empty()) {
                s.meses[k].status = "paga";
                r.meses.push_back(static_cast<int>(k));
                ++k;
            }
            // Paid within the first month of the receipt, never after today.
            int mesPago = std::min(s.meses[r.meses.front()].abs, hoje);
            bool mesDaMatricula = mesPago == MesAbs(s.matricula);
            QDate dia = DiaNoMes(mesPago, mesDaMatricula ? std::min(s.matricula.day(), 28) : 1, 28);
            if (s.meses[r.meses.front()].abs > hoje)
                dia = FHoje;
            r.quando = Momento(dia);
            FRecibos.push_back(r);
        }

        // What is left is open, or overdue once its due date has passed.
        for (TMesGerado& mes : s.meses) {
            if (!mes.status.empty())
                continue;
            if (mes.venc < FHoje)
                mes.status = R.Chance(90) ? "vencida" : "aberta";
            else
                mes.status = "aberta";
            if (mes.status == "vencida")
                mes.alterado = {mes.venc.addDays(1), 0, 10, R.Entre(0, 59), R.Entre(0, 999)};
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GerarTaxas() {
    struct TTipoTaxa {
        const char* nome;
        int centavos;
    };
    static const TTipoTaxa outras[] = {{"Segunda via da carteirinha", 1000},
                                       {"Declaração de atividade pesqueira", 500},
                                       {"Encaminhamento do seguro-defeso", 2500},
                                       {"Contribuição para a festa de São Pedro", 1000}};
    const int hoje = MesAbs(FHoje);
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        TSocioGerado& s = FSocios[si];
        auto taxa = [&](const char* ANome, Currency AValor, const QDate& ADia) {
            TReciboGerado r;
            r.socio = static_cast<int>(si);
            r.taxa = true;
            r.taxaNome = ANome;
            r.taxaValor = AValor;
            r.taxaId = R.Id();
            r.forma = R.Um(CFormasPagamento);
            r.quando = Momento(ADia);
            FRecibos.push_back(r);
        };
        // New members pay the registration fee on the day they join.
        if (MesAbs(s.matricula) >= hoje - 17)
            taxa("Taxa de inscrição", Centavos(3000), s.matricula);
        if (s.status == "Ativo" && R.Chance(14)) {
            const TTipoTaxa& t = R.Um(outras);
            taxa(t.nome, Centavos(t.centavos), DiaNoMes(hoje - R.Entre(0, 16)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::Numerar() {
    // Receipt numbers were taken in the order the payments were made, from one counter.
    std::stable_sort(
        FRecibos.begin(), FRecibos.end(),
        [](const TReciboGerado& A, const TReciboGerado& B) { return Antes(A.quando, B.quando); });
    for (std::size_t i = 0; i < FRecibos.size(); ++i) {
        TReciboGerado& r = FRecibos[i];
        r.numero = static_cast<int>(i + 1);
        if (r.taxa)
            continue;
        TSocioGerado& s = FSocios[r.socio];
        for (int k : r.meses) {
            TMesGerado& mes = s.meses[k];
            mes.recibo = static_cast<int>(i);
            mes.recebimentoId = R.Id();
            if (r.parcial) {
                mes.pago = mes.valor.Dividir(2);
                mes.saldo = mes.valor - mes.pago;
            } else {
                mes.pago = mes.valor;
                mes.saldo = {};
            }
            if (!mes.existe) {
                mes.existe = true;
                mes.criado = r.quando;
            }
            mes.alterado = r.quando;
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::Estornar() {
    static const char* const motivos[] = {
        "Pagamento lançado no sócio errado.", "Valor recebido em duplicidade.",
        "PIX não compensado na conta da associação.", "Sócio pediu a devolução do adiantamento."};
    // The last receipt of a few late payers and of one member who paid ahead was reversed.
    std::vector<int> ultimos(FSocios.size(), -1);
    for (std::size_t i = 0; i < FRecibos.size(); ++i)
        if (!FRecibos[i].taxa && !FRecibos[i].parcial)
            ultimos[FRecibos[i].socio] = static_cast<int>(i);
    int atrasados = 0, adiantados = 0;
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        int i = ultimos[si];
        if (i < 0)
            continue;
        bool atrasado = FSocios[si].pagador == TPerfilPagador::Atrasado && atrasados < 6;
        bool adiantado = FSocios[si].pagador == TPerfilPagador::Adiantado && adiantados < 1;
        if (!atrasado && !adiantado)
            continue;
        TReciboGerado& r = FRecibos[i];
        QDate dia = r.quando.dia.addDays(R.Entre(0, 4));
        if (FHoje < dia)
            dia = FHoje;
        TMomento em = Momento(dia);
        if (Antes(em, r.quando)) {
            em = r.quando;
            em.h = std::min(em.h + 1, 23);
        }
        r.estornado = true;
        r.estornoEm = em;
        r.motivo = adiantado ? motivos[3] : R.Um(motivos);
        (atrasado ? atrasados : adiantados)++;

        TSocioGerado& s = FSocios[si];
        for (int k : r.meses) {
            TMesGerado& mes = s.meses[k];
            if (mes.origem == "recebimento_meses") {
                mes.existe = false; // the reversal deletes months the receipt had created
            } else {
                mes.pago = {};
                mes.saldo = mes.valor;
                mes.status = mes.venc < FHoje ? "vencida" : "aberta";
            }
            mes.alterado = em;
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarLancamentos() {
    TMomento ultimoRecibo;
    for (const TReciboGerado& r : FRecibos) {
        ultimoRecibo = r.quando;
        TSocioGerado& s = FSocios[r.socio];
        const string numero = std::to_string(r.numero);
        if (r.taxa) {
            string descricao = r.taxaNome + " · " + s.nome;
            TJson mov = {{"tipo", "entrada"},           {"descricao", descricao},
                         {"categoria", r.taxaNome},     {"data", Iso(r.quando.dia)},
                         {"valor", ValorJson(r.taxaValor)}, {"formaPagamento", r.forma},
                         {"origem", "manual"},          {"cpf", s.cpf},
                         {"reciboNumero", numero},      {"updatedAt", Carimbo(r.quando)}};
            Comuns(mov, r.taxaId, s.id, r.quando);
            Documento("movimentos_caixa/" + r.taxaId, std::move(mov));
            TJson aud = {{"tipo", "movimento_caixa_criado"},
                         {"movimentoId", r.taxaId},
                         {"reciboNumero", numero},
                         {"dados",
                          {{"natureza", "entrada"},
                           {"descricao", descricao},
                           {"categoria", r.taxaNome},
                           {"data", Iso(r.quando.dia)},
                           {"valor", ValorJson(r.taxaValor)}}}};
            Comuns(aud, r.taxaId, s.id, r.quando);
            Documento("auditoria_financeira/" + r.taxaId, std::move(aud));
            continue;
        }

        TJson refs = TJson::array();
        Currency total;
        for (int k : r.meses) {
            refs.push_back(s.meses[k].ref);
            total += r.parcial ? s.meses[k].valor.Dividir(2) : s.meses[k].valor;
        }
        for (int k : r.meses) {
            const TMesGerado& mes = s.meses[k];
            const string mensalidadeId = mes.ref + "_" + s.id;
            const Currency a = r.parcial ? mes.valor.Dividir(2) : mes.valor;
            TJson pag = {
                {"mensalidadeId", mensalidadeId},
                {"representadoNome", s.nome},
                {"cpf", s.cpf},
                {"referencia", mes.ref},
                {"valorRecebido", ValorJson(a)},
                {"formaPagamento", r.forma},
                {"dataPagamento", Iso(r.quando.dia)},
                {"observacao", r.parcial ? "Pagamento parcial registrado pelo aplicativo." : ""},
                {"tipo", "pagamento_mensalidade"},
                {"reciboNumero", numero},
                {"reciboReferencias", refs},
                {"reciboTotal", ValorJson(total)}};
            Comuns(pag, mes.recebimentoId, s.id, r.quando);
            if (r.estornado) {
                pag["estornado"] = true;
                pag["estornoMotivo"] = r.motivo;
                pag["estornadoEm"] = Carimbo(r.estornoEm);
            }
            Documento("recebimentos/" + mes.recebimentoId, std::move(pag));

            TJson mov = {{"tipo", "entrada"},
                         {"descricao", "Mensalidade " + mes.ref + " · " + s.nome},
                         {"categoria", "Mensalidades"},
                         {"data", Iso(r.quando.dia)},
                         {"valor", ValorJson(a)},
                         {"formaPagamento", r.forma},
                         {"origem", "mensalidade"},
                         {"mensalidadeId", mensalidadeId},
                         {"recebimentoId", mes.recebimentoId},
                         {"cpf", s.cpf},
                         {"updatedAt", Carimbo(r.quando)}};
            Comuns(mov, "mensalidade_" + mes.recebimentoId, s.id, r.quando);
            Documento("movimentos_caixa/mensalidade_" + mes.recebimentoId, std::move(mov));

            bool criadoPeloRecibo = mes.origem == "recebimento_meses";
            string antesStatus = criadoPeloRecibo                ? "livre"
                                 : mes.venc < r.quando.dia ? "vencida"
                                                                 : "aberta";
            Currency antesSaldo = criadoPeloRecibo ? Currency() : mes.valor;
            const string audId = R.Id();
            TJson aud = {{"tipo", "recebimento_mensalidade"},
                         {"mensalidadeId", mensalidadeId},
                         {"recebimentoId", mes.recebimentoId},
                         {"referencia", mes.ref},
                         {"reciboNumero", numero},
                         {"antes", Estado(antesStatus, {}, antesSaldo)},
                         {"depois", Estado(r.parcial ? "parcial" : "paga", a, mes.valor - a)},
                         {"valorRecebido", ValorJson(a)}};
            Comuns(aud, audId, s.id, r.quando);
            Documento("auditoria_financeira/" + audId, std::move(aud));

            if (r.estornado) {
                TJson saida = {{"tipo", "saida"},
                               {"descricao", "Estorno da mensalidade " + mes.ref + " · " + s.nome},
                               {"categoria", "Estorno de mensalidades"},
                               {"data", Iso(r.estornoEm.dia)},
                               {"valor", ValorJson(a)},
                               {"formaPagamento", r.forma},
                               {"origem", "estorno_mensalidade"},
                               {"mensalidadeId", mensalidadeId},
                               {"recebimentoId", mes.recebimentoId},
                               {"cpf", s.cpf},
                               {"updatedAt", Carimbo(r.estornoEm)}};
                Comuns(saida, "estorno_" + mes.recebimentoId, s.id, r.estornoEm);
                Documento("movimentos_caixa/estorno_" + mes.recebimentoId, std::move(saida));
                TJson depois =
                    mes.existe ? Estado(mes.status, {}, mes.valor) : Estado("livre", {}, {});
                const string estId = R.Id();
                TJson est = {{"tipo", "estorno_mensalidade"},
                             {"mensalidadeId", mensalidadeId},
                             {"recebimentoId", mes.recebimentoId},
                             {"referencia", mes.ref},
                             {"reciboNumero", numero},
                             {"antes", Estado("paga", a, {})},
                             {"depois", depois},
                             {"valorEstornado", ValorJson(a)},
                             {"motivo", r.motivo}};
                Comuns(est, estId, s.id, r.estornoEm);
                Documento("auditoria_financeira/" + estId, std::move(est));
            }
        }
    }
    if (!FRecibos.empty())
        Documento("contadores/recibos", TJson{{"ultimo", static_cast<int>(FRecibos.size())},
                                              {"updatedAt", Carimbo(ultimoRecibo)}});

    // Month documents and each member's debit, as the debit update leaves them.
    const QString hoje = DataParaGravar(FHoje);
    for (TSocioGerado& s : FSocios) {
        for (const TMesGerado& mes : s.meses) {
            if (!mes.existe)
                continue;
            const TReciboGerado* r = mes.recibo >= 0 ? &FRecibos[mes.recibo] : nullptr;
            bool pagoAgora = r && !r->estornado;
            TJson doc = TJson::object();
            doc["status"] = mes.status;
            doc["valorPago"] = ValorJson(mes.pago);
            doc["saldo"] = ValorJson(mes.saldo);
            doc["formaPagamento"] = pagoAgora ? r->forma : "";
            doc["dataPagamento"] = pagoAgora ? Iso(r->quando.dia) : "";
            doc["ultimoRecebimentoId"] = pagoAgora ? mes.recebimentoId : "";
            doc["updatedAt"] = Carimbo(mes.alterado);
            doc["reciboNumero"] = pagoAgora ? std::to_string(r->numero) : "";
            if (pagoAgora) {
                TJson refs = TJson::array();
                Currency total;
                for (int k : r->meses) {
                    refs.push_back(s.meses[k].ref);
                    total += r->parcial ? s.meses[k].valor.Dividir(2) : s.meses[k].valor;
                }
                doc["reciboReferencias"] = refs;
                doc["reciboTotal"] = ValorJson(total);
            }
            doc["representadoNome"] = s.nome;
            doc["representadoNomeBusca"] = s.busca;
            doc["cpf"] = s.cpf;
            doc["cpfDigits"] = s.cpfDigitos;
            doc["referencia"] = mes.ref;
            doc["ano"] = AnoDe(mes.abs);
            doc["mes"] = MesDe(mes.abs);
            doc["valor"] = ValorJson(mes.valor);
            doc["vencimento"] = Iso(mes.venc);
            doc["observacao"] = mes.status == "isenta"      ? "Isento por doença, com atestado."
                                : mes.status == "cancelada" ? "Cobrança lançada em duplicidade."
                                                            : "";
            doc["origem"] = mes.origem;
            Comuns(doc, mes.ref + "_" + s.id, s.id, mes.criado);
            // The debit as the program reads it from the month document.
            const ::TMes lido = ::TMes::Ler(doc);
            if (lido.Deve()) {
                s.debitoAtual += lido.Saldo;
                if (lido.Atrasado(hoje))
                    s.debitoVencido += lido.Saldo;
            }
            Documento("mensalidades/" + mes.ref + "_" + s.id, std::move(doc));
            if (Antes(s.alterado, mes.alterado))
                s.alterado = mes.alterado;
        }
        // Members three or more months behind were marked by the office.
        if (s.status == "Ativo" && s.debitoVencido >= Centavos(3 * 1500) && R.Chance(70))
            s.status = "Inadimplente";
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarSocios() {
    static const char* const racas[] = {"Parda",  "Parda",    "Parda",        "Parda",
                                        "Parda",  "Preta",    "Preta",        "Branca",
                                        "Branca", "Indígena", "Não informado"};
    static const char* const descricoes[] = {
        "Pesca artesanal no estuário do rio Caeté com rede de emalhar, de segunda a sábado.",
        "Cata de caranguejo no manguezal, em grupo familiar, nas marés de lua.",
        "Pesca de linha e espinhel na costa de Ajuruteua, em canoa própria.",
        "Pesca de camarão com matapi nos igarapés da comunidade."};
    static const char* const destinos[] = {
        "Pescada, sardinha e bagre; parte para o sustento, parte vendida na feira.",
        "Caranguejo vendido a atravessadores na estrada e no mercado municipal.",
        "Peixe fresco vendido no porto; o restante salgado para o consumo da família."};
    static const char* const coordenadores[] = {"Raimundo Nonato Pantoja", "Benedita Lobato",
                                                "Sebastião Quaresma", "Maria do Socorro Baía"};
    TMomento migracao{QDate(FHoje.year() - 2, 1, 15), 9, 0, 0, 0};
    std::set<string> matriculas;

    for (TSocioGerado& s : FSocios) {
        s.criado = s.matricula < migracao.dia ? migracao : Momento(s.matricula);
        s.criado.ms = R.Entre(0, 999);
        if (Antes(s.alterado, s.criado))
            s.alterado = s.criado;

        s.bairro = R.Um(CBairros);
        s.celular = Celular(R);
        bool casado = false;
        string estadoCivil = R.Um(CEstadosCivis);
        if (IdadeEm(s.nasc, FHoje) < 22)
            estadoCivil = "Solteiro(a)";
        casado = estadoCivil == "Casado(a)" || estadoCivil == "União estável";
        const string sobrenome = s.familiaPai;
        // Another family name than the one given, so no one is called "Silva Silva".
        auto outra = [&](const string& AFamilia) {
            string f;
            do
                f = R.Um(CSobrenomes);
            while (f == AFamilia);
            return f;
        };
        s.mae = string(R.Um(CNomesF)) + " " + outra(s.familiaMae) + " " + s.familiaMae;
        s.pai =
            R.Chance(90) ? string(R.Um(CNomesM)) + " " + outra(sobrenome) + " " + sobrenome : "";
        if (casado) {
            string familia = R.Um(CSobrenomes);
            s.conjuge = string(s.mulher ? R.Um(CNomesM) : R.Um(CNomesF)) + " " + outra(familia) +
                        " " + familia;
        }
        s.email = R.Chance(18)
                      ? Busca(s.nome.substr(0, s.nome.find(' '))) + "." + Busca(sobrenome) +
                            std::to_string(R.Entre(1, 99)) + "@email.example"
                      : "";

        TJson d = TJson::object();
        // Identificação
        d["nome"] = s.nome;
        d["cpf"] = s.cpf;
        d["nascimento"] = Iso(s.nasc);
        d["sexo"] = s.sexo;
        d["racaCor"] = R.Um(racas);
        d["estadoCivil"] = estadoCivil;
        d["naturalidade"] = R.Um(CNaturalidades);
        d["nacionalidade"] = "Brasileiro";
        d["apelido"] = s.apelido;
        d["senha"] = "";
        // Matrícula e vínculo
        d["matricula"] = Quatro(s.numeroMatricula);
        d["dataMatricula"] = Iso(s.matricula);
        d["statusMatricula"] = s.status;
        d["categoriaSocio"] = s.pescador ? (R.Chance(95) ? "Pescador artesanal" : "Quilombola")
                                         : "Agricultor familiar";
        d["validadeCarteirinha"] = Iso(QDate(FHoje.year() + (R.Chance(60) ? 1 : 0), 12, 31));
        d["coordenador"] = R.Um(coordenadores);
        d["comunidade"] = R.Um(CComunidades);
        bool titular = R.Chance(72);
        d["condicaoGrupo"] = titular ? "Titular" : "Componente";
        d["regimeEconomia"] = R.Chance(82)   ? "Regime de economia familiar"
                              : R.Chance(75) ? "Individual"
                                             : "Parceria";
        // Endereço e contato
        d["cep"] = "68600-000";
        d["endereco"] = R.Um(CRuas);
        d["numero"] = R.Chance(8) ? "S/N" : std::to_string(R.Entre(1, 1800));
        d["complemento"] = R.Chance(15) ? (R.Chance(50) ? "Casa" : "Próximo à igreja") : "";
        d["bairro"] = s.bairro;
        d["cidade"] = "Bragança";
        d["uf"] = "PA";
        d["codigoIbge"] = "1501709";
        d["celular"] = s.celular;
        d["telefone"] = R.Chance(8) ? "(91) 3425-" + R.Digitos(4) : "";
        d["email"] = s.email;
        d["autorizaEmailZuvi"] = s.email.empty() ? "" : (R.Chance(70) ? "Sim" : "Não");
        // Filiação e família
        d["pai"] = s.pai;
        d["mae"] = s.mae;
        d["conjuge"] = s.conjuge;
        int maxFilhos = std::clamp(IdadeEm(s.nasc, FHoje) - 18, 0, 6);
        int filhos = R.Entre(0, std::min(maxFilhos, R.Chance(50) ? 3 : 6));
        d["filhos"] = std::to_string(filhos);
        std::set<string> daFamilia;
        const int idade = IdadeEm(s.nasc, FHoje);
        for (int f = 0; f < 6; ++f) {
            string l(1, static_cast<char>('A' + f));
            if (f < filhos) {
                string filho;
                do
                    filho = string(R.Chance(50) ? R.Um(CNomesF) : R.Um(CNomesM)) + " " +
                            s.familiaMae + " " + sobrenome;
                while (!daFamilia.insert(filho).second);
                d["filho" + l] = filho;
                d["idade" + l] = R.Entre(std::max(0, idade - 45), std::max(0, idade - 18));
            } else {
                d["filho" + l] = "";
                d["idade" + l] = "";
            }
        }
        // Financeiro e observações
        d["debitoAtual"] = ValorJson(s.debitoAtual);
        d["observacao"] = R.Chance(10) ? "Mora na comunidade desde criança; atualizar RG." : "";
        // Ficha de inscrição (pesca)
        d["pontoReferencia"] = R.Chance(40) ? "Perto da escola da comunidade" : "";
        d["confrontantes"] = R.Chance(30) ? string(R.Um(CNomesM)) + " " + R.Um(CSobrenomes) +
                                                " e " + R.Um(CNomesF) + " " + R.Um(CSobrenomes)
                                          : "";
        d["categoriaTrabalhador"] = "Segurado especial";
        bool barco = s.pescador && R.Chance(35);
        d["formaOcupacao"] = s.pescador ? (barco ? "Pescador artesanal com embarcação"
                                                 : "Pescador artesanal sem embarcação")
                                        : (R.Chance(60) ? "Proprietário" : "Posseiro");
        d["parentesco"] = titular ? "" : (casado ? "Cônjuge ou companheiro(a)" : "Filho(a)");
        d["proprietarioAtividade"] = "";
        d["areaArqueacao"] = barco ? "Arqueação bruta 2,5" : "";
        d["descricaoAtividade"] =
            s.pescador ? R.Um(descricoes) : "Roça de mandioca e feijão em área da família.";
        d["destinoProducao"] =
            s.pescador ? R.Um(destinos) : "Farinha para o consumo e venda na feira.";
        // Documentos pessoais
        d["rg"] = R.Digitos(7);
        d["orgaoEmissorRg"] = R.Chance(70) ? "PC/PA" : "SSP/PA";
        d["dataEmissaoRg"] = Iso(s.nasc.addDays(365L * R.Entre(16, 30) + R.Entre(0, 300)));
        d["ufEmissaoRg"] = "PA";
        d["tituloEleitoral"] = R.Digitos(12);
        // Documentos de trabalho
        string pis = NovoPis(R);
        d["pis"] = pis;
        d["dataPis"] = R.Chance(50) ? Iso(s.nasc.addDays(365L * 18 + R.Entre(0, 900))) : "";
        d["nis"] = pis;
        d["nit"] = pis.substr(0, 3) + "." + pis.substr(3, 5) + "." + pis.substr(8, 2) + "-" +
                   pis.substr(10, 1);
        d["ctps"] = R.Chance(30) ? R.Digitos(7) : "";
        d["serieCtps"] = d["ctps"] == "" ? "" : Quatro(R.Entre(1, 300));
        d["dataCtps"] = "";
        d["cei"] = "";
        d["caepf"] = "";
        // Registro de pesca (RGP)
        QDate dataRgp = s.matricula.addDays(-R.Entre(30, 2000));
        d["rgp"] = s.rgp;
        d["primeiroRgp"] = s.rgp.empty() ? "" : (R.Chance(80) ? s.rgp : "PA" + R.Digitos(9));
        d["dataRgp"] = s.rgp.empty() ? "" : Iso(dataRgp);
        d["situacaoRgp"] = s.situacaoRgp;
        bool pedido = !s.rgp.empty() && R.Chance(40);
        d["rgpDataUltimaSolicitacao"] = pedido ? Iso(FHoje.addDays(-R.Entre(10, 400))) : "";
        d["rgpTipoSolicitacao"] = pedido ? (R.Chance(60) ? "Manutenção" : "Recadastramento") : "";
        d["rgpSituacaoSolicitacao"] = pedido ? (R.Chance(60) ? "Deferida" : "Em análise") : "";
        d["rgpCategoria"] = s.rgp.empty() ? "" : "Pescador profissional artesanal";
        d["rgpFormaAtuacao"] = s.rgp.empty() ? "" : (barco ? "Embarcado" : "Desembarcado");
        d["rgpLocalPesca"] = s.rgp.empty() ? "" : "Estuário do rio Caeté";
        d["rgpProdutoPesca"] = s.rgp.empty() ? "" : "Peixes e crustáceos";
        d["rgpMunicipioPescador"] = s.rgp.empty() ? "" : "Bragança";
        d["rgpUfPescador"] = s.rgp.empty() ? "" : "PA";
        // Atividade
        d["inicioAtividadeRural"] = Iso(s.nasc.addDays(365L * R.Entre(14, 20)));
        d["atividade"] = s.pescador ? "Pesca artesanal" : "Agricultura familiar";
        d["areaPesca"] = s.pescador ? "Estuário do rio Caeté e costa de Ajuruteua" : "";
        d["tipoPesca"] = s.pescador ? (barco ? "Linha e espinhel" : "Rede de emalhar") : "";
        d["embarcacao"] = barco ? R.Um(CEmbarcacoes) : "";
        d["caf"] = s.pescador ? "" : "PA" + R.Digitos(12);
        d["validadeCaf"] = s.pescador ? "" : Iso(QDate(FHoje.year() + 1, R.Entre(1, 12), 1));
        d["ricaf"] = "";
        d["condicaoTerra"] = s.pescador ? "" : "Terra da família";
        d["areaExplorada"] = s.pescador ? "" : std::to_string(R.Entre(1, 5)) + " hectares";
        d["atividadeProdutiva"] = s.pescador ? "" : "Mandioca, feijão e milho";
        // Benefícios
        d["condicaoTrabalho"] = R.Chance(92) ? "Saudável" : "Doente";
        d["situacaoBeneficio"] = R.Chance(70)   ? "Sem processo"
                                 : R.Chance(50) ? "Concluído deferido"
                                                : "Enviado";
        d["beneficiosPretendidos"] = s.pescador ? "Seguro-defeso" : "";
        // Inclusão social
        d["bolsaFamilia"] = R.Chance(45) ? "Sim" : "Não";
        d["pronaf"] = s.pescador ? "Não informado" : (R.Chance(50) ? "Sim" : "Em análise");
        d["habitacaoSocial"] = "Não";
        d["programasSociais"] = "";
        d["nomeComunidadeQuilombola"] =
            d["categoriaSocio"] == "Quilombola" ? "Comunidade Quilombola do América" : "";
        d["aldeiaComunidade"] = "";
        d["povoEtnia"] = "";
        d["terraIndigena"] = "";
        d["cear"] = "";
        d["fotoPerfil"] = s.foto ? "{{URL:fotos/" + s.id + ".png}}" : "";
        // Written by the mobile app, read by the designer.
        d["profissao"] = s.pescador ? (s.mulher ? "Pescadora artesanal" : "Pescador artesanal")
                                    : (s.mulher ? "Agricultora familiar" : "Agricultor familiar");

        // Saved as the program saves a member (derived keys and search entry), at the member's
        // own time rather than the store's, then the debit update.
        const TRegistro registro(Formulario(), Q(s.id), d);
        const TGravacaoSocio gravacao(Q(FTenant), registro);
        const TJson derivados = gravacao.Ficha();
        for (const auto& [chave, valor] : derivados.items())
            JsonTrocar(d, Q(chave), valor);
        d["updatedAt"] = Carimbo(s.alterado);
        d["idade"] = IdadeEm(s.nasc, FHoje);
        d["createdAt"] = Carimbo(s.criado);
        d["debitoVencido"] = ValorJson(s.debitoVencido);
        d["statusFinanceiro"] = s.debitoVencido.Positivo() ? "inadimplente"
                                : s.debitoAtual.Positivo()   ? "em_aberto"
                                                             : "regular";

        TJson e = gravacao.Indice();
        e["updatedAt"] = Carimbo(s.alterado);
        if (s.foto)
            e["fotoPerfil"] = d["fotoPerfil"];

        Documento("representados/" + s.id, std::move(d));
        Documento("search_index_representados/" + s.id, std::move(e));
        if (s.foto)
            FDemo.objetos.push_back(
                {"fotos/" + s.id + ".png", "image/png", FotoSocio(R, s.mulher)});
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarEntidade() {
    TMomento fundacao{QDate(FHoje.year() - 2, 1, 10), 9, 12, 0, 0};
    string presidente = "Raimundo Nonato Pantoja";
    TJson t = {{"nome", FDemo.nome},
               {"name", FDemo.nome},
               {"codigoAcesso", FDemo.codigo},
               {"accessCode", FDemo.codigo},
               {"municipio_ibge_padrao", "1501709"},
               {"createdAt", Carimbo(fundacao)}};
    Documento("", std::move(t));

    TMomento alterado{FHoje.addDays(-R.Entre(5, 40)), 10, 30, 0, 0};
    TJson c = {{"EMPRESA", "Associação dos Pescadores Artesanais e Agricultores Familiares de "
                           "Bragança"},
               {"CNPJ", NovoCnpj(R)},
               {"ATIVIDADE", "Associação de pescadores artesanais e agricultores familiares"},
               {"FUNDADA", "12/03/1998"},
               {"FONE", "(91) 3425-1187"},
               {"EMAIL", "secretaria@apaf-braganca.example"},
               {"CEP", "68600-000"},
               {"ENDERECOENTIDADE", "Travessa Senador José Pinheiro, 512"},
               {"BAIRRO", "Centro"},
               {"CIDADE", "Bragança"},
               {"UF", "PA"},
               {"PRESIDENTE", presidente},
               {"CPF", Std(MascararCpf(Q(NovoCpf(R))))},
               {"ESTADOCIVIL", "Casado(a)"},
               {"INI", "Portaria Interministerial MPA/MMA (andadas do caranguejo-uçá, 2025)"},
               {"PUBLICACAO", "D.O.U. de 20/12/2024"},
               {"INICIO", "29/01"},
               {"FIM", "03/02"},
               {"BACIA", "Costa Norte"},
               {"ESPECIE", "Caranguejo-uçá (Ucides cordatus)"},
               {"LOGO_URL", "{{URL:configuracoes/logo.png}}"},
               {"updatedAt", Carimbo(alterado)}};
    Documento("settings/configuracoes", std::move(c));
    FDemo.objetos.push_back({"configuracoes/logo.png", "image/png", Logotipo()});
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarRecursos() {
    static const char* const motivos[] = {
        "Não comprovou o exercício da atividade pesqueira no período do defeso.",
        "RGP com situação pendente na data do requerimento.",
        "Renda de outra fonte informada no CNIS."};
    static const char* const razoes[] = {
        "O sócio pesca no estuário desde 2009, conforme declaração da associação e notas de venda "
        "anexas.",
        "A manutenção do RGP foi pedida dentro do prazo; o protocolo segue anexo.",
        "O vínculo no CNIS é de outra pessoa com nome parecido; segue cópia dos documentos."};
    int feitos = 0;
    for (const TSocioGerado& s : FSocios) {
        if (!s.pescador || s.status != "Ativo" || feitos >= 8 || !R.Chance(12))
            continue;
        int quantos = feitos == 0 ? 2 : 1; // one member appealed twice; the later one counts
        TMomento quando = Momento(FHoje.addDays(-R.Entre(60, 200)));
        for (int k = 0; k < quantos; ++k) {
            string id = R.Id();
            TJson d = {{"documentType", "recurso_administrativo_seguro_defeso"},
                       {"representadoNome", s.nome},
                       {"cpf", s.cpf},
                       {"protocolo", R.Digitos(10)},
                       {"motivoIndeferimentoTexto", R.Um(motivos)},
                       {"razoesRecurso", R.Um(razoes)},
                       {"updatedAt", Carimbo(quando)}};
            Comuns(d, id, s.id, quando);
            Documento("documentos_emitidos/" + id, std::move(d));
            quando = Momento(quando.dia.addDays(R.Entre(20, 50)));
        }
        // Other documents issued by the mobile app sit in the same collection.
        string id = R.Id();
        TJson dec = {{"documentType", "declaracao_atividade_pesqueira"},
                     {"representadoNome", s.nome},
                     {"cpf", s.cpf},
                     {"updatedAt", Carimbo(quando)}};
        Comuns(dec, id, s.id, quando);
        Documento("documentos_emitidos/" + id, std::move(dec));
        ++feitos;
    }
}

// ---------------------------------------------------------------------------------------------
// Designs in the exchange format: positions in fractions of the page, sizes in points.
TJson Elemento(TSorteio& ARng, const char* ATipo, double x, double y, double w, double h, int z,
               const string& AConteudo, TJson AEstilo, const string& ATitulo = "") {
    return TJson{{"id", "el_" + ARng.Id()},
                 {"tipo", ATipo},
                 {"tituloCampo", ATitulo},
                 {"x", x},
                 {"y", y},
                 {"largura", w},
                 {"altura", h},
                 {"zIndex", z},
                 {"conteudo", AConteudo},
                 {"estilo", AEstilo.is_object() ? AEstilo : TJson::object()}};
}

TJson Pagina(double ALargura, double AAltura, double AMargem, double AEspaco) {
    TJson fundo = {{"fundoImagem", ""},       {"fundoOpacidade", 1},     {"fundoGiro", 0},
                   {"fundoEscala", 1},        {"fundoDeslocX", 0},       {"fundoDeslocY", 0},
                   {"fundoEspelharH", false}, {"fundoEspelharV", false}, {"fundoAjuste", "cobrir"}};
    TJson p = {{"corFundo", "#FFFFFF"}};
    for (auto it = fundo.begin(); it != fundo.end(); ++it)
        p[it.key()] = it.value();
    p["fundoVerso"] = fundo;
    p["larguraMm"] = ALargura;
    p["alturaMm"] = AAltura;
    p["margemMm"] = AMargem;
    if (AEspaco > 0) {
        p["margemEsquerdaMm"] = 2;
        p["margemDireitaMm"] = 2;
        p["espacamentoFacesMm"] = AEspaco;
    }
    return p;
}

TJson Carteirinha(TSorteio& R, const string& AEntidade, const string& ANome, int AVersao,
                  const string& ACriado, const string& AFundo) {
    TJson branco = {{"color", "#FFFFFF"}, {"fontSize", 6.5}, {"bold", true}};
    TJson campo = {{"fontSize", 7},
                   {"tituloSuspenso", true},
                   {"tituloFontSize", 4.5},
                   {"borderColor", "#0B4F6C"},
                   {"borderWidth", 0.5},
                   {"borderRadius", 2},
                   {"verticalAlign", "center"}};
    TJson frente = TJson::array();
    frente.push_back(Elemento(R, "retangulo", 0, 0, 1, 0.22, 0, "", {{"background", "#0B4F6C"}}));
    frente.push_back(Elemento(R, "logo", 0.02, 0.025, 0.12, 0.17, 1, "{{logo}}", {}));
    frente.push_back(Elemento(R, "texto", 0.16, 0.02, 0.82, 0.1, 2, "{{entidade_nome}}", branco));
    frente.push_back(Elemento(R, "texto", 0.16, 0.12, 0.82, 0.08, 3,
                              "CARTEIRA DE IDENTIFICAÇÃO DO ASSOCIADO",
                              {{"color", "#FFC107"}, {"fontSize", 5.5}, {"bold", true}}));
    frente.push_back(
        Elemento(R, "fotoSocio", 0.03, 0.28, 0.24, 0.56, 4, "{{foto}}",
                 {{"borderColor", "#0B4F6C"}, {"borderWidth", 0.75}, {"borderRadius", 3}}));
    frente.push_back(Elemento(R, "campo", 0.3, 0.27, 0.67, 0.14, 5, "{{nome}}", campo, "Nome"));
    frente.push_back(Elemento(R, "campo", 0.3, 0.45, 0.32, 0.14, 6, "{{cpf}}", campo, "CPF"));
    frente.push_back(
        Elemento(R, "campo", 0.65, 0.45, 0.32, 0.14, 7, "{{matricula}}", campo, "Matrícula"));
    frente.push_back(
        Elemento(R, "campo", 0.3, 0.63, 0.32, 0.14, 8, "{{dataNasc}}", campo, "Nascimento"));
    frente.push_back(Elemento(R, "campo", 0.65, 0.63, 0.32, 0.14, 9, "{{rgp}}", campo, "RGP"));
    frente.push_back(Elemento(R, "texto", 0.3, 0.82, 0.67, 0.1, 10,
                              "Validade: 31/12/{{validade}}   Situação: {{status}}",
                              {{"fontSize", 5.5}, {"color", "#37474F"}}));

    TJson verso = TJson::array();
    verso.push_back(Elemento(R, "texto", 0.05, 0.05, 0.9, 0.1, 0, "{{entidade_nome}}",
                             {{"fontSize", 6}, {"bold", true}, {"align", "center"}}));
    verso.push_back(Elemento(R, "texto", 0.05, 0.16, 0.9, 0.08, 1,
                             "CNPJ {{entidade_cnpj}} · {{entidade_endereco}} · "
                             "{{entidade_cidade}}/{{entidade_uf}}",
                             {{"fontSize", 4.5}, {"align", "center"}, {"color", "#37474F"}}));
    verso.push_back(Elemento(R, "texto", 0.05, 0.3, 0.6, 0.3, 2,
                             "Filiação: {{nomeMae}}\nNaturalidade: {{naturalidade}}\n"
                             "Endereço: {{enderecoCompleto}}",
                             {{"fontSize", 5}, {"verticalAlign", "top"}, {"lineHeight", 1.2}}));
    verso.push_back(Elemento(R, "qrcode", 0.72, 0.3, 0.22, 0.38, 3, "{{qrcode}}", {}));
    verso.push_back(Elemento(R, "linha", 0.1, 0.8, 0.5, 0.01, 4, "",
                             {{"borderColor", "#000000"}, {"borderWidth", 0.5}}));
    verso.push_back(Elemento(R, "texto", 0.1, 0.82, 0.5, 0.1, 5,
                             "{{entidade_presidente}} – Presidente",
                             {{"fontSize", 5}, {"align", "center"}}));
    verso.push_back(Elemento(R, "texto", 0.05, 0.92, 0.9, 0.06, 6,
                             "Documento pessoal e intransferível.",
                             {{"fontSize", 4}, {"italic", true}, {"align", "center"}}));

    TJson pagina = Pagina(95, 54, 2, 16);
    if (!AFundo.empty()) {
        pagina["fundoImagem"] = AFundo;
        pagina["fundoOpacidade"] = 0.35;
        pagina["fundoVerso"]["fundoImagem"] = AFundo;
        pagina["fundoVerso"]["fundoOpacidade"] = 0.2;
    }
    return TJson{{"entidadeId", AEntidade}, {"nome", ANome},
                 {"tipo", "carteirinha"},   {"pagina", pagina},
                 {"criadoEm", ACriado},     {"versao", AVersao},
                 {"atualizadoEm", ACriado}, {"elementosFrente", frente},
                 {"elementosVerso", verso}};
}

TJson Ficha(TSorteio& R, const string& AEntidade, int AVersao, const string& ACriado) {
    TJson campo = {{"fontSize", 10},     {"tituloSuspenso", true},   {"tituloFontSize", 7},
                   {"tituloBold", true}, {"borderColor", "#607D8B"}, {"borderWidth", 0.75},
                   {"borderRadius", 3}};
    TJson f = TJson::array();
    int z = 0;
    f.push_back(Elemento(R, "logo", 0.05, 0.03, 0.12, 0.08, z++, "{{logo}}", {}));
    f.push_back(Elemento(R, "texto", 0.19, 0.03, 0.62, 0.04, z++, "{{entidade_nome}}",
                         {{"fontSize", 12}, {"bold", true}}));
    f.push_back(Elemento(R, "texto", 0.19, 0.07, 0.62, 0.03, z++,
                         "CNPJ {{entidade_cnpj}} · {{entidade_endereco}} · {{entidade_cidade}}/"
                         "{{entidade_uf}}",
                         {{"fontSize", 8}, {"color", "#455A64"}}));
    f.push_back(Elemento(R, "fotoSocio", 0.8, 0.03, 0.15, 0.13, z++, "{{foto}}",
                         {{"borderColor", "#607D8B"}, {"borderWidth", 0.75}}));
    f.push_back(Elemento(R, "texto", 0.05, 0.13, 0.7, 0.03, z++, "FICHA DE MATRÍCULA",
                         {{"fontSize", 14}, {"bold", true}, {"color", "#0B4F6C"}}));
    struct TLinha {
        const char* chave;
        const char* titulo;
        double x, w;
    };
    const std::vector<std::vector<TLinha>> linhas = {
        {{"nome", "Nome completo", 0.05, 0.6}, {"matricula", "Matrícula", 0.67, 0.28}},
        {{"cpf", "CPF", 0.05, 0.28},
         {"rg", "RG", 0.35, 0.28},
         {"orgaoExpedidor", "Órgão", 0.65, 0.3}},
        {{"dataNasc", "Nascimento", 0.05, 0.28},
         {"sexo", "Sexo", 0.35, 0.28},
         {"estadoCivil", "Estado civil", 0.65, 0.3}},
        {{"nomeMae", "Mãe", 0.05, 0.9}},
        {{"nomePai", "Pai", 0.05, 0.9}},
        {{"enderecoCompleto", "Endereço", 0.05, 0.9}},
        {{"celular", "Celular", 0.05, 0.28}, {"email", "E-mail", 0.35, 0.6}},
        {{"rgp", "RGP", 0.05, 0.28},
         {"dataRgp", "Data do RGP", 0.35, 0.28},
         {"nit", "NIT", 0.65, 0.3}},
        {{"atividade", "Atividade", 0.05, 0.6}, {"dataMatricula", "Data da matrícula", 0.67, 0.28}},
    };
    double y = 0.18;
    for (const auto& linha : linhas) {
        for (const TLinha& c : linha)
            f.push_back(Elemento(R, "campo", c.x, y, c.w, 0.045, z++, string("{{") + c.chave + "}}",
                                 campo, c.titulo));
        y += 0.055;
    }
    f.push_back(Elemento(R, "texto", 0.05, y + 0.01, 0.9, 0.03, z++,
                         "Regime: ( {{marcaIndividual}} ) individual   ( {{marcaParceria}} ) "
                         "parceria   ( {{marcaEconomiaFamiliar}} ) economia familiar",
                         {{"fontSize", 9}}));
    f.push_back(Elemento(R, "texto", 0.05, y + 0.05, 0.9, 0.12, z++,
                         "Declaro, para os devidos fins, que as informações acima são verdadeiras "
                         "e que exerço a atividade de forma artesanal, e peço minha matrícula no "
                         "quadro de associados da {{entidade_nome}}.",
                         {{"fontSize", 10},
                          {"align", "justify"},
                          {"lineHeight", 1.3},
                          {"verticalAlign", "top"},
                          {"firstLineIndent", 18}}));
    f.push_back(Elemento(R, "texto", 0.05, 0.84, 0.9, 0.03, z++,
                         "{{entidade_cidade}}, {{dataExtenso}}.", {{"align", "right"}}));
    f.push_back(Elemento(R, "linha", 0.08, 0.93, 0.38, 0.002, z++, "",
                         {{"borderColor", "#000000"}, {"borderWidth", 0.75}}));
    f.push_back(Elemento(R, "texto", 0.08, 0.935, 0.38, 0.025, z++, "Assinatura do sócio",
                         {{"fontSize", 8}, {"align", "center"}}));
    f.push_back(Elemento(R, "linha", 0.54, 0.93, 0.38, 0.002, z++, "",
                         {{"borderColor", "#000000"}, {"borderWidth", 0.75}}));
    f.push_back(Elemento(R, "texto", 0.54, 0.935, 0.38, 0.025, z++,
                         "{{entidade_presidente}} – Presidente",
                         {{"fontSize", 8}, {"align", "center"}}));

    return TJson{{"entidadeId", AEntidade},  {"nome", "Ficha de matrícula"},
                 {"tipo", "fichaMatricula"}, {"pagina", Pagina(210, 297, 10, 0)},
                 {"criadoEm", ACriado},      {"versao", AVersao},
                 {"atualizadoEm", ACriado},  {"elementosFrente", f},
                 {"elementosVerso", nullptr}};
}

void TGerador::GravarModelos() {
    string publicado = HoraLocal({FHoje.addDays(-300), 14, 0, 0, 0});
    string revisado = HoraLocal({FHoje.addDays(-45), 11, 20, 5, 250});
    FDemo.oficiais.push_back({"grafica_oficiais/carteirinha_padrao",
                              Carteirinha(R, "", "Carteirinha padrão", 1, publicado, "")});
    FDemo.oficiais.push_back(
        {"grafica_oficiais/ficha_matricula_padrao", Ficha(R, "", 2, revisado)});

    // The office's own card with a background picture, and its copy of the official form
    // made before the form's last revision.
    string fundo = "grafica/fundos/" + [&] {
        return FHoje.addDays(-120).toString(QStringLiteral("yyyyMMdd")).toStdString() + "093012481";
    }() + "_fundo_carteirinha.png";
    FDemo.objetos.push_back({fundo, "image/png", FundoCarteirinha()});
    string criado = HoraLocal({FHoje.addDays(-120), 9, 30, 12, 481});
    string idProprio = R.Id();
    FDemo.documentos.push_back(
        {"templates_grafica/" + idProprio,
         Carteirinha(R, FTenant, "Carteirinha da associação", 1, criado, "{{URL:" + fundo + "}}")});
    TJson copia = Ficha(R, FTenant, 1, HoraLocal({FHoje.addDays(-200), 16, 2, 44, 10}));
    copia["nome"] = "Ficha de matrícula (associação)";
    copia["baseOficialId"] = "ficha_matricula_padrao";
    copia["baseOficialVersao"] = 1;
    FDemo.documentos.push_back({"templates_grafica/ficha_matricula_padrao", std::move(copia)});
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarUsuarios() {
    struct TPessoa {
        const char* login;
        const char* nome;
        const char* perfil;
        bool ativo;
    };
    const TPessoa pessoas[] = {{"admin", "Rosângela Maria Tavares", "administrador", true},
                               {"gestor", "José Raimundo Pantoja", "gestor", true},
                               {"operador", "Ana Lúcia Brandão", "operador", true},
                               {"consulta", "Márcio Cardoso Leão", "consulta", true},
                               {"tesouraria", "Benedita Conceição Baía", "operador", true},
                               {"estagiario", "Vítor Hugo Serrão", "consulta", false}};
    for (const TPessoa& p : pessoas) {
        TUsuarioDemo u;
        u.login = p.login;
        u.nome = p.nome;
        u.perfil = p.perfil;
        u.permissoes = zuvi::PermissoesPadrao(p.perfil);
        // The treasurer is an operator who may also receive fees: an individual choice.
        if (u.login == "tesouraria")
            u.permissoes.insert(u.permissoes.begin() + 3, "mensalidades.editar");
        u.senha = zuvi::TContas::GerarSenha();
        u.ativo = p.ativo;
        FDemo.usuarios.push_back(std::move(u));
    }
    FDemo.loginGestao = "admin";
}

// ---------------------------------------------------------------------------------------------
TDemo TGerador::Gerar() {
    FDemo.nome = "Associação de Pescadores e Agricultores de Bragança";
    FDemo.codigo = "DEMO";
    FTenant = "demo" + R.Id().substr(0, 16);
    FDemo.tenantId = FTenant;
    GerarSocios();
    GerarMeses();
    GerarTaxas();
    Numerar();
    Estornar();
    GravarLancamentos();
    GravarSocios();
    GravarEntidade();
    GravarRecursos();
    GravarModelos();
    GravarUsuarios();
    return std::move(FDemo);
}

} // namespace

TDemo GerarDemo(unsigned semente, TDataDemo AHoje) {
    const QDate hoje(AHoje.ano, AHoje.mes, AHoje.dia);
    if (!hoje.isValid())
        throw std::invalid_argument("data de referência inválida");
    return TGerador(semente, hoje).Gerar();
}

TDemo GerarDemo(unsigned semente) {
    const QDate hoje = QDate::currentDate();
    return GerarDemo(semente, {hoje.year(), hoje.month(), hoje.day()});
}
