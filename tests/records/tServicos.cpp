// The member, entity, postal-code, receipt and appeal services against the local backend.

#include "backend/uConsulta.h"
#include "records/uServicos.h"
#include "server/uDemo.h"
#include "tests/apoio/uIndiceDoSocio.h"
#include "tests/records/uAmbienteServidor.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Matches a UTC moment with exactly three decimals, such as 2025-03-05T10:20:30.123Z. The fixed
// width matters: entidade() compares two of these moments as plain text. The static keeps one
// compiled expression for all tests.
const QRegularExpression& FormaCarimbo() {
    static const QRegularExpression forma(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    return forma;
}

// Keys come in as Latin-1 literals, so they should stay plain ASCII.
QString Texto(const TJson& AObjeto, const char* AChave) {
    return JsonTexto(AObjeto, QString::fromLatin1(AChave));
}

// Keys are listed in the object's own iteration order, so comparing the result with a list checks
// the set of keys and their order at once.
QStringList Chaves(const TJson& AObjeto) {
    QStringList chaves;
    for (const auto& [chave, valor] : AObjeto.items())
        chaves << JsonParaTexto(chave);
    return chaves;
}

// The order of the rows is kept, so a comparison of ids also checks the sorting.
QStringList Ids(const QList<TSocioResumo>& AItens) {
    QStringList ids;
    for (const TSocioResumo& s : AItens)
        ids << s.Id;
    return ids;
}

// One generation of the demonstration data, fixed seed and day.
const TDemo& Demo() {
    // Generated on first use and then shared. EntradasDemo() and AmbienteDemo() both read it,
    // which is what lets the expected rows and the rows served by the backend agree.
    static const TDemo demo = GerarDemo(7, TDataDemo{2025, 3, 5});
    return demo;
}

// The parts of a search entry that a search can match or sort by. Partes holds the words of the
// name, one per element.
struct TEntrada {
    QString Id, NomeBusca, CpfDigits;
    QStringList Partes;
};

// The demo's search entries as the store orders them.
std::vector<TEntrada> EntradasDemo() {
    // Entries keep the order of Demo().Documentos. Callers that depend on a sort order pass them
    // through Ordenar().
    std::vector<TEntrada> entradas;
    const std::string prefixo = "search_index_representados/";
    for (const TDocumentoDemo& d : Demo().Documentos) {
        // rfind with position 0 can only match at the very start, so this is a "starts with" test
        // that does not scan the rest of the path.
        if (d.Caminho.rfind(prefixo, 0) != 0)
            continue;
        TEntrada e;
        // What follows the prefix is the member id: "search_index_representados/abc" gives "abc".
        e.Id = QString::fromStdString(d.Caminho.substr(prefixo.size()));
        e.NomeBusca = Texto(d.Dados, "nomeBusca");
        e.CpfDigits = Texto(d.Dados, "cpfDigits");
        for (const TJson& p : d.Dados.at("nomeParts"))
            e.Partes << QString::fromStdString(p.get<std::string>());
        entradas.push_back(e);
    }
    return entradas;
}

// The store's order: by a value as UTF-8 bytes, then by id.
QStringList Ordenar(std::vector<TEntrada> AEntradas, QString TEntrada::*AValor, int AMaximo = -1) {
    // The vector is a copy, so sorting leaves the caller's list alone. AValor picks the sort key,
    // and the id breaks ties so that equal names still have one fixed order. Bytes are compared
    // because QString's own operator compares UTF-16 units, which places characters beyond U+FFFF
    // differently from UTF-8.
    std::sort(AEntradas.begin(), AEntradas.end(), [AValor](const TEntrada& A, const TEntrada& B) {
        const QByteArray a = (A.*AValor).toUtf8(), b = (B.*AValor).toUtf8();
        return a != b ? a < b : A.Id.toUtf8() < B.Id.toUtf8();
    });
    QStringList ids;
    // The cut comes after the sort, so a limit of 51 keeps the 51 lowest entries. A negative limit
    // keeps them all.
    for (const TEntrada& e : AEntradas)
        if (AMaximo < 0 || ids.size() < AMaximo)
            ids << e.Id;
    return ids;
}

// One backend for all rows of modosDeBusca(), filled once with the search entries only, without
// the member records behind them. Tests must not write to it, or later rows would no longer match
// the expectations computed from Demo().
TAmbienteServidor& AmbienteDemo() {
    static TAmbienteServidor ambiente([] {
        TJson docs = TJson::array();
        for (const TDocumentoDemo& d : Demo().Documentos)
            if (d.Caminho.rfind("search_index_representados/", 0) == 0)
                docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
        return docs;
    }());
    return ambiente;
}

// Every page of a search, in order.
QList<TLoteSocios> Paginas(ISocioServico& AServico, const QString& ATexto) {
    // Follows the paging contract of Buscar(): a default-made TSocioResumo asks for the first
    // page, and the last row of each page is the cursor for the next one. At least one page is
    // always returned, so callers may read element 0 even when nothing was found.
    QList<TLoteSocios> paginas;
    TSocioResumo ultimo;
    do {
        paginas << AServico.Buscar(ATexto, ultimo);
        // A cursor that does not advance would loop forever. The 101st page aborts the whole test
        // program instead.
        if (paginas.size() > 100)
            qFatal("search paging does not end");
        // An empty page has no last row, so the earlier cursor is kept rather than reading from an
        // empty list.
        if (!paginas.constLast().Itens.isEmpty())
            ultimo = paginas.constLast().Itens.constLast();
    } while (paginas.constLast().TemMais);
    return paginas;
}

// Builds a member document. AOutros is applied last, so a "nome" or "cpf" in it replaces the one
// given as an argument.
TJson Socio(const char* ANome, const char* ACpf, TJson AOutros = TJson::object()) {
    TJson d = {{"nome", ANome}, {"cpf", ACpf}};
    for (const auto& [k, v] : AOutros.items())
        d[k] = v;
    return d;
}

// A service that shows what the base class keeps for its descendants.
class TServicoAberto : public TServico {
public:
    using TServico::LerImagem;
    using TServico::LerTudo;
    using TServico::TServico;
};

// Carries the opening bytes of a JPEG but no decodable picture; the tests only compare bytes. The
// length is explicit and must follow any change of the text: 4 marker bytes, 17 characters and the
// literal's closing zero make 22. The space after \xE0 also ends the hex escape, which would
// swallow a following hex digit.
QByteArray JpegFalso() {
    return QByteArray("\xFF\xD8\xFF\xE0 retrato de teste", 22);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row of that
// table. Tests that change records mostly build their own TAmbienteServidor. Those with a static
// one share it between rows, so they must overwrite what an earlier row stored or clear the faults
// it set.
class TTesteServicos : public QObject {
    Q_OBJECT

private slots:
    // Member search
    void modosDeBusca_data();
    void modosDeBusca();
    void limiteDaPagina_data();
    void limiteDaPagina();
    // Member save
    void gravarNovo();
    void gravarExistente();
    void foto();
    void mudancaConcorrente_data();
    void mudancaConcorrente();
    void erros_data();
    void erros();
    void gravarRemovido();
    void imagens_data();
    void imagens();
    void lerTudo();
    void lerTudoParado();
    // Other services
    void recibos_data();
    void recibos();
    void cep_data();
    void cep();
    void entidade();
    void entidadeSemDocumento();
    void recurso_data();
    void recurso();
};

// --- Search ----------------------------------------------------------------------------------

void TTesteServicos::modosDeBusca_data() {
    // "{cpf}": three digits, a point, one more digit; "{nome}": the two-word name start shared
    // by most demo members.
    QTest::addColumn<QString>("texto");
    // The mode selects how modosDeBusca() works out the expected rows: "palavra" merges two
    // limited queries into one page, while "nome" and "cpf" follow a single prefix through all
    // pages.
    QTest::addColumn<QString>("modo"); // palavra, nome, cpf

    QTest::newRow("one word") << "maria"
                              << "palavra";
    QTest::newRow("one word, accents and case") << "  MÁRIA "
                                                << "palavra";
    QTest::newRow("name prefix") << "{nome}"
                                 << "nome";
    QTest::newRow("name prefix with blanks and case") << " {NOME} "
                                                      << "nome";
    // Every name starts with the empty string, so this row walks through all entries page by page.
    QTest::newRow("everyone") << ""
                              << "nome";
    QTest::newRow("cpf with a point") << "{cpf}"
                                      << "cpf";
    // Two digits are too few for a CPF search, so "12" is handled as a one-word name search. The
    // row above, with four digits, does search by CPF.
    QTest::newRow("two digits search by name") << "12"
                                               << "palavra";
}

// Fills in the placeholders, collects every page from the service, then works out the same answer
// in memory from the demo entries and compares the ids in order.
void TTesteServicos::modosDeBusca() {
    QFETCH(QString, texto);
    QFETCH(QString, modo);
    const std::vector<TEntrada> entradas = EntradasDemo();
    if (texto == QLatin1String("{cpf}")) {
        // Takes the CPF of an existing entry so that something is sure to match: "12345678901"
        // becomes "123.4". The point has to be ignored by the search.
        const QString d = entradas.front().CpfDigits;
        texto = d.left(3) + QLatin1Char('.') + d.mid(3, 1);
    }
    if (texto.contains(QLatin1String("{nome}"), Qt::CaseInsensitive)) {
        // Counts how often each two-word beginning occurs. Only names with at least two blanks
        // take part, so the two words are a true prefix and never the full name: "ana maria souza"
        // counts for "ana maria".
        std::map<QString, int> vezes;
        for (const TEntrada& e : entradas)
            if (e.NomeBusca.count(QLatin1Char(' ')) >= 2)
                ++vezes[e.NomeBusca.section(QLatin1Char(' '), 0, 1)];
        // With equal counts max_element returns the first, and the map is sorted by text, so the
        // chosen prefix is the same on every run.
        const auto maior = std::max_element(vezes.begin(), vezes.end(),
                                            [](auto& A, auto& B) { return A.second < B.second; });
        // A prefix held by a single member would not show whether several matches are found and
        // ordered.
        QVERIFY(maior->second > 1);
        QString prefixo = maior->first;
        // This check is case-sensitive, unlike the one above, so only the upper-case placeholder
        // gets the harder form: "ana maria" turns into "ANA   MARIA", and the search has to fold
        // case and blanks back.
        if (texto.contains(QLatin1String("{NOME}")))
            prefixo = prefixo.toUpper().replace(QLatin1Char(' '), QStringLiteral("   "));
        texto.replace(QStringLiteral("{nome}"), prefixo, Qt::CaseInsensitive);
    }
    TSocioServico servico(AmbienteDemo().Sessao);
    const QList<TLoteSocios> paginas = Paginas(servico, texto);

    QStringList esperado;
    const QString busca = FormaDeBusca(texto);
    if (modo == QLatin1String("palavra")) {
        // A one-word search is the union of two queries: names that start with the word, and names
        // that contain it as one of their parts.
        std::vector<TEntrada> comeco, parte;
        for (const TEntrada& e : entradas) {
            if (e.NomeBusca.startsWith(busca))
                comeco.push_back(e);
            if (e.Partes.contains(busca))
                parte.push_back(e);
        }
        std::map<QString, QString> unidos; // id -> nomeBusca
        // Each query is cut at 51 in its own order before the merge, the first by name and the
        // second by id. The cut decides who is listed: a name match beyond the first 51 still
        // appears if its id is among the 51 of the other query.
        const QStringList ids1 = Ordenar(comeco, &TEntrada::NomeBusca, 51);
        const QStringList ids2 = Ordenar(parte, &TEntrada::Id, 51);
        std::vector<TEntrada> todos;
        // Walking the entries, instead of joining the two id lists, makes a member found by both
        // queries appear once. The merged rows are then sorted by name.
        for (const TEntrada& e : entradas)
            if (ids1.contains(e.Id) || ids2.contains(e.Id))
                todos.push_back(e);
        esperado = Ordenar(todos, &TEntrada::NomeBusca);
        // The merged result has no single cursor to continue from. It arrives as one page, which
        // may hold up to 102 rows, and offers no further page.
        QCOMPARE(paginas.size(), 1);
        QVERIFY(!paginas[0].TemMais);
        // Two empty lists would compare equal and prove nothing, so the word must match someone.
        // "12" is exempt because the demo names need not contain it.
        if (texto != QLatin1String("12"))
            QVERIFY(!esperado.isEmpty());
    } else {
        std::vector<TEntrada> achados;
        const QString digitos = SoDigitos(texto);
        // CPF searches compare digits only, with the punctuation removed from the typed text. Name
        // searches compare the folded form of both sides.
        for (const TEntrada& e : entradas)
            if (modo == QLatin1String("cpf") ? e.CpfDigits.startsWith(digitos)
                                             : e.NomeBusca.startsWith(busca))
                achados.push_back(e);
        esperado = Ordenar(achados, modo == QLatin1String("cpf") ? &TEntrada::CpfDigits
                                                                 : &TEntrada::NomeBusca);
        QVERIFY(!esperado.isEmpty());
        // Rounds up to whole pages: 50 matches give (50 + 49) / 50 = 1 page, 51 give 2 and 120
        // give 3. A full last page must therefore not be followed by an empty one.
        QCOMPARE(paginas.size(), qMax<qsizetype>(1, (esperado.size() + 49) / 50));
        for (const TLoteSocios& p : paginas)
            QVERIFY(p.Itens.size() <= 50);
    }
    // The pages are joined before comparing, so a row lost or repeated at a page boundary shows up
    // as a difference.
    QStringList obtido;
    for (const TLoteSocios& p : paginas)
        obtido << Ids(p.Itens);
    QCOMPARE(obtido, esperado);

    // Rows carry the projected fields.
    if (!paginas[0].Itens.isEmpty()) {
        const TSocioResumo& r = paginas[0].Itens[0];
        QVERIFY(!r.Nome.isEmpty());
        // The list shows the CPF formatted, with all 11 digits and the hyphen, although the search
        // itself runs on bare digits.
        QCOMPARE(SoDigitos(r.Cpf).size(), 11);
        QVERIFY(r.Cpf.contains(QLatin1Char('-')));
        QVERIFY(!r.Matricula.isEmpty());
        QVERIFY(!r.Situacao.isEmpty());
    }
}

// The two sides of the page limit: 50 rows fill a page and end there, while the 51st must announce
// another page.
void TTesteServicos::limiteDaPagina_data() {
    QTest::addColumn<int>("quantos");
    QTest::addColumn<bool>("temMais");
    QTest::newRow("exactly a page") << 50 << false;
    QTest::newRow("one more") << 51 << true;
}

// Uses a backend of its own with an exact number of entries, since the demo data cannot promise a
// result of exactly 50.
void TTesteServicos::limiteDaPagina() {
    QFETCH(int, quantos);
    QFETCH(bool, temMais);
    TJson docs = TJson::array();
    for (int i = 0; i < quantos; ++i) {
        // Padding to two digits makes text order equal number order: "02" sorts before "10", where
        // "2" would sort after it. The same two digits complete the nine zeros of cpfDigits to 11.
        const std::string n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        docs.push_back(Documento(QStringLiteral("search_index_representados/s%1").arg(i),
                                 {{"nome", "Zélia Teste " + n},
                                  {"nomeBusca", "zelia teste " + n},
                                  {"nomeParts", TJson::array({"zelia", "teste", n})},
                                  {"cpfDigits", "000000000" + n}}));
    }
    TAmbienteServidor ambiente(docs);
    TSocioServico servico(ambiente.Sessao);
    // Two words select the paged prefix search. A single word would take the merged search, which
    // never reports a further page.
    const TLoteSocios primeira = servico.Buscar(QStringLiteral("zelia teste"), {});
    QCOMPARE(primeira.Itens.size(), 50);
    QCOMPARE(primeira.TemMais, temMais);
    // Numbering starts at 00, so the fiftieth row is 49. With 51 entries, the extra one must not
    // leak into this page.
    QCOMPARE(primeira.Itens.constLast().NomeBusca, QStringLiteral("zelia teste 49"));
    if (temMais) {
        // The cursor row itself is excluded from the next page. Only s50 is left, and a repeated
        // s49 would fail here.
        const TLoteSocios segunda =
            servico.Buscar(QStringLiteral("zelia teste"), primeira.Itens.constLast());
        QCOMPARE(Ids(segunda.Itens), QStringList{QStringLiteral("s50")});
        QVERIFY(!segunda.TemMais);
    }
    // A word search offers no further page, whatever it found.
    QVERIFY(!servico.Buscar(QStringLiteral("zelia"), {}).TemMais);
}

// --- Save ------------------------------------------------------------------------------------

void TTesteServicos::gravarNovo() {
    // Saves a new member into an empty backend, then reads both stored documents directly, the
    // record and its search entry, before checking that the service finds the member again.
    TAmbienteServidor ambiente;
    TSocioServico servico(ambiente.Sessao);
    const std::shared_ptr<IRegistro> r = servico.Novo();
    QVERIFY(r->Novo());
    // The id exists before anything is saved, so the same one names the record and its search
    // entry.
    QCOMPARE(r->Id().size(), 32);
    // The extra blanks are deliberate: nomeBusca must come out as "maria da silva", trimmed,
    // folded and with single blanks.
    r->Definir(QStringLiteral("nome"), QStringLiteral("  Maria  da   Silva  "));
    r->Definir(QStringLiteral("cpf"), QStringLiteral("123.456.789-01"));
    // Dates are typed and shown as day/month/year but stored as 1980-07-15. The last line of this
    // test checks the way back.
    r->Definir(QStringLiteral("nascimento"), QStringLiteral("15/07/1980"));
    r->Definir(QStringLiteral("cidade"), QStringLiteral("Bragança"));
    // The leading zero must survive, so the number has to be handled as text throughout.
    r->Definir(QStringLiteral("matricula"), QStringLiteral("0815"));
    servico.Gravar(*r);

    const TJson ficha = ambiente.Ler(QStringLiteral("representados/") + r->Id());
    QVERIFY(ficha.is_object());
    // A new record is written with every field of the form, including those left blank. The
    // password field is not demanded here. An existing record gets only what changed, as
    // gravarExistente() shows.
    for (const TCampoRegistro* campo : servico.Formulario()->Campos())
        if (campo->Tipo() != tcSenha)
            QVERIFY2(ficha.contains(JsonChave(campo->Chave())), qPrintable(campo->Chave()));
    QCOMPARE(Texto(ficha, "nomeBusca"), QStringLiteral("maria da silva"));
    QCOMPARE(Texto(ficha, "cpfDigits"), QStringLiteral("12345678901"));
    // Nothing in this test sets the status, so "Ativo" is the default given to a new member.
    QCOMPARE(Texto(ficha, "statusMatricula"), QStringLiteral("Ativo"));
    QCOMPARE(Texto(ficha, "nascimento"), QStringLiteral("1980-07-15"));
    QCOMPARE(Texto(ficha, "tenantId"), ambiente.Tenant.TenantId);
    QCOMPARE(ficha.at("tenantScoped"), TJson(true));
    // The age changes with the calendar, so the test can only fix its type, not its value.
    QVERIFY(ficha.at("idade").is_number_integer());
    QVERIFY(FormaCarimbo().match(Texto(ficha, "createdAt")).hasMatch());
    QVERIFY(FormaCarimbo().match(Texto(ficha, "updatedAt")).hasMatch());
    // The pending-change note belongs to changes of an existing member and must not appear on a
    // first save.
    QVERIFY(!ficha.contains("pendenciaOrgaos"));

    const TJson indice = ambiente.Ler(QStringLiteral("search_index_representados/") + r->Id());
    // An exact match of the whole key list: a field added to or dropped from the search entry
    // fails here until ChavesDoIndiceDoSocio follows.
    QCOMPARE(Chaves(indice), ChavesDoIndiceDoSocio);
    QCOMPARE(Texto(indice, "representadoId"), r->Id());
    QCOMPARE(Texto(indice, "nomePrimeiro"), QStringLiteral("maria"));
    QCOMPARE(Texto(indice, "cpfPrefix3"), QStringLiteral("123"));
    // One typed city feeds three keys: municipio and cidade keep the accents, and municipioBusca
    // holds the folded "braganca".
    QCOMPARE(Texto(indice, "municipio"), QStringLiteral("Bragança"));
    QCOMPARE(Texto(indice, "municipioBusca"), QStringLiteral("braganca"));
    QCOMPARE(Texto(indice, "cidade"), QStringLiteral("Bragança"));
    QCOMPARE(Texto(indice, "matricula"), QStringLiteral("0815"));
    QCOMPARE(Texto(indice, "statusMatricula"), QStringLiteral("Ativo"));

    // The saved member is found at once, with the list columns filled.
    const TLoteSocios achados = servico.Buscar(QStringLiteral("123.456"), {});
    // "123.456" holds six digits, so this is a CPF search and it finds the member through the
    // cpfDigits just written.
    QCOMPARE(Ids(achados.Itens), QStringList{r->Id()});
    QCOMPARE(achados.Itens[0].Cpf, QStringLiteral("123.456.789-01"));
    QCOMPARE(achados.Itens[0].Matricula, QStringLiteral("0815"));
    QCOMPARE(achados.Itens[0].Cidade, QStringLiteral("Bragança"));
    QCOMPARE(servico.Carregar(r->Id(), false).Nascimento, QStringLiteral("15/07/1980"));
}

// Changes a stored member twice. Each save must write only the changed fields, leave foreign data
// alone and keep a running note of changes in pendenciaOrgaos.
void TTesteServicos::gravarExistente() {
    TAmbienteServidor ambiente(TJson::array(
        {Documento(QStringLiteral("representados/s1"),
                   Socio("Ana Souza", "12345678901",
                         {{"cidade", "Bragança"}, {"email", ""}, {"apelido", "Preta"}})),
         Documento(
             QStringLiteral("search_index_representados/s1"),
             {{"nome", "Ana Souza"}, {"debitoAtual", 12.5}, {"statusFinanceiro", "em dia"}})}));
    TSocioServico servico(ambiente.Sessao);

    // The stored record has neither createdAt nor idade, so the checks below can tell whether
    // saving an existing member adds them.
    std::shared_ptr<IRegistro> r = servico.Abrir(QStringLiteral("s1"));
    QVERIFY(!r->Novo());
    r->Definir(QStringLiteral("cidade"), QStringLiteral("Belém"));
    r->Definir(QStringLiteral("email"), QStringLiteral("Ana@Exemplo.com"));
    servico.Gravar(*r);

    TJson ficha = ambiente.Ler(QStringLiteral("representados/s1"));
    QCOMPARE(Texto(ficha, "cidade"), QStringLiteral("Belém"));
    QCOMPARE(Texto(ficha, "apelido"), QStringLiteral("Preta"));
    QVERIFY(!ficha.contains("createdAt"));
    QVERIFY(!ficha.contains("idade"));
    const TJson* pendencia = JsonObjeto(ficha, QStringLiteral("pendenciaOrgaos"));
    QVERIFY(pendencia != nullptr);
    // Two fields were changed, but only the city is noted. A change of e-mail does not count as a
    // pending one.
    QCOMPARE(pendencia->at("campos"), TJson::array({"cidade"}));
    const QString desde = Texto(*pendencia, "desde");
    QVERIFY(FormaCarimbo().match(desde).hasMatch());

    // The search entry is a merge: what others keep there stays.
    const TJson indice = ambiente.Ler(QStringLiteral("search_index_representados/s1"));
    // debitoAtual and statusFinanceiro are not part of the change made here. Replacing the entry
    // instead of merging would lose them.
    QCOMPARE(indice.at("debitoAtual"), TJson(12.5));
    QCOMPARE(Texto(indice, "statusFinanceiro"), QStringLiteral("em dia"));
    QCOMPARE(Texto(indice, "cidade"), QStringLiteral("Belém"));
    QCOMPARE(Texto(indice, "email"), QStringLiteral("ana@exemplo.com"));

    // A second change keeps the first moment and does not repeat the name.
    r = servico.Abrir(QStringLiteral("s1"));
    r->Definir(QStringLiteral("cidade"), QStringLiteral("Capanema"));
    r->Definir(QStringLiteral("nome"), QStringLiteral("Ana Souza Lima"));
    servico.Gravar(*r);
    ficha = ambiente.Ler(QStringLiteral("representados/s1"));
    // Fetched anew because the earlier pointer was taken from the ficha that the line above has
    // just replaced.
    pendencia = JsonObjeto(ficha, QStringLiteral("pendenciaOrgaos"));
    // "cidade" was already noted and is not repeated; "nome" is added behind it. The moment in
    // "desde" stays that of the first change, so it tells how long the note has been open.
    QCOMPARE(pendencia->at("campos"), TJson::array({"cidade", "nome"}));
    QCOMPARE(Texto(*pendencia, "desde"), desde);
}

// Follows a photo from the record into both stored documents and back, and then through a save
// that does not touch it.
void TTesteServicos::foto() {
    TAmbienteServidor ambiente(
        TJson::array({Documento(QStringLiteral("representados/s1"), Socio("Ana", "12345678901"))}));
    TSocioServico servico(ambiente.Sessao);
    std::shared_ptr<IRegistro> r = servico.Abrir(QStringLiteral("s1"));
    QVERIFY(r->Imagem().isEmpty());
    r->TrocarImagem(JpegFalso());
    servico.Gravar(*r);
    // The stored form of a photo is a data URL. The record and the search entry must hold the
    // identical text.
    const QString url = QStringLiteral("data:image/jpeg;base64,") + JpegFalso().toBase64();
    QCOMPARE(Texto(ambiente.Ler(QStringLiteral("representados/s1")), "fotoPerfil"), url);
    QCOMPARE(Texto(ambiente.Ler(QStringLiteral("search_index_representados/s1")), "fotoPerfil"),
             url);
    // The second argument of Carregar() asks for the photo. Without it Foto stays empty even
    // though one is stored.
    QCOMPARE(servico.Carregar(QStringLiteral("s1"), true).Foto, JpegFalso());
    QVERIFY(servico.Carregar(QStringLiteral("s1"), false).Foto.isEmpty());

    // Saved again without touching the photo: the search entry keeps it.
    r = servico.Abrir(QStringLiteral("s1"));
    // Opening decodes the data URL, so the record hands out the original bytes.
    QCOMPARE(r->Imagem(), JpegFalso());
    r->Definir(QStringLiteral("apelido"), QStringLiteral("Preta"));
    servico.Gravar(*r);
    QCOMPARE(Texto(ambiente.Ler(QStringLiteral("search_index_representados/s1")), "fotoPerfil"),
             url);
}

void TTesteServicos::mudancaConcorrente_data() {
    QTest::addColumn<bool>("duranteGravacao");
    QTest::newRow("after the record was opened") << false;
    QTest::newRow("between the save's read and its commit") << true;
}

// Another writer changes two fields while this record is open with the old values. The save must
// keep those changes, and the search entry must be built from the current record rather than from
// the copy read at opening.
void TTesteServicos::mudancaConcorrente() {
    QFETCH(bool, duranteGravacao);
    TAmbienteServidor ambiente(TJson::array(
        {Documento(QStringLiteral("representados/s1"),
                   Socio("Ana", "12345678901",
                         {{"apelido", "Preta"}, {"bairro", "Centro"}, {"cidade", "Vigia"}}))}));
    TSocioServico servico(ambiente.Sessao);
    const std::shared_ptr<IRegistro> r = servico.Abrir(QStringLiteral("s1"));

    // These fields do not overlap with the ones saved below, so both sets of changes have to
    // survive.
    const TJson outro = {{"apelido", "Neném"}, {"bairro", "Aldeia"}};
    // The write by the other side is either registered before the save starts, to land between its
    // read and its commit, or applied at once through Mesclar().
    if (duranteGravacao)
        ambiente.Servidor.EscritaExterna(
            ambiente.Tenant.Caminho(QStringLiteral("representados/s1")),
            TJson::array({{{"tipo", "set"},
                           {"caminho", ambiente.Tenant.Caminho("representados/s1").toStdString()},
                           {"merge", true},
                           {"dados", outro}}}));
    else
        ambiente.Mesclar(QStringLiteral("representados/s1"), outro);

    r->Definir(QStringLiteral("nome"), QStringLiteral("Ana Maria"));
    r->Definir(QStringLiteral("cidade"), QStringLiteral("Belém"));
    servico.Gravar(*r);

    const TJson ficha = ambiente.Ler(QStringLiteral("representados/s1"));
    QCOMPARE(Texto(ficha, "nome"), QStringLiteral("Ana Maria"));
    QCOMPARE(Texto(ficha, "cidade"), QStringLiteral("Belém"));
    QCOMPARE(Texto(ficha, "apelido"), QStringLiteral("Neném"));
    QCOMPARE(Texto(ficha, "bairro"), QStringLiteral("Aldeia"));
    // Only the fields changed through this record are noted. The nickname and district altered by
    // the other writer are not.
    QCOMPARE(ficha.at("pendenciaOrgaos").at("campos"), TJson::array({"nome", "cidade"}));
    const TJson indice = ambiente.Ler(QStringLiteral("search_index_representados/s1"));
    QCOMPARE(Texto(indice, "nome"), QStringLiteral("Ana Maria"));
    // The opened copy still says "Preta" and "Centro", so finding the new values here proves that
    // the entry was not written from it.
    QCOMPARE(Texto(indice, "apelido"), QStringLiteral("Neném"));
    QCOMPARE(Texto(indice, "bairro"), QStringLiteral("Aldeia"));
}

// The operation text steers erros(): its beginning selects the call, and its end selects the
// missing field or the number of refused queries.
void TTesteServicos::erros_data() {
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("mensagem");

    const QString semNome = QStringLiteral("Informe o nome e o CPF para salvar.");
    const QString naoEncontrado = QStringLiteral("Sócio não encontrado.");
    QTest::newRow("save without name") << "gravar-sem-nome"
                                       << "invalid-argument" << semNome;
    QTest::newRow("save without cpf") << "gravar-sem-cpf"
                                      << "invalid-argument" << semNome;
    QTest::newRow("load unknown") << "carregar"
                                  << "not-found" << naoEncontrado;
    QTest::newRow("open unknown") << "abrir"
                                  << "not-found" << naoEncontrado;
    // An id with slashes would address a document nested below a member. It must be answered like
    // an unknown member.
    QTest::newRow("open a path") << "abrir-caminho"
                                 << "not-found" << naoEncontrado;
    // The two queries of a one-word search go out together: either refusal reaches the caller.
    QTest::newRow("one word, one query refused") << "palavra-1"
                                                 << "invalid-argument"
                                                 << "Consulta ruim.";
    QTest::newRow("one word, both queries refused") << "palavra-2"
                                                    << "invalid-argument"
                                                    << "Consulta ruim.";
}

// Runs one failing call per row and checks the code and the message that reach the caller.
void TTesteServicos::erros() {
    QFETCH(QString, operacao);
    QFETCH(QString, codigo);
    QFETCH(QString, mensagem);
    // Shared by all rows, so a fault set for one row has to be removed before the next one starts.
    static TAmbienteServidor ambiente;
    TSocioServico servico(ambiente.Sessao);
    try {
        if (operacao.startsWith(QLatin1String("gravar"))) {
            const std::shared_ptr<IRegistro> r = servico.Novo();
            // Fills the other field than the one named: "gravar-sem-nome" sets only the CPF, and
            // "gravar-sem-cpf" only the name. The digits serve as the value in both cases, since
            // only presence matters.
            r->Definir(operacao.endsWith(QLatin1String("nome")) ? QStringLiteral("cpf")
                                                                : QStringLiteral("nome"),
                       QStringLiteral("12345678901"));
            servico.Gravar(*r);
        } else if (operacao == QLatin1String("carregar")) {
            servico.Carregar(QStringLiteral("nao-existe"), true);
        } else if (operacao == QLatin1String("abrir")) {
            servico.Abrir(QStringLiteral("nao-existe"));
        } else if (operacao.startsWith(QLatin1String("palavra"))) {
            const TJson erro = {{"code", "invalid-argument"}, {"message", "Consulta ruim."}};
            // The last character is the number of queries to refuse: "palavra-1" fails one of the
            // two and lets the other succeed, "palavra-2" fails both.
            ambiente.Servidor.Falha({{"caminho", "/v1/store/query"},
                                     {"status", 400},
                                     {"corpo", {{"error", erro}}},
                                     {"vezes", operacao.back().digitValue()}});
            servico.Buscar(QStringLiteral("maria"), {});
        } else {
            servico.Abrir(QStringLiteral("s1/outra/s2"));
        }
        QFAIL("no error");
    } catch (const EZuviErro& e) {
        // Comes before the comparisons because a failed QCOMPARE leaves the function at once and
        // would carry the fault into the next row.
        ambiente.Servidor.LimparFalhas();
        QCOMPARE(e.Codigo(), codigo);
        QCOMPARE(e.Mensagem(), mensagem);
    }
}

// A member deleted while open must not come back through a save. The save has to fail and leave
// neither a record nor a search entry behind.
void TTesteServicos::gravarRemovido() {
    TAmbienteServidor ambiente(
        TJson::array({Documento(QStringLiteral("representados/s1"), Socio("Ana", "12345678901"))}));
    TSocioServico servico(ambiente.Sessao);
    const std::shared_ptr<IRegistro> r = servico.Abrir(QStringLiteral("s1"));
    // Deletes straight in the backend, so neither the service nor the open record learns of it
    // before the save.
    ambiente.Servidor.Gravar(TJson::array(
        {{{"tipo", "delete"},
          {"caminho",
           ambiente.Tenant.Caminho(QStringLiteral("representados/s1")).toStdString()}}}));
    r->Definir(QStringLiteral("apelido"), QStringLiteral("Preta"));
    QVERIFY_THROWS_EXCEPTION(EZuviErro, servico.Gravar(*r));
    QVERIFY(ambiente.Ler(QStringLiteral("representados/s1")).is_null());
    QVERIFY(ambiente.Ler(QStringLiteral("search_index_representados/s1")).is_null());
}

// Lists the forms in which a photo may be stored, under three different keys. The last three rows
// hold values that cannot be shown and must give no photo.
void TTesteServicos::imagens_data() {
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor"); // "{https}": the address of a stored object
    QTest::addColumn<bool>("mostra");

    const QString base64 = QString::fromLatin1(JpegFalso().toBase64());
    QTest::newRow("data URL") << "fotoPerfil"
                              << "data:image/jpeg;base64," + base64 << true;
    QTest::newRow("data URL any case") << "foto"
                                       << "DATA:IMAGE/JPEG;BASE64," + base64 << true;
    // Without a "data:" header the content has to be recognised by itself. Base64 of a JPEG begins
    // with "/9j/", the encoding of the bytes FF D8 FF.
    QTest::newRow("bare JPEG base64") << "fotografia" << base64 << true;
    QTest::newRow("https address") << "fotoPerfil"
                                   << "{https}" << true;
    QTest::newRow("plain text") << "fotoPerfil"
                                << "minha foto" << false;
    // "@" is not in the base64 alphabet, so a correct header alone is not enough.
    QTest::newRow("bad base64") << "fotoPerfil"
                                << "data:image/png;base64,@@@" << false;
    // Only https addresses are followed. A plain http one yields no photo.
    QTest::newRow("http address") << "fotoPerfil"
                                  << "http://127.0.0.1/x.jpg" << false;
}

// Stores one photo value per row and reads it back through both Carregar() and Abrir(), which must
// agree.
void TTesteServicos::imagens() {
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    QFETCH(bool, mostra);
    static TAmbienteServidor ambiente;
    // Uploads the picture first, because the address of a stored object is known only from the
    // upload's answer.
    if (valor == QLatin1String("{https}"))
        valor =
            ambiente.Api->Enviar(ambiente.Tenant.Caminho(QStringLiteral("grafica/imagens/s1.jpg")),
                                 JpegFalso(), QStringLiteral("image/jpeg"));
    // A placeholder that was not replaced would otherwise be stored as text and tested as if it
    // were a real value.
    QVERIFY(valor.startsWith(QLatin1String("https://")) || !valor.contains(QLatin1String("{")));
    // No merge is asked for, unlike in mudancaConcorrente(). The backend is shared, and s1 must
    // hold only this row's photo key, not those of earlier rows.
    ambiente.Servidor.Gravar(TJson::array(
        {{{"tipo", "set"},
          {"caminho", ambiente.Tenant.Caminho(QStringLiteral("representados/s1")).toStdString()},
          {"dados", Socio("Ana", "1", {{JsonChave(chave), JsonChave(valor)}})}}}));
    TSocioServico servico(ambiente.Sessao);
    // An unusable value gives empty bytes and no exception, so a bad photo does not prevent a
    // member from being loaded or opened.
    QCOMPARE(servico.Carregar(QStringLiteral("s1"), true).Foto,
             mostra ? JpegFalso() : QByteArray());
    QCOMPARE(servico.Abrir(QStringLiteral("s1"))->Imagem(), mostra ? JpegFalso() : QByteArray());
}

// Reads a collection larger than one page and checks that every document arrives once and in
// order.
void TTesteServicos::lerTudo() {
    TJson docs = TJson::array();
    // Two full pages and a remainder of 17: the first two demand another query, and the short
    // third one ends the reading.
    const int quantos = 2 * TServico::PaginaLeitura + 17;
    for (int i = 0; i < quantos; ++i)
        docs.push_back(Documento(QStringLiteral("mensalidades/m%1").arg(i, 5, 10, QLatin1Char('0')),
                                 {{"n", i}}));
    TAmbienteServidor ambiente(docs);
    TServicoAberto servico(ambiente.Sessao);
    int consultas = 0;
    QStringList ids;
    servico.LerTudo(
        [&] {
            // LerTudo() asks for a fresh query for each page, so counting the calls counts the
            // pages read.
            ++consultas;
            return TConsulta::Em(ambiente.Tenant.Caminho(QStringLiteral("mensalidades")));
        },
        [&](const IResultado& R, int I) {
            ids << R.Id(I);
            // The id was appended just above, so size minus one is the position expected for this
            // document: the first must hold 0. A gap or a repetition shifts all that follow. A
            // failing QCOMPARE leaves only this lambda, and the reading goes on.
            QCOMPARE(JsonNumero(*R.Dados(I), QStringLiteral("n")), double(ids.size() - 1));
        });
    QCOMPARE(consultas, 3);
    QCOMPARE(ids.size(), quantos);
    QCOMPARE(ids.constLast(), QStringLiteral("m%1").arg(quantos - 1, 5, 10, QLatin1Char('0')));
}

// Guards against endless reading when the server does not advance: LerTudo() must give up with an
// error.
void TTesteServicos::lerTudoParado() {
    static TAmbienteServidor ambiente;
    // The server answers the same full page again and again.
    TJson pagina = TJson::array();
    // The page is exactly full, because a shorter one would be taken for the end of the
    // collection.
    for (int i = 0; i < TServico::PaginaLeitura; ++i)
        pagina.push_back(
            {{"caminho",
              ambiente.Tenant.Caminho(QStringLiteral("mensalidades/m%1").arg(i)).toStdString()},
             {"dados", TJson::object()},
             {"atualizado", "1"}});
    // The fault facility also serves prepared answers: status 200 with a body replaces the real
    // result. Three repetitions are more than the two pages that get delivered, so the real, empty
    // collection cannot end the reading early.
    ambiente.Servidor.Falha({{"caminho", "/v1/store/query"},
                             {"vezes", 3},
                             {"status", 200},
                             {"corpo", {{"docs", pagina}}}});
    TServicoAberto servico(ambiente.Sessao);
    int lidos = 0;
    try {
        servico.LerTudo(
            [&] { return TConsulta::Em(ambiente.Tenant.Caminho(QStringLiteral("mensalidades"))); },
            [&](const IResultado&, int) { ++lidos; });
        QFAIL("no error");
    } catch (const EZuviErro& e) {
        // A server that stands still is reported as an internal error, not as a finished read.
        QCOMPARE(e.Codigo(), QStringLiteral("internal"));
    }
    ambiente.Servidor.LimparFalhas();
    // Both the first page and its repetition reach the callback before the error is raised. A
    // caller may therefore see rows twice and should rely on them only once LerTudo() has
    // returned.
    QCOMPARE(lidos, 2 * TServico::PaginaLeitura);
}

// --- Receipts, postal codes, entity, appeals -------------------------------------------------

void TTesteServicos::recibos_data() {
    QTest::addColumn<bool>("comAberta");
    QTest::addColumn<QStringList>("proximos"); // per receipt, newest first
    // With open months, every receipt shows the earliest open due date: 10/05/2025 comes before
    // 10/06/2025.
    QTest::newRow("an open month") << true << QStringList{"10/05/2025", "10/05/2025", "10/05/2025"};
    // With nothing open, each receipt shows the month after its last paid one: 2025-02 and 2025-03
    // give 04/2025, and 2025-01 gives 02/2025.
    QTest::newRow("nothing open") << false << QStringList{"04/2025", "02/2025", "02/2025"};
}

// Payments are grouped into receipts by number. The test fixes the grouping, the order, the sums
// and the next due date.
void TTesteServicos::recibos() {
    QFETCH(bool, comAberta);
    QFETCH(QStringList, proximos);
    auto pagamento = [](const char* AId, const char* ARef, const char* ANumero, const char* AData,
                        double AValor, bool AEstornado = false) {
        TJson d = {{"representadoId", "s1"},       {"referencia", ARef},
                   {"reciboNumero", ANumero},      {"dataPagamento", AData},
                   {"formaPagamento", "Dinheiro"}, {"valorRecebido", AValor}};
        // The key is written only for a reversed payment, so the others also show that its absence
        // means "not reversed".
        if (AEstornado)
            d["estornado"] = true;
        return Documento(QStringLiteral("recebimentos/") + QLatin1String(AId), d);
    };
    auto mes = [](const char* AId, const char* AStatus, const char* AVencimento) {
        return Documento(
            QStringLiteral("mensalidades/") + QLatin1String(AId),
            {{"representadoId", "s1"}, {"status", AStatus}, {"vencimento", AVencimento}});
    };
    // p2 and p3 share number 12 and form one receipt, while p4 is reversed and must vanish along
    // with its number 13. The open months are spelled "VENCIDA" and "Aberta", so case must not
    // matter. The last document has number 7 as well, but belongs to s2 and must not join the
    // receipt of s1.
    TJson docs = TJson::array({
        pagamento("p1", "2025-01", "7", "2025-01-10", 20),
        pagamento("p2", "2025-02", "12", "2025-03-01", 20),
        pagamento("p3", "2025-03", "12", "2025-03-01", 25.5),
        pagamento("p4", "2025-03", "13", "2025-03-01", 20, true),
        pagamento("p5", "2025-01", "", "2025-03-01", 5),
        mes("m1", "paga", "2025-01-10"),
        mes("m2", comAberta ? "VENCIDA" : "paga", "2025-06-10"),
        mes("m3", comAberta ? "Aberta" : "cancelada", "2025-05-10"),
        Documento(QStringLiteral("recebimentos/outro"),
                  {{"representadoId", "s2"}, {"referencia", "2025-01"}, {"reciboNumero", "7"}}),
    });
    TAmbienteServidor ambiente(docs);
    TReciboServico servico(ambiente.Sessao);
    const QList<TRecibo> recibos = servico.DoSocio(QStringLiteral("s1"));

    // One list per property, with an element per receipt, so that a failed comparison points at
    // the property and the position.
    QStringList numeros, meses, pagamentos, datas, valores, proximo;
    for (const TRecibo& r : recibos) {
        numeros << r.Numero;
        meses << r.Meses.join(QLatin1Char('+'));
        pagamentos << r.Recebimentos.join(QLatin1Char('+'));
        datas << ExibirData(r.Data);
        valores << FormatarValor(r.Valor);
        proximo << r.ProximoVencimento;
        QCOMPARE(r.FormaPagamento, QStringLiteral("Dinheiro"));
        QVERIFY(r.Taxa.isEmpty());
    }
    // Same date: the higher number first; the payment without a number is a receipt of its own.
    QCOMPARE(numeros, (QStringList{"12", "", "7"}));
    QCOMPARE(meses, (QStringList{"2025-02+2025-03", "2025-01", "2025-01"}));
    QCOMPARE(pagamentos, (QStringList{"p2+p3", "p5", "p1"}));
    QCOMPARE(datas, (QStringList{"01/03/2025", "01/03/2025", "10/01/2025"}));
    // The amounts of a shared number are added: 20 + 25.5 is shown as R$ 45,50.
    QCOMPARE(valores, (QStringList{"R$ 45,50", "R$ 5,00", "R$ 20,00"}));
    QCOMPARE(proximo, proximos);

    // A member without payments gives an empty list, not an error.
    QVERIFY(servico.DoSocio(QStringLiteral("ninguem")).isEmpty());
}

void TTesteServicos::cep_data() {
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("esperado"); // logradouro|bairro|cidade|uf|ibge, or "!code"

    // A code that covers a whole town has no street or district, so the first two parts stay
    // empty.
    QTest::newRow("town code") << "68600-000"
                               << "||Bragança|PA|1501709";
    QTest::newRow("street") << "66010020"
                            << "Boulevard Castilhos França|Campina|Belém|PA|1501402";
    // The municipal code may be missing. The address is still returned, with that part empty.
    QTest::newRow("no municipal code")
        << "70150-900"
        << "Praça dos Três Poderes|Zona Cívico-Administrativa|Brasília|DF|";
    QTest::newRow("unknown") << "99999-999"
                             << "!not-found";
    // Four digits are refused as a bad argument, while a complete but unknown code is reported as
    // not found.
    QTest::newRow("too short") << "6860"
                               << "!invalid-argument";
}

// Successes and failures share one expected text. An address always contains "|" and an error
// starts with "!", so an outcome of the wrong kind cannot match and no separate check is needed.
void TTesteServicos::cep() {
    QFETCH(QString, cep);
    QFETCH(QString, esperado);
    static TAmbienteServidor ambiente;
    TEnderecoServico servico(ambiente.Sessao);
    try {
        const TEndereco e = servico.PorCep(cep);
        QCOMPARE(
            QStringList({e.Logradouro, e.Bairro, e.Cidade, e.Uf, e.Ibge}).join(QLatin1Char('|')),
            esperado);
        // Only the digits are compared, since the typed code comes with or without the hyphen.
        QCOMPARE(SoDigitos(e.Cep), SoDigitos(cep));
    } catch (const EZuviErro& e) {
        QCOMPARE(QLatin1Char('!') + e.Codigo(), esperado);
        QVERIFY(!e.Mensagem().isEmpty());
    }
}

// Reads the entity from its settings document, edits it as a record and replaces its logo. The
// steps build on one another within a single backend.
void TTesteServicos::entidade() {
    TAmbienteServidor ambiente(TJson::array({Documento(
        QStringLiteral("settings/configuracoes"), {{"EMPRESA", "Associação de Teste"},
                                                   {"CPF", "12345678901"},
                                                   {"CEP", "68600-000"},
                                                   {"INI", "Portaria X"},
                                                   {"INICIO", "15/11"},
                                                   {"FIM", "15/03"},
                                                   {"ESPECIE", "Pacu"},
                                                   {"updatedAt", "2020-01-01T00:00:00.000Z"}})}));
    TEntidadeServico servico(ambiente.Sessao);
    TEntidade e = servico.Carregar();
    QCOMPARE(e.Nome, QStringLiteral("Associação de Teste"));
    QCOMPARE(e.CpfPresidente, QStringLiteral("123.456.789-01"));
    // The keys are easily confused: "INI" holds the text of the rule, while "INICIO" holds the
    // first day of the closed season.
    QCOMPARE(e.Norma, QStringLiteral("Portaria X"));
    QCOMPARE(e.InicioDefeso, QStringLiteral("15/11"));
    QCOMPARE(e.Especies, QStringLiteral("Pacu"));
    QVERIFY(e.Logo.isEmpty());

    const std::shared_ptr<IRegistro> r = servico.Abrir();
    // The id of this record is the full document path, unlike that of a member, which is only the
    // last part.
    QCOMPARE(r->Id(), QStringLiteral("settings/configuracoes"));
    QVERIFY(!r->Novo());
    r->Definir(QStringLiteral("BACIA"), QStringLiteral("Amazônica"));
    r->Definir(QStringLiteral("UF"), QStringLiteral("pa"));
    servico.Gravar(*r);
    const TJson c = ambiente.Ler(QStringLiteral("settings/configuracoes"));
    QCOMPARE(Texto(c, "BACIA"), QStringLiteral("Amazônica"));
    // Typed as "pa", the state is stored in upper case.
    QCOMPARE(Texto(c, "UF"), QStringLiteral("PA"));
    QCOMPARE(Texto(c, "EMPRESA"), QStringLiteral("Associação de Teste"));
    // A form field that was neither stored nor typed must not appear as a blank.
    QVERIFY(!c.contains("CNPJ"));
    const QString atualizado = Texto(c, "updatedAt");
    QVERIFY(FormaCarimbo().match(atualizado).hasMatch());
    // Comparing text is enough here, since moments of fixed width, year first, sort by time.
    QVERIFY(atualizado > QLatin1String("2020-01-01T00:00:00.000Z"));

    // The logo is stored by the backend, which points the settings at it.
    servico.TrocarLogo(JpegFalso());
    QVERIFY(Texto(ambiente.Ler(QStringLiteral("settings/configuracoes")), "LOGO_URL")
                .startsWith(QLatin1String("https://")));
    // The settings hold only an address, so both ways of reading must fetch the picture behind it.
    QCOMPARE(servico.Carregar().Logo, JpegFalso());
    QCOMPARE(servico.Abrir()->Imagem(), JpegFalso());
}

// Covers an entity that has no settings document yet: its name comes from the one given to the
// environment until a name is saved.
void TTesteServicos::entidadeSemDocumento() {
    TAmbienteServidor ambiente(TJson::array(), QStringLiteral("Colônia Z-3"));
    TEntidadeServico servico(ambiente.Sessao);
    QCOMPARE(servico.Carregar().Nome, QStringLiteral("Colônia Z-3"));
    const std::shared_ptr<IRegistro> r = servico.Abrir();
    // The record does not count as new although nothing is stored, and its original is an empty
    // object. Saving therefore writes changes only, not every field of the form as for a new
    // member.
    QVERIFY(!r->Novo());
    QCOMPARE(r->Original(), TJson::object());
    r->Definir(QStringLiteral("EMPRESA"), QStringLiteral("Colônia de Pescadores Z-3"));
    servico.Gravar(*r);
    // Once stored, EMPRESA takes precedence over the name from the environment.
    QCOMPARE(servico.Carregar().Nome, QStringLiteral("Colônia de Pescadores Z-3"));
    // Only what was typed, with its moment: a settings document is never filled with blanks.
    QCOMPARE(Chaves(ambiente.Ler(QStringLiteral("settings/configuracoes"))),
             (QStringList{"EMPRESA", "updatedAt"}));
}

void TTesteServicos::recurso_data() {
    QTest::addColumn<QString>("documentos"); // JSON array of appeal documents of member s1
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QString>("razoes");

    QTest::newRow("none") << "[]"
                          << ""
                          << "";
    // An appeal with both texts empty is passed over, however recent it is.
    QTest::newRow("empty ones skipped")
        << R"([{"motivoIndeferimentoTexto":"","razoesRecurso":"","updatedAt":"2025-09"}])"
        << ""
        << "";
    QTest::newRow("reason only")
        << R"([{"motivoIndeferimentoTexto":"Sem RGP","updatedAt":"2025-01"}])"
        << "Sem RGP"
        << "";
    // The dates are out of order on purpose, so position in the list cannot decide. The last entry
    // has the same month as B but no reason; B is still taken, and both texts come from that one
    // document.
    QTest::newRow("latest wins")
        << R"([{"motivoIndeferimentoTexto":"A","razoesRecurso":"a","updatedAt":"2025-01"},
              {"motivoIndeferimentoTexto":"B","razoesRecurso":"b","updatedAt":"2025-03"},
              {"motivoIndeferimentoTexto":"C","razoesRecurso":"c","updatedAt":"2025-02"},
              {"razoesRecurso":"sem motivo","updatedAt":"2025-03"}])"
        << "B"
        << "b";
}

