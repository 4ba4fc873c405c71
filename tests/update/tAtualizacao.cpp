/*
 * Tests the updater from the published description to the hand-over of the installer. Most of the
 * network tests start a local server, point the client at it with DefinirUrlDeAtualizacao, then
 * let ConsultarPublicacao read versao.json and BaixarPublicacao fetch and check the file it names.
 * Failures are compared by the message the user would see, which MensagemDe extracts from the
 * exception. The server address and the update folder outlive a single test, so the tests set the
 * address, and those that inspect the folder clear it first. The https tests share certificates
 * made once in initTestCase.
 */
#include "server/uCertificados.h"
#include "tests/apoio/uServidorLocal.h"
#include "update/uAtualizacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// Cancels itself once this many bytes arrived, as a user clicking "Cancelar" mid-way.
class TAndamentoQueCancela : public TAndamento {
public:
    explicit TAndamentoQueCancela(qint64 ALimite) : FLimite(ALimite) {}
    // The base class gets the total first, so the progress is recorded before the cancellation.
    // With a limit of 0 the very first report cancels.
    void Receber(qint64 ATotal) override {
        TAndamento::Receber(ATotal);
        if (ATotal >= FLimite)
            Cancelar();
    }

private:
    qint64 FLimite;
};

// Gives 64 lower-case hexadecimal digits, the form the published description carries.
QByteArray Sha(const QByteArray& ADados) {
    return QCryptographicHash::hash(ADados, QCryptographicHash::Sha256).toHex();
}

// Digest and size are taken from AConteudo, so the description is true for that content alone. A
// test simulates a damaged download by having the server send something else. With "abc" the size
// is 3; the version is fixed at 9.1.0.
QByteArray Publicacao(const QByteArray& AArquivo, const QByteArray& AConteudo) {
    return R"({"versao":"9.1.0","arquivo":")" + AArquivo + R"(","sha256":")" + Sha(AConteudo) +
           R"(","tamanho":)" + QByteArray::number(AConteudo.size()) +
           R"(,"novidades":["Mais rápido.","Recibos novos."]})";
}

// Turns the outcome into a text that can be compared: empty for success, the message of an EErro
// as it is, and "outra: " in front of another standard exception, so that it cannot pass for an
// expected message.
QString MensagemDe(const std::function<void()>& AFazer) {
    try {
        AFazer();
    } catch (const EErro& erro) {
        return erro.Mensagem();
    } catch (const std::exception& erro) {
        return QStringLiteral("outra: ") + QString::fromUtf8(erro.what());
    }
    return {};
}

// Hidden and system entries are included so that a forgotten partial file or a broken link shows
// up too. Sorting by name makes the list comparable.
QStringList Conteudo(const QString& APasta) {
    return QDir(APasta).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The three texts tell apart a server that answered wrongly, a file that does not match its
// description, and a connection that was not made. The tests compare them in full, so a change of
// wording has to be made here too.
const QString NaoRespondeu = QStringLiteral(
    "O servidor de atualização não respondeu como esperado. Tente novamente mais tarde.");
const QString Alterado = QStringLiteral(
    "O arquivo baixado chegou incompleto ou alterado e foi descartado. Tente novamente.");
const QString SemConexao = QStringLiteral(
    "Sem conexão com o servidor de atualização. Verifique a internet e tente novamente.");

} // namespace

class TTesteAtualizacao : public QObject {
    Q_OBJECT

    static TJson Json(const QByteArray& ATexto) { return JsonLerObjeto(ATexto); }

    // A test authority and the https identity it signs for 127.0.0.1.
    QTemporaryDir FPastaTls;
    // Empty until initTestCase fills it; Tls() and Ca() are of use only after that.
    zuvi::TArquivosTls FArquivosTls;
    // The server's side of the connection. Ca() below is what the client is given in order to
    // trust it.
    TIdentidadeTls Tls() const {
        return {QString::fromStdString(FArquivosTls.Certificado),
                QString::fromStdString(FArquivosTls.Chave)};
    }
    QString Ca() const { return QString::fromStdString(FArquivosTls.Ca); }

private Q_SLOTS:
    void initTestCase() {
        // The certificates are written into this folder, so it has to exist before they are made.
        // It is deleted together with the test object.
        QVERIFY(FPastaTls.isValid());
        FArquivosTls = zuvi::TArquivosTls::Em(FPastaTls.path().toStdString());
        zuvi::CriarCertificados(FArquivosTls, {});
    }

