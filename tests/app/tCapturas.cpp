// The capture command against a local backend of its own: its exit status when the backend
// stays up and when it stops once the login is done.

#include "app/uCapturas.h"
#include "backend/uZuviApi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

const QString KServidor = QStringLiteral(TARVELIM_BINARIOS "/server/zuvi-local");

// The real client with one lever: once the session has read its tenant (the login is done),
// AAoEntrar runs on the interface thread, before the login reaches the window.
class TApiComGatilho : public IZuviApi {
public:
    // Shared by the test and every client made through Vinculada, so the lever fires once for all
    // of them together, whichever reads first.
    struct TGatilho {
        std::atomic<bool> Disparado{false};
        std::function<void()> AoEntrar;
    };
    TApiComGatilho(std::shared_ptr<IZuviApi> AReal, std::shared_ptr<TGatilho> AGatilho)
        : FReal(std::move(AReal)), FGatilho(std::move(AGatilho)) {}

    TCredencial Entrar(const QString& ACodigo, const QString& AUsuario,
                       const QString& ASenha) override {
        return FReal->Entrar(ACodigo, AUsuario, ASenha);
    }
    void Sair() override { FReal->Sair(); }
    std::shared_ptr<IResultado> LerTodos(const QStringList& ACaminhos) override {
        return FReal->LerTodos(ACaminhos);
    }
    std::optional<TJson> Ler(const QString& ACaminho) override {
        // The real read comes first, so the lever cannot disturb it; if it throws, the lever stays
        // unfired and a later read can still trip it.
        std::optional<TJson> lido = FReal->Ler(ACaminho);
        // The exchange is evaluated before AoEntrar is checked, so Disparado becomes true even
        // when there is nothing to run. That lets the test check in both rows that a read took
        // place. The queued call returns at once and leaves the action to the event loop of qApp's
        // thread.
        if (!FGatilho->Disparado.exchange(true) && FGatilho->AoEntrar)
            QMetaObject::invokeMethod(qApp, FGatilho->AoEntrar, Qt::QueuedConnection);
        return lido;
    }
    std::shared_ptr<IResultado> Consultar(const IConsulta& AConsulta) override {
        return FReal->Consultar(AConsulta);
    }
    void Gravar(const ILote& ALote) override { FReal->Gravar(ALote); }
    TJson Chamar(const QString& AFuncao, TJson ADados) override {
        return FReal->Chamar(AFuncao, std::move(ADados));
    }
    QString Enviar(const QString& ACaminho, const QByteArray& AConteudo,
                   const QString& ATipo) override {
        return FReal->Enviar(ACaminho, AConteudo, ATipo);
    }
    QByteArray Baixar(const QString& AEndereco) override { return FReal->Baixar(AEndereco); }
    // The linked client is wrapped again; handing out the real one would let its reads bypass the
    // lever.
    std::shared_ptr<IZuviApi> Vinculada() override {
        return std::make_shared<TApiComGatilho>(FReal->Vinculada(), FGatilho);
    }

private:
    std::shared_ptr<IZuviApi> FReal;
    std::shared_ptr<TGatilho> FGatilho;
};

} // namespace

class TTesteCapturas : public QObject {
    Q_OBJECT

private slots:
    void saidaComOServidor_data() {
        QTest::addColumn<bool>("parar");
        QTest::newRow("servidor no ar") << false;
        QTest::newRow("servidor parado depois do login") << true;
    }
    // Each row creates its own data directory, demonstration data and server, so stopping the
    // server in one row cannot affect the other.
    void saidaComOServidor() {
        QFETCH(bool, parar);
        QTemporaryDir pasta;
        const QString dados = pasta.filePath(QStringLiteral("dados"));
        QCOMPARE(QProcess::execute(KServidor, {"init", "--dados", dados}), 0);
        // Run through an object rather than QProcess::execute, because its standard output carries
        // the login needed below.
        QProcess demo;
        demo.start(KServidor, {"demo", "--dados", dados});
        QVERIFY(demo.waitForFinished(60000));
        // The pattern is anchored at both ends, so the trimmed output must be this one line and
        // nothing else. "acesso: A1 usuario: ana senha: x9" would give the captures A1, ana and
        // x9, passed to Capturar in that order.
        const QRegularExpressionMatch login =
            QRegularExpression(QStringLiteral("^acesso: (\\S+) usuario: (\\S+) senha: (\\S+)$"))
                .match(QString::fromUtf8(demo.readAllStandardOutput()).trimmed());
        QVERIFY(login.hasMatch());

        // Declared after pasta, so it is destroyed first: when a check fails and returns early,
        // QProcess kills the server before its data directory is removed.
        QProcess servidor;
        servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString arquivoPorta = pasta.filePath(QStringLiteral("porta"));
        servidor.start(KServidor, {"serve", "--dados", dados, "--porta", "0", "--arquivo-porta",
                                   arquivoPorta});
        QVERIFY(servidor.waitForStarted());
        // The server gets port 0 and reports the real one through this file. Existence alone is
        // not enough, since a file can be there before its content is written.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(arquivoPorta) &&
                                     QFileInfo(arquivoPorta).size() > 0,
                                 10000);
        QFile porta(arquivoPorta);
        QVERIFY(porta.open(QIODevice::ReadOnly));
        const QString endereco =
            QStringLiteral("https://127.0.0.1:") + QString::fromUtf8(porta.readAll()).trimmed();