// Stores the row's appeals for member s1 together with two decoys and asks for the latest one.
void TTesteServicos::recurso() {
    QFETCH(QString, documentos);
    QFETCH(QString, motivo);
    QFETCH(QString, razoes);
    const TJson lista = TJson::parse(documentos.toStdString());
    TJson docs = TJson::array();
    int i = 0;
    // Each document is copied, so the two keys that every appeal needs can be added without
    // repeating them in the table.
    for (TJson d : lista) {
        d["representadoId"] = "s1";
        d["documentType"] = "recurso_administrativo_seguro_defeso";
        docs.push_back(Documento(QStringLiteral("documentos_emitidos/d%1").arg(i++), d));
    }
    // Other members' and other documents' texts are never taken.
    docs.push_back(Documento(QStringLiteral("documentos_emitidos/x1"),
                             {{"representadoId", "s2"},
                              {"documentType", "recurso_administrativo_seguro_defeso"},
                              {"motivoIndeferimentoTexto", "outro sócio"},
                              {"updatedAt", "2030"}}));
    docs.push_back(Documento(QStringLiteral("documentos_emitidos/x2"),
                             {{"representadoId", "s1"},
                              {"documentType", "declaracao"},
                              {"motivoIndeferimentoTexto", "outro documento"},
                              {"updatedAt", "2030"}}));
    TAmbienteServidor ambiente(docs);
    const TRecurso r = TRecursoServico(ambiente.Sessao).Ultimo(QStringLiteral("s1"));
    QCOMPARE(r.Motivo, motivo);
    QCOMPARE(r.Razoes, razoes);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT defined in a source file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(TTesteServicos)
#include "tServicos.moc"
