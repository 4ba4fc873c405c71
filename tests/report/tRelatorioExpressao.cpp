#include "report/uRelatorioDados.h"
#include "report/uRelatorioExpressao.h"

#include <QtTest>

class TTesteExpressao : public QObject {
    Q_OBJECT
private:
    TConjuntoDados FSocios{QStringLiteral("frxDBdsSocios")};

    TContextoExpressao Contexto() {
        TContextoExpressao contexto;
        contexto.Campo = [this](const QString& AConjunto, const QString& ACampo, QString& AErro) {
            if (AConjunto.compare(FSocios.Nome(), Qt::CaseInsensitive) != 0) {
                AErro = QStringLiteral("o conjunto de dados \"%1\" não existe").arg(AConjunto);
                return QString();
            }
            const QString campo = CampoDoConjunto(FSocios, ACampo);
            if (campo.isEmpty()) {
                AErro = QStringLiteral("o campo \"%1\" não existe").arg(ACampo);
                return QString();
            }
            return FSocios.Texto(0, campo);
        };
        contexto.Pagina = 2;
        contexto.TotalPaginas = 3;
        contexto.Linha = 7;
        contexto.Data = QDate(2026, 3, 5);
        contexto.Hora = QTime(9, 5, 0);
        return contexto;
    }

private Q_SLOTS:
    void initTestCase() {
        const int n = FSocios.NovoRegistro();
        FSocios.Definir(n, QStringLiteral("Nome"), QStringLiteral("JOSÉ [Page#]"));
        FSocios.Definir(n, QStringLiteral("Cidade"), QStringLiteral("Penedo"));
    }

    void avaliar_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("erro");
        QTest::newRow("campo") << "Nome: [frxDBdsSocios.\"Cidade\"]."
                               << "Nome: Penedo."
                               << "";
        QTest::newRow("sem aspas") << "[frxDBdsSocios.Cidade]"
                                   << "Penedo"
                                   << "";
        QTest::newRow("maiusculas e espacos") << "[ FRXDBDSSOCIOS . \"cidade\" ]"
                                              << "Penedo"
                                              << "";
        QTest::newRow("valor nunca reavaliado") << "[frxDBdsSocios.\"Nome\"]"
                                                << "JOSÉ [Page#]"
                                                << "";
        QTest::newRow("paginas") << "Página [Page#] de [TotalPages#]"
                                 << "Página 2 de 3"
                                 << "";
        QTest::newRow("linha, data e hora") << "[Line#] [Date] [Time]"
                                            << "7 05/03/2026 09:05:00"
                                            << "";
        QTest::newRow("expressao maior") << "[<frxDBdsSocios.\"Cidade\"> + ' - ' + <Page#>]"
                                         << "Penedo - 2"
                                         << "";
        QTest::newRow("soma de numeros") << "[<Page#> + 1]"
                                         << "3"
                                         << "";
        QTest::newRow("aspas dentro de cadeia") << "['d''água [x]']"
                                                << "d'água [x]"
                                                << "";
        QTest::newRow("colchete sem par fica literal") << "custo [R$"
                                                       << "custo [R$"
                                                       << "";
        QTest::newRow("vazio fica literal") << "marque []"
                                            << "marque []"
                                            << "";
        QTest::newRow("campo desconhecido") << "[frxDBdsSocios.\"Zona\"]!"
                                            << "!"
                                            << "o campo \"Zona\" não existe";
        QTest::newRow("conjunto desconhecido") << "[outro.\"X\"]"
                                               << ""
                                               << "o conjunto de dados \"outro\" não existe";
        QTest::newRow("variavel desconhecida") << "[x]"
                                               << ""
                                               << "a variável \"x\" não existe";
        QTest::newRow("funcao recusada")
            << "[IIF(<Page#> = 1, 'a', 'b')]"
            << ""
            << "a expressão \"IIF(<Page#> = 1, 'a', 'b')\" não é aceita";
        // A hostile template must not exhaust the stack of the evaluator.
        const int fundo = 200000;
        QTest::newRow("parenteses fundos demais")
            << QStringLiteral("[%1<Page#>%2]")
                   .arg(QString(fundo, QLatin1Char('(')), QString(fundo, QLatin1Char(')')))
            << ""
            << "a expressão tem parênteses aninhados demais";
        QTest::newRow("parenteses no limite")
            << QStringLiteral("[%1<Page#>%2]")
                   .arg(QString(64, QLatin1Char('(')), QString(64, QLatin1Char(')')))
            << "2"
            << "";
    }
    void avaliar() {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QFETCH(QString, erro);
        QStringList erros;
        QCOMPARE(AvaliarTexto(texto, QStringLiteral("["), QStringLiteral("]"), Contexto(), erros),
                 esperado);
        QCOMPARE(erros, erro.isEmpty() ? QStringList() : QStringList{erro});
    }

    void delimitadoresDoModelo() {
        QStringList erros;
        QCOMPARE(AvaliarTexto(QStringLiteral("[x] <%Page#%>"), QStringLiteral("<%"),
                              QStringLiteral("%>"), Contexto(), erros),
                 QStringLiteral("[x] 2"));
        QVERIFY(erros.isEmpty());
    }

    void trechosGuardamAFonteDoInicio() {
        TFonteRelatorio normal;
        TFonteRelatorio negrito;
        negrito.Negrito = true;
        const QList<TTrechoTexto> trechos{{QStringLiteral("Eu, [frxDBdsSocios."), normal},
                                          {QStringLiteral("\"Cidade\"], e "), negrito},
                                          {QStringLiteral("fim"), negrito}};
        QStringList erros;
        const QList<TTrechoTexto> saida =
            AvaliarTrechos(trechos, QStringLiteral("["), QStringLiteral("]"), Contexto(), erros);
        QVERIFY(erros.isEmpty());
        QCOMPARE(saida.size(), 4);
        QCOMPARE(saida[0].Texto, QStringLiteral("Eu, "));
        QCOMPARE(saida[1].Texto, QStringLiteral("Penedo"));
        QVERIFY(!saida[1].Fonte.Negrito);
        QCOMPARE(saida[2].Texto, QStringLiteral(", e "));
        QVERIFY(saida[2].Fonte.Negrito);
    }
};

QTEST_GUILESS_MAIN(TTesteExpressao)
#include "tRelatorioExpressao.moc"
