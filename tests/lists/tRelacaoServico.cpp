// The relation service against the local backend: every relation's members on the
// demonstration data (checked against the member and month documents themselves), counts, the
// text filter, the overdue months, the cache, and what a user without the fee module sees.

#include "lists/uRelacoes.h"
#include "server/uDemo.h"
#include "tests/records/uAmbienteServidor.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// Read anew at each call, so ages, due dates and the chosen month are all measured against the
// current day.
QDate Hoje() {
    return QDate::currentDate();
}

// Built on the first call and kept for the whole run, so the documents loaded into the backend and
// the expected values come from the same data. The generator receives today's date.
const TDemo& Demo() {
    static const TDemo demo = GerarDemo(7, TDataDemo{Hoje().year(), Hoje().month(), Hoje().day()});
    return demo;
}

// A member as the demo documents hold it, read here without the service's code.
struct TDemoSocio {
    QString Id, NomeBusca, CpfDigitos, Status, Sexo, SituacaoRgp;
    // Stays invalid when the document has no ISO date under "nascimento".
    QDate Nascimento;
    // Sum of the balances of the overdue months, zero for a member without any.
    Currency Vencido;
    // Number of months added into Vencido.
    int Meses = 0;
};

// A missing key gives an empty string, the same as a blank value, so the rules below need only one
// test for "no status".
QString Minusculo(const TJson& D, const char* AChave) {
    return QString::fromStdString(D.value(AChave, std::string())).trimmed().toLower();
}

// Works in two passes: the first creates one entry per member document, the second adds the
// overdue months to those entries. The map is rebuilt at each call and is ordered by id.
std::map<QString, TDemoSocio> SociosDemo() {
    std::map<QString, TDemoSocio> socios;
    // Kept in the stored yyyy-mm-dd form, in which comparing two strings gives the same order as
    // comparing the dates.
    const QString hoje = DataParaGravar(Hoje());
    for (const TDocumentoDemo& d : Demo().Documentos) {
        const QString caminho = QString::fromStdString(d.Caminho);
        if (!caminho.startsWith(QLatin1String("representados/")))
            continue;
        // The id is everything after the first slash of the path, so "representados/abc" gives
        // "abc".
        TDemoSocio& s = socios[caminho.section('/', 1)];
        s.Id = caminho.section('/', 1);
        s.NomeBusca = QString::fromStdString(d.Dados.value("nomeBusca", std::string()));
        s.CpfDigitos = QString::fromStdString(d.Dados.value("cpfDigits", std::string()));
        s.Status = Minusculo(d.Dados, "statusMatricula");
        s.Sexo = Minusculo(d.Dados, "sexo");
        // Folded like search text, without accents or capitals, because the relation titles are
        // compared with it in lower case.
        s.SituacaoRgp =
            FormaDeBusca(QString::fromStdString(d.Dados.value("situacaoRgp", std::string())));
        s.Nascimento = QDate::fromString(
            QString::fromStdString(d.Dados.value("nascimento", std::string())), Qt::ISODate);
    }
    for (const TDocumentoDemo& d : Demo().Documentos) {
        if (d.Caminho.rfind("mensalidades/", 0) != 0)
            continue;
        // Only open, partly paid and overdue months can count. Other statuses, such as paid or
        // exempt, are dropped even when a balance remains.
        const QString status = Minusculo(d.Dados, "status");
        const Currency saldo = ValorDoDocumento(d.Dados, QStringLiteral("saldo"));
        const QString venc = QString::fromStdString(d.Dados.value("vencimento", std::string()));
        const bool aberto = status == QLatin1String("aberta") ||
                            status == QLatin1String("parcial") ||
                            status == QLatin1String("vencida");
        // A month marked "vencida" counts without looking at its due date. The other two need a
        // due date strictly before today, so a month due today is not overdue yet and one without
        // a date never counts. A zero balance excludes all three.
        if (aberto && saldo.Positivo() &&
            (status == QLatin1String("vencida") || (!venc.isEmpty() && venc < hoje))) {
            // The member must have been loaded in the first pass: the index operator would
            // otherwise add a blank entry, and the size of this map is the expected number of
            // members.
            TDemoSocio& s = socios[QString::fromStdString(d.Dados.at("representadoId"))];
            s.Vencido += saldo;
            ++s.Meses;
        }
    }
    return socios;
}

