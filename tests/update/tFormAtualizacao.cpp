/*
 * Drives the update window against a local server that each test starts afresh, from the version
 * check to the finished download. Every test that opens the window sets the server's answers
 * first, because the check begins as soon as the window opens, and then polls the widgets while
 * the event loop runs. The update folder is emptied before each test, so its listing shows what
 * the current download left there. Progress and error texts are tested without the server, by
 * calling the window's methods directly and reading the labels at once.
 */
#include "app/uPrograma.h"
#include "tests/apoio/uServidorLocal.h"
#include "ui/uComponentes.h"
#include "update/uFormAtualizacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProgressBar>
#include <QtTest>

namespace {

const QString NaoRespondeu = QStringLiteral(
    "O servidor de atualização não respondeu como esperado. Tente novamente mais tarde.");
const QString Alterado = QStringLiteral(
    "O arquivo baixado chegou incompleto ou alterado e foi descartado. Tente novamente.");

// Digest and size both come from AConteudo, so a test makes a good download by serving those same
// bytes and a bad one by serving others. With "x" the size is 1. An empty ANovidades leaves the
// key out altogether instead of sending an empty list.
QByteArray Publicacao(const QByteArray& AVersao, const QByteArray& AConteudo,
                      const QByteArray& ANovidades = R"(["Mais rápido.","Recibos novos."])") {
    QByteArray json = R"({"versao":")" + AVersao + R"(","arquivo":"tarvelim.run","sha256":")" +
                      QCryptographicHash::hash(AConteudo, QCryptographicHash::Sha256).toHex() +
                      R"(","tamanho":)" + QByteArray::number(AConteudo.size());
    if (!ANovidades.isEmpty())
        json += R"(,"novidades":)" + ANovidades;
    return json + "}";
}

// Hidden files are listed too, so a partial file cannot go unnoticed whatever its name. A folder
// that does not exist gives an empty list, which is what the tests see right after init().
QStringList ArquivosDaPasta() {
    return QDir(PastaDeAtualizacao()).entryList(QDir::Files | QDir::Hidden);
}

// Where the close button sits: right-aligned alone, or left of the action button.
bool FecharNaDireita(TFormAtualizacao& AJanela) {
    // Compares right edges only, since the two captions may differ in width.
    return AJanela.Fechar()->geometry().right() == AJanela.Atualizar()->geometry().right();
}

} // namespace

class TTesteFormAtualizacao : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorDeCaminhos> FServidor;

    std::unique_ptr<TFormAtualizacao> Aberta() {
        auto janela = std::make_unique<TFormAtualizacao>();
        janela->show();
        return janela;
    }

