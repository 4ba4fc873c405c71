// The template folder: keys, listing, import, replacement with versions, export, removal.

#include "documents/uRepositorio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Runs the template repository against real files in a temporary folder, comparing both what it
// returns and what is left on disk. Modelo builds template texts that differ by a mark, Fonte
// writes them as files a user would pick, and Arvore and Ler read the disk without going through
// the repository. Each case except caminhos calls Novo first, because Novo sets the folder paths
// that Fonte and the checks use. Refusals are checked through Mensagem, which turns an EModelo
// into its text.
QByteArray Modelo(const QByteArray& AMarca) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.0\">\n"
           "  <TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"20\">"
           "<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" Text=\"" +
           AMarca + "\"/></TfrxReportTitle></TfrxReportPage>\n</TfrxReport>\n";
}

// Creates the parent folders first, so a case can put files in padrao or versoes before the
// repository has made them. A failed write ends the whole run, as later comparisons would mean
// nothing.
void Escrever(const QString& AArquivo, const QByteArray& ABytes) {
    QDir().mkpath(QFileInfo(AArquivo).absolutePath());
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(ABytes) != ABytes.size())
        qFatal("não foi possível escrever %s", qPrintable(AArquivo));
}

QByteArray Ler(const QString& AArquivo) {
    QFile arquivo(AArquivo);
    // An unreadable or missing file gives empty bytes, which cannot match a Modelo text, so the
    // comparison reports it.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

// Every file below APasta, relative, sorted.
QStringList Arvore(const QString& APasta) {
    QStringList arquivos;
    const QDir raiz(APasta);
    // A std::function, because the lambda has to call itself by name. Folders are walked but not
    // listed, so a tree of empty folders still compares equal to an empty list. Hidden files are
    // included so that leftovers with a leading dot would show up.
    std::function<void(const QString&)> andar = [&](const QString& ASub) {
        const QDir d(ASub);
        for (const QFileInfo& i :
             d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (i.isDir())
                andar(i.absoluteFilePath());
            else
                arquivos << raiz.relativeFilePath(i.absoluteFilePath());
    };
    // A repository that has written nothing may have no folder yet; that counts as an empty tree.
    if (raiz.exists())
        andar(APasta);
    arquivos.sort();
    return arquivos;
}

// A version's name: the key, a blank and the stamp "yyyy-mm-dd hh-nn-ss-zzz".
const QRegularExpression& FormaVersao() {
    // The greedy first group is held back by the stamp: "versoes/padrao/RECIBO 2025-01-01
    // 10-00-00-000.fr3" captures "padrao/RECIBO". The optional " (2)" lets two names with the same
    // stamp differ.
    static const QRegularExpression forma(
        QStringLiteral(R"(^versoes/(.+) \d{4}-\d\d-\d\d \d\d-\d\d-\d\d-\d{3}( \(\d+\))?\.fr3$)"));
    return forma;
}

// Empty text means that no EModelo came out, so comparing with an expected message also fails when
// the action wrongly succeeds. Other exception types pass through to the test runner.
QString Mensagem(const std::function<void()>& AAcao) {
    try {
        AAcao();
    } catch (const EModelo& erro) {
        return erro.Mensagem();
    }
    return {};
}

} // namespace

class TTesteRepositorio : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FRaiz;
    // One test object serves all slots and data rows, so this counter is what keeps their files
    // apart: caso1, caso2 and so on.
    int FNumero = 0;
    QString FPasta;  // the repository folder of the current case
    QString FFontes; // files the user picks

    // Does not create the repository folder itself, so cases begin with a path where nothing
    // exists yet.
    TRepositorioModelos Novo() {
        FPasta = FRaiz.filePath(QStringLiteral("caso%1/frx").arg(++FNumero));
        // Must follow the line above, which advances the counter; both folders then share one
        // number.
        FFontes = FRaiz.filePath(QStringLiteral("caso%1/escolhidos").arg(FNumero));
        QDir().mkpath(FFontes);
        return TRepositorioModelos(FPasta);
    }

    // Needs Novo to have run in the same case. The file name matters, since Importar derives the
    // key from it, and a repeated name overwrites the earlier file.
    QString Fonte(const QString& ANome, const QByteArray& ABytes) {
        const QString arquivo = FFontes + QLatin1Char('/') + ANome;
        Escrever(arquivo, ABytes);
        return arquivo;
    }

private slots:
    // If this check fails, Qt Test runs none of the cases, which all but one need the folder.
    void initTestCase() { QVERIFY(FRaiz.isValid()); }

    void caminhos() {
        TRepositorioModelos r(QStringLiteral("/dados/frx"));
        QCOMPARE(r.Pasta(), QStringLiteral("/dados/frx/"));
        QCOMPARE(r.Caminho(QStringLiteral("padrao\\RECIBO")),
                 QStringLiteral("/dados/frx/padrao/RECIBO.fr3"));
        // Only the leading prefix is a folder; other backslashes are ordinary characters.
        QCOMPARE(r.Caminho(QStringLiteral("Ficha\\2025")),
                 QStringLiteral("/dados/frx/Ficha\\2025.fr3"));
        // The prefix is matched by exact case, so "Padrao\X" is a plain name that happens to hold
        // a backslash.
        QCOMPARE(r.Caminho(QStringLiteral("Padrao\\X")),
                 QStringLiteral("/dados/frx/Padrao\\X.fr3"));
        QVERIFY(TRepositorioModelos::DoPrograma(QStringLiteral("padrao\\FILIACAO")));
        QVERIFY(!TRepositorioModelos::DoPrograma(QStringLiteral("Padrao\\FILIACAO")));
        QVERIFY(TRepositorioModelos::PastaDoPrograma().endsWith(QStringLiteral("/Tarvelim/frx")));
    }

    void proprios() {
        TRepositorioModelos r = Novo();
        // Listing a folder that does not exist yet gives an empty list, not an error.
        QCOMPARE(r.Proprios(), QStringList());
        QDir().mkpath(FPasta + QStringLiteral("/padrao"));
        QDir().mkpath(FPasta + QStringLiteral("/versoes/padrao"));
        Escrever(FPasta + QStringLiteral("/padrao/RECIBO.fr3"), Modelo("r"));
        Escrever(FPasta + QStringLiteral("/versoes/Velho 2025-01-01 10-00-00-000.fr3"),
                 Modelo("v"));
        // Templates inside padrao and versoes are not the entity's own, so the listing must stay
        // at the top level.
        QCOMPARE(r.Proprios(), QStringList());
        // Left out of the listing are "notas.txt", "Caixa.FR3" for its upper-case extension and
        // "meio.fr3.novo" for its ending. "padrao\FILIACAO.fr3" is a single file name here, and
        // listing it would produce the key of a built-in template.
        for (const char* nome : {"alfa.fr3", "Zeta.fr3", "Ficha (2).fr3", "notas.txt", "Caixa.FR3",
                                 "padrao\\FILIACAO.fr3", "meio.fr3.novo"})
            Escrever(FPasta + QLatin1Char('/') + QString::fromUtf8(nome), Modelo("x"));
        // A folder with a template's name must not be listed either.
        QDir().mkpath(FPasta + QStringLiteral("/pasta.fr3"));
        // The order goes by character code, so upper-case initials come before "alfa".
        QCOMPARE(r.Proprios(), (QStringList{QStringLiteral("Ficha (2)"), QStringLiteral("Zeta"),
                                            QStringLiteral("alfa")}));
        QVERIFY(r.Editado(QStringLiteral("alfa")));
        QVERIFY(!r.Editado(QStringLiteral("Caixa")));
        // For a built-in key, edited means that a file exists in the padrao subfolder. RECIBO has
        // one; FILIACAO has just the top-level file with a backslash in its name, which does not
        // count.
        QVERIFY(r.Editado(QStringLiteral("padrao\\RECIBO")));
        QVERIFY(!r.Editado(QStringLiteral("padrao\\FILIACAO")));
    }

    // The length of the key list sets how many times the row imports its file.
    void importar_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("chaves");
        QTest::newRow("the same name three times")
            << "Modelo.fr3" << QStringList{"Modelo", "Modelo (2)", "Modelo (3)"};
        QTest::newRow("only the last extension goes")
            << "Ficha.v2.fr3" << QStringList{"Ficha.v2", "Ficha.v2 (2)"};
        QTest::newRow("a backslash becomes an underscore")
            << "Ficha\\2025.fr3" << QStringList{"Ficha_2025", "Ficha_2025 (2)"};
        // Keeping the backslash would give the key of the built-in receipt, and the import would
        // then stand in for it.
        QTest::newRow("a built-in name is not a built-in key")
            << "padrao\\RECIBO.fr3" << QStringList{"padrao_RECIBO", "padrao_RECIBO (2)"};
    }

    void importar() {
        QFETCH(QString, arquivo);
        QFETCH(QStringList, chaves);
        TRepositorioModelos r = Novo();
        QStringList obtidas;
        for (int i = 0; i < chaves.size(); ++i) {
            // Each round has its own content, so a key that led to an earlier import's file would
            // fail the comparison.
            const QByteArray conteudo = Modelo(QByteArray::number(i));
            obtidas << r.Importar(Fonte(arquivo, conteudo));
            QCOMPARE(Ler(r.Caminho(obtidas.constLast())), conteudo);
        }
        QCOMPARE(obtidas, chaves);
        QStringList ordenadas = chaves;
        ordenadas.sort();
        QCOMPARE(r.Proprios(), ordenadas);
        // Matters for the "padrao\RECIBO.fr3" row: the built-in template must not count as edited
        // afterwards.
        QVERIFY(!r.Editado(QStringLiteral("padrao\\RECIBO")));
    }

    void importarRecusa() {
        TRepositorioModelos r = Novo();
        const QString texto = Fonte(QStringLiteral("Lista.fr3"), "uma lista qualquer\n");
        QCOMPARE(Mensagem([&] { r.Importar(texto); }),
                 QStringLiteral("O arquivo \"Lista.fr3\" não é um modelo de relatório (.fr3)."));
        // The name is checked only after the header: a template further down does not count.
        const QString tarde =
            Fonte(QStringLiteral("Tarde.fr3"), QByteArray(500, ' ') + Modelo("tarde"));
        QCOMPARE(Mensagem([&] { r.Importar(tarde); }),
                 QStringLiteral("O arquivo \"Tarde.fr3\" não é um modelo de relatório (.fr3)."));
        // For a missing source file just the presence of a message is required, not its wording.
        QVERIFY(!Mensagem([&] { r.Importar(FFontes + QStringLiteral("/nenhum.fr3")); }).isEmpty());
        // None of the three refusals may leave anything in the repository, not even a partial
        // copy.
        QCOMPARE(Arvore(FPasta), QStringList());
        QVERIFY(TRepositorioModelos::EhModelo(Fonte(QStringLiteral("Bom.fr3"), Modelo("bom"))));
    }

    void substituirPadrao() {
        TRepositorioModelos r = Novo();
        const QString chave = QStringLiteral("padrao\\RECIBO");
        // Read before any replacement, as the reference for the return to the built-in template at
        // the end.
        const QByteArray embutido = r.Bytes(chave);
        QVERIFY(embutido.contains("<TfrxReport"));
        QVERIFY(!r.Editado(chave));

        r.Substituir(chave, Fonte(QStringLiteral("editado1.fr3"), Modelo("primeiro")));
        // The first replacement makes no version, because the built-in template had no file on
        // disk to keep.
        QCOMPARE(Arvore(FPasta), QStringList{QStringLiteral("padrao/RECIBO.fr3")});
        QVERIFY(r.Editado(chave));
        QCOMPARE(r.Bytes(chave), Modelo("primeiro"));

        // Each later replacement keeps the file it replaces, under a name of its own.
        r.Substituir(chave, Fonte(QStringLiteral("editado2.fr3"), Modelo("segundo")));
        r.Substituir(chave, Fonte(QStringLiteral("editado3.fr3"), Modelo("terceiro")));
        QCOMPARE(r.Bytes(chave), Modelo("terceiro"));
        QStringList versoes = Arvore(FPasta);
        // Takes the current file out of the list, so that what remains should be versions; it also
        // fails if the current file is missing.
        QVERIFY(versoes.removeOne(QStringLiteral("padrao/RECIBO.fr3")));
        QCOMPARE(versoes.size(), 2);
        // A set, so the result does not depend on how the two version names sort. Two equal
        // contents would collapse into one and fail.
        QSet<QByteArray> guardados;
        for (const QString& v : versoes) {
            const auto m = FormaVersao().match(v);
            QVERIFY2(m.hasMatch(), qPrintable(v));
            QCOMPARE(m.captured(1), QStringLiteral("padrao/RECIBO"));
            guardados.insert(Ler(FPasta + QLatin1Char('/') + v));
        }
        QCOMPARE(guardados, (QSet<QByteArray>{Modelo("primeiro"), Modelo("segundo")}));

        // Back to the built-in one: the current file joins the versions.
        r.Excluir(chave);
        QVERIFY(!r.Editado(chave));
        QCOMPARE(r.Bytes(chave), embutido);
        // The three files are the versions of "primeiro", "segundo" and "terceiro".
        QCOMPARE(Arvore(FPasta).size(), 3);
        QVERIFY(!Arvore(FPasta).contains(QStringLiteral("padrao/RECIBO.fr3")));
    }

    void substituirRecusa() {
        TRepositorioModelos r = Novo();
        const QString chave = QStringLiteral("Ficha");
        r.Importar(Fonte(QStringLiteral("Ficha.fr3"), Modelo("atual")));
        const QString texto = Fonte(QStringLiteral("outro.fr3"), "texto");
        QCOMPARE(Mensagem([&] { r.Substituir(chave, texto); }),
                 QStringLiteral("O arquivo \"outro.fr3\" não é um modelo de relatório (.fr3)."));
        // With a single file left and no version, the refusal must come before the current file is
        // set aside.
        QCOMPARE(Arvore(FPasta), QStringList{QStringLiteral("Ficha.fr3")});
        QCOMPARE(r.Bytes(chave), Modelo("atual"));
        // Replacing a template with its own file still leaves it in place, with a version.
        r.Substituir(chave, r.Caminho(chave));
        QCOMPARE(r.Bytes(chave), Modelo("atual"));
        QCOMPARE(Arvore(FPasta).size(), 2);
    }

    void excluirPadraoIntacto() {
        TRepositorioModelos r = Novo();
        const QString chave = QStringLiteral("padrao\\FILIACAO");
        const QByteArray antes = r.Bytes(chave);
        // With no edited file there is nothing to set aside: no error, no version, and the
        // embedded bytes stay in use.
        r.Excluir(chave);
        QCOMPARE(Arvore(FPasta), QStringList());
        QCOMPARE(r.Bytes(chave), antes);
        QCOMPARE(r.Conteudo(chave), QString::fromUtf8(antes));
    }

    void excluirProprio() {
        TRepositorioModelos r = Novo();
        const QString chave = r.Importar(Fonte(QStringLiteral("Pesca.fr3"), Modelo("pesca")));
        r.Excluir(chave);
        QCOMPARE(r.Proprios(), QStringList());
        const QStringList arquivos = Arvore(FPasta);
        // Removal is a move: the one file left is the version, still holding the old content.
        QCOMPARE(arquivos.size(), 1);
        const auto m = FormaVersao().match(arquivos.constFirst());
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1), QStringLiteral("Pesca"));
        QCOMPARE(Ler(FPasta + QLatin1Char('/') + arquivos.constFirst()), Modelo("pesca"));
        // An entity template has no embedded copy to fall back on, so opening it after removal is
        // an error.
        QCOMPARE(Mensagem([&] { r.Abrir(chave); }),
                 QStringLiteral("O modelo \"Pesca\" não está mais na pasta da entidade."));
    }

    void abrirSumido() {
        TRepositorioModelos r = Novo();
        const QString chave = r.Importar(Fonte(QStringLiteral("Ficha.fr3"), Modelo("f")));
        // Deleted behind the repository's back, yet the message is the same as after Excluir.
        QFile::remove(r.Caminho(chave));
        QCOMPARE(Mensagem([&] { r.Conteudo(chave); }),
                 QStringLiteral("O modelo \"Ficha\" não está mais na pasta da entidade."));
    }

    void exportar() {
        TRepositorioModelos r = Novo();
        // A built-in template as it is embedded.
        const QString copia = FFontes + QStringLiteral("/Recibo.fr3");
        r.Exportar(QStringLiteral("padrao\\RECIBO"), copia);
        QCOMPARE(Ler(copia), r.Bytes(QStringLiteral("padrao\\RECIBO")));
        // Over an existing file, which is replaced whole.
        Escrever(copia, QByteArray(100000, 'x'));
        const QString chave = r.Importar(Fonte(QStringLiteral("Ficha.fr3"), Modelo("ficha")));
        r.Exportar(chave, copia);
        QCOMPARE(Ler(copia), Modelo("ficha"));
        // Another letter case is another file here.
        r.Exportar(chave, FPasta + QStringLiteral("/ficha.fr3"));
        // Holds on a case-sensitive file system, where "ficha.fr3" and "Ficha.fr3" are separate
        // files.
        QCOMPARE(Ler(FPasta + QStringLiteral("/ficha.fr3")), Modelo("ficha"));
    }

    void exportarSobreSi() {
        TRepositorioModelos r = Novo();
        const QString chave = r.Importar(Fonte(QStringLiteral("Ficha.fr3"), Modelo("ficha")));
        const QString proprio = r.Caminho(chave);
        const QString simbolico = FFontes + QStringLiteral("/atalho.fr3");
        const QString fisico = FFontes + QStringLiteral("/mesmo.fr3");
        QVERIFY(QFile::link(proprio, simbolico));
        // A hard link has a path of its own and no target to resolve, so comparing paths cannot
        // reveal that it is the same file. Both names lie under FRaiz, as hard links cannot cross
        // file systems.
        QCOMPARE(
            ::link(QFile::encodeName(proprio).constData(), QFile::encodeName(fisico).constData()),
            0);
        for (const QString& destino :
             {proprio, FPasta + QStringLiteral("/./Ficha.fr3"), simbolico, fisico}) {
            const QString mensagem = Mensagem([&] { r.Exportar(chave, destino); });
            QVERIFY2(mensagem.contains(QStringLiteral("é o próprio modelo")), qPrintable(destino));
            // Checked after every attempt, because opening the destination for writing would
            // already have emptied the template.
            QCOMPARE(Ler(proprio), Modelo("ficha"));
        }
    }
};

QTEST_GUILESS_MAIN(TTesteRepositorio)
#include "tRepositorio.moc"
