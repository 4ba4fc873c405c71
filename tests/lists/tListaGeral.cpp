// The general list against the local backend: a few members written for each rule (orders,
// birth-date keys, values of each kind, reads in parts), then the demonstration data (who
// enters with each relation).

#include "lists/uListaGeral.h"
#include "server/uDemo.h"
#include "tests/records/uAmbienteServidor.h"

#include <QtTest>

#include <algorithm>

namespace {

QDate Hoje() {
    return QDate::currentDate();
}

// A month other than this one, so that only the members written for it are birthdays now.
QString Nascido(int AAno, int AMesesDepois, int ADia, bool ABarras = false) {
    // The month is wrapped inside 1 to 12 and the year stays AAno: in November an offset of 2
    // gives (10 + 2) % 12 + 1 = 1, January. Callers keep to days up to 28, which exist in every
    // month, so the date is valid whenever the test runs. ABarras picks the displayed form instead
    // of the stored one.
    const QDate d(AAno, (Hoje().month() - 1 + AMesesDepois) % 12 + 1, ADia);
    return ABarras ? ExibirData(d) : DataParaGravar(d);
}

// The six members spread the birth date over four different keys and leave out whatever a rule
// must cope with. Several tests rely on these exact names, numbers and days, so a member added
// here changes their expected rows and counts.
TJson Socios() {
    TJson docs = TJson::array();
    auto socio = [&](const char* AId, TJson ADados) {
        docs.push_back(Documento(QStringLiteral("representados/%1").arg(QLatin1String(AId)),
                                 std::move(ADados)));
    };
    // The debt is a text here and a number in s2, because the two are shown differently. The
    // password is there to prove that it can't become a column.
    socio("s1", {{"nome", "Zulmira Braga"}, {"matricula", "10"}, {"nascimento", Nascido(1980, 2, 1).toStdString()},
                 {"autorizaEmailZuvi", true}, {"rgpLocalPesca", {"Rio São Francisco", "Lagoa"}},
                 {"debitoAtual", "150.00"}, {"senha", "segredo"}, {"cpf", "12345678901"}});
    socio("s2", {{"nome", "Ana Souza"}, {"matricula", "0010"},
                 {"dataNascimento", Nascido(1990, 1, 28, true).toStdString()}, {"autorizaEmailZuvi", false},
                 {"debitoAtual", 1234.5}});
    // The accented name must sort as "alvaro lima", ahead of "Ana Souza".
    socio("s3", {{"nome", "Álvaro Lima"}, {"nomeBusca", "alvaro lima"}, {"matricula", "2"},
                 {"datadenascimento", Nascido(1975, 1, 28).toStdString()}});
    socio("s4", {{"nome", "Bruno Sem Número"}});
    // The number has 22 digits and that of s6 has 20, both past 64 bits. Compared as text this one
    // would come first, since "1" is below "9"; compared as numbers it comes after s6.
    socio("s5", {{"nome", "Carla Longa"}, {"matricula", "1234567890123456789012"},
                 {"dataDeNascimento", Nascido(1960, 0, 15).toStdString()}});
    socio("s6", {{"nome", "Davi Vinte"}, {"matricula", "99999999999999999999"},
                 {"nascimento", Nascido(1970, 0, 3).toStdString()}});
    return docs;
}

// Built on the first call and then shared by the tests on the six members, so its request log also
// holds what earlier tests sent.
TAmbienteServidor& Ambiente() {
    static TAmbienteServidor ambiente(Socios(), QStringLiteral("Colônia Z-19"));
    return ambiente;
}

// The session counts on the first call only; later calls get the same service whatever they pass.
// A test with another session must build its own service, as demonstracao() does.
std::shared_ptr<TRelacaoServico> Relacoes(const std::shared_ptr<ISessao>& ASessao) {
    static std::shared_ptr<TRelacaoServico> servico = std::make_shared<TRelacaoServico>(ASessao);
    return servico;
}

// It shares the relation service with the tests, so a TRelacao they look up comes from the same
// catalogue the list uses. Ambiente() finishes building first and is therefore destroyed after
// this service.
TListaGeralServico& Servico() {
    static TListaGeralServico servico(Ambiente().Sessao, Relacoes(Ambiente().Sessao));
    return servico;
}

// The relation is a plain pointer that the request doesn't own, so its service must outlive the
// request. Null asks for all members.
TPedidoLista Pedido(QStringList ACampos, TOrdemLista AOrdem = TOrdemLista::olNome,
                    const TRelacao* ARelacao = nullptr) {
    TPedidoLista pedido;
    pedido.Titulo = QStringLiteral("Lista geral de sócios");
    pedido.Entidade = QStringLiteral("Colônia Z-19");
    pedido.Campos = std::move(ACampos);
    pedido.Ordem = AOrdem;
    pedido.Relacao = ARelacao;
    return pedido;
}

// AColuna counts the columns of the finished table, not the keys of the request, since refused
// keys get no column. A row too short gives an empty text instead of an assertion.
QStringList Coluna(const TTabela& ATabela, int AColuna) {
    QStringList valores;
    for (const QStringList& linha : ATabela.Linhas)
        valores << linha.value(AColuna);
    return valores;
}

// An empty result means that the list was generated, so comparing with an expected message also
// fails when nothing is thrown. Other exception types pass through to QtTest.
QString Mensagem(const TPedidoLista& APedido) {
    try {
        Servico().Gerar(APedido);
    } catch (const EListaGeral& e) {
        return e.Mensagem();
    }
    return {};
}

// "caminho" appears twice in a log entry: outside it is the route, inside the body it is the
// collection path. The body is checked to be an object first, because value() throws on other JSON
// types.
int ConsultasDeSocios(TServidorTeste& AServidor) {
    int n = 0;
    for (const TJson& r : AServidor.Registro())
        if (r["caminho"] == "/v1/store/query" && r["corpo"].is_object() &&
            QString::fromStdString(r["corpo"].value("caminho", std::string()))
                .endsWith(QLatin1String("/representados")))
            ++n;
    return n;
}

} // namespace