    void lerPublicacao_data() {
        const QByteArray sha(64, 'a');
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("aceita");
        // The values are pasted into the JSON as they are, so a string must bring its own quotes.
        // This is what lets a row pass a bare number, a negative one or null.
        auto linha = [&](const char* ANome, const QByteArray& AVersao, const QByteArray& AArquivo,
                         const QByteArray& ASha, const QByteArray& ATamanho, bool AAceita) {
            QTest::newRow(ANome) << (R"({"versao":)" + AVersao + R"(,"arquivo":)" + AArquivo +
                                     R"(,"sha256":)" + ASha + R"(,"tamanho":)" + ATamanho + "}")
                                 << AAceita;
        };
        const QByteArray s = '"' + sha + '"';
        linha("válida .run", "\"1.2.3\"", "\"Tarvelim-1.2.3.run\"", s, "1000", true);
        linha("sublinhado não vale", "\"1.2.3\"", "\"Tarvelim-x86_64.AppImage\"", s, "1000", false);
        linha("AppImage sem sublinhado", "\"1.2.3\"", "\"Tarvelim-1.2.3.AppImage\"", s, "1000",
              true);
        // The limit is 200 × 1024 × 1024 = 209715200 bytes and is itself accepted; one byte more
        // is refused further down.
        linha("tamanho no limite", "\"1.2.3\"", "\"t.run\"", s, "209715200", true);
        // Digits inside a string count as a size, unlike the version, which is refused when it
        // comes as a number.
        linha("tamanho em texto", "\"1.2.3\"", "\"t.run\"", s, "\"5\"", true);
        linha("tamanho zero", "\"1.2.3\"", "\"t.run\"", s, "0", false);
        linha("tamanho acima do limite", "\"1.2.3\"", "\"t.run\"", s, "209715201", false);
        linha("tamanho negativo", "\"1.2.3\"", "\"t.run\"", s, "-5", false);
        linha("tamanho fracionário", "\"1.2.3\"", "\"t.run\"", s, "5.5", false);
        linha("tamanho ausente", "\"1.2.3\"", "\"t.run\"", s, "null", false);
        linha("exe não serve aqui", "\"1.2.3\"", "\"setup.exe\"", s, "5", false);
        linha("msi", "\"1.2.3\"", "\"setup.msi\"", s, "5", false);
        // After JSON decoding the name is ..\x.run. Like the slash in the next row, a backslash
        // must not get into a name that becomes part of a local path.
        linha("caminho relativo", "\"1.2.3\"", R"("..\\x.run")", s, "5", false);
        linha("barra", "\"1.2.3\"", "\"a/x.run\"", s, "5", false);
        linha("começa com hífen", "\"1.2.3\"", "\"-setup.run\"", s, "5", false);
        // The extension is matched exactly, while the digest may come in upper case, as a row
        // below shows.
        linha("extensão em outra caixa", "\"1.2.3\"", "\"setup.RUN\"", s, "5", false);
        linha("versão com duas partes", "\"1.2\"", "\"t.run\"", s, "5", false);
        linha("versão com letras", "\"1.2.3b\"", "\"t.run\"", s, "5", false);
        linha("versão número", "1.2", "\"t.run\"", s, "5", false);
        linha("sha maiúsculo", "\"1.2.3\"", "\"t.run\"", '"' + QByteArray(64, 'A') + '"', "5",
              true);
        linha("sha curto", "\"1.2.3\"", "\"t.run\"", '"' + QByteArray(63, 'a') + '"', "5", false);
        linha("sha não hexadecimal", "\"1.2.3\"", "\"t.run\"", '"' + QByteArray(64, 'g') + '"', "5",
              false);
    }
    void lerPublicacao() {
        QFETCH(QByteArray, json);
        QFETCH(bool, aceita);
        const TJson valor = Json(json);
        // Makes sure the row's JSON was well formed, so that a refusal comes from the rules for
        // the fields and not from a typing slip in the test.
        QVERIFY(valor.is_object());
        const QString mensagem = MensagemDe([&] { LerPublicacao(valor); });
        QCOMPARE(mensagem, aceita ? QString() : NaoRespondeu);
    }

