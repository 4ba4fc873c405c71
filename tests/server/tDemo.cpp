/*
 * Checks the demo office that GerarDemo builds in memory from a seed and a day, with no server
 * running. Demo generates once for each seed and day and keeps the result; TIndice maps the path
 * of each document to its data, and the tests read it through Doc and Colecao. Slots with a Dias
 * table run on three days, which DIA_DA_LINHA turns into "hoje" and "D", while others use seed 7
 * on a fixed day. Expected values are worked out again here from the documents, so records that
 * should agree, such as receipts and cash entries, are checked against each other. The cached data
 * is shared between slots and must stay read-only.
 */
#include "server/uDadosPublicos.h"
#include "server/uDemo.h"
#include "tests/apoio/uIndiceDoSocio.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <set>

namespace {

using std::string;

// The map points into demo.Documentos, so that list must not change once the map is filled, and a
// copy of this struct would still point into the original.
struct TIndice {
    TDemo demo;
    std::map<string, const TJson*> docs;
    // Documents of one collection, by id.
    std::map<string, const TJson*> Colecao(const string& ANome) const {
        // Only direct children count. For "mensalidades", 12 letters, the path must start with
        // "mensalidades/" and have no slash from position 13 on, where the id begins. The slash in
        // the prefix keeps out collections whose name merely starts the same.
        std::map<string, const TJson*> r;
        for (const auto& [caminho, d] : docs)
            if (caminho.rfind(ANome + "/", 0) == 0 &&
                caminho.find('/', ANome.size() + 1) == string::npos)
                r[caminho.substr(ANome.size() + 1)] = d;
        return r;
    }
    // Gives nullptr for an unknown path. The empty path is the tenant's own document.
    const TJson* Doc(const string& ACaminho) const {
        auto it = docs.find(ACaminho);
        return it == docs.end() ? nullptr : it->second;
    }
};

// One generation per seed and day, shared by the tests that read it.
const TIndice& Demo(unsigned ASemente, TDataDemo ADia) {
    // Lives until the program ends. The unique_ptr keeps each TIndice at one address, so
    // references already handed out survive later insertions.
    static std::map<std::tuple<unsigned, int, int, int>, std::unique_ptr<TIndice>> cache;
    auto chave = std::make_tuple(ASemente, ADia.Ano, ADia.Mes, ADia.Dia);
    auto& item = cache[chave];
    if (!item) {
        item = std::make_unique<TIndice>();
        // Stored in its final place before the loop takes addresses from it.
        item->demo = GerarDemo(ASemente, ADia);
        // A path written twice would overwrite its first entry and leave the map smaller than the
        // list, which is how caminhos finds duplicates.
        for (const TDocumentoDemo& d : item->demo.Documentos)
            item->docs[d.Caminho] = &d.Dados;
    }
    return *item;
}

// A missing key, a value that isn't text and an empty text all give "", so a check against ""
// can't tell them apart.
string Texto(const TJson& AObjeto, const char* AChave) {
    auto it = AObjeto.find(AChave);
    return it != AObjeto.end() && it->is_string() ? it->get<string>() : string();
}
// Money is compared in whole cents. Rounding matters: 0.29 * 100 gives 28.999999999999996 as a
// double, which truncation would make 28. A missing key throws.
long long Centavos(const TJson& AObjeto, const char* AChave) {
    return std::llround(AObjeto.at(AChave).get<double>() * 100.0);
}

// Search form computed another way than the generator does: canonical decomposition with the
// accent marks dropped.
string Busca(const string& ATexto) {
    // "João" splits into "Joa", a combining tilde and "o"; dropping the mark and lowering the case
    // leaves "joao". The same way "ç" becomes "c".
    QString t = QString::fromStdString(ATexto).normalized(QString::NormalizationForm_D);
    QString r;
    for (QChar c : t)
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r.toLower().simplified().toStdString();
}

// Expects digits only, without the mask.
bool CpfValido(const string& D) {
    // The length comes first, so D[0] is not read on an empty text. Eleven equal digits are
    // refused here because they would pass the check-digit sums below.
    if (D.size() != 11 || D.find_first_not_of(D[0]) == string::npos)
        return false;
    // First pass: nine digits with weights 10 down to 2. Second pass: ten digits, the first check
    // digit included, with weights 11 down to 2.
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (D[i] - '0') * (n + 1 - i);
        // The last % 10 turns a remainder of 10 into 0. For 12345678909 the first sum is 210, 2100
        // % 11 is 10, so the digit is 0; the second is 255, 2550 % 11 is 9, so the digit is 9.
        int dv = soma * 10 % 11 % 10;
        if (dv != D[n] - '0')
            return false;
    }
    return true;
}

// Expects the date as YYYY-MM-DD, since the parts are cut at fixed positions.
int Idade(const string& AIso, TDataDemo AEm) {
    int a = std::stoi(AIso.substr(0, 4)), m = std::stoi(AIso.substr(5, 2)),
        d = std::stoi(AIso.substr(8, 2));
    int i = AEm.Ano - a;
    // Month and day become one number, March 15 being 315. Someone born on 1990-03-16 has 316, so
    // on 2026-03-15 the difference of 36 drops to 35.
    if (AEm.Mes * 100 + AEm.Dia < m * 100 + d)
        --i;
    return i;
}

// Zero padding makes text order the same as date order, which the tests rely on when they compare
// dates with < and <=.
string Hoje(TDataDemo D) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", D.Ano, D.Mes, D.Dia);
    return b;
}