class TTesteListaGeral : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before the other slots, so the backend starts here and not inside the first
    // real test.
    void initTestCase() { Ambiente(); }
    void campos();
    void ordens_data();
    void ordens();
    void valores();
    void semColunas_data();
    void semColunas();
    void relacao();
    void relacaoVazia();
    void leituraEmPartes();
    void matriculasLongas();
    void demonstracao();
};

void TTesteListaGeral::campos() {
    const QList<const TCampoRegistro*> campos = Servico().Campos();
    const TFormularioSocio formulario;
    // The list offers every field of the member form but one, and the loop below shows that the
    // one left out is the password.
    QCOMPARE(campos.size(), formulario.Campos().size() - 1);
    for (const TCampoRegistro* campo : campos)
        QVERIFY(campo->Tipo() != tcSenha);
    QCOMPARE(campos.first()->Chave(), QStringLiteral("nome"));
}

void TTesteListaGeral::ordens_data() {
    QTest::addColumn<int>("ordem");
    QTest::addColumn<QStringList>("nomes");
    QTest::newRow("nome") << int(TOrdemLista::olNome)
                          << QStringList{"Álvaro Lima", "Ana Souza", "Bruno Sem Número", "Carla Longa",
                                         "Davi Vinte", "Zulmira Braga"};
    // 2 before 10; 0010 and 10 side by side (equal numbers, then the texts); numbers of any
    // length in number order; no number last.
    QTest::newRow("matrícula") << int(TOrdemLista::olMatricula)
                               << QStringList{"Álvaro Lima", "Ana Souza", "Zulmira Braga", "Davi Vinte",
                                              "Carla Longa", "Bruno Sem Número"};
    // By day and month whatever the year and the key the date is under; no date last.
    QTest::newRow("aniversário") << int(TOrdemLista::olAniversario)
                                 << QStringList{};
}

// Rows with names are compared as they stand; the birthday row arrives without names and has them
// worked out here, because they depend on the current month.
void TTesteListaGeral::ordens() {
    QFETCH(int, ordem);
    QFETCH(QStringList, nomes);
    if (nomes.isEmpty()) {
        // Months counted from this one: s6 (day 3) and s5 (day 15) this month, s3 and s2 next
        // month (day 28, by name), s1 the month after; the order is by month and day of the
        // calendar year, so it depends on where this month falls.
        struct TNascimento {
            QString Nome;
            int Chave;
        };
        // Month times 100 plus day orders dates within a calendar year. In December chave(0, 3) is
        // 1203 and chave(1, 28) is 128, so next month's birthdays come before this month's.
        auto chave = [](int AMesesDepois, int ADia) {
            return ((Hoje().month() - 1 + AMesesDepois) % 12 + 1) * 100 + ADia;
        };
        QList<TNascimento> lista = {{"Davi Vinte", chave(0, 3)},   {"Carla Longa", chave(0, 15)},
                                    {"Álvaro Lima", chave(1, 28)}, {"Ana Souza", chave(1, 28)},
                                    {"Zulmira Braga", chave(2, 1)}};
        // Álvaro and Ana have equal keys, and only a stable sort is sure to keep them in the name
        // order in which they were written.
        std::stable_sort(lista.begin(), lista.end(),
                         [](const TNascimento& a, const TNascimento& b) { return a.Chave < b.Chave; });
        for (const TNascimento& n : lista)
            nomes << n.Nome;
        nomes << QStringLiteral("Bruno Sem Número");
    }
    const TTabela tabela = Servico().Gerar(Pedido({"nome", "matricula"}, TOrdemLista(ordem)));
    QCOMPARE(Coluna(tabela, 0), nomes);
}