    void camposDaPublicacao_data() {
        QTest::addColumn<QByteArray>("novidades");
        QTest::addColumn<QStringList>("esperado");
        // The items are trimmed and the number 3 becomes the text "3". The fragment starts with a
        // comma because it is added after the last field.
        QTest::newRow("lista") << QByteArray(R"(,"novidades":[" Um ","Dois",3])")
                               << QStringList{"Um", "Dois", "3"};
        // The news are optional: if they are absent or not a list, the result is an empty list and
        // the publication is still accepted.
        QTest::newRow("ausente") << QByteArray() << QStringList{};
        QTest::newRow("texto") << QByteArray(R"(,"novidades":"Um")") << QStringList{};
        QTest::newRow("objeto") << QByteArray(R"(,"novidades":{"a":"Um"})") << QStringList{};
    }
    void camposDaPublicacao() {
        QFETCH(QByteArray, novidades);
        QFETCH(QStringList, esperado);
        const TPublicada p =
            LerPublicacao(Json(R"({"versao":" 2.0.10 ","arquivo":"t.run",)"
                               R"("sha256":")" +
                               QByteArray(64, 'F') + R"(","tamanho":"12")" + novidades + "}"));
        // The fields come out normalised: spaces around the version are gone, the digest is in
        // lower case and the size "12" is a number. The lower case matters when the digest is
        // compared with a computed one.
        QCOMPARE(p.Versao, QStringLiteral("2.0.10"));
        QCOMPARE(p.Sha256, QString(64, QLatin1Char('f')));
        QCOMPARE(p.Tamanho, qint64(12));
        QCOMPARE(p.Novidades, esperado);
    }

    // The first three parts are compared as numbers, since as text "1.2.10" would come before
    // "1.2.9". Missing or non-numeric parts count as 0, so "1.x.1" is read as 1.0.1 and is newer
    // than 1.0.0. A fourth part is ignored, and equal versions are not new.
    void versaoMaisNova_data() {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<bool>("nova");
        QTest::newRow("1.2.10 > 1.2.9") << "1.2.10"
                                        << "1.2.9" << true;
        QTest::newRow("1.10.0 > 1.9.9") << "1.10.0"
                                        << "1.9.9" << true;
        QTest::newRow("1.2 = 1.2.0") << "1.2"
                                     << "1.2.0" << false;
        QTest::newRow("igual") << "2.0.0"
                               << "2.0.0" << false;
        QTest::newRow("mais velha") << "1.0.0"
                                    << "1.0.1" << false;
        QTest::newRow("quarta parte não conta") << "1.2.3.9"
                                                << "1.2.3" << false;
        QTest::newRow("atual vazia") << "0.0.1"
                                     << "" << true;
        QTest::newRow("0.0.0 e atual vazia") << "0.0.0"
                                             << "" << false;
        QTest::newRow("parte não numérica é 0") << "1.x.1"
                                                << "1.0.0" << true;
    }
    void versaoMaisNova() {
        QFETCH(QString, versao);
        QFETCH(QString, atual);
        QFETCH(bool, nova);
        QCOMPARE(VersaoMaisNova(versao, atual), nova);
    }

    void percentual_data() {
        QTest::addColumn<qint64>("recebido");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percentual");
        QTest::newRow("metade") << qint64(50) << qint64(100) << 50;
        // An unknown total is 0 and must give 0 percent instead of a division by zero.
        QTest::newRow("total desconhecido") << qint64(50) << qint64(0) << 0;
        QTest::newRow("além do total") << qint64(150) << qint64(100) << 100;
        QTest::newRow("negativo") << qint64(-1) << qint64(100) << 0;
        // One byte short of the end must still read 99, so the result is cut, not rounded. The
        // product 209715199 × 100 is about 21 billion, beyond 32 bits, so the sum has to be done
        // in qint64.
        QTest::newRow("grande") << qint64(209715199) << qint64(209715200) << 99;
    }
    void percentual() {
        QFETCH(qint64, recebido);
        QFETCH(qint64, total);
        QFETCH(int, percentual);
        QCOMPARE(PercentualRecebido(recebido, total), percentual);
    }

    void enderecoDoServidor_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nenhum") << ""
                                << "Nenhum servidor de atualização configurado.";
        QTest::newRow("http fora do computador")
            << "http://atualizacao.exemplo.org/"
            << "O endereço do servidor de atualização precisa usar https.";
        QTest::newRow("ftp") << "ftp://127.0.0.1/"
                             << "O endereço do servidor de atualização precisa usar https.";
        // The host merely begins like the loopback address; a check on the start of the text would
        // let it through without https.
        QTest::newRow("http parecido com loopback")
            << "http://127.0.0.1.exemplo.org/"
            << "O endereço do servidor de atualização precisa usar https.";
        // Passes the check of the scheme and fails when connecting, hence the different message.
        QTest::newRow("https sem resposta") << "https://127.0.0.1:1" << SemConexao;
    }
    void enderecoDoServidor() {
        QFETCH(QString, url);
        QFETCH(QString, mensagem);
        DefinirUrlDeAtualizacao(url);
        QCOMPARE(MensagemDe([] { ConsultarPublicacao(); }), mensagem);
        // The download checks the address by itself, without relying on an earlier
        // ConsultarPublicacao. The file name is the one field filled in here.
        QCOMPARE(MensagemDe([] {
                     TPublicada p;
                     p.Arquivo = QStringLiteral("t.run");
                     BaixarPublicacao(p, std::make_shared<TAndamento>());
                 }),
                 mensagem);
    }

    void consultar_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("mensagem");
        const QByteArray boa = Publicacao("Tarvelim-9.1.0.run", "x");
        QTest::newRow("boa") << 200 << boa << QString();
        // The body is good, so this row fails if the status code is not looked at.
        QTest::newRow("status 500") << 500 << boa << NaoRespondeu;
        // Valid JSON, but a list where an object is expected.
        QTest::newRow("não é objeto") << 200 << QByteArray("[1,2]") << NaoRespondeu;
        QTest::newRow("html") << 200 << QByteArray("<html></html>") << NaoRespondeu;
        QTest::newRow("grande demais") << 200 << QByteArray(2 * 1024 * 1024, ' ') << NaoRespondeu;
    }
    void consultar() {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, mensagem);
        TServidorDeCaminhos servidor;
        servidor.Responder("/base/versao.json", {status, corpo});
        DefinirUrlDeAtualizacao(servidor.Base() + QStringLiteral("base"));
        // The address was given without a final slash and comes back with one. Without it,
        // resolving "versao.json" against the address would replace "base" instead of going below
        // it.
        QCOMPARE(UrlDeAtualizacao(), servidor.Base() + QStringLiteral("base/"));
        TPublicada publicada;
        QCOMPARE(MensagemDe([&] { publicada = ConsultarPublicacao(); }), mensagem);
        if (mensagem.isEmpty()) {
            QCOMPARE(publicada.Versao, QStringLiteral("9.1.0"));
            QVERIFY(publicada.Nova());
            QCOMPARE(publicada.Novidades, (QStringList{QStringLiteral("Mais rápido."),
                                                       QStringLiteral("Recibos novos.")}));
        }
    }

    void baixar_data() {
        QTest::addColumn<QByteArray>("servido");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("cancelarEm");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("https");
        QByteArray grande(3 * 1024 * 1024, '\0');
        // The pattern repeats every 251 bytes, which does not divide the usual block sizes, so a
        // block lost, repeated or out of place changes the content and its digest.
        for (qsizetype i = 0; i < grande.size(); ++i)
            grande[i] = char(i * 7 % 251);
        // Every row starts with a stale ".parcial" of an earlier run in the folder.
        for (const bool https : {false, true}) {
            const char* const sobre = https ? " (https)" : "";
            QTest::addRow("arquivo bom%s", sobre)
                << grande << 200 << qint64(-1) << QString() << https;
            // One byte is exchanged and the length stays the same, so the digest alone can reveal
            // it. The next row sends 1000 bytes of the 3 MiB announced.
            QTest::addRow("digest diferente%s", sobre)
                << QByteArray(grande).replace(0, 1, "!") << 200 << qint64(-1) << Alterado << https;
            QTest::addRow("incompleto%s", sobre)
                << grande.left(1000) << 200 << qint64(-1) << Alterado << https;
            // The served bytes are the right ones; the status alone has to make the download fail.
            QTest::addRow("status 404%s", sobre)
                << grande << 404 << qint64(-1) << NaoRespondeu << https;
            QTest::addRow("cancelado no meio%s", sobre)
                << grande << 200 << qint64(64 * 1024) << QStringLiteral("Atualização cancelada.")
                << https;
            QTest::addRow("cancelado logo no início%s", sobre)
                << grande << 200 << qint64(0) << QStringLiteral("Atualização cancelada.") << https;
        }
    }
    void baixar() {
        QFETCH(QByteArray, servido);
        QFETCH(int, status);
        QFETCH(qint64, cancelarEm);
        QFETCH(QString, mensagem);
        QFETCH(bool, https);
        QByteArray publicado(3 * 1024 * 1024, '\0');
        // Must stay the same formula as in baixar_data, otherwise the digest published here would
        // not match the good rows.
        for (qsizetype i = 0; i < publicado.size(); ++i)
            publicado[i] = char(i * 7 % 251);

        // An empty identity makes the server speak plain http, and the client then gets no extra
        // authority either.
        TServidorDeCaminhos servidor(https ? Tls() : TIdentidadeTls{});
        servidor.Responder("/versao.json", {200, Publicacao("Tarvelim-9.1.0.run", publicado)});
        servidor.Responder("/Tarvelim-9.1.0.run", {status, servido});
        DefinirUrlDeAtualizacao(servidor.Base(), https ? Ca() : QString());

        // Leftovers of an earlier run, and a link whose target must survive the clean-up.
        const QString pasta = PastaDeAtualizacao();
        QDir(pasta).removeRecursively();
        // The subfolder is there to show that the clean-up leaves folders alone: "sub" is expected
        // at the end of both outcomes.
        QVERIFY(QDir().mkpath(pasta + QStringLiteral("/sub")));
        QTemporaryDir fora;
        const QString alvo = fora.filePath(QStringLiteral("importante.txt"));
        QFile arquivoAlvo(alvo);
        QVERIFY(arquivoAlvo.open(QIODevice::WriteOnly) && arquivoAlvo.write("fica") == 4);
        arquivoAlvo.close();
        QVERIFY(QFile::link(alvo, pasta + QStringLiteral("/link.run")));
        // Carries the name the download uses for its partial file. If the old bytes were kept and
        // added to, the digest of a good download would not match.
        QFile velho(pasta + QStringLiteral("/Tarvelim-9.1.0.run.parcial"));
        QVERIFY(velho.open(QIODevice::WriteOnly) && velho.write("lixo antigo") > 0);
        velho.close();

        const TPublicada publicada = ConsultarPublicacao();
        // A negative value means that nobody cancels. From 0 up, the download is cancelled once
        // that many bytes are reported.
        std::shared_ptr<TAndamento> andamento =
            cancelarEm >= 0 ? std::make_shared<TAndamentoQueCancela>(cancelarEm)
                            : std::make_shared<TAndamento>();
        QString caminho;
        QCOMPARE(MensagemDe([&] { caminho = BaixarPublicacao(publicada, andamento); }), mensagem);

        // The clean-up has to remove the link itself and not the file it points to.
        QVERIFY(QFileInfo::exists(alvo));
        if (mensagem.isEmpty()) {
            QCOMPARE(caminho, pasta + QStringLiteral("/Tarvelim-9.1.0.run"));
            QFile baixado(caminho);
            QVERIFY(baixado.open(QIODevice::ReadOnly));
            QCOMPARE(baixado.readAll(), publicado);
            QCOMPARE(andamento->Recebido(), qint64(publicado.size()));
            // The partial file and the link are gone, and the finished file bears its final name.
            QCOMPARE(Conteudo(pasta), (QStringList{"Tarvelim-9.1.0.run", "sub"}));
        } else {
            // After a failure or a cancellation neither the installer nor a partial file may
            // remain, so a half-finished download cannot be run by mistake.
            QCOMPARE(Conteudo(pasta), QStringList{"sub"});
        }
    }

    // Over https only the certificates the client was told to trust (beside the system's) count.
    void autoridadeDoServidor_data() {
        QTest::addColumn<bool>("confiar");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("autoridade informada") << true << QString();
        QTest::newRow("autoridade desconhecida") << false << SemConexao;
    }
    void autoridadeDoServidor() {
        QFETCH(bool, confiar);
        QFETCH(QString, mensagem);
        TServidorDeCaminhos servidor(Tls());
        servidor.Responder("/versao.json", {200, Publicacao("t.run", "abc")});
        DefinirUrlDeAtualizacao(servidor.Base(), confiar ? Ca() : QString());
        // Confirms that the connection really uses https; over plain http the authority would make
        // no difference.
        QVERIFY(servidor.Base().startsWith(QLatin1String("https://127.0.0.1:")));
        TPublicada publicada;
        QCOMPARE(MensagemDe([&] { publicada = ConsultarPublicacao(); }), mensagem);
        // When the query throws, the assignment does not take place and the version stays empty.
        QCOMPARE(publicada.Versao, confiar ? QStringLiteral("9.1.0") : QString());
    }

    void pastaQueELinkNaoESeguida() {
        TServidorDeCaminhos servidor;
        servidor.Responder("/versao.json", {200, Publicacao("t.run", "abc")});
        servidor.Responder("/t.run", {200, "abc"});
        DefinirUrlDeAtualizacao(servidor.Base());
        const QString pasta = PastaDeAtualizacao();
        // Takes away what earlier tests left, as a folder or as something else under that name,
        // because QFile::link does not replace an existing entry.
        QDir(pasta).removeRecursively();
        QFile::remove(pasta);
        QTemporaryDir fora;
        QFile outro(fora.filePath(QStringLiteral("documento.odt")));
        QVERIFY(outro.open(QIODevice::WriteOnly) && outro.write("meu") == 3);
        outro.close();
        QVERIFY(QDir().mkpath(QFileInfo(pasta).path()));
        // The update folder is now a link to somebody else's folder, and cleaning it through the
        // link would delete documento.odt.
        QVERIFY(QFile::link(fora.path(), pasta));

        const QString caminho =
            BaixarPublicacao(ConsultarPublicacao(), std::make_shared<TAndamento>());
        // The link must have been replaced by a real folder: the foreign one keeps exactly its own
        // file, and the installer lands under the expected path.
        QVERIFY(!QFileInfo(pasta).isSymLink());
        QCOMPARE(Conteudo(fora.path()), QStringList{"documento.odt"});
        QCOMPARE(caminho, pasta + QStringLiteral("/t.run"));
    }

    // Recebeu answers whether the transfer may go on. Exactly the maximum still passes, one byte
    // more stops it, and a cancellation stops it at any size.
    void receptorParaNoLimite_data() {
        QTest::addColumn<qint64>("recebidos");
        QTest::addColumn<bool>("cancelado");
        QTest::addColumn<bool>("segue");
        QTest::newRow("no limite") << TamanhoMaximoDoInstalador << false << true;
        QTest::newRow("além do limite") << TamanhoMaximoDoInstalador + 1 << false << false;
        QTest::newRow("cancelado") << qint64(10) << true << false;
    }
    void receptorParaNoLimite() {
        QFETCH(qint64, recebidos);
        QFETCH(bool, cancelado);
        QFETCH(bool, segue);
        auto andamento = std::make_shared<TAndamento>();
        if (cancelado)
            andamento->Cancelar();
        QCOMPARE(TReceptor(andamento).Recebeu(recebidos), segue);
        // The count is recorded even when the answer is to stop.
        QCOMPARE(andamento->Recebido(), recebidos);
    }

    void entregaAoSair() {
        struct TChamada {
            QString arquivo;
            QStringList argumentos;
            QString pasta;
        };
        QList<TChamada> chamadas;
        // Replaces the real start of the installer with one that notes its arguments and reports
        // success. It holds a reference to the local list, so it is removed again before the test
        // ends.
        DefinirLancador([&](const QString& A, const QStringList& B, const QString& C) {
            chamadas.append({A, B, C});
            return true;
        });
        // With no installer pending, the hand-over must do nothing.
        EntregarAtualizacao();
        QVERIFY(chamadas.isEmpty());

        QTemporaryDir pasta;
        const QString instalador = pasta.filePath(QStringLiteral("Tarvelim-9.1.0.run"));
        QFile arquivo(instalador);
        QVERIFY(arquivo.open(QIODevice::WriteOnly) && arquivo.write("#!/bin/sh\n") > 0);
        arquivo.close();
        // Takes away the right to execute, as a freshly downloaded file would have none; the check
        // at the end shows that the updater grants it.
        QFile::setPermissions(instalador, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        AtualizarAoSair(instalador);
        QCOMPARE(InstaladorPendente(), instalador);
        EntregarAtualizacao();
        // The second call must not start the installer again, so the first one has to clear what
        // was pending. This is why one call is expected below.
        EntregarAtualizacao();
        DefinirLancador(nullptr);

        QCOMPARE(chamadas.size(), 1);
        QCOMPARE(chamadas[0].arquivo, instalador);
        QCOMPARE(chamadas[0].argumentos, QStringList{QStringLiteral("/atualizar")});
        // The installer is started in its own folder, given as an absolute path.
        QCOMPARE(chamadas[0].pasta, QDir(pasta.path()).absolutePath());
        QVERIFY(QFileInfo(instalador).isExecutable());
    }
};

// Creates a QCoreApplication without a display: the network code needs an event loop, and no
// window is opened here.
QTEST_GUILESS_MAIN(TTesteAtualizacao)
#include "tAtualizacao.moc"