// The 93 placeholders a design may use, plus the three drawn ones.
const std::set<string>& CamposDeModelo() {
    static const std::set<string> c = [] {
        std::set<string> s = {"nome",
                              "apelido",
                              "matricula",
                              "dataMatricula",
                              "cpf",
                              "rg",
                              "orgaoExpedidor",
                              "dataEmissaoRg",
                              "ufEmissaoRg",
                              "dataNasc",
                              "idade",
                              "sexo",
                              "racaCor",
                              "estadoCivil",
                              "conjuge",
                              "nomeMae",
                              "nomePai",
                              "naturalidade",
                              "ufNaturalidade",
                              "nacionalidade",
                              "telefone",
                              "celular",
                              "email",
                              "cep",
                              "logradouro",
                              "endereco",
                              "numero",
                              "complemento",
                              "bairro",
                              "cidade",
                              "uf",
                              "enderecoCompleto",
                              "pontoReferencia",
                              "profissao",
                              "atividade",
                              "escolaridade",
                              "pis",
                              "nis",
                              "nit",
                              "cei",
                              "caepf",
                              "caf",
                              "ctps",
                              "serieCtps",
                              "tituloEleitoral",
                              "rgp",
                              "primeiroRgp",
                              "dataRgp",
                              "status",
                              "coordenador",
                              "observacao",
                              "filhos",
                              "confrontantes",
                              "categoriaTrabalhador",
                              "formaOcupacao",
                              "parentesco",
                              "proprietarioAtividade",
                              "areaArqueacao",
                              "descricaoAtividade",
                              "destinoProducao",
                              "inicioAtividadeRural",
                              "regimeEconomia",
                              "condicaoGrupo",
                              "embarcacao",
                              "areaPesca",
                              "rgpLocalPesca",
                              "rgpProdutoPesca",
                              "marcaIndividual",
                              "marcaParceria",
                              "marcaEconomiaFamiliar",
                              "marcaTitular",
                              "marcaComponente",
                              "dataEmissao",
                              "dataExtenso",
                              "validade",
                              "entidade_nome",
                              "entidade_cnpj",
                              "entidade_endereco",
                              "entidade_cidade",
                              "entidade_uf",
                              "entidade_presidente",
                              "logo",
                              "foto",
                              "qrcode"};
        // Adds filhoA to filhoF and idadeA to idadeF, 12 names on top of the 84 listed above.
        for (char l = 'A'; l <= 'F'; ++l) {
            s.insert(string("filho") + l);
            s.insert(string("idade") + l);
        }
        return s;
    }();
    return c;
}

// Monthly fees fall due on the 10th, so the rows cover a day after it, a day before it in the last
// month of the year, and a leap day.
void Dias() {
    QTest::addColumn<unsigned>("semente");
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("mes");
    QTest::addColumn<int>("dia");
    QTest::newRow("meio do mês") << 7u << 2026 << 3 << 15;
    QTest::newRow("antes do vencimento, dezembro") << 20251205u << 2025 << 12 << 5;
    QTest::newRow("fim de fevereiro bissexto") << 1u << 2028 << 2 << 29;
}

// A macro and not a function because it declares locals in the test: semente, ano, mes, dia, hoje
// and D. QFETCH needs a data row, so it only works in slots whose _data function calls Dias.
#define DIA_DA_LINHA()                                                                             \
    QFETCH(unsigned, semente);                                                                     \
    QFETCH(int, ano);                                                                              \
    QFETCH(int, mes);                                                                              \
    QFETCH(int, dia);                                                                              \
    const TDataDemo hoje{ano, mes, dia};                                                           \
    const TIndice& D = Demo(semente, hoje)

} // namespace

// Holds no state of its own; what the slots share is the cache behind Demo.
class TTesteDemo : public QObject {
    Q_OBJECT

private slots:
    void caminhos_data() { Dias(); }
    void caminhos();
    void mesmaSementeMesmosDados();
    void cpfs_data() { Dias(); }
    void cpfs();
    void indiceDaFicha_data() { Dias(); }
    void indiceDaFicha();
    void recibosEContador_data() { Dias(); }
    void recibosEContador();
    void estornos_data() { Dias(); }
    void estornos();
    void situacoesDosMeses_data() { Dias(); }
    void situacoesDosMeses();
    void debitoDosSocios_data() { Dias(); }
    void debitoDosSocios();
    void aniversariosEAposentadoria_data() { Dias(); }
    void aniversariosEAposentadoria();
    void imagens();
    void usuarios_data();
    void usuarios();
    void modelos();
    void recursosDoSeguro();
    void entidadeLevaAoDefeso();
};

