// Two client processes take receipt numbers from one counter at the same time, each through
// optimistic commits that retry on "aborted".

#include "tests/server/apoio/uServidorTeste.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <set>

namespace {

// The parent expects twice this many numbers in total: two children at 20 each must leave exactly
// 1 to 40.
const int KPorProcesso = 20;

// The child: takes AQuantos numbers and prints each one on its own line.
int Trabalhar(const QStringList& AArgs) {
    // AArgs follows the order the parent passes after "--recibos": address, CA file, access token,
    // tenant id, count. The exit code tells the parent what stopped the child: 2 for a failed
    // read, 3 for a refused commit, 4 for running out of attempts.
    TServidorTeste servidor(AArgs[0], AArgs[1]);
    const std::string acesso = AArgs[2].toStdString(), tenant = AArgs[3].toStdString();
    const int quantos = AArgs[4].toInt();
    const std::string contador = "tenants/" + tenant + "/contadores/recibos";
    int tomados = 0;
    // The limit counts aborted attempts as well as successful ones, so a child that keeps losing
    // the race ends with 4 instead of looping for ever.
    for (int tentativa = 0; tomados < quantos && tentativa < 5000; ++tentativa) {
        TRespostaTeste lido = servidor.Post("/v1/store/get", {{"caminhos", {contador}}}, acesso);
        if (lido.Status != 200)
            return 2;
        const TJson& doc = lido.Json["docs"][0];
        // Before the first commit the counter document has no data object, so n is 0 and the first
        // receipt is number 1.
        int n = doc["dados"].is_object() ? doc["dados"]["ultimo"].get<int>() : 0;
        std::string numero = std::to_string(n + 1);
        // Counter and receipt go in one commit, tied to the "atualizado" value just read. If both
        // children read 7, both ask for 8; the one answered with 409 reads the counter again and
        // tries the next number.
        TJson lote = {
            {"escritas",
             TJson::array({{{"tipo", "set"}, {"caminho", contador}, {"dados", {{"ultimo", n + 1}}}},
                           {{"tipo", "set"},
                            {"caminho", "tenants/" + tenant + "/recebimentos/r" + numero},
                            {"dados", {{"reciboNumero", numero}}}}})},
            {"verificacoes",
             TJson::array({{{"caminho", contador}, {"atualizado", doc["atualizado"]}}})}};
        TRespostaTeste r = servidor.Post("/v1/store/commit", lote, acesso);
        if (r.Status == 200) {
            // Printed only after a 200, so the parent never counts a number whose commit was
            // refused.
            std::cout << numero << std::endl;
            ++tomados;
        } else if (r.Status != 409) {
            std::cerr << r.Corpo << std::endl;
            return 3;
        }
    }
    return tomados == quantos ? 0 : 4;
}

} // namespace

class TTesteConcorrencia : public QObject {
    Q_OBJECT

private slots:
    void recibosDistintos() {
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        TTenantTeste t = servidor.NovoTenant({{"um", "gestor"}, {"dois", "gestor"}});
        std::vector<std::unique_ptr<QProcess>> filhos;
        // Both children are started before either is waited for; waiting inside this loop would
        // run them one after the other and remove the contention.
        for (const char* login : {"um", "dois"}) {
            const auto& u = t.Usuario(login);
            TJson s = servidor.Entrar(t.Codigo, u.Login, u.Senha);
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--recibos", servidor.Endereco(), servidor.ArquivoCa(),
                      QString::fromStdString(s["acesso"].get<std::string>()), t.TenantId,
                      QString::number(KPorProcesso)});
            QVERIFY(p->waitForStarted());
            filhos.push_back(std::move(p));
        }
        // A multiset keeps repeated numbers and iterates in order: if both children took 7, the
        // comparison below would meet 7 where it expects 8.
        std::multiset<int> numeros;
        for (auto& p : filhos) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            for (const QByteArray& linha : p->readAllStandardOutput().split('\n'))
                if (!linha.trimmed().isEmpty())
                    numeros.insert(linha.trimmed().toInt());
        }
        QCOMPARE(numeros.size(), std::size_t(2 * KPorProcesso));
        int esperado = 1;
        for (int n : numeros)
            QCOMPARE(n, esperado++);
        // The stored receipts are counted too, since the printed numbers alone do not show that
        // the second write of each commit took effect.
        TJson s = servidor.Entrar(t.Codigo, "um", t.Usuario("um").Senha);
        TRespostaTeste fim = servidor.Post(
            "/v1/store/query",
            {{"caminho", t.Caminho("recebimentos").toStdString()}, {"campos", {"reciboNumero"}}},
            s["acesso"]);
        QCOMPARE(fim.Json["docs"].size(), std::size_t(2 * KPorProcesso));
    }
};

int main(int argc, char** argv) {
    // The test binary is also its own child program. Seven arguments are the program name, the
    // flag and the five values, and mid(2) drops the first two.
    if (argc == 7 && std::string(argv[1]) == "--recibos") {
        QCoreApplication app(argc, argv);
        return Trabalhar(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TTesteConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tConcorrencia.moc"
