/*
 * Checks the program's start-up helpers: version text, Qt translations, application name,
 * command-line options, address resolution, the update query and the executable's answers without
 * a display. Table-driven slots come in pairs: the _data slot fills named columns, and QtTest runs
 * its partner once per row, where the values are fetched by the same names and types. The checks
 * run in process except the last pair, which starts the built executable and reads its exit code
 * and output. The application name, the loaded translations and the update addresses outlive the
 * call that sets them, so the order of steps inside those slots matters.
 */
#include "app/uPrograma.h"
#include "platform/uErro.h"
#include "platform/uIni.h"
#include "server/uCertificados.h"
#include "tests/apoio/uServidorLocal.h"
#include "update/uAtualizacao.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

// Lets QtTest carry TEnderecos in a QVariant, which addColumn and QFETCH need. The macro has to
// stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(TEnderecos)

namespace {

// Keeps the table rows short. The arguments follow the field order of TEnderecos, so reordering
// that struct would silently swap values here, all four being strings. Without a fourth argument
// the update's own authority stays empty.
TEnderecos Enderecos(const QString& AServidor, const QString& ACa, const QString& AAtualizacao,
                     const QString& ACaAtualizacao = {}) {
    return TEnderecos{AServidor, ACa, AAtualizacao, ACaAtualizacao};
}

} // namespace

