// The backend client against the running local backend: login and renewal, error mapping of
// real refusals, paged prefix queries, transactions rerun on a real conflict.

#include "backend/uConsulta.h"
#include "backend/uLote.h"
#include "backend/uTransacao.h"
#include "backend/uZuviApi.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Keeps the order in which the requests were registered, so the result can be compared as a
// sequence. An ADesde at or past the end gives an empty list.
QStringList Caminhos(const TJson& ARegistro, std::size_t ADesde) {
    QStringList r;
    for (std::size_t i = ADesde; i < ARegistro.size(); ++i)
        r << QString::fromStdString(ARegistro[i]["caminho"].get<std::string>());
    return r;
}

} // namespace

// One server and one tenant serve all the tests, and each test opens its own clients on them.
// Nothing here undoes what a test writes, so each keeps to document paths of its own.
class TTesteCliente : public QObject {
    Q_OBJECT

    TServidorTeste FServidor;
    TTenantTeste FTenant;
    // The clock handed to the clients. It moves only when a test adds to it, so real time cannot
    // cause a renewal. It is never set back: a later login counts from the value it finds. Atomic
    // because clients may read it from several threads.
    std::shared_ptr<std::atomic<std::uint64_t>> FTique =
        std::make_shared<std::atomic<std::uint64_t>>(1000000);

    std::shared_ptr<TZuviApi> Cliente() {
        auto tique = FTique;
        return std::make_shared<TZuviApi>(FServidor.Endereco(), FServidor.ArquivoCa(),
                                          TFabricaHttp{}, [tique] { return tique->load(); });
    }
    std::shared_ptr<TZuviApi> Logado(const QString& ALogin) {
        auto api = Cliente();
        api->Entrar(FTenant.Codigo, ALogin, FTenant.Usuario(ALogin).Senha);
        return api;
    }
    std::size_t Marca() { return FServidor.Registro().size(); }

private slots:
    void initTestCase() {
        QVERIFY2(FServidor.Disponivel(), qPrintable(FServidor.Erro()));
        FTenant = FServidor.NovoTenant({{"admin", "administrador"}, {"consulta", "consulta"}},
                                       TJson::array(), "Colônia de Pescadores Z-9");
    }
    // QtTest runs this after each function and each data row, failed ones too, so a shortened
    // token life cannot reach the next test.
    void cleanup() {
        FServidor.ValidadeAcesso(3600);
        FServidor.LimparFalhas();
    }

    void entrada() {
        auto api = Cliente();
        TCredencial c =
            api->Entrar(FTenant.Codigo.toLower(), "ADMIN", FTenant.Usuario("admin").Senha);
        QCOMPARE(c.TenantId, FTenant.TenantId);
        QCOMPARE(c.UsuarioId, FTenant.Usuario("admin").Id);
        QCOMPARE(c.Perfil, QString("administrador"));
        QVERIFY(c.Permissoes.contains("mensalidades.editar"));
        auto tenant = api->Ler(FTenant.Caminho());
        QVERIFY(tenant.has_value());
        QCOMPARE(JsonTexto(*tenant, "name"), QString("Colônia de Pescadores Z-9"));
        QCOMPARE(JsonTexto(*tenant, "accessCode"), FTenant.Codigo);
    }

    void renovacaoAntesDoPrazo() {
        // Set before the login, since the token obtained there must be the one that lasts 360
        // seconds.
        FServidor.ValidadeAcesso(360);
        auto api = Logado("admin");
        FServidor.LimparRegistro();
        api->Ler(FTenant.Caminho());
        // The first read has all 360 seconds left and goes straight out; 61 seconds later 299 are
        // left and the client renews before it sends the read. The test with many threads advances
        // 3300 of 3600, leaving 300, and expects a renewal too.
        FTique->fetch_add(61 * 1000);
        api->Ler(FTenant.Caminho());
        QCOMPARE(Caminhos(FServidor.Registro(), 0),
                 QStringList({"/v1/store/get", "/auth/renovar", "/v1/store/get"}));
    }

    void renovacaoApos401() {
        auto api = Logado("admin");
        // The client's clock stands still, so it cannot foresee this: the read goes out with the
        // old token, is refused, and the client renews and resends by itself. One call to Ler thus
        // leaves three entries in the register.
        FServidor.ExpirarAcessos();
        FServidor.LimparRegistro();
        QVERIFY(api->Ler(FTenant.Caminho()).has_value());
        TJson registro = FServidor.Registro();
        QCOMPARE(Caminhos(registro, 0),
                 QStringList({"/v1/store/get", "/auth/renovar", "/v1/store/get"}));
        // The resend carries the new token.
        QVERIFY(registro[0]["cabecalhos"]["Authorization"] !=
                registro[2]["cabecalhos"]["Authorization"]);
    }