        auto gatilho = std::make_shared<TApiComGatilho::TGatilho>();
        // Waiting after the kill makes sure the process is gone before the interface thread goes
        // on, so later requests meet a closed port rather than a dying server. The lambda holds
        // servidor by reference and must not outlive it.
        if (parar)
            gatilho->AoEntrar = [&servidor] {
                servidor.kill();
                servidor.waitForFinished();
            };
        auto api = std::make_shared<TApiComGatilho>(
            std::make_shared<TZuviApi>(endereco, dados + QStringLiteral("/ca.pem")), gatilho);
        const QString imagens = pasta.filePath(QStringLiteral("imagens"));
        QString erro;
        const int saida =
            Capturar(imagens, api, login.captured(1), login.captured(2), login.captured(3), erro);
        QCoreApplication::sendPostedEvents(); // the lever never runs after this scope
        QVERIFY(gatilho->Disparado);
        // Holds for both rows: losing the server after the login must still leave pictures behind,
        // and only the exit status and the message tell the two apart.
        QVERIFY(!QDir(imagens).entryList({QStringLiteral("*.png")}).isEmpty());
        if (parar) {
            // Shows that the lever's action really ran, since Disparado alone would also be true
            // without it.
            QCOMPARE(servidor.state(), QProcess::NotRunning);
            QCOMPARE(saida, 1);
            QVERIFY2(erro.startsWith(QStringLiteral("Imagens que não saíram como deviam: ")),
                     qPrintable(erro));
            QVERIFY2(erro.contains(QStringLiteral("Sem conexão com o servidor")), qPrintable(erro));
        } else {
            // Checked before the exit status so that a failure prints the message instead of just
            // a number.
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QCOMPARE(saida, 0);
            // The demonstration card and form as printed, beside the pictures.
            const QDir pasta(imagens);
            // QFileInfo reports size 0 for a file that does not exist, so this one check catches
            // both missing and empty files.
            for (const char* nome : {"grafica-cartao.pdf", "grafica-cartao-frente.png",
                                     "grafica-cartao-verso.png", "grafica-ficha.pdf"})
                QVERIFY2(QFileInfo(pasta.filePath(QString::fromLatin1(nome))).size() > 0, nome);
            // An image that cannot be loaded has size 0 x 0, so this also fails when the PNG is
            // unreadable.
            QCOMPARE(QImage(pasta.filePath(QStringLiteral("grafica-cartao-frente.png"))).size(),
                     QSize(1122, 638));
            // The designs page and its choosers (pictures carry their number in front).
            for (const char* nome : {"-grafica.png", "-grafica-campo.png", "-grafica-socio.png"})
                QVERIFY2(pasta.entryList({QStringLiteral("??") + QString::fromLatin1(nome)})
                                 .size() == 1,
                         nome);
            api.reset(); // its open connection would hold the server's clean stop
            // Asks the server to stop by itself, unlike the kill in the other row; the wait below
            // fails the test if it has not ended within 30 seconds.
            servidor.terminate();
            QVERIFY(servidor.waitForFinished(30000));
        }
    }
};

QTEST_MAIN(TTesteCapturas)
#include "tCapturas.moc"