// Each relation's rule over the demo documents.
std::function<bool(const TDemoSocio&)> Regra(const QString& ATitulo, const QDate& AMes) {
    const QDate hoje = Hoje();
    // Used by the birthday, retirement and nothing else: arrears and RGP relations keep deceased
    // members.
    auto vivo = [](const TDemoSocio& s) { return s.Status != QLatin1String("falecido"); };
    // Either sign is enough: an overdue balance, or the status mark alone with no month behind it.
    auto atraso = [](const TDemoSocio& s) {
        return s.Vencido.Positivo() || s.Status == QLatin1String("inadimplente");
    };
    // Captures the date by value because the returned rules are called after this function has
    // ended.
    auto idade = [hoje](const TDemoSocio& s) { return IdadeEm(s.Nascimento, hoje); };
    if (ATitulo == QStringLiteral("Aniversariantes do mês"))
        return [=](const TDemoSocio& s) {
            return s.Nascimento.isValid() && vivo(s) && s.Nascimento.month() == AMes.month();
        };
    // The start of the title is enough to tell the two retirement relations apart. An invalid
    // birth date gives an age of -1, which is below both limits.
    if (ATitulo.startsWith(QLatin1String("Mulheres")))
        return [=](const TDemoSocio& s) {
            return vivo(s) && s.Sexo == QLatin1String("feminino") && idade(s) >= 55;
        };
    if (ATitulo.startsWith(QLatin1String("Homens")))
        return [=](const TDemoSocio& s) {
            return vivo(s) && s.Sexo == QLatin1String("masculino") && idade(s) >= 60;
        };
    // An empty status counts as active. Any other status, suspended or deceased for example, keeps
    // a member out even when nothing is owed.
    if (ATitulo == QLatin1String("Adimplentes"))
        return [=](const TDemoSocio& s) {
            return (s.Status.isEmpty() || s.Status == QLatin1String("ativo")) && !atraso(s);
        };
    if (ATitulo == QLatin1String("Inadimplentes"))
        return atraso;
    // Dropping the first four characters turns "RGP ativo" into "ativo". The relation under
    // analysis is the exception: it looks for members whose situation is empty.
    const QString situacao =
        ATitulo == QStringLiteral("RGP em análise") ? QString() : ATitulo.mid(4);
    // Every title not handled above ends here, so a new relation of another kind needs its own
    // branch before this point.
    return [=](const TDemoSocio& s) { return s.SituacaoRgp == situacao; };
}

// The demo's members and months in a tenant of their own, with users of three kinds.
struct TAmbienteDemo {
    // Declared first and therefore destroyed last, after the client that was given its address.
    TServidorTeste Servidor;
    TTenantTeste Tenant;
    std::shared_ptr<TZuviApi> Api;

    TAmbienteDemo() {
        // Aborts the whole program, since none of the tests can run without the backend.
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        // Only members and months are loaded; the other demonstration documents are left out.
        TJson docs = TJson::array();
        for (const TDocumentoDemo& d : Demo().Documentos)
            if (d.Caminho.rfind("representados/", 0) == 0 ||
                d.Caminho.rfind("mensalidades/", 0) == 0)
                docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
        // May read members but not fees, which semMensalidades uses to show that the service does
        // without the months.
        TUsuarioPedido semTaxas{QStringLiteral("semtaxas"),
                                QStringLiteral("operador"),
                                {QStringLiteral("representados.ler")}};
        // The opposite case: fees without members, which must release no relation at all.
        TUsuarioPedido semSocios{QStringLiteral("semsocios"),
                                 QStringLiteral("operador"),
                                 {QStringLiteral("mensalidades.ler")}};
        Tenant = Servidor.NovoTenant(
            {{QStringLiteral("admin"), QStringLiteral("administrador")}, semTaxas, semSocios},
            docs);
        Api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
    }
    std::shared_ptr<ISessao> Sessao(const char* ALogin) {
        // Each session its own client, so one login never replaces another.
        auto api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
        const TUsuarioTeste& u = Tenant.Usuario(QString::fromLatin1(ALogin));
        return std::make_shared<TSessao>(api, Tenant.Codigo, u.Login, u.Senha);
    }
};

// The backend starts on first use and is shared by the tests, so its request log also holds what
// earlier tests asked for.
TAmbienteDemo& Ambiente() {
    static TAmbienteDemo ambiente;
    return ambiente;
}