    // Reads from many threads on the client's connections while the token must be renewed, because
    // its time came or because the server stopped taking it: one renewal, and after it began
    // no request carried the old token.
    void renovacaoEntrePedidosJuntos_data() {
        QTest::addColumn<bool>("expirar");
        QTest::newRow("renewal due") << false;
        QTest::newRow("tokens expired at the server") << true;
    }
    void renovacaoEntrePedidosJuntos() {
        QFETCH(bool, expirar);
        auto api = Logado("admin");
        FServidor.LimparRegistro();
        // The threads only count and the checks wait for the join, because a failed QtTest macro
        // inside the lambda would merely leave the lambda. EZuviErro is caught there too: an
        // exception that leaves a std::thread ends the program.
        std::atomic<int> feitos = 0;
        std::atomic<int> falhas = 0;
        std::vector<std::thread> linhas;
        for (int t = 0; t < 8; ++t) {
            linhas.emplace_back([&] {
                for (int i = 0; i < 20; ++i) {
                    try {
                        if (!api->Ler(FTenant.Caminho()).has_value())
                            ++falhas;
                    } catch (const EZuviErro&) {
                        ++falhas;
                    }
                    ++feitos;
                }
            });
        }
        // Lets at least 30 of the 8 * 20 = 160 reads finish, so the register holds requests with
        // the old token before the change. Failed reads count in feitos as well, so refusals
        // cannot make this wait endless.
        while (feitos < 30)
            std::this_thread::yield();
        if (expirar)
            FServidor.ExpirarAcessos();
        else
            FTique->fetch_add(3300 * 1000);
        for (auto& linha : linhas)
            linha.join();

        QCOMPARE(falhas.load(), 0);
        const TJson registro = FServidor.Registro();
        const QStringList caminhos = Caminhos(registro, 0);
        // Must come before the use of indexOf: without a renewal that gives -1, which the cast
        // would turn into a huge index.
        QCOMPARE(caminhos.count("/auth/renovar"), 1);
        const auto renovacao = static_cast<std::size_t>(caminhos.indexOf("/auth/renovar"));
        const TJson antigo = registro[0]["cabecalhos"]["Authorization"];
        for (std::size_t i = renovacao + 1; i < registro.size(); ++i)
            QVERIFY(registro[i]["cabecalhos"]["Authorization"] != antigo);
        QVERIFY(registro[renovacao + 1]["cabecalhos"]["Authorization"].is_string());
    }