void TTesteListaGeral::valores() {
    // Nine keys go in and six columns come out: besides the two refused below, "dataNascimento"
    // gives none, as it is only another place where a birth date may be stored. The columns are
    // name, e-mail consent, fishing places, debt, CPF and birth date.
    const TTabela tabela = Servico().Gerar(
        Pedido({"nome", "senha", "desconhecido", "autorizaEmailZuvi", "rgpLocalPesca", "debitoAtual",
                "cpf", "nascimento", "dataNascimento"}));
    QCOMPARE(tabela.Titulo, QStringLiteral("Lista geral de sócios"));
    QCOMPARE(tabela.Entidade, QStringLiteral("Colônia Z-19"));
    // The secret and the unknown key are no columns.
    QStringList titulos;
    for (const TColuna& c : tabela.Colunas)
        titulos << c.Titulo;
    QCOMPARE(titulos.size(), 6);
    QCOMPARE(tabela.Colunas[0].Tipo, tcTexto);
    QCOMPARE(tabela.Colunas[4].Tipo, tcTexto);
    QCOMPARE(tabela.Colunas[3].Tipo, tcValor);
    QCOMPARE(tabela.Colunas[5].Tipo, tcData);
    QCOMPARE(tabela.Linhas.size(), 6);
    QCOMPARE(tabela.Resumo(), QStringLiteral("6 sócios, em %1").arg(ExibirData(Hoje())));
    const QStringList zulmira = tabela.Linhas.constLast();
    // The list is joined with commas, the CPF gets its mask and the date its display form, while a
    // debt stored as text is shown untouched.
    QCOMPARE(zulmira, (QStringList{"Zulmira Braga", "Sim", "Rio São Francisco, Lagoa", "150.00",
                                   "123.456.789-01", ExibirData(LerData(Nascido(1980, 2, 1)))}));
    // Row 1 by the default name order, after Álvaro.
    const QStringList ana = tabela.Linhas[1];
    QCOMPARE(ana[1], QStringLiteral("Não"));
    // A stored number, 1234.5, gets two decimals and a comma, unlike the text "150.00" above.
    QCOMPARE(ana[3], QStringLiteral("1234,50"));
    // The date column shows what is stored under its own key only.
    QCOMPARE(ana[5], QString());
}

// Three ways to end with no column: nothing asked for, only the secret, only unknown keys. All
// must give the same message, not a table without columns.
void TTesteListaGeral::semColunas_data() {
    QTest::addColumn<QStringList>("campos");
    QTest::newRow("nenhum") << QStringList{};
    QTest::newRow("só a senha") << QStringList{"senha"};
    QTest::newRow("desconhecidos") << QStringList{"x", "y"};
}

void TTesteListaGeral::semColunas() {
    QFETCH(QStringList, campos);
    QCOMPARE(Mensagem(Pedido(campos)), MensagemSemCampos);
}

void TTesteListaGeral::relacao() {
    const TRelacao* aniversariantes =
        Relacoes(Ambiente().Sessao)->Relacoes().Achar(QStringLiteral("Aniversariantes do mês"));
    QVERIFY(aniversariantes != nullptr);
    // The birthdays of this month, in the order asked for.
    const TTabela tabela = Servico().Gerar(
        Pedido({"nome", "matricula"}, TOrdemLista::olAniversario, aniversariantes));
    QCOMPARE(Coluna(tabela, 0), (QStringList{"Davi Vinte", "Carla Longa"}));
    // The number isn't among the columns asked for and still sets the order: 20 digits before 22.
    // Text order would put Carla first.
    const TTabela porMatricula = Servico().Gerar(
        Pedido({"nome"}, TOrdemLista::olMatricula, aniversariantes));
    QCOMPARE(Coluna(porMatricula, 0), (QStringList{"Davi Vinte", "Carla Longa"}));
}

// None of the six members is in this relation, and an empty result is reported by an exception,
// not by a table with no rows.
void TTesteListaGeral::relacaoVazia() {
    const TRelacao* cancelado = Relacoes(Ambiente().Sessao)->Relacoes().Achar(QStringLiteral("RGP cancelado"));
    QVERIFY(cancelado != nullptr);
    QCOMPARE(Mensagem(Pedido({"nome"}, TOrdemLista::olNome, cancelado)), MensagemSemSocios);
}