// Counts the store queries in the request log made on one collection. The log keeps growing, so a
// test clears it before the calls it wants to measure.
int Consultas(TServidorTeste& AServidor, const QString& AColecao) {
    int n = 0;
    // The body is checked to be an object before a key is read from it. The slash in front of the
    // name keeps a collection that merely ends in the same letters from being counted.
    for (const TJson& r : AServidor.Registro())
        if (r["caminho"] == "/v1/store/query" && r["corpo"].is_object() &&
            QString::fromStdString(r["corpo"].value("caminho", std::string()))
                .endsWith(QLatin1Char('/') + AColecao))
            ++n;
    return n;
}

// Keeps the order of the list, so comparing the result also checks the sorting.
QStringList Ids(const QList<TSocioResumo>& ALista) {
    QStringList ids;
    for (const TSocioResumo& s : ALista)
        ids << s.Id;
    return ids;
}

} // namespace

class TTesteRelacaoServico : public QObject {
    Q_OBJECT

private slots:
    // Starts the backend before any data function or test runs, so a failure to start shows up at
    // once.
    void initTestCase() { Ambiente(); }
    void relacoesNaDemo_data();
    void relacoesNaDemo();
    void contar();
    void filtroDeTexto_data();
    void filtroDeTexto();
    void debitos();
    void semMensalidades();
    void cache();
};

// One row per catalogue entry, so a new relation is tested without a change here, but it needs its
// rule in Regra.
void TTesteRelacaoServico::relacoesNaDemo_data() {
    QTest::addColumn<QString>("titulo");
    const TRelacoes relacoes;
    for (const auto& r : relacoes.Itens())
        QTest::newRow(r->Titulo().toUtf8().constData()) << r->Titulo();
}

void TTesteRelacaoServico::relacoesNaDemo() {
    QFETCH(QString, titulo);
    // Static, so all the rows share one service and its cached data instead of reading the members
    // again for each relation.
    static TRelacaoServico servico(Ambiente().Sessao("admin"));
    const TRelacao* relacao = servico.Relacoes().Achar(titulo);
    QVERIFY(relacao != nullptr);
    // Birthdays of this month and of another one.
    for (const QDate& mes : {Hoje(), Hoje().addMonths(5)}) {
        const QList<TSocioResumo> lista = servico.Listar(*relacao, mes, QString());
        const auto regra = Regra(titulo, mes);
        // Points into the map declared just below, which is not changed while the pointers are in
        // use.
        std::vector<const TDemoSocio*> esperados;
        const std::map<QString, TDemoSocio> socios = SociosDemo();
        for (const auto& [id, s] : socios)
            if (regra(s))
                esperados.push_back(&s);
        QStringList obtidos = Ids(lista);
        QStringList ids;
        for (const TDemoSocio* s : esperados)
            ids << s->Id;
        // Membership is compared on sorted copies; the order of the service's own list is checked
        // separately below.
        QStringList ordenados = obtidos;
        ordenados.sort();
        ids.sort();
        QCOMPARE(ordenados, ids);
        // The demo has something to show for every relation but the cancelled RGP.
        if (titulo != QLatin1String("RGP cancelado"))
            QVERIFY2(!lista.isEmpty(), qPrintable(titulo));
        // Ordered by the relation, then by folded name, then by id.
        for (qsizetype i = 1; i < lista.size(); ++i) {
            const TSocioResumo &a = lista[i - 1], &b = lista[i];
            const int c = relacao->Compara(a, b);
            // The order is strict: two neighbours equal in all three keys would fail, so a
            // repeated member is caught too.
            QVERIFY(c < 0 || (c == 0 && (a.NomeBusca < b.NomeBusca ||
                                         (a.NomeBusca == b.NomeBusca && a.Id < b.Id))));
        }
        for (const TSocioResumo& s : lista) {
            const TDemoSocio& d = socios.at(s.Id);
            QCOMPARE(s.Vencido, d.Vencido);
            QCOMPARE(s.MesesVencidos, d.Meses);
            // Members who are only marked in arrears have another support line and are skipped.
            // The blank after the number keeps "3 " from matching "30 meses".
            if (titulo == QLatin1String("Inadimplentes") && d.Vencido.Positivo())
                QVERIFY(relacao->Apoio(s, mes).startsWith(FormatarValor(d.Vencido) +
                                                          QStringLiteral(", %1 ").arg(d.Meses)));
        }
        // Only a relation that depends on the chosen month needs the second pass.
        if (!relacao->PorMes())
            break;
    }
}

