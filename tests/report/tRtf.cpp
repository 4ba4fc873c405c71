/*
 * Feeds small RTF documents to LerRtf and checks the paragraphs it returns. One table compares the
 * plain text, a longer document checks alignment and the fonts of single runs, and a last table
 * checks that bad input ends in an ERelatorio whose message contains a given phrase.
 */
#include "report/uRelatorioErro.h"
#include "report/uRtf.h"

#include <QtTest>

namespace {

// Joins the paragraphs with a bar so that the expected value shows where each one ends: "um" and
// "dois" give "um|dois".
QString Texto(const QList<TParagrafoTexto>& AParagrafos) {
    QStringList linhas;
    for (const TParagrafoTexto& paragrafo : AParagrafos)
        linhas << paragrafo.TextoSimples();
    return linhas.join(QLatin1Char('|'));
}

} // namespace

class TTesteRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texto_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("paragrafos") << QByteArray(R"({\rtf1\ansi um\par dois\par})") << "um|dois";
        QTest::newRow("acentos em hexadecimal")
            << QByteArray(R"({\rtf1\ansi\ansicpg1252 PROCURA\'c7\'c3O e Jo\'e3o\par})")
            << "PROCURAÇÃO e João";
        QTest::newRow("unicode pula o substituto")
            << QByteArray(R"({\rtf1\ansi\uc1 S\u227?o\par})") << "São";
        QTest::newRow("unicode negativo")
            << QByteArray(R"({\rtf1\ansi\uc1 \u-3913?\par})") << QString(QChar(0xF0B7));
        QTest::newRow("tabelas de fonte e cor somem")
            << QByteArray(
                   R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl ;\red255\green0\blue0;}{\*\generator x;}ok\par})")
            << "ok";
        QTest::newRow("simbolos") << QByteArray(R"({\rtf1 a\{b\}c\\d\~e\par})")
                                  << QString::fromUtf8("a{b}c\\d\u00A0e");
        QTest::newRow("figura descartada")
            << QByteArray(R"({\rtf1 antes{\pict\pngblip 89504e47}depois\par})") << "antesdepois";
        QTest::newRow("ultimo paragrafo sem par")
            << QByteArray(R"({\rtf1 um\par dois})") << "um|dois";
        QTest::newRow("grupo sem fechar") << QByteArray(R"({\rtf1 um{\b dois)") << "umdois";
    }
    void texto() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, esperado);
        QCOMPARE(Texto(LerRtf(rtf)), esperado);
    }

    void formatacao() {
        // The first paragraph has no \f, so its Arial comes from \deff0. The colour table opens
        // with an empty entry, which makes \cf1 the red one.
        const auto paragrafos = LerRtf(
            R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Times New Roman;}}{\colortbl ;\red255\green0\blue0;})"
            R"(\pard\qc\b\fs28 T\'cdTULO\b0\par\pard\qj\f1\fs20 a \i b\i0  \ul c\ulnone  \cf1 d\cf0\par})");
        QCOMPARE(paragrafos.size(), 2);
        QCOMPARE(paragrafos[0].Alinhamento, TAlinhamento::Centro);
        QVERIFY(paragrafos[0].Trechos[0].Fonte.Negrito);
        // \fs counts half points: 28 gives 14.0 here and 20 gives 10.0 below.
        QCOMPARE(paragrafos[0].Trechos[0].Fonte.Pontos(), 14.0);
        QCOMPARE(paragrafos[0].Trechos[0].Fonte.Familia, QStringLiteral("Arial"));
        const auto& trechos = paragrafos[1].Trechos;
        QCOMPARE(paragrafos[1].Alinhamento, TAlinhamento::Justificado);
        // Finds a run by its exact text, spaces included, so the checks do not depend on how many
        // runs the blanks between the letters produce. qFatal ends the program when no run
        // matches.
        auto trecho = [&](const QString& ATexto) {
            for (const auto& t : trechos)
                if (t.Texto == ATexto)
                    return t;
            qFatal("trecho ausente");
            return TTrechoTexto{};
        };
        QCOMPARE(trecho(QStringLiteral("a ")).Fonte.Familia, QStringLiteral("Times New Roman"));
        QCOMPARE(trecho(QStringLiteral("a ")).Fonte.Pontos(), 10.0);
        QVERIFY(trecho(QStringLiteral("b")).Fonte.Italico);
        QVERIFY(trecho(QStringLiteral("c")).Fonte.Sublinhado);
        QCOMPARE(trecho(QStringLiteral("d")).Fonte.Cor, QColor(255, 0, 0));
    }

    void recusa_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nao rtf") << QByteArray("texto comum") << "não está no formato RTF";
        // With the outer group this nests 101 levels, all of them closed, so depth is the one
        // reason to refuse it.
        QTest::newRow("aninhamento")
            << (QByteArray("{\\rtf1 ") + QByteArray(100, '{') + "x" + QByteArray(100, '}') + "}")
            << "aninhados demais";
    }
    void recusa() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, mensagem);
        try {
            LerRtf(rtf);
            QFAIL("deveria recusar");
        } catch (const ERelatorio& erro) {
            QVERIFY2(erro.Mensagem().contains(mensagem), qPrintable(erro.Mensagem()));
        }
    }
};

QTEST_GUILESS_MAIN(TTesteRtf)
#include "tRtf.moc"