void TTesteListaGeral::leituraEmPartes() {
    QStringList campos;
    // Forty keys are taken because a query carries at most 35 columns, which forces a second one
    // for the other five. The form must offer at least 40 fields, or the move to index 39 below
    // would be out of range.
    for (const TCampoRegistro* campo : Servico().Campos())
        if (campos.size() < 40)
            campos << campo->Chave();
    campos.move(campos.indexOf(QStringLiteral("nome")), 39); // the name is read in the second part
    // The log is shared with the earlier tests; without this their queries would be counted too.
    Ambiente().Servidor.LimparRegistro();
    const TTabela tabela = Servico().Gerar(Pedido(campos));
    QCOMPARE(ConsultasDeSocios(Ambiente().Servidor), 2);
    QCOMPARE(tabela.Colunas.size(), 40);
    for (const QStringList& linha : tabela.Linhas)
        QCOMPARE(linha.size(), 40);
    // Both parts reach the same rows: the name from the second one, the CPF from the first.
    QCOMPARE(tabela.Linhas.first().constLast(), QStringLiteral("Álvaro Lima"));
    // Looked up after the move, which shifted the keys that followed the name one place to the
    // left.
    const qsizetype cpf = campos.indexOf(QStringLiteral("cpf"));
    QCOMPARE(tabela.Linhas.constLast()[cpf], QStringLiteral("123.456.789-01"));
    // Every query asks for the fixed keys and at most 35 columns.
    for (const TJson& r : Ambiente().Servidor.Registro())
        if (r["caminho"] == "/v1/store/query")
            QVERIFY(r["corpo"]["campos"].size() <= size_t(35 + TListaGeralServico::CamposFixos().size()));
}

void TTesteListaGeral::matriculasLongas() {
    // Digit strings of any length, without overflow; no digits at all after every number.
    QList<TListaGeralServico::TLinha> linhas;
    // The values sit on both sides of the largest signed 64-bit integer, 9223372036854775807. The
    // longest text is worth 1 and must come first, so leading zeros can't count as length; "0010"
    // and "10" are equal numbers and fall back to text order.
    const QStringList matriculas = {"123456789012345678901234567890", "99999999999999999999", "sem",
                                    "9223372036854775808", "9223372036854775807", "0010", "10", "2",
                                    "000000000000000000000000000000000000001"};
    for (const QString& m : matriculas) {
        TListaGeralServico::TLinha linha;
        linha.Id = m;
        linha.Matricula = m;
        linhas << linha;
    }
    // Ordenar is static and works on the rows alone, so this test needs no server.
    TListaGeralServico::Ordenar(linhas, TOrdemLista::olMatricula);
    QStringList ordem;
    for (const auto& l : linhas)
        ordem << l.Matricula;
    QCOMPARE(ordem, (QStringList{"000000000000000000000000000000000000001", "2", "0010", "10",
                                 "9223372036854775807", "9223372036854775808",
                                 "99999999999999999999", "123456789012345678901234567890", "sem"}));
}

void TTesteListaGeral::demonstracao() {
    const TDemo demo = GerarDemo(11, TDataDemo{Hoje().year(), Hoje().month(), Hoje().day()});
    TJson docs = TJson::array();
    int socios = 0;
    // rfind(prefix, 0) == 0 means "starts with". The monthly fees go in along with the members,
    // but only the members are counted for the expected rows.
    for (const TDocumentoDemo& d : demo.Documentos)
        if (d.Caminho.rfind("representados/", 0) == 0 || d.Caminho.rfind("mensalidades/", 0) == 0) {
            docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
            socios += d.Caminho.rfind("representados/", 0) == 0 ? 1 : 0;
        }
    // A separate environment, because the shared one holds the six members written above.
    TAmbienteServidor ambiente(docs);
    auto relacoes = std::make_shared<TRelacaoServico>(ambiente.Sessao);
    TListaGeralServico servico(ambiente.Sessao, relacoes);
    const QStringList padrao = {"nome", "matricula", "cpf", "rg", "nascimento", "celular"};
    const TTabela todos = servico.Gerar(Pedido(padrao));
    QCOMPARE(todos.Linhas.size(), socios);
    QCOMPARE(todos.Colunas.size(), 6);
    // Each relation lets in exactly its members (by CPF, as both show it).
    for (const auto& relacao : relacoes->Relacoes().Itens()) {
        QStringList esperados;
        for (const TSocioResumo& s : relacoes->Listar(*relacao, Hoje(), QString()))
            esperados << s.Cpf;
        QStringList obtidos;
        // A relation without members throws, which leaves obtidos empty; the comparison below then
        // passes only if the relation service found nobody either.
        try {
            obtidos = Coluna(servico.Gerar(Pedido(padrao, TOrdemLista::olNome, relacao.get())), 2);
        } catch (const EListaGeral& e) {
            QCOMPARE(e.Mensagem(), MensagemSemSocios);
        }
        // Sorting both sides leaves the order out of the comparison, while a repeated or missing
        // member still shows.
        esperados.sort();
        obtidos.sort();
        QVERIFY2(obtidos == esperados, qPrintable(relacao->Titulo()));
    }
}

// No widgets are used here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TTesteListaGeral)
#include "tListaGeral.moc"
