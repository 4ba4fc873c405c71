#include "members/uIntencoes.h"

#include <QtTest>

class TTesteIntencoes : public QObject {
    Q_OBJECT

private slots:
    void nova_data() {
        QTest::addColumn<QString>("palavras");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("caixa, acentos e brancos")
            << "  Novo  SÓCIO\tcadastro\nAssociação "
            << QStringList{"novo", "socio", "cadastro", "associacao"};
        QTest::newRow("curtas ficam de fora") << "ir de pé ao rio já" << QStringList{"rio"};
        QTest::newRow("três letras ficam") << "mês ano" << QStringList{"mes", "ano"};
        QTest::newRow("vazio") << "   " << QStringList{};
    }
    void nova() {
        QFETCH(QString, palavras);
        QFETCH(QStringList, esperadas);
        const TIntencao intencao =
            TIntencao::Nova(TDestino::dsNovoSocio, QStringLiteral("Novo sócio"),
                            QStringLiteral("Cadastrar sócio"), palavras);
        QCOMPARE(intencao.Destino, TDestino::dsNovoSocio);
        QCOMPARE(intencao.Titulo, QStringLiteral("Novo sócio"));
        QCOMPARE(intencao.Descricao, QStringLiteral("Cadastrar sócio"));
        QCOMPARE(intencao.Palavras, esperadas);
    }

    void ficha() {
        const TIntencao ficha = TIntencao::Ficha();
        QCOMPARE(ficha.Destino, TDestino::dsFicha);
        QVERIFY(ficha.Titulo.isEmpty());
        QVERIFY(ficha.Descricao.isEmpty());
        QVERIFY(ficha.Palavras.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TTesteIntencoes)
#include "tIntencoes.moc"