class TTestePrograma : public QObject {
    Q_OBJECT

private slots:
    void versao_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("três partes") << "0.1.0"
                                     << "0.1.0";
        QTest::newRow("quarta parte não aparece") << "2.3.4.5"
                                                  << "2.3.4";
        QTest::newRow("faltam partes") << "1.2"
                                       << "1.2.0";
        QTest::newRow("só o maior") << "7"
                                    << "7.0.0";
        QTest::newRow("vazia") << ""
                               << "";
        QTest::newRow("sem número") << "beta"
                                    << "";
    }
    void versao() {
        QFETCH(QString, texto);
        QFETCH(QString, esperada);
        QCOMPARE(VersaoEmTresPartes(texto), esperada);
    }

    void versaoDoPrograma() {
        // The build's own version, three numbers.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(VersaoDoPrograma())
                    .hasMatch());
    }

    void traducoesDoQt() {
        // A lambda, so the lookup is repeated at each call and sees the translators installed at
        // that moment; a stored string would keep the first answer.
        const auto desfazer = [] { return QCoreApplication::translate("QLineEdit", "&Undo"); };
        // Without the files the texts stay as they are, and nothing is reported.
        QTemporaryDir vazia;
        // An empty folder has to report false and leave the source text in place. This half comes
        // first because nothing here unloads the translations that the next call installs.
        QVERIFY(!CarregarTraducoes(vazia.path()));
        QCOMPARE(desfazer(), QStringLiteral("&Undo"));
        // The system's Qt translations (a package of scripts/pacotes.txt).
        QVERIFY(CarregarTraducoes());
        QCOMPARE(desfazer(), QStringLiteral("&Desfazer"));
        // translate() finds a text by context and source together and hands back the source when
        // there is no match, so each of these fails with the English text if its context is not
        // covered by what was loaded.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "Select All"),
                 QStringLiteral("Selecionar tudo"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
                 QStringLiteral("Procurar em:"));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
    }

    void titulosDasJanelas() {
        PrepararAplicacao();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarvelim"));
        // No display name of its own (it follows the application name), so the platform
        // appends nothing to the windows' titles.
        QCoreApplication::setApplicationName(QStringLiteral("outro"));
        // Qt returns the application name here as long as no display name was set. Changing the
        // name to "outro" and seeing it come through proves that PrepararAplicacao set none;
        // comparing with "Tarvelim" alone could not tell the two cases apart.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("outro"));
        // The name belongs to the whole process, so it is put back for the slots that run
        // afterwards.
        QCoreApplication::setApplicationName(QStringLiteral("Tarvelim"));
    }

    // Each row gives the arguments without the program name and then what every field should hold.
    // The "" entries also match fields that were never set, since Qt compares null and empty
    // strings as equal.
    void opcoes_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("atualizacao");
        QTest::addColumn<QString>("capturas");
        QTest::addColumn<bool>("ajuda");
        QTest::addColumn<QString>("erro");
        QTest::newRow("nada") << QStringList{} << ""
                              << ""
                              << ""
                              << "" << false << "";
        QTest::newRow("separados") << QStringList{"--servidor", "https://a.b",   "--ca",
                                                  "/x/ca.pem",  "--atualizacao", "https://c.d/"}
                                   << "https://a.b"
                                   << "/x/ca.pem"
                                   << "https://c.d/"
                                   << "" << false << "";
        QTest::newRow("autoridade da atualização à parte")
            << QStringList{"--ca", "/x/ca.pem", "--ca-atualizacao", "/y/ca.pem"} << ""
            << "/x/ca.pem"
            << ""
            << "" << false << "";
        // The form --nome=valor must give the same result as the name and value in two arguments.
        QTest::newRow("com igual")
            << QStringList{"--servidor=https://a.b", "--ca=/x/ca.pem"} << "https://a.b"
            << "/x/ca.pem"
            << ""
            << "" << false << "";
        QTest::newRow("capturas") << QStringList{"--capturas", "/tmp/c",    "--codigo",
                                                 "ABC",        "--usuario", "ana"}
                                  << ""
                                  << ""
                                  << ""
                                  << "/tmp/c" << false << "";
        // The missing --usuario is reported, yet Capturas still holds "/tmp/c": an error does not
        // mean that the other fields are blank, so a caller has to look at Erro first.
        QTest::newRow("capturas sem usuário")
            << QStringList{"--capturas", "/tmp/c", "--codigo", "ABC"} << ""
            << ""
            << ""
            << "/tmp/c" << false << "--capturas precisa de --codigo e --usuario.";
        QTest::newRow("ajuda") << QStringList{"--ajuda"} << ""
                               << ""
                               << ""
                               << "" << true << "";
        QTest::newRow("valor faltando") << QStringList{"--servidor"} << ""
                                        << ""
                                        << ""
                                        << "" << false << "Falta o valor de --servidor.";
        // Only the option's name goes into the message; the "1" after it is not reported as a
        // second error.
        QTest::newRow("desconhecida") << QStringList{"--porta", "1"} << ""
                                      << ""
                                      << ""
                                      << "" << false << "Opção desconhecida: --porta";
        // The refusal has its own message instead of "Opção desconhecida", and the text does not
        // repeat the password that was typed. The row with an equals sign checks that the joined
        // form gets the same answer.
        QTest::newRow("senha recusada")
            << QStringList{"--senha", "segredo"} << ""
            << ""
            << ""
            << "" << false << "A senha não vai na linha de comando: ela é lida da entrada padrão.";
        QTest::newRow("senha com igual recusada")
            << QStringList{"--senha=segredo"} << ""
            << ""
            << ""
            << "" << false << "A senha não vai na linha de comando: ela é lida da entrada padrão.";
    }
    void opcoes() {
        QFETCH(QStringList, argumentos);
        const TOpcoes opcoes = LerOpcoes(argumentos);
        // Worked out from the arguments instead of a column, because a single row passes
        // --ca-atualizacao, with "/y/ca.pem". In every other row the field must stay empty, even
        // where --ca is given: one authority does not fill in for the other.
        QCOMPARE(opcoes.Enderecos.CaAtualizacao,
                 argumentos.contains("--ca-atualizacao") ? QString("/y/ca.pem") : QString());
        QTEST(opcoes.Enderecos.Servidor, "servidor");
        QTEST(opcoes.Enderecos.Ca, "ca");
        QTEST(opcoes.Enderecos.Atualizacao, "atualizacao");
        QTEST(opcoes.Capturas, "capturas");
        QTEST(opcoes.Ajuda, "ajuda");
        QTEST(opcoes.Erro, "erro");
    }

    // The order of precedence is command line, environment, ini file, build default, and it is
    // applied field by field. Each row fills some of the four sources and states the resulting
    // addresses.
    void enderecos_data() {
        QTest::addColumn<TEnderecos>("linha");
        QTest::addColumn<QStringList>("ambiente"); // NAME=value
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<TEnderecos>("padrao");
        QTest::addColumn<TEnderecos>("esperado");
        const TEnderecos nada;
        const QByteArray ini = "[servidor]\nendereco=https://ini\nca=/ini/ca.pem\n"
                               "atualizacao=https://ini-atualiza/\nca_atualizacao=/ini/atu.pem\n";
        QTest::newRow("nada em lugar nenhum")
            << nada << QStringList{} << QByteArray() << nada << nada;
        QTest::newRow("só o padrão da compilação")
            << nada << QStringList{} << QByteArray() << Enderecos("https://p", "", "https://pa/")
            << Enderecos("https://p", "", "https://pa/");
        QTest::newRow("o arquivo vence o padrão")
            << nada << QStringList{} << ini << Enderecos("https://p", "", "https://pa/")
            << Enderecos("https://ini", "/ini/ca.pem", "https://ini-atualiza/", "/ini/atu.pem");
        QTest::newRow("o ambiente vence o arquivo")
            << nada
            << QStringList{"TARVELIM_SERVIDOR=https://amb", "TARVELIM_CA=/amb/ca.pem",
                           "TARVELIM_ATUALIZACAO=https://amb-atualiza/",
                           "TARVELIM_CA_ATUALIZACAO=/amb/atu.pem"}
            << ini << nada
            << Enderecos("https://amb", "/amb/ca.pem", "https://amb-atualiza/", "/amb/atu.pem");
        QTest::newRow("a linha de comando vence tudo")
            << Enderecos("https://linha", "/linha/ca.pem", "https://linha-atualiza/",
                         "/linha/atu.pem")
            << QStringList{"TARVELIM_SERVIDOR=https://amb", "TARVELIM_CA=/amb/ca.pem"} << ini
            << Enderecos("https://p", "", "")
            << Enderecos("https://linha", "/linha/ca.pem", "https://linha-atualiza/",
                         "/linha/atu.pem");
        // Shows that the fields are resolved independently: the server comes from the command
        // line, the authority from the environment although the ini file has "/ini/ca.pem", and
        // both update fields from the ini file, the only source that has them.
        QTest::newRow("cada um da sua origem")
            << Enderecos("https://linha", "", "") << QStringList{"TARVELIM_CA=/amb/ca.pem"} << ini
            << nada
            << Enderecos("https://linha", "/amb/ca.pem", "https://ini-atualiza/", "/ini/atu.pem");
        QTest::newRow("vazio ou brancos não contam")
            << Enderecos("  ", "", "") << QStringList{"TARVELIM_SERVIDOR=   "} << QByteArray()
            << Enderecos("https://p", "", "") << Enderecos("https://p", "", "");
        QTest::newRow("valores aparados")
            << Enderecos(" https://linha ", "", "") << QStringList{} << QByteArray() << nada
            << Enderecos("https://linha", "", "");
    }
    void enderecos() {
        QFETCH(TEnderecos, linha);
        QFETCH(QStringList, ambiente);
        QFETCH(QByteArray, ini);
        QFETCH(TEnderecos, padrao);
        QFETCH(TEnderecos, esperado);
        std::map<QString, QString> variaveis;
        // Cuts at the first equals sign only, so a value that contains another one arrives whole.
        for (const QString& par : ambiente)
            variaveis[par.section(QLatin1Char('='), 0, 0)] = par.section(QLatin1Char('='), 1);
        const TEnderecos obtido = ResolverEnderecos(
            linha,
            [&](const QString& ANome) {
                // Stands in for the process environment, so variables set on the machine running
                // the test cannot change the result. An unset name gives a null string, which has
                // to count as absent.
                const auto v = variaveis.find(ANome);
                return v == variaveis.end() ? QString() : v->second;
            },
            TIni::DoTexto(ini), padrao);
        QCOMPARE(obtido.Servidor, esperado.Servidor);
        QCOMPARE(obtido.Ca, esperado.Ca);
        QCOMPARE(obtido.Atualizacao, esperado.Atualizacao);
        QCOMPARE(obtido.CaAtualizacao, esperado.CaAtualizacao);
    }

    // The backend's authority signs any name: an update server it vouches for is not trusted,
    // only one the system's authorities or the update's own authority vouch for.
    void autoridadeDaAtualizacao_data() {
        QTest::addColumn<bool>("doServidor");
        QTest::addColumn<bool>("daAtualizacao");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("só a do servidor") << true << false << false;
        QTest::newRow("a da atualização") << false << true << true;
        QTest::newRow("as duas") << true << true << true;
        QTest::newRow("nenhuma") << false << false << false;
    }
    void autoridadeDaAtualizacao() {
        QFETCH(bool, doServidor);
        QFETCH(bool, daAtualizacao);
        QFETCH(bool, aceito);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        // One set of certificates is made in the temporary folder, and its authority is then
        // offered in either role. The rows therefore differ only in which field of the addresses
        // names it, not in the certificate the server presents.
        const zuvi::TArquivosTls tls = zuvi::TArquivosTls::Em(pasta.path().toStdString());
        zuvi::CriarCertificados(tls, {});
        const QString ca = QString::fromStdString(tls.Ca);
        TServidorDeCaminhos servidor(
            {QString::fromStdString(tls.Certificado), QString::fromStdString(tls.Chave)});
        // A complete publication document, so that nothing but the TLS check can make the query
        // fail. The raw string is split to insert 64 hexadecimal digits, the length of a SHA-256.
        servidor.Responder("/versao.json",
                           {200, R"({"versao":"9.1.0","arquivo":"t.run","sha256":")" +
                                     QByteArray(64, 'a') + R"(","tamanho":3,"novidades":[]})"});
        // ConsultarPublicacao takes no arguments and works with what is defined here, so this call
        // has to come first.
        DefinirAtualizacao(Enderecos({}, doServidor ? ca : QString(), servidor.Base(),
                                     daAtualizacao ? ca : QString()));
        QString versao, erro;
        // The error is kept as text so that accepted and refused rows go through the same two
        // comparisons: a version with no error, or an error with no version.
        try {
            versao = ConsultarPublicacao().Versao;
        } catch (const EErro& AErro) {
            erro = AErro.Mensagem();
        }
        QCOMPARE(versao, aceito ? QStringLiteral("9.1.0") : QString());
        QCOMPARE(erro.isEmpty(), aceito);
    }

    // Help, version and a wrong command line answer on a machine without any display.
    void linhaDeComandoSemTela_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("saida");
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << QStringLiteral("tarvelim %1\n").arg(VersaoDoPrograma());
        QTest::newRow("-v") << QStringList{"-v"} << 0
                            << QStringLiteral("tarvelim %1\n").arg(VersaoDoPrograma());
        QTest::newRow("--help") << QStringList{"--help"} << 0 << TextoDeAjuda() + "\n";
        QTest::newRow("--ajuda") << QStringList{"--ajuda"} << 0 << TextoDeAjuda() + "\n";
        // A wrong command line exits with 2 and leaves standard output empty, so a script reading
        // that output never mistakes an error for an answer.
        QTest::newRow("desconhecida") << QStringList{"--porta"} << 2 << "";
    }
    void linhaDeComandoSemTela() {
        QFETCH(QStringList, argumentos);
        QProcess programa;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // An inherited display, or a platform choice such as offscreen, would let the child create
        // its GUI and hide a start-up that needs a screen before it answers.
        ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
        ambiente.remove(QStringLiteral("DISPLAY"));
        ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
        programa.setProcessEnvironment(ambiente);
        // The macro is a string literal joined to the path at compile time, so the executable must
        // already be built in that folder.
        programa.start(QStringLiteral(TARVELIM_BINARIOS "/app/tarvelim"), argumentos);
        // Also false when the program could not be started, and it keeps a hung child from
        // blocking the run for more than 30 seconds. A normal exit is checked next because the
        // exit code means nothing after a crash.
        QVERIFY(programa.waitForFinished(30000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QTEST(programa.exitCode(), "codigo");
        QTEST(QString::fromUtf8(programa.readAllStandardOutput()), "saida");
    }
};

// Creates a QCoreApplication only, so the tests themselves run without a display. The .moc include
// below is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TTestePrograma)
#include "tPrograma.moc"