    void recusasReais_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("wrong password") << "senha"
                                        << "unauthenticated"
                                        << "Código da entidade, usuário ou senha incorretos.";
        QTest::newRow("permission denied") << "permissao"
                                           << "permission-denied"
                                           << "Seu usuário não tem acesso a estes dados.";
        QTest::newRow("stale precondition")
            << "versao"
            << "aborted"
            << "Os dados foram alterados por outra pessoa ao mesmo tempo. Tente novamente.";
        QTest::newRow("update of a missing document") << "falta"
                                                      << "not-found"
                                                      << "";
        QTest::newRow("logged out") << "saiu"
                                    << "unauthenticated"
                                    << "Entre para continuar.";
        QTest::newRow("user rule") << "usuario"
                                   << "invalid-argument"
                                   << "A senha tem 10 caracteres ou mais, com letras e números.";
    }
    // Each case must end in an EZuviErro; reaching QFAIL means the call was accepted. The logins
    // stand inside the try too, so a failed one can show up as a wrong code. With an empty
    // mensagem only the code is compared.
    void recusasReais() {
        QFETCH(QString, caso);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        try {
            if (caso == "senha") {
                Cliente()->Entrar(FTenant.Codigo, "consulta", "errada12345");
            } else if (caso == "permissao") {
                auto lote = TLote::Criar();
                lote->Substituir(FTenant.Caminho("representados/x"), TJson::object());
                Logado("consulta")->Gravar(*lote);
            } else if (caso == "versao") {
                auto lote = TLote::Criar();
                lote->Substituir(FTenant.Caminho("representados/x"), TJson::object());
                // Makes the batch depend on a version the tenant document does not have, so the
                // commit is refused although the write itself goes to another document.
                lote->Exigir(FTenant.Caminho(), "nao-e-a-versao");
                Logado("admin")->Gravar(*lote);
            } else if (caso == "falta") {
                auto lote = TLote::Criar();
                lote->Alterar(FTenant.Caminho("representados/nunca"), {{"a", 1}});
                Logado("admin")->Gravar(*lote);
            } else if (caso == "saiu") {
                auto api = Logado("admin");
                api->Sair();
                api->Ler(FTenant.Caminho());
            } else {
                // The password is what gets refused: curta has 5 characters and no digit, against
                // the 10 with letters and numbers that the message asks for.
                Logado("admin")->Chamar("createTenantInternalUser",
                                        {{"nome", "Nova Pessoa"},
                                         {"username", "nova"},
                                         {"perfil", "operador"},
                                         {"permissoes", {"representados.ler"}},
                                         {"ativo", true},
                                         {"password", "curta"},
                                         {"tenantId", FTenant.TenantId.toStdString()}});
            }
            QFAIL("aceito");
        } catch (const EZuviErro& e) {
            QCOMPARE(e.Codigo(), codigo);
            if (!mensagem.isEmpty())
                QCOMPARE(e.Mensagem(), mensagem);
        }
    }

    void sairEncerraASessao() {
        auto api = Logado("admin");
        api->Ler(FTenant.Caminho());
        FServidor.LimparRegistro();
        api->Sair();
        TJson registro = FServidor.Registro();
        QCOMPARE(Caminhos(registro, 0), QStringList({"/auth/sair"}));
        std::string sessao = registro[0]["corpo"]["sessao"];
        QVERIFY(sessao.rfind("<oculto:", 0) == 0);
    }

    void paginasDeNomesIguais() {
        auto api = Logado("admin");
        auto lote = TLote::Criar();
        // All 120 entries share one nomeBusca, so only the id can tell them apart in the paging.
        // As 37 and 120 have no common factor, i * 37 % 120 hits each number from 0 to 119 once:
        // the ids run 1000, 1037, 1074, 1111, 1028 and so on, written out of order.
        for (int i = 0; i < 120; ++i)
            lote->Substituir(FTenant.Caminho("search_index_representados/p" +
                                             QString::number(i * 37 % 120 + 1000)),
                             {{"nome", "José dos Santos"}, {"nomeBusca", "jose dos santos"}});
        for (const char* outro : {"jose", "josefa", "josé", "joseph"})
            lote->Substituir(FTenant.Caminho("search_index_representados/") + outro,
                             {{"nomeBusca", outro}});
        api->Gravar(*lote);

        auto leitor = Logado("consulta");
        std::set<QString> vistos;
        QString ultimoNome, ultimoId;
        int paginas = 0;
        // The pages hold 51, 51 and 18 entries, which makes 120. The count goes up before each
        // page is read and the break leaves it at 3; the limit of 10 stops a cursor that does not
        // advance.
        while (paginas++ < 10) {
            auto q = TConsulta::Em(FTenant.Caminho("search_index_representados"));
            q->Campos({"nome", "nomeBusca"}).OrdenarPor("nomeBusca").ComecaPor("jose dos");
            q->Limite(51);
            // The first page has no cursor. Later ones need the id beside the name, because the
            // name alone cannot say where among equal names the last page ended.
            if (!ultimoId.isEmpty())
                q->Depois(ultimoNome, ultimoId);
            auto r = leitor->Consultar(*q);
            for (int i = 0; i < r->Quantidade(); ++i) {
                QVERIFY2(vistos.insert(r->Id(i)).second, qPrintable(r->Id(i)));
                QCOMPARE(JsonTexto(*r->Dados(i), "nome"), QString("José dos Santos"));
                ultimoId = r->Id(i);
                ultimoNome = JsonTexto(*r->Dados(i), "nomeBusca");
            }
            if (r->Quantidade() < 51)
                break;
        }
        QCOMPARE(vistos.size(), std::size_t(120));
        QCOMPARE(paginas, 3);
    }

    // The first run finds no document, so n is 0, but the other client stores 10 before the
    // commit. That commit conflicts and Executar calls the function again, which now reads 10 and
    // writes 11.
    void transacaoRepetidaNoConflito() {
        auto api = Logado("admin");
        auto outro = Logado("admin");
        const QString contador = FTenant.Caminho("contadores/recibos");
        int execucoes = 0;
        TTransacao::Executar(api, [&](TTransacao& t) {
            ++execucoes;
            t.Ler({contador});
            int n =
                t.Dados(contador) ? static_cast<int>(JsonNumero(*t.Dados(contador), "ultimo")) : 0;
            // Only in the first run, or each rerun would meet a new conflict. The write goes
            // through the other client, outside t, so it is foreign to the transaction.
            if (execucoes == 1) {
                // A second client numbers a receipt between this read and this commit.
                auto lote = TLote::Criar();
                lote->Substituir(contador, {{"ultimo", 10}});
                outro->Gravar(*lote);
            }
            t.Lote().Substituir(contador, {{"ultimo", n + 1}, {"updatedAt", TLote::Agora()}});
        });
        QCOMPARE(execucoes, 2);
        auto fim = api->Ler(contador);
        QCOMPARE(JsonNumero(*fim, "ultimo"), 11.0);
        QVERIFY(JsonTexto(*fim, "updatedAt").endsWith("Z"));
    }

    void arquivos() {
        auto api = Logado("admin");
        QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
        QString url = api->Enviar(FTenant.Caminho("grafica/imagens/20250101120000000_foto.png"),
                                  png, "image/png");
        QVERIFY(url.startsWith("https://"));
        // A client that never logged in can download, so the url itself is enough. With its last
        // four characters replaced, Baixar must give an empty array and not throw, as an exception
        // would fail the test.
        QCOMPARE(Cliente()->Baixar(url), png);
        QCOMPARE(Cliente()->Baixar(url.left(url.size() - 4) + "0000"), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TTesteCliente)
#include "tCliente.moc"
