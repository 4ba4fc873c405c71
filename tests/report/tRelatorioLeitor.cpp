#include "report/uRelatorioLeitor.h"
#include "report/uRtf.h"
#include "tests/report/uAjudaRelatorio.h"

#include <QDir>
#include <QtTest>

namespace {

QString Falha(const QByteArray& AXml) {
    try {
        LerModeloRelatorio(AXml);
    } catch (const ERelatorio& erro) {
        return erro.Mensagem();
    }
    return {};
}

QByteArray Modelo(const QByteArray& AConteudo) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\">" +
           AConteudo + "</TfrxReportPage></TfrxReport>";
}

} // namespace

class TTesteLeitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void carrega_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<int>("paginas");
        QTest::addColumn<int>("bandas");
        QTest::addColumn<int>("objetos");
        QTest::newRow("campos") << "campos.fr3" << 1 << 1 << 4;
        QTest::newRow("duas partes") << "paginas.fr3" << 2 << 6 << 6;
        QTest::newRow("figuras") << "figura.fr3" << 1 << 1 << 3;
        QTest::newRow("texto rico") << "rico.fr3" << 1 << 1 << 1;
    }
    void carrega() {
        QFETCH(QString, arquivo);
        QFETCH(int, paginas);
        QFETCH(int, bandas);
        QFETCH(int, objetos);
        const TModeloRelatorio modelo = LerModeloRelatorio(LerFixture(arquivo));
        QCOMPARE(int(modelo.Paginas.size()), paginas);
        int b = 0, o = 0;
        for (const auto& pagina : modelo.Paginas)
            for (const auto& banda : pagina->Bandas) {
                ++b;
                o += int(banda->Objetos.size());
            }
        QCOMPARE(b, bandas);
        QCOMPARE(o, objetos);
        QVERIFY(modelo.Scripts.isEmpty());
    }

    void propriedadesDoMemo() {
        const TModeloRelatorio modelo =
            LerModeloRelatorio(LerFixture(QStringLiteral("campos.fr3")));
        QCOMPARE(modelo.Nome, QStringLiteral("Declaração"));
        QCOMPARE(modelo.Impressora, QStringLiteral("HP LaserJet"));
        const TBanda& banda = *modelo.Paginas[0]->Bandas[0];
        QCOMPARE(banda.Tipo, TTipoBanda::Titulo);
        const auto& titulo = static_cast<const TMemo&>(*banda.Objetos[0]);
        QCOMPARE(titulo.Nome, QStringLiteral("Titulo"));
        QCOMPARE(titulo.Fonte.Altura, 19.0);
        QVERIFY(titulo.Fonte.Negrito);
        QCOMPARE(titulo.Alinhamento, TAlinhamento::Centro);
        const auto& corpo = static_cast<const TMemo&>(*banda.Objetos[1]);
        QCOMPARE(corpo.Alinhamento, TAlinhamento::Justificado);
        QVERIFY(corpo.Texto.contains(QStringLiteral("[frxDBdsSocios.\"Nome\"]")));
        const auto& ligado = static_cast<const TMemo&>(*banda.Objetos[2]);
        QCOMPARE(ligado.Campo, QStringLiteral("Cidade"));
        QCOMPARE(ligado.Conjunto, QStringLiteral("frxDBdsSocios"));
    }

    void cores_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("preto") << "0" << QColor(Qt::black);
        QTest::newRow("azul em BGR") << "16711680" << QColor(0, 0, 255);
        QTest::newRow("D7E3F0") << QString::number(0xF0E3D7) << QColor(0xD7, 0xE3, 0xF0);
        QTest::newRow("nenhuma") << "536870911" << QColor(Qt::transparent);
        QTest::newRow("texto da janela") << "-16777208" << QColor(Qt::black);
        QTest::newRow("nome") << "clWhite" << QColor(Qt::white);
    }
    void cores() {
        QFETCH(QString, texto);
        QFETCH(QColor, cor);
        QCOMPARE(CorDoModelo(texto, Qt::red), cor);
    }

    void recusa_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("partes");
        QTest::newRow("doctype") << LerFixture(QStringLiteral("doctype.fr3"))
                                 << QStringList{"DOCTYPE"};
        QTest::newRow("entidade externa")
            << LerFixture(QStringLiteral("externa.fr3")) << QStringList{"DOCTYPE"};
        QTest::newRow("malformado")
            << LerFixture(QStringLiteral("malformado.fr3")) << QStringList{"linha 5", "coluna"};
        QTest::newRow("objeto desconhecido") << LerFixture(QStringLiteral("desconhecido.fr3"))
                                             << QStringList{"\"Barras1\"", "TfrxBarCodeView"};
        QTest::newRow("nao e modelo")
            << LerFixture(QStringLiteral("nao_modelo.fr3")) << QStringList{"não é um modelo"};
        QTest::newRow("vazio") << QByteArray() << QStringList{"não é um modelo"};
        QTest::newRow("numero invalido") << LerFixture(QStringLiteral("numero_invalido.fr3"))
                                         << QStringList{"\"abc\"", "Height"};
        QTest::newRow("banda desconhecida")
            << Modelo("<TfrxGroupHeader Name=\"G1\" Height=\"10\"/>")
            << QStringList{"\"G1\"", "TfrxGroupHeader"};
        QTest::newRow("pagina de dialogo")
            << QByteArray("<TfrxReport><TfrxDialogPage Name=\"D\"/></TfrxReport>")
            << QStringList{"diálogo"};
        QTest::newRow("papel absurdo")
            << QByteArray(
                   "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"99999\"/></TfrxReport>")
            << QStringList{"papel"};
        QTest::newRow("hexadecimal invalido")
            << Modelo("<TfrxReportTitle Name=\"T\"><TfrxPictureView Name=\"F\" "
                      "Picture.PropData=\"89ZZ\"/></TfrxReportTitle>")
            << QStringList{"hexadecimais", "\"F\""};
        QTest::newRow("rtf ilegivel")
            << Modelo("<TfrxReportTitle Name=\"T\"><TfrxRichView Name=\"R\" "
                      "PropData=\"0102030405\"/></TfrxReportTitle>")
            << QStringList{"\"R\""};
        QByteArray fundo;
        for (int i = 0; i < 40; ++i)
            fundo += "<a>";
        QTest::newRow("aninhamento")
            << Modelo("<TfrxReportTitle Name=\"T\"><TfrxMemoView Name=\"M\">" + fundo +
                      "</TfrxMemoView></TfrxReportTitle>")
            << QStringList{"aninhados demais"};
        QByteArray muitos;
        for (int i = 0; i < 20001; ++i)
            muitos += "<TfrxMemoView/>";
        QTest::newRow("objetos demais")
            << Modelo("<TfrxReportTitle Name=\"T\">" + muitos + "</TfrxReportTitle>")
            << QStringList{"objetos demais"};
        QTest::newRow("grande demais")
            << Modelo("<TfrxReportTitle Name=\"T\"><TfrxMemoView Text=\"" +
                      QByteArray(17 * 1024 * 1024, 'x') + "\"/></TfrxReportTitle>")
            << QStringList{"tamanho"};
    }
    void recusa() {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, partes);
        const QString mensagem = Falha(xml);
        QVERIFY2(!mensagem.isEmpty(), "o modelo deveria ser recusado");
        for (const QString& parte : partes)
            QVERIFY2(mensagem.contains(parte), qPrintable(mensagem));
    }

    void scriptFicaParaAPreparacao_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("parte");
        QTest::newRow("evento") << "script.fr3"
                                << "evento OnBeforePrint de \"Memo1\"";
        QTest::newRow("bloco principal") << "script_principal.fr3"
                                         << "depende de script";
    }
    void scriptFicaParaAPreparacao() {
        QFETCH(QString, arquivo);
        QFETCH(QString, parte);
        const TModeloRelatorio modelo = LerModeloRelatorio(LerFixture(arquivo));
        QCOMPARE(modelo.Scripts.size(), 1);
        QVERIFY2(modelo.Scripts.first().contains(parte), qPrintable(modelo.Scripts.first()));
    }

    // Inputs that once crashed the loader or the RTF reader: each must load or be refused
    // with a message.
    void entradasDoFuzz() {
        const QDir pasta(QStringLiteral(TARVELIM_DADOS_TESTE "/report/fuzz"));
        const QStringList arquivos = pasta.entryList(QDir::Files);
        for (const QString& nome : arquivos) {
            QFile arquivo(pasta.filePath(nome));
            QVERIFY(arquivo.open(QIODevice::ReadOnly));
            const QByteArray bytes = arquivo.readAll();
            try {
                if (nome.endsWith(QLatin1String(".rtf")))
                    LerRtf(bytes);
                else
                    LerModeloRelatorio(bytes);
            } catch (const ERelatorio& erro) {
                QVERIFY(!erro.Mensagem().isEmpty());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TTesteLeitor)
#include "tRelatorioLeitor.moc"