void TTesteDemo::caminhos() {
    DIA_DA_LINHA();
    QCOMPARE(D.docs.size(), D.demo.Documentos.size()); // no path written twice
    const TJson* tenant = D.Doc("");
    QVERIFY(tenant);
    QCOMPARE(Texto(*tenant, "accessCode"), D.demo.Codigo);
    QCOMPARE(Texto(*tenant, "name"), D.demo.Nome);
    QVERIFY(!D.demo.TenantId.empty());

    // Collected before the documents are checked, because the lambda below looks up each download
    // placeholder in this set.
    std::set<string> objetos;
    for (const TObjetoDemo& o : D.demo.Objetos) {
        QVERIFY(objetos.insert(o.Caminho).second);
        QVERIFY(!o.Bytes.empty());
    }
    const QRegularExpression segmento(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    const QRegularExpression url(QStringLiteral("\\{\\{URL:([^}]*)\\}\\}"));
    // A failing QVERIFY inside the lambda leaves only the lambda; the test is marked as failed and
    // the loops below go on.
    auto conferir = [&](const string& ACaminho, const TJson& ADados, bool AOficial) {
        QStringList partes = QString::fromStdString(ACaminho).split(QLatin1Char('/'));
        // Paths alternate collection and id, as in "representados/x", so a document always has an
        // even number of segments.
        QVERIFY2(partes.size() % 2 == 0, ACaminho.c_str());
        for (const QString& p : partes)
            QVERIFY2(segmento.match(p).hasMatch() && p != QLatin1String(".") &&
                         p != QLatin1String(".."),
                     ACaminho.c_str());
        QVERIFY(ADados.is_object());
        // Every download address placeholder points at a stored object of the tenant.
        QString texto = QString::fromStdString(ADados.dump());
        // Searching the dumped text finds placeholders at any depth, with no need to walk the
        // objects and lists.
        for (auto m = url.globalMatch(texto); m.hasNext();) {
            QVERIFY2(!AOficial, "designs outside the tenant cannot use its objects");
            QVERIFY2(objetos.count(m.next().captured(1).toStdString()), ACaminho.c_str());
        }
    };
    // The tenant's document is left out because its empty path splits into one empty segment,
    // which would fail the even count.
    for (const TDocumentoDemo& d : D.demo.Documentos)
        if (!d.Caminho.empty())
            conferir(d.Caminho, d.Dados, false);
    // Official designs are a list apart, not part of Documentos, so Doc and Colecao don't find
    // them.
    for (const TDocumentoDemo& d : D.demo.Oficiais) {
        QVERIFY(d.Caminho.rfind("grafica_oficiais/", 0) == 0);
        conferir(d.Caminho, d.Dados, true);
    }
}

void TTesteDemo::mesmaSementeMesmosDados() {
    const TDataDemo dia{2026, 3, 15};
    // Calls GerarDemo directly: Demo would hand back the same cached object twice and the
    // comparison would prove nothing.
    TDemo a = GerarDemo(42, dia), b = GerarDemo(42, dia), c = GerarDemo(43, dia);
    QCOMPARE(a.Documentos.size(), b.Documentos.size());
    // Compared position by position, so the order of the documents must repeat too, not only their
    // content.
    for (std::size_t i = 0; i < a.Documentos.size(); ++i) {
        QCOMPARE(a.Documentos[i].Caminho, b.Documentos[i].Caminho);
        QVERIFY(a.Documentos[i].Dados == b.Documentos[i].Dados);
    }
    QCOMPARE(a.Objetos.size(), b.Objetos.size());
    for (std::size_t i = 0; i < a.Objetos.size(); ++i)
        QVERIFY(a.Objetos[i].Bytes == b.Objetos[i].Bytes);
    QCOMPARE(a.Oficiais.size(), b.Oficiais.size());
    // Another seed must show in the first document already, in its path or in its data.
    QVERIFY(a.Documentos[0].Caminho != c.Documentos[0].Caminho ||
            a.Documentos[0].Dados != c.Documentos[0].Dados);
    // Passwords never repeat between runs, whatever the seed.
    for (std::size_t i = 0; i < a.Usuarios.size(); ++i)
        QVERIFY(a.Usuarios[i].Senha != b.Usuarios[i].Senha);
}

void TTesteDemo::cpfs() {
    DIA_DA_LINHA();
    auto socios = D.Colecao("representados");
    QVERIFY(socios.size() >= 200);
    std::set<string> vistos;
    const QRegularExpression mascara(QStringLiteral("^\\d{3}\\.\\d{3}\\.\\d{3}-\\d{2}$"));
    for (const auto& [id, s] : socios) {
        string cpf = Texto(*s, "cpf");
        QVERIFY2(mascara.match(QString::fromStdString(cpf)).hasMatch(), cpf.c_str());
        string digitos = Texto(*s, "cpfDigits");
        QVERIFY2(CpfValido(digitos), digitos.c_str());
        // Rebuilds the digits from the masked form: in 123.456.789-09 the groups start at 0, 4, 8
        // and 12.
        QCOMPARE(cpf.substr(0, 3) + cpf.substr(4, 3) + cpf.substr(8, 3) + cpf.substr(12, 2),
                 digitos);
        QVERIFY(vistos.insert(digitos).second);
    }
    // The office settings hold a CPF of their own, reduced to digits below because CpfValido takes
    // no mask.
    const TJson* config = D.Doc("settings/configuracoes");
    QVERIFY(config);
    string cpf = Texto(*config, "CPF");
    cpf.erase(std::remove_if(cpf.begin(), cpf.end(), [](char c) { return c < '0' || c > '9'; }),
              cpf.end());
    QVERIFY(CpfValido(cpf));
}

void TTesteDemo::indiceDaFicha() {
    DIA_DA_LINHA();
    // The expected keys in their expected order, from the list in uIndiceDoSocio.h.
    std::vector<string> ordem;
    for (const QString& chave : ChavesDoIndiceDoSocio)
        ordem.push_back(chave.toStdString());
    // Index key, member key it copies, and how.
    const std::vector<std::tuple<string, string, char>> copias = {
        {"nome", "nome", '='},
        {"cpf", "cpf", '='},
        {"rgp", "rgp", '='},
        {"statusMatricula", "statusMatricula", '='},
        {"statusRgp", "situacaoRgp", '='},
        {"condicaoTrabalho", "condicaoTrabalho", '='},
        {"nomePai", "pai", '='},
        {"nomeMae", "mae", '='},
        {"conjuge", "conjuge", '='},
        {"apelido", "apelido", '='},
        {"municipio", "cidade", '='},
        {"bairro", "bairro", '='},
        {"profissao", "profissao", '='},
        {"celular", "celular", '='},
        {"matricula", "matricula", '='},
        {"cidade", "cidade", '='},
        {"tenantId", "tenantId", '='},
        {"nomeBusca", "nome", 'b'},
        {"nomePaiBusca", "pai", 'b'},
        {"nomeMaeBusca", "mae", 'b'},
        {"conjugeBusca", "conjuge", 'b'},
        {"apelidoBusca", "apelido", 'b'},
        {"municipioBusca", "cidade", 'b'},
        {"bairroBusca", "bairro", 'b'},
        {"profissaoBusca", "profissao", 'b'},
        {"rgpBusca", "rgp", 'b'},
        {"cpfDigits", "cpf", 'd'},
        {"celularDigits", "celular", 'd'},
        {"email", "email", 'l'}};

    auto socios = D.Colecao("representados");
    auto indice = D.Colecao("search_index_representados");
    // Equal sizes, together with the lookup of each index id among the members below, make the
    // match one to one.
    QCOMPARE(indice.size(), socios.size());
    int comFoto = 0;
    for (const auto& [id, e] : indice) {
        // Counts first because operator[] on this map would insert an empty entry for an unknown
        // id.
        const TJson* s = socios.count(id) ? socios[id] : nullptr;
        QVERIFY2(s, id.c_str());
        std::vector<string> chaves;
        for (auto it = e->begin(); it != e->end(); ++it)
            chaves.push_back(it.key());
        // Compared as ordered lists, so a missing, extra or misplaced key fails.
        std::vector<string> esperadas = ordem;
        // The photo key is there only for members who have a photo, and then it comes last.
        if (!Texto(*s, "fotoPerfil").empty()) {
            esperadas.push_back("fotoPerfil");
            QCOMPARE(Texto(*e, "fotoPerfil"), Texto(*s, "fotoPerfil"));
            ++comFoto;
        }
        QCOMPARE(chaves, esperadas);
        QCOMPARE(Texto(*e, "representadoId"), id);
        // The mark in the third place says how the copy is made: '=' unchanged, 'b' through Busca,
        // 'd' digits only, 'l' lower case.
        for (const auto& [ci, cs, como] : copias) {
            // A field the member lacks gives "", so the index must then hold an empty text or no
            // value.
            string origem = Texto(*s, cs.c_str());
            string esperado = origem;
            if (como == 'b')
                esperado = Busca(origem);
            if (como == 'd')
                esperado.erase(std::remove_if(esperado.begin(), esperado.end(),
                                              [](char c) { return c < '0' || c > '9'; }),
                               esperado.end());
            // Lower case only: unlike the 'b' fields, accents and spacing would stay.
            if (como == 'l')
                esperado = QString::fromStdString(origem).toLower().toStdString();
            QVERIFY2(Texto(*e, ci.c_str()) == esperado, (id + " " + ci).c_str());
        }
        // The member document carries the same derived search keys.
        QCOMPARE(Texto(*s, "nomeBusca"), Texto(*e, "nomeBusca"));
        QVERIFY((*s)["nomeParts"] == (*e)["nomeParts"]);
        string busca = Texto(*e, "nomeBusca");
        // Everything up to the first space. With a single word find gives npos and substr takes
        // the whole name.
        QCOMPARE(Texto(*e, "nomePrimeiro"), busca.substr(0, busca.find(' ')));
        QCOMPARE(Texto(*e, "cpfPrefix3"), Texto(*e, "cpfDigits").substr(0, 3));
        // One-letter words are left out: "maria e silva" gives "maria" and "silva".
        TJson partes = TJson::array();
        for (const QString& p : QString::fromStdString(busca).split(QLatin1Char(' ')))
            if (p.size() > 1)
                partes.push_back(p.toStdString());
        QVERIFY((*e)["nomeParts"] == partes);
        QVERIFY((*s)["tenantScoped"] == true);
        // The stored age must be the age on the day of the generation, not on the day the test
        // runs.
        QCOMPARE((*s)["idade"].get<int>(), Idade(Texto(*s, "nascimento"), hoje));
    }
    // Makes sure the photo branch above was taken often enough to mean something.
    QVERIFY(comFoto > 10);
    // Names carry accents, so the folded form is really exercised.
    int comAcento = 0;
    // Counts names that differ from the search form by more than letter case: "João" in lower case
    // is still not "joao", while "Maria" becomes "maria" and is not counted.
    for (const auto& [id, s] : socios)
        if (Texto(*s, "nome") != Texto(*s, "nomeBusca") &&
            QString::fromStdString(Texto(*s, "nome")).toLower().toStdString() !=
                Texto(*s, "nomeBusca"))
            ++comAcento;
    QVERIFY(comAcento > 50);
}

void TTesteDemo::recibosEContador() {
    DIA_DA_LINHA();
    const TJson* contador = D.Doc("contadores/recibos");
    QVERIFY(contador);
    const int ultimo = (*contador)["ultimo"].get<int>();

    // One receipt can cover several payments, each for its own month. The group keeps what they
    // must share and adds up their amounts.
    struct TGrupo {
        std::set<string> refs;
        // The total starts at -1, which no sum of received amounts should equal, until the first
        // payment sets it.
        long long soma = 0, total = -1;
        string data, forma, socio;
    };
    std::map<int, TGrupo> recibos;
    std::map<int, string> datas; // receipt number -> payment date
    for (const auto& [id, p] : D.Colecao("recebimentos")) {
        QCOMPARE(Texto(*p, "id"), id);
        int n = std::stoi(Texto(*p, "reciboNumero"));
        TGrupo& g = recibos[n];
        // An empty date means this is the receipt's first payment. It sets the shared values, and
        // the checks below hold the others to them.
        if (g.data.empty()) {
            g.data = Texto(*p, "dataPagamento");
            g.forma = Texto(*p, "formaPagamento");
            g.socio = Texto(*p, "representadoId");
            g.total = Centavos(*p, "reciboTotal");
            for (const TJson& r : (*p)["reciboReferencias"])
                g.refs.insert(r.get<string>());
        }
        QCOMPARE(Texto(*p, "dataPagamento"), g.data);
        QCOMPARE(Texto(*p, "formaPagamento"), g.forma);
        QCOMPARE(Texto(*p, "representadoId"), g.socio);
        QVERIFY(g.refs.count(Texto(*p, "referencia")));
        // Added in cents, so the comparison with the receipt's total after the loop is exact.
        g.soma += Centavos(*p, "valorRecebido");
        QVERIFY(Texto(*p, "dataPagamento") <= Hoje(hoje));
        // The id of a month is its reference, an underscore and the member's id, so a payment
        // leads to its month without a search.
        QVERIFY(Texto(*p, "mensalidadeId") == Texto(*p, "referencia") + "_" + g.socio);
        // Its cash entry and its audit entry.
        const TJson* mov = D.Doc("movimentos_caixa/mensalidade_" + id);
        QVERIFY(mov);
        QCOMPARE(Centavos(*mov, "valor"), Centavos(*p, "valorRecebido"));
        QCOMPARE(Texto(*mov, "recebimentoId"), id);
        datas[n] = g.data;
    }
    for (const auto& [n, g] : recibos)
        QCOMPARE(g.soma, g.total);
    int taxas = 0;
    // Manual cash entries draw receipt numbers from the same counter, so they join the map before
    // the sequence is checked.
    for (const auto& [id, m] : D.Colecao("movimentos_caixa")) {
        if (Texto(*m, "origem") != "manual")
            continue;
        ++taxas;
        int n = std::stoi(Texto(*m, "reciboNumero"));
        // recibos holds the numbers of payments; datas also holds the manual entries already seen,
        // so both kinds of clash are caught.
        QVERIFY2(!recibos.count(n) && !datas.count(n), "receipt number used twice");
        datas[n] = Texto(*m, "data");
        QVERIFY(D.Doc("auditoria_financeira/" + id));
        QVERIFY(Texto(*m, "mensalidadeId").empty());
    }
    QVERIFY(taxas > 0);
    // Every number from 1 to the counter was issued once, in the order of the payments.
    QCOMPARE(static_cast<int>(datas.size()), ultimo);
    QCOMPARE(datas.begin()->first, 1);
    QCOMPARE(datas.rbegin()->first, ultimo);
    // Starts empty, which sorts before any date. Receipts of the same day are allowed, since the
    // check is <=.
    string anterior;
    for (const auto& [n, data] : datas) {
        QVERIFY2(anterior <= data, std::to_string(n).c_str());
        anterior = data;
    }
    // A paid month names its last payment and that payment's receipt.
    for (const auto& [id, m] : D.Colecao("mensalidades")) {
        if (Texto(*m, "status") != "paga")
            continue;
        // An empty or unknown payment id finds no document, so the test stops here instead of
        // following a null pointer.
        const TJson* p = D.Doc("recebimentos/" + Texto(*m, "ultimoRecebimentoId"));
        QVERIFY2(p, id.c_str());
        QCOMPARE(Texto(*m, "reciboNumero"), Texto(*p, "reciboNumero"));
        QVERIFY((*m)["reciboReferencias"] == (*p)["reciboReferencias"]);
        QCOMPARE(Texto(*p, "mensalidadeId"), id);
    }
}

// A reversed payment must leave a matching cash outflow and an audit entry, and its month is
// either open again or gone. The counters at the end make sure both outcomes occur in the data.
void TTesteDemo::estornos() {
    DIA_DA_LINHA();
    int estornados = 0, reabertos = 0, excluidos = 0;
    for (const auto& [id, p] : D.Colecao("recebimentos")) {
        // A payment without the key counts as not reversed.
        if (!(*p).value("estornado", false))
            continue;
        ++estornados;
        QVERIFY(!Texto(*p, "estornoMotivo").empty());
        // Both cash entries take their id from the payment: "mensalidade_" for the money coming
        // in, "estorno_" for it going out.
        const TJson* saida = D.Doc("movimentos_caixa/estorno_" + id);
        QVERIFY2(saida, id.c_str());
        QCOMPARE(Texto(*saida, "tipo"), string("saida"));
        QCOMPARE(Centavos(*saida, "valor"), Centavos(*p, "valorRecebido"));
        QVERIFY(Texto(*saida, "data") >= Texto(*p, "dataPagamento"));
        // Stays false when no audit entry names this payment, so a missing entry fails just as a
        // different reason does.
        bool auditado = false;
        for (const auto& [aid, a] : D.Colecao("auditoria_financeira"))
            if (Texto(*a, "tipo") == "estorno_mensalidade" && Texto(*a, "recebimentoId") == id)
                auditado = Texto(*a, "motivo") == Texto(*p, "estornoMotivo");
        QVERIFY(auditado);
        // No document here means the month was deleted after the reversal. That is valid, so it is
        // counted and the checks on a reopened month are skipped.
        const TJson* mes = D.Doc("mensalidades/" + Texto(*p, "mensalidadeId"));
        if (!mes) {
            ++excluidos;
            continue;
        }
        ++reabertos;
        // A reopened month no longer points at the reversed payment, keeps no receipt references
        // and owes its full value again.
        QVERIFY(Texto(*mes, "ultimoRecebimentoId") != id);
        QVERIFY(!mes->contains("reciboReferencias"));
        QCOMPARE(Centavos(*mes, "saldo"), Centavos(*mes, "valor"));
        QVERIFY(Texto(*mes, "status") == "vencida" || Texto(*mes, "status") == "aberta");
    }
    QVERIFY(estornados > 0);
    QVERIFY(reabertos > 0);
    QVERIFY(excluidos > 0);
}

void TTesteDemo::situacoesDosMeses() {
    DIA_DA_LINHA();
    std::set<string> situacoes, socios;
    // Year and month, an underscore, then the member's id as 32 lower-case hex digits.
    const QRegularExpression id(QStringLiteral("^\\d{4}-\\d{2}_[0-9a-f]{32}$"));
    bool futuro = false;
    for (const auto& [mid, m] : D.Colecao("mensalidades")) {
        QVERIFY(id.match(QString::fromStdString(mid)).hasMatch());
        QCOMPARE(mid, Texto(*m, "referencia") + "_" + Texto(*m, "representadoId"));
        QCOMPARE(Texto(*m, "vencimento"), Texto(*m, "referencia") + "-10");
        situacoes.insert(Texto(*m, "status"));
        socios.insert(Texto(*m, "representadoId"));
        QCOMPARE((*m)["ano"].get<int>(), std::stoi(Texto(*m, "referencia").substr(0, 4)));
        // The first seven characters of today are its year and month. A later month may exist only
        // because it was paid ahead, which its origin must say.
        if (Texto(*m, "referencia") > Hoje(hoje).substr(0, 7)) {
            futuro = true;
            QCOMPARE(Texto(*m, "origem"), string("recebimento_meses"));
        }
    }
    for (const char* s : {"aberta", "parcial", "vencida", "paga", "isenta", "cancelada"})
        QVERIFY2(situacoes.count(s), s);
    // The loop shows that each of the six is present; the count shows that there is no seventh.
    QCOMPARE(situacoes.size(), std::size_t(6));
    QVERIFY(futuro);
    QVERIFY(socios.size() < D.Colecao("representados").size()); // some never charged
}

void TTesteDemo::debitoDosSocios() {
    DIA_DA_LINHA();
    // For each member, in cents: first the whole open debt, second the part that is overdue.
    std::map<string, std::pair<long long, long long>> debitos;
    const string hojeIso = Hoje(hoje);
    for (const auto& [mid, m] : D.Colecao("mensalidades")) {
        string st = Texto(*m, "status");
        long long saldo = Centavos(*m, "saldo");
        // Paid, exempt and cancelled months add nothing, whatever balance they hold.
        if ((st == "aberta" || st == "parcial" || st == "vencida") && saldo > 0) {
            auto& d = debitos[Texto(*m, "representadoId")];
            d.first += saldo;
            // A month past its due date counts as overdue even while its status is "aberta" or
            // "parcial". One due today doesn't yet, because the comparison is strict.
            if (st == "vencida" || Texto(*m, "vencimento") < hojeIso)
                d.second += saldo;
        }
    }
    std::set<string> financeiros;
    for (const auto& [id, s] : D.Colecao("representados")) {
        // A member with no open month gets a pair of zeros here, so the document must show no debt
        // and "regular".
        auto d = debitos[id];
        QCOMPARE(Centavos(*s, "debitoAtual"), d.first);
        QCOMPARE(Centavos(*s, "debitoVencido"), d.second);
        // Overdue debt decides first: 30.00 open with none of it overdue gives "em_aberto", and
        // any overdue cent gives "inadimplente".
        string esperado = d.second > 0 ? "inadimplente" : d.first > 0 ? "em_aberto" : "regular";
        QCOMPARE(Texto(*s, "statusFinanceiro"), esperado);
        financeiros.insert(esperado);
    }
    QVERIFY(financeiros.count("regular") && financeiros.count("inadimplente"));
    // Before the 10th the current month is open without being overdue.
    if (hoje.Dia < 10)
        QVERIFY(financeiros.count("em_aberto"));
}

void TTesteDemo::aniversariosEAposentadoria() {
    DIA_DA_LINHA();
    int aniversariantes = 0, mulheres = 0, homens = 0;
    std::set<string> situacoesRgp, matriculas;
    for (const auto& [id, s] : D.Colecao("representados")) {
        string nasc = Texto(*s, "nascimento");
        // Positions 5 and 6 of YYYY-MM-DD are the month.
        if (std::stoi(nasc.substr(5, 2)) == hoje.Mes)
            ++aniversariantes;
        int idade = Idade(nasc, hoje);
        QVERIFY2(idade >= 18 && idade <= 80, nasc.c_str());
        // These two counts take women from 55 and men from 60, using the age on the generated day.
        if (Texto(*s, "sexo") == "Feminino" && idade >= 55)
            ++mulheres;
        if (Texto(*s, "sexo") == "Masculino" && idade >= 60)
            ++homens;
        situacoesRgp.insert(Texto(*s, "situacaoRgp"));
        QVERIFY(matriculas.insert(Texto(*s, "matricula")).second);
        // Strictly before today, so no member is enrolled on the day of the generation itself.
        QVERIFY(Texto(*s, "dataMatricula") < Hoje(hoje));
    }
    QVERIFY(aniversariantes >= 10);
    QVERIFY(mulheres >= 5);
    QVERIFY(homens >= 5);
    // The empty entry asks for at least one member with no RGP status. Texto gives "" for a
    // missing key too, so either form counts.
    for (const char* r : {"Ativo", "Pendente", "Suspenso", "Cancelado", ""})
        QVERIFY2(situacoesRgp.count(r), r);
}

void TTesteDemo::imagens() {
    // The same seed and day as the first row of Dias, so the cached generation is reused when that
    // row has already run.
    const TIndice& D = Demo(7, {2026, 3, 15});
    for (const TObjetoDemo& o : D.demo.Objetos) {
        QImage imagem;
        // Naming the format makes Qt decode the bytes as PNG only, so the content is checked and
        // not just the declared type.
        QVERIFY2(imagem.loadFromData(reinterpret_cast<const uchar*>(o.Bytes.data()),
                                     static_cast<int>(o.Bytes.size()), "PNG"),
                 o.Caminho.c_str());
        QCOMPARE(o.Tipo, string("image/png"));
        QVERIFY(imagem.width() >= 64 && imagem.height() >= 64);
        // 307,200 bytes at most for each image.
        QVERIFY(o.Bytes.size() < 300 * 1024);
    }
    const TJson* config = D.Doc("settings/configuracoes");
    QVERIFY(config);
    // Only the six characters that open the placeholder are compared; caminhos checks that it
    // leads to a stored object.
    QCOMPARE(Texto(*config, "LOGO_URL").substr(0, 6), string("{{URL:"));
}

void TTesteDemo::usuarios_data() {
    QTest::addColumn<QString>("perfil");
    QTest::addColumn<int>("permissoes");
    QTest::addColumn<bool>("gestao");
    // The administrator is the only profile whose user must be the one named in LoginGestao.
    QTest::newRow("administrador") << "administrador" << 19 << true;
    QTest::newRow("gestor") << "gestor" << 18 << false;
    QTest::newRow("operador") << "operador" << 11 << false;
    QTest::newRow("consulta") << "consulta" << 7 << false;
}

void TTesteDemo::usuarios() {
    QFETCH(QString, perfil);
    QFETCH(int, permissoes);
    QFETCH(bool, gestao);
    const TIndice& D = Demo(7, {2026, 3, 15});
    std::set<string> logins;
    const TUsuarioDemo* achado = nullptr;
    for (const TUsuarioDemo& u : D.demo.Usuarios) {
        // Compared in search form, so two logins that differ only in accents or letter case would
        // count as repeated.
        QVERIFY(logins.insert(Busca(u.Login)).second);
        QVERIFY(u.Login.size() >= 3 && u.Login.find(' ') == string::npos);
        QVERIFY(u.Senha.size() >= 10);
        QVERIFY(std::any_of(u.Senha.begin(), u.Senha.end(), ::isdigit));
        QVERIFY(std::any_of(u.Senha.begin(), u.Senha.end(), ::isalpha));
        // Takes the first active user of the profile, then prefers a later one with the expected
        // number of permissions. A profile may thus have several users with different sets, as
        // long as one of them matches.
        if (u.Perfil == perfil.toStdString() && u.Ativo &&
            (!achado || static_cast<int>(u.Permissoes.size()) == permissoes))
            achado = &u;
    }
    QVERIFY(achado);
    QCOMPARE(static_cast<int>(achado->Permissoes.size()), permissoes);
    // Holds both ways: the managing login must have this profile, and the user found for another
    // profile must not be that login.
    QCOMPARE(achado->Login == D.demo.LoginGestao, gestao);
    std::set<string> unicas(achado->Permissoes.begin(), achado->Permissoes.end());
    // A repeated permission would make the set smaller than the list and let the count above match
    // wrongly.
    QCOMPARE(unicas.size(), achado->Permissoes.size());
    if (gestao)
        QVERIFY(unicas.count("usuarios.editar") && unicas.count("configuracoes.ler"));
}

void TTesteDemo::modelos() {
    const TIndice& D = Demo(7, {2026, 3, 15});
    const QRegularExpression idElemento(QStringLiteral("^el_[0-9a-f]{32}$"));
    const QRegularExpression campo(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    const std::set<string> tipos = {"texto", "campo",  "retangulo", "linha",
                                    "logo",  "imagem", "fotoSocio", "qrcode"};
    std::set<string> tiposDeModelo;
    // Official designs and the office's own are put together, so both kinds pass the same checks.
    std::vector<const TJson*> modelos;
    for (const TDocumentoDemo& d : D.demo.Oficiais)
        modelos.push_back(&d.Dados);
    for (const auto& [id, m] : D.Colecao("templates_grafica"))
        modelos.push_back(m);
    for (const TJson* m : modelos) {
        tiposDeModelo.insert(Texto(*m, "tipo"));
        QVERIFY(!Texto(*m, "nome").empty());
        QVERIFY((*m)["pagina"].is_object());
        QVERIFY((*m)["versao"].is_number_integer());
        QCOMPARE(Texto(*m, "criadoEm").size(), std::size_t(23));
        // Declared outside the loop over the faces, so an element id can't repeat between front
        // and back either.
        std::set<string> ids;
        for (const char* face : {"elementosFrente", "elementosVerso"}) {
            // A design may have only one side; a face that isn't a list is skipped.
            if (!(*m)[face].is_array())
                continue;
            for (const TJson& e : (*m)[face]) {
                QVERIFY(idElemento.match(QString::fromStdString(Texto(e, "id"))).hasMatch());
                QVERIFY(ids.insert(Texto(e, "id")).second);
                QVERIFY(tipos.count(Texto(e, "tipo")));
                QVERIFY(e["estilo"].is_object());
                // Position and size are fractions from 0 to 1, not absolute measures.
                for (const char* k : {"x", "y", "largura", "altura"})
                    QVERIFY(e[k].is_number() && e[k].get<double>() >= 0 && e[k].get<double>() <= 1);
                QVERIFY(e["zIndex"].is_number_integer());
                QString conteudo = QString::fromStdString(Texto(e, "conteudo"));
                // Each name between double braces must be a known field: "{{nome}}" captures
                // "nome", which is looked up in CamposDeModelo.
                for (auto it = campo.globalMatch(conteudo); it.hasNext();) {
                    string chave = it.next().captured(1).toStdString();
                    QVERIFY2(CamposDeModelo().count(chave), chave.c_str());
                }
            }
        }
    }
    QVERIFY(tiposDeModelo.count("carteirinha") && tiposDeModelo.count("fichaMatricula"));
    // The office's copy of the official form predates its last revision.
    const TJson* copia = D.Doc("templates_grafica/ficha_matricula_padrao");
    QVERIFY(copia);
    // Searched by hand because official designs are not in the path map.
    const TJson* oficial = nullptr;
    for (const TDocumentoDemo& d : D.demo.Oficiais)
        if (d.Caminho == "grafica_oficiais/ficha_matricula_padrao")
            oficial = &d.Dados;
    QVERIFY(oficial);
    QCOMPARE(Texto(*copia, "baseOficialId"), string("ficha_matricula_padrao"));
    // The copy keeps the version it was made from; a strictly higher official one is what makes it
    // out of date.
    QVERIFY((*oficial)["versao"].get<int>() > (*copia)["baseOficialVersao"].get<int>());
}

void TTesteDemo::recursosDoSeguro() {
    const TIndice& D = Demo(7, {2026, 3, 15});
    // Number of appeals for each member. Only members with at least one get an entry, so an empty
    // map means there are none.
    std::map<string, int> porSocio;
    for (const auto& [id, d] : D.Colecao("documentos_emitidos")) {
        QVERIFY(D.Doc("representados/" + Texto(*d, "representadoId")));
        if (Texto(*d, "documentType") == "recurso_administrativo_seguro_defeso") {
            QVERIFY(!Texto(*d, "motivoIndeferimentoTexto").empty());
            ++porSocio[Texto(*d, "representadoId")];
        }
    }
    QVERIFY(!porSocio.empty());
    // At least one member must have two or more appeals, so the case of repeated appeals is
    // covered.
    QVERIFY(
        std::any_of(porSocio.begin(), porSocio.end(), [](const auto& p) { return p.second > 1; }));
}

// Follows the chain from the office's settings to the closed seasons: the postal code gives the
// town and its IBGE code, and that code gives the ordinances. A break at any link would leave the
// demo office without them.
void TTesteDemo::entidadeLevaAoDefeso() {
    const TIndice& D = Demo(7, {2026, 3, 15});
    // Reads the data under server/dados, reached from the test data directory, so the demo is held
    // against those tables and not a test copy.
    TDadosPublicos dados(std::string(TARVELIM_DADOS_TESTE) + "/../../server/dados");
    const TJson* config = D.Doc("settings/configuracoes");
    QVERIFY(config);
    string cep = Texto(*config, "CEP");
    // The settings keep the postal code with a hyphen, and the lookup is made with digits only.
    cep.erase(std::remove(cep.begin(), cep.end(), '-'), cep.end());
    TJson endereco = dados.Cep(cep);
    QCOMPARE(endereco["localidade"].get<string>(), Texto(*config, "CIDADE"));
    QCOMPARE(endereco["uf"].get<string>(), Texto(*config, "UF"));
    const string ibge = endereco["ibge"].get<string>();
    // The tenant's default town must be the one its postal code leads to.
    QCOMPARE(Texto(*D.Doc(""), "municipio_ibge_padrao"), ibge);

    TJson defesos = dados.Defesos(ibge);
    int periodos = 0;
    bool usada = false;
    for (const TJson& e : defesos["defesos"])
        if (e.contains("periodos"))
            for (const TJson& p : e["periodos"]) {
                ++periodos;
                // The ordinance and both dates must match within one and the same period. Once
                // found, the result stays true for the rest of the loop.
                usada = usada || (Texto(e, "atoNormativo") == Texto(*config, "INI") &&
                                  Texto(p, "inicio") == Texto(*config, "INICIO") &&
                                  Texto(p, "fim") == Texto(*config, "FIM"));
            }
    // With two periods or more, the one in the settings is a choice among several and not the only
    // possible one.
    QVERIFY(periodos >= 2);
    QVERIFY(usada); // the entity already holds one of its town's ordinances
    // Members live in the same town.
    for (const auto& [id, s] : D.Colecao("representados"))
        QCOMPARE(Texto(*s, "codigoIbge"), ibge);
}

// QImage decodes without a GUI application, so the image test also runs under this main.
QTEST_GUILESS_MAIN(TTesteDemo)
#include "tDemo.moc"