private slots:
    // The address must be set before a window is opened. A new server per test also means an empty
    // request log, which the tests that count requests rely on.
    void init() {
        FServidor = std::make_unique<TServidorDeCaminhos>();
        DefinirUrlDeAtualizacao(FServidor->Base());
        QDir(PastaDeAtualizacao()).removeRecursively();
    }
    void cleanup() { FServidor.reset(); }

    void conferir_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("trecho"); // part of the body
        QTest::addColumn<bool>("comMarcador");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("fechar");
        // Announces the running program's own version, so this row keeps working when the version
        // changes.
        const QByteArray mesma = Publicacao(VersaoDoPrograma().toUtf8(), "x");
        QTest::newRow("mesma versão")
            << 200 << mesma << "O sistema está atualizado"
            << "Versão " + VersaoDoPrograma() + ". Não há versão mais nova." << false << ""
            << "Fechar";
        QTest::newRow("mais nova com novidades")
            << 200 << Publicacao("9.1.0", "x") << "Versão 9.1.0 disponível"
            << "Este computador usa a " + VersaoDoPrograma() +
                   ". O programa fecha, atualiza e abre de novo sozinho.\n\n•  Mais rápido.\n•  "
                   "Recibos novos."
            << true << "Atualizar agora"
            << "Agora não";
        // The empty third argument drops "novidades" from the JSON, so the text must end up
        // without bullets.
        QTest::newRow("mais nova sem novidades")
            << 200 << Publicacao("9.1.0", "x", "") << "Versão 9.1.0 disponível"
            << "Este computador usa a " + VersaoDoPrograma() +
                   ". O programa fecha, atualiza e abre de novo sozinho."
            << false << "Atualizar agora"
            << "Agora não";
        QTest::newRow("servidor com erro")
            << 500 << QByteArray("{}") << "Não foi possível atualizar" << NaoRespondeu << false
            << "Tentar de novo"
            << "Fechar";
        // Valid JSON with status 200, but without file name, digest and size. The user sees the
        // same message as for a server error.
        QTest::newRow("publicação inválida")
            << 200 << QByteArray(R"({"versao":"9"})") << "Não foi possível atualizar"
            << NaoRespondeu << false << "Tentar de novo"
            << "Fechar";
    }
    void conferir() {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, titulo);
        QFETCH(QString, trecho);
        QFETCH(bool, comMarcador);
        QFETCH(QString, acao);
        QFETCH(QString, fechar);
        FServidor->Responder("/versao.json", {status, corpo});
        auto janela = Aberta();
        // Checking at once, with nothing to click but "Fechar".
        QCOMPARE(janela->Titulo()->text(), QStringLiteral("Procurando atualização..."));
        // No event loop has run since the window opened, so these checks see the state before any
        // reply is handled.
        QCOMPARE(janela->Texto()->text(),
                 QStringLiteral("Versão deste computador: ") + VersaoDoPrograma());
        QVERIFY(!janela->Atualizar()->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(janela->Titulo()->text(), titulo, 10000);
        QVERIFY(janela->Texto()->text().startsWith(trecho));
        QCOMPARE(janela->Texto()->text().contains(QStringLiteral("•")), comMarcador);
        QCOMPARE(janela->Atualizar()->isVisible(), !acao.isEmpty());
        if (!acao.isEmpty())
            QCOMPARE(janela->Atualizar()->Caption(), acao);
        QCOMPARE(janela->Fechar()->Caption(), fechar);
        // With no action to offer, "Fechar" takes the right edge; otherwise it stands beside the
        // action button.
        QCOMPARE(FecharNaDireita(*janela), acao.isEmpty());
        QVERIFY(!janela->Barra()->isVisible());
    }

    void baixar() {
        const QByteArray conteudo(300000, 'i');
        FServidor->Responder("/versao.json", {200, Publicacao("9.1.0", conteudo)});
        FServidor->Responder("/tarvelim.run", {200, conteudo});
        auto janela = Aberta();
        QTRY_VERIFY_WITH_TIMEOUT(janela->Atualizar()->isVisible(), 10000);
        janela->ClicouAcao();
        // The change to the download state happens inside ClicouAcao(), so title, caption and bar
        // can be checked without waiting.
        QCOMPARE(janela->Titulo()->text(), QStringLiteral("Baixando a versão 9.1.0"));
        QCOMPARE(janela->Fechar()->Caption(), QStringLiteral("Cancelar"));
        QVERIFY(janela->Barra()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!janela->isVisible(), 10000);
        QCOMPARE(janela->result(), int(QDialog::Accepted));
        QCOMPARE(janela->Pronto(),
                 QDir(PastaDeAtualizacao()).filePath(QStringLiteral("tarvelim.run")));
        QFile arquivo(janela->Pronto());
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), conteudo);
        // One file under its final name: the partial file must be gone once the download is
        // accepted.
        QCOMPARE(ArquivosDaPasta(), QStringList{QStringLiteral("tarvelim.run")});
    }

    void tentarDeNovoBaixaSemConferir() {
        const QByteArray conteudo(200000, 'b');
        FServidor->Responder("/versao.json", {200, Publicacao("9.1.0", conteudo)});
        // Same length as announced, 200000 bytes, so a size check would pass and only the digest
        // can tell the difference.
        FServidor->Responder("/tarvelim.run", {200, QByteArray(200000, 'X')}); // altered
        auto janela = Aberta();
        QTRY_VERIFY_WITH_TIMEOUT(janela->Atualizar()->isVisible(), 10000);
        janela->ClicouAcao();
        QTRY_COMPARE_WITH_TIMEOUT(janela->Titulo()->text(),
                                  QStringLiteral("Não foi possível atualizar"), 10000);
        QCOMPARE(janela->Texto()->text(), Alterado);
        QVERIFY(ArquivosDaPasta().isEmpty());

        FServidor->Responder("/tarvelim.run", {200, conteudo});
        QCOMPARE(janela->Atualizar()->Caption(), QStringLiteral("Tentar de novo"));
        janela->ClicouAcao();
        QTRY_VERIFY_WITH_TIMEOUT(!janela->Pronto().isEmpty(), 10000);
        // The retry went straight to the file: one version request for the whole test, two
        // downloads. The publication already read is used again.
        QCOMPARE(FServidor->Pedidos("/versao.json"), 1);
        QCOMPARE(FServidor->Pedidos("/tarvelim.run"), 2);
    }

    void tentarDeNovoConfereOutraVez() {
        FServidor->Responder("/versao.json", {503, "{}"});
        auto janela = Aberta();
        QTRY_COMPARE_WITH_TIMEOUT(janela->Titulo()->text(),
                                  QStringLiteral("Não foi possível atualizar"), 10000);
        // The failure came from the check, not from a download, so the retry has to ask for the
        // version again. That makes two requests in the end.
        FServidor->Responder("/versao.json", {200, Publicacao("9.1.0", "x")});
        janela->ClicouAcao();
        QTRY_COMPARE_WITH_TIMEOUT(janela->Titulo()->text(),
                                  QStringLiteral("Versão 9.1.0 disponível"), 10000);
        QCOMPARE(FServidor->Pedidos("/versao.json"), 2);
    }

    void fecharDuranteODownload() {
        // Large enough that the transfer is still running when the poll below first sees a file in
        // the folder.
        const QByteArray conteudo(4 * 1024 * 1024, 'c');
        FServidor->Responder("/versao.json", {200, Publicacao("9.1.0", conteudo)});
        FServidor->Responder("/tarvelim.run", {200, conteudo, 20});
        auto janela = Aberta();
        QTRY_VERIFY_WITH_TIMEOUT(janela->Atualizar()->isVisible(), 10000);
        janela->ClicouAcao();
        QTRY_VERIFY_WITH_TIMEOUT(!ArquivosDaPasta().isEmpty(), 10000); // the .parcial
        janela->Fechar()->Clicar();
        QCOMPARE(janela->result(), int(QDialog::Rejected));
        QVERIFY(janela->Pronto().isEmpty());
        // Destroys the window while its download may still be winding down, so the removal of the
        // partial file must not depend on the window being alive. It is polled for that reason.
        janela.reset();
        // The download stops and removes what it had written; no installer is left.
        QTRY_VERIFY_WITH_TIMEOUT(ArquivosDaPasta().isEmpty(), 10000);
    }

    void andamento_data() {
        QTest::addColumn<qint64>("recebido");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("barra");
        QTest::addColumn<QString>("texto");
        QTest::newRow("início") << qint64(0) << qint64(48 * 1048576) << 0 << "0,0 de 48,0 MB";
        // 12.5 of 48 is 26.04 percent, shown as 26. The text uses a decimal comma and units of
        // 1048576 bytes.
        QTest::newRow("no meio") << qint64(12.5 * 1048576) << qint64(48 * 1048576) << 26
                                 << "12,5 de 48,0 MB";
        // 2 of 3 is 66.7 percent, so 67 shows rounding where cutting off would give 66.
        QTest::newRow("arredonda") << qint64(2) << qint64(3) << 67 << "0,0 de 0,0 MB";
        QTest::newRow("passou do total")
            << qint64(60 * 1048576) << qint64(48 * 1048576) << 100 << "60,0 de 48,0 MB";
    }
    void andamento() {
        QFETCH(qint64, recebido);
        QFETCH(qint64, total);
        TFormAtualizacao janela(nullptr, false);
        TPublicada publicada;
        publicada.Versao = QStringLiteral("9.1.0");
        publicada.Tamanho = total;
        auto progresso = std::make_shared<TAndamento>();
        // Must come before MostrarBaixando(), since bar and text are read right after it with no
        // event loop to refresh them.
        progresso->Receber(recebido);
        janela.MostrarBaixando(publicada, progresso);
        QTEST(janela.Barra()->value(), "barra");
        QTEST(janela.Texto()->text(), "texto");
    }

    void falhaInesperada() {
        TFormAtualizacao janela(nullptr, false);
        // The message already carries the general sentence, which must appear once, with the
        // detail on a line of its own. The next case lacks it and gets it added; an EAtualizacao
        // is shown as it is.
        janela.Falhou(EErro(QStringLiteral("Ocorreu um erro inesperado. Disco cheio.")));
        QCOMPARE(janela.Texto()->text(),
                 QStringLiteral("Ocorreu um erro inesperado.\nDisco cheio."));
        janela.Falhou(EErro(QStringLiteral("Outra coisa.")));
        QCOMPARE(janela.Texto()->text(),
                 QStringLiteral("Ocorreu um erro inesperado.\nOutra coisa."));
        janela.Falhou(EAtualizacao(QStringLiteral("Atualização cancelada.")));
        QCOMPARE(janela.Texto()->text(), QStringLiteral("Atualização cancelada."));
    }
};

QTEST_MAIN(TTesteFormAtualizacao)
#include "tFormAtualizacao.moc"