void TTesteRelacaoServico::contar() {
    TRelacaoServico servico(Ambiente().Sessao("admin"));
    // These pointers belong to the catalogue inside servico, so they are valid only while it
    // lives.
    QList<const TRelacao*> todas = servico.Relacoes().Liberadas(*Ambiente().Sessao("admin"));
    QCOMPARE(todas.size(), 10);
    // A null relation asks for the number of all members, and its count comes back in the same
    // position, here the last.
    todas << nullptr;
    const QList<int> contagens = servico.Contar(todas, Hoje());
    QCOMPARE(contagens.size(), 11);
    // Stops before the null entry, which cannot be dereferenced for a listing.
    for (qsizetype i = 0; i < todas.size() - 1; ++i)
        QCOMPARE(contagens[i], servico.Listar(*todas[i], Hoje(), QString()).size());
    // All members count here, the deceased included.
    QCOMPARE(contagens.last(), int(SociosDemo().size()));
}

void TTesteRelacaoServico::filtroDeTexto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("modo"); // "cpf" or "nome"
    // A member the filtered relation lists today: which ones are up to date moves with the date.
    TRelacaoServico servico(Ambiente().Sessao("admin"));
    const QList<TSocioResumo> adimplentes =
        servico.Listar(*servico.Relacoes().Achar(QStringLiteral("Adimplentes")), Hoje(), QString());
    // The first member is taken right below, so the list must not be empty.
    QVERIFY(!adimplentes.isEmpty());
    // With the digits 12345678901 the text typed becomes "123.4": the point has to be ignored and
    // the four digits matched at the start of the CPF.
    const QString cpf = SoDigitos(adimplentes.constFirst().Cpf);
    QTest::newRow("cpf start with a point") << cpf.left(3) + "." + cpf.mid(3, 1) << "cpf";
    QTest::newRow("name text") << " MA "
                               << "nome";
    // Too short to be taken as the start of a CPF, so it is looked for in the name, where it may
    // well match nobody.
    QTest::newRow("two digits are name text") << "12"
                                              << "nome";
    // Folded to "conceicao", the form in which names are searched.
    QTest::newRow("accents folded") << "CONCEIÇÃO"
                                    << "nome";
}

// Filters the complete list here and expects the service to return the same ids in the same order.
void TTesteRelacaoServico::filtroDeTexto() {
    QFETCH(QString, texto);
    QFETCH(QString, modo);
    TRelacaoServico servico(Ambiente().Sessao("admin"));
    const TRelacao& relacao = *servico.Relacoes().Achar(QStringLiteral("Adimplentes"));
    const QList<TSocioResumo> todos = servico.Listar(relacao, Hoje(), QString());
    QStringList esperado;
    for (const TSocioResumo& s : todos)
        if (modo == QLatin1String("cpf") ? SoDigitos(s.Cpf).startsWith(SoDigitos(texto))
                                         : s.NomeBusca.contains(FormaDeBusca(texto)))
            esperado << s.Id;
    QCOMPARE(Ids(servico.Listar(relacao, Hoje(), texto)), esperado);
    if (texto != QLatin1String("12"))
        QVERIFY(!esperado.isEmpty());
}

