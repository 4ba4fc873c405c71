/*
 * Checks that accented text given to EErro comes back unchanged from Mensagem() and as UTF-8 bytes
 * from what().
 */
#include "platform/uErro.h"

#include <QtTest>

class TTesteErro : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mensagemAcentuadaChegaAoWhat() {
        const EErro erro(QStringLiteral("Não foi possível concluir."));
        QCOMPARE(erro.Mensagem(), QStringLiteral("Não foi possível concluir."));
        QCOMPARE(QString::fromUtf8(erro.what()), erro.Mensagem());
    }
};

QTEST_GUILESS_MAIN(TTesteErro)
#include "tErro.moc"