// Overdue months as the relations count them: only those past due.
void TTesteRelacaoServico::debitos() {
    // The fee itself is fixed at 35; the balance varies by case, since that is what the relations
    // add up. The id joins month and member, as in "2025-01_c".
    auto mes = [](const char* ARef, const char* ASocio, const char* AStatus, double ASaldo,
                  const char* AVencimento) {
        return Documento(QStringLiteral("mensalidades/%1_%2").arg(ARef, ASocio),
                         {{"representadoId", ASocio},
                          {"referencia", ARef},
                          {"status", AStatus},
                          {"saldo", ASaldo},
                          {"valor", 35},
                          {"vencimento", AVencimento}});
    };
    // The name equals the id, so the order by name puts "b" before "c" in the result.
    auto socio = [](const char* AId, const char* AStatus) {
        return Documento(QStringLiteral("representados/") + QLatin1String(AId),
                         {{"nome", AId}, {"statusMatricula", AStatus}, {"celular", "(91) 9"}});
    };
    // Member "a" owes only a month far ahead, and "b" has the mark but no month. For "c" three
    // months count: 35 + 10.50 + 20 = 65.50. The exempt and paid ones fall out by status, and the
    // last one by its zero balance.
    TAmbienteServidor a(TJson::array(
        {socio("a", "Ativo"), mes("2099-01", "a", "aberta", 35, "2099-01-10"),
         socio("b", "inadimplente"), socio("c", "Ativo"), mes("2025-01", "c", "vencida", 35, ""),
         mes("2025-02", "c", "parcial", 10.5, "2025-02-10"),
         mes("2025-03", "c", "aberta", 20, "2025-03-10"),
         mes("2025-04", "c", "isenta", 35, "2025-04-10"),
         mes("2025-05", "c", "paga", 0, "2025-05-10"),
         mes("2025-06", "c", "vencida", 0, "2025-06-10")}));
    TRelacaoServico servico(a.Sessao);
    const TRelacao& inad = *servico.Relacoes().Achar(QStringLiteral("Inadimplentes"));
    const TRelacao& adim = *servico.Relacoes().Achar(QStringLiteral("Adimplentes"));
    const QList<TSocioResumo> devedores = servico.Listar(inad, Hoje(), QString());
    QCOMPARE(Ids(devedores), QStringList({"b", "c"}));
    QCOMPARE(inad.Apoio(devedores[0], Hoje()), QStringLiteral("Sem débito lançado   (91) 9"));
    QCOMPARE(inad.Apoio(devedores[1], Hoje()), QStringLiteral("R$ 65,50, 3 meses   (91) 9"));
    // A month not yet due is owed, but not overdue.
    QCOMPARE(Ids(servico.Listar(adim, Hoje(), QString())), QStringList({"a"}));
}

void TTesteRelacaoServico::semMensalidades() {
    TRelacaoServico servico(Ambiente().Sessao("semtaxas"));
    // The ten relations less the two that need the fee permission.
    QCOMPARE(servico.Relacoes().Liberadas(*Ambiente().Sessao("semtaxas")).size(), 8);
    QCOMPARE(servico.Relacoes().Liberadas(*Ambiente().Sessao("semsocios")).size(), 0);
    // Cleared before the service reads anything, so the count below covers its first reading.
    Ambiente().Servidor.LimparRegistro();
    const QList<int> n = servico.Contar({nullptr}, Hoje());
    QCOMPARE(n, QList<int>({int(SociosDemo().size())}));
    // No financial data is read: nobody shows an overdue amount.
    QCOMPARE(Consultas(Ambiente().Servidor, QStringLiteral("mensalidades")), 0);
    // Looked up directly in the catalogue, which finds it although this user's released list does
    // not hold it.
    const TRelacao& inad = *servico.Relacoes().Achar(QStringLiteral("Inadimplentes"));
    // Without the months only the status mark can put a member here, so each one has that mark and
    // a zero amount. The summary keeps the status as typed, hence the lower case.
    for (const TSocioResumo& s : servico.Listar(inad, Hoje(), QString())) {
        QVERIFY(s.Vencido.Zero());
        QCOMPARE(s.Situacao.toLower(), QStringLiteral("inadimplente"));
    }
}

void TTesteRelacaoServico::cache() {
    TRelacaoServico servico(Ambiente().Sessao("admin"));
    Ambiente().Servidor.LimparRegistro();
    servico.Contar({nullptr}, Hoje());
    // Another relation and a text filter on the same service: both must be answered from the data
    // already read.
    servico.Listar(*servico.Relacoes().Itens().front(), Hoje(), QStringLiteral("ma"));
    QCOMPARE(Consultas(Ambiente().Servidor, QStringLiteral("representados")), 1);
    // A lower bound, because one reading of the months takes several queries.
    QVERIFY(Consultas(Ambiente().Servidor, QStringLiteral("mensalidades")) >= 3);
    // The log is not cleared again, so the renewal and the count after it must add exactly one
    // member query, from 1 to 2.
    servico.Renovar();
    servico.Contar({nullptr}, Hoje());
    QCOMPARE(Consultas(Ambiente().Servidor, QStringLiteral("representados")), 2);
}

// Runs on a core application without a window system. The generated moc file included after it is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TTesteRelacaoServico)
#include "tRelacaoServico.moc"
