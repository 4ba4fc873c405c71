// The templates page against the local backend (the entity of the example): rows and states,
// replace and restore, import and remove, the fields asked, the example preview.

#include "app/uContexto.h"
#include "documents/uPaginaModelos.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/documents/uAjudaDocumentos.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QDir>

namespace {

// Wraps the text in the smallest template the cases need, with a single memo. The text goes into
// an XML attribute without escaping, so callers must not pass quotes, ampersands or angle
// brackets. The same input gives the same bytes, which trocarEVoltar uses for its comparison.
QByteArray Modelo(const QByteArray& ATexto) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"P\">"
           "<TfrxReportTitle Name=\"T\" Height=\"40\"><TfrxMemoView Name=\"M\" Width=\"600\" "
           "Height=\"20\" Text=\"" +
           ATexto + "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>\n";
}

// Built on the first call and shared by all cases. The data holds the entity's settings and no
// member, so the example preview has to bring its own member and witnesses.
TAmbienteServidor& Ambiente() {
    static TAmbienteServidor ambiente(TJson::array({Documento(
        QStringLiteral("settings/configuracoes"),
        {{"EMPRESA", "Colônia de Pescadores Z-19"}, {"CIDADE", "Penedo"}, {"UF", "AL"}})}));
    return ambiente;
}

struct TCena {
    // Declared before Pagina, which receives it on construction and is destroyed before it.
    TContexto Contexto;
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    TPaginaModelos Pagina;
    QStringList Impressos;
    QTemporaryDir Pasta; // files the user picks

    TCena() : Contexto(Ambiente().Sessao), Pagina(nullptr, Contexto) {
        Contexto.DefinirDialogos(Caixas);
        Pagina.AoMostrar = [this](const TRelatorio& ARelatorio) {
            Impressos << Palavras(TextoImpresso(ARelatorio));
        };
        Pagina.resize(1050, 704);
        Pagina.show();
        Pagina.Mostrar();
    }
    // Writes a file into the scene's temporary folder and returns its path, for use as the file
    // the user picks. A failed or short write ends the run, so a case never goes on with half a
    // file. The folder is deleted together with the scene.
    QString Arquivo(const QString& ANome, const QByteArray& ABytes) {
        const QString arquivo = Pasta.filePath(ANome);
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size())
            qFatal("não foi possível escrever %s", qPrintable(arquivo));
        return arquivo;
    }
    // Title | state of every row.
    QStringList Linhas() const {
        QStringList linhas;
        for (const TPaginaModelos::TItem& item : Pagina.Itens())
            linhas << item.Modelo.Titulo + QStringLiteral(" | ") + Pagina.Estado(item);
        return linhas;
    }
    // Finds a row by exact title and returns the first match, or -1 when there is none. Looking
    // rows up by title keeps the cases independent of their order.
    int Linha(const QString& ATitulo) const {
        for (qsizetype i = 0; i < Pagina.Itens().size(); ++i)
            if (Pagina.Itens()[i].Modelo.Titulo == ATitulo)
                return int(i);
        return -1;
    }
    QString Titulo() const {
        // A negative selection means that no row is chosen, and must not be used as an index.
        return Pagina.Selecionado() >= 0 ? Pagina.Itens()[Pagina.Selecionado()].Modelo.Titulo
                                         : QString();
    }
    bool VoltarVisivel() const { return Pagina.BotaoVoltar()->isVisibleTo(&Pagina); }
};

const QString Original = QStringLiteral("Modelo original do programa");

} // namespace

class TTestePaginaModelos : public QObject {
    Q_OBJECT

private slots:
    // Cases write into the program's template folder on disk. Files left by an earlier one, such
    // as "Ficha", would change the row counts and the "(2)" suffix expected below.
    void init() { QDir(TRepositorioModelos::PastaDoPrograma()).removeRecursively(); }

    void linhas() {
        TCena cena;
        // Six rows stand for four documents: Filiação and Residência each have a signed and a
        // witnessed template, the other two have one.
        QCOMPARE(cena.Linhas(), (QStringList{"Filiação (assinada) | " + Original,
                                             "Filiação (com testemunhas) | " + Original,
                                             "Residência (assinada) | " + Original,
                                             "Residência (com testemunhas) | " + Original,
                                             "Recibo | " + Original, "Procuração | " + Original}));
        QCOMPARE(cena.Pagina.Selecionado(), 0);
        QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Filiação (assinada)"));
        QCOMPARE(cena.Pagina.EstadoAtual()->text(), Original);
        QCOMPARE(
            cena.Pagina.Campos()->text(),
            QStringLiteral("Todos os campos deste modelo são preenchidos com os dados da ZUVI."));
        QVERIFY(!cena.VoltarVisivel());
        QCOMPARE(cena.Pagina.Lista()->Quantidade(), 6);
    }

    void camposDaProcuracao() {
        TCena cena;
        cena.Pagina.Selecionar(cena.Linha(QStringLiteral("Procuração")));
        QCOMPARE(cena.Pagina.Campos()->text(),
                 QStringLiteral("Campos que o programa pede na hora de imprimir:\n") +
                     RotuloDoComplemento(QStringLiteral("RG")) + QStringLiteral(", ") +
                     RotuloDoComplemento(QStringLiteral("VIGENCIA")));
    }

    void trocarEVoltar() {
        TCena cena;
        const int recibo = cena.Linha(QStringLiteral("Recibo"));
        cena.Pagina.Selecionar(recibo);
        // The picked file has another name than the row it replaces, so the title must stay
        // "Recibo" after the swap.
        const QString editado = cena.Arquivo(QStringLiteral("recibo editado.fr3"), Modelo("novo"));
        QStringList filtros;
        cena.Caixas->AoAbrirArquivo = [&](const QString& AFiltro) {
            filtros << AFiltro;
            return editado;
        };
        cena.Pagina.Trocar();
        QCOMPARE(filtros, QStringList{QStringLiteral("Modelos de relatório (*.fr3)")});
        QCOMPARE(cena.Titulo(), QStringLiteral("Recibo"));
        QCOMPARE(cena.Pagina.EstadoAtual()->text(),
                 QStringLiteral("Modelo do programa, trocado pela entidade"));
        QVERIFY(cena.VoltarVisivel());
        QCOMPARE(cena.Pagina.BotaoVoltar()->Caption(), QStringLiteral("Voltar ao modelo original"));
        // The stored template must equal the picked file byte for byte, found under the program's
        // own name for the receipt.
        QCOMPARE(cena.Contexto.Repositorio()->Bytes(QStringLiteral("padrao\\RECIBO")),
                 Modelo("novo"));

        // Answered No first: nothing changes.
        cena.Caixas->Respostas = {false, true};
        cena.Pagina.Voltar();
        QVERIFY(cena.Contexto.Repositorio()->Editado(QStringLiteral("padrao\\RECIBO")));
        cena.Pagina.Voltar();
        QCOMPARE(cena.Caixas->Perguntas(),
                 QStringList(2, QStringLiteral("Voltar ao modelo original: Recibo?\nO arquivo "
                                               "atual fica guardado na pasta de versões.")));
        QCOMPARE(cena.Titulo(), QStringLiteral("Recibo"));
        QCOMPARE(cena.Pagina.EstadoAtual()->text(), Original);
        QVERIFY(!cena.VoltarVisivel());
    }

    void incluirETirar() {
        TCena cena;
        const QString ficha = cena.Arquivo(QStringLiteral("Ficha.fr3"), Modelo("ficha"));
        cena.Caixas->AoAbrirArquivo = [&](const QString&) { return ficha; };
        cena.Pagina.Incluir();
        // Adding the same file again must not replace the first copy: the second gets its own
        // title, "Ficha (2)", and becomes the selected row.
        cena.Pagina.Incluir();
        // mid(6) skips the program's six templates and leaves the entity's rows.
        QCOMPARE(cena.Linhas().mid(6),
                 (QStringList{"Ficha | Modelo da entidade", "Ficha (2) | Modelo da entidade"}));
        QCOMPARE(cena.Titulo(), QStringLiteral("Ficha (2)"));
        QVERIFY(cena.VoltarVisivel());
        QCOMPARE(cena.Pagina.BotaoVoltar()->Caption(), QStringLiteral("Tirar da lista"));
        // The same button removes an added template, because there is no program template to
        // return to. Of the 6 + 2 = 8 rows, 7 remain, and the selection goes back to the first.
        cena.Pagina.Voltar();
        QCOMPARE(cena.Caixas->Perguntas(),
                 QStringList{QStringLiteral("Tirar da lista: Ficha (2)?\nO arquivo atual fica "
                                            "guardado na pasta de versões.")});
        QCOMPARE(cena.Linhas().size(), 7);
        QCOMPARE(cena.Pagina.Selecionado(), 0);

        // A file that is not a template: an error box, nothing changes.
        const QString texto = cena.Arquivo(QStringLiteral("notas.fr3"), "texto");
        cena.Caixas->AoAbrirArquivo = [&](const QString&) { return texto; };
        cena.Pagina.Incluir();
        QCOMPARE(cena.Caixas->Avisos(),
                 QStringList{QStringLiteral("O arquivo \"notas.fr3\" não é um modelo de "
                                            "relatório (.fr3).")});
        QCOMPARE(cena.Linhas().size(), 7);
    }

    void salvarCopia() {
        TCena cena;
        cena.Pagina.Selecionar(cena.Linha(QStringLiteral("Procuração")));
        QStringList sugeridos;
        // The destination has no extension. The copy is looked for with ".fr3" added, so the page
        // must complete the name by itself.
        const QString destino = cena.Pasta.filePath(QStringLiteral("minha procuração"));
        cena.Caixas->AoSalvarArquivo = [&](const QString& ASugerido) {
            sugeridos << ASugerido;
            return destino;
        };
        cena.Pagina.SalvarCopia();
        QCOMPARE(sugeridos, QStringList{QStringLiteral("Procuração.fr3")});
        QFile copia(destino + QStringLiteral(".fr3"));
        QVERIFY(copia.open(QIODevice::ReadOnly));
        QCOMPARE(copia.readAll(),
                 cena.Contexto.Repositorio()->Bytes(QStringLiteral("padrao\\PROCURACAO")));
    }

    void modeloIlegivel() {
        // The XML is cut off in the middle of a tag and is in the folder before the page reads it.
        // One bad file must not take down the list: the six program rows stay and a note names the
        // file left out.
        GravarProprio(TRepositorioModelos(TRepositorioModelos::PastaDoPrograma()),
                      QStringLiteral("Quebrado"), "<TfrxReport><TfrxReportPage");
        TCena cena;
        QCOMPARE(cena.Linhas().size(), 6);
        // Compared by its beginning, because the reason after the colon depends on the parser.
        QVERIFY(cena.Pagina.Notas()->text().startsWith(
            QStringLiteral("O modelo \"Quebrado\" ficou fora da lista: ")));
    }

    void exemplo() {
        TCena cena;
        cena.Pagina.Selecionar(cena.Linha(QStringLiteral("Filiação (com testemunhas)")));
        cena.Pagina.ClicouVer();
        // The preview waits for the entity's data, so the printed text can be checked once loading
        // has ended. It mixes invented member and witness values with the entity's real name.
        QVERIFY(QTest::qWaitFor([&] { return !cena.Pagina.Carregando(); }, 20000));
        QCOMPARE(cena.Impressos.size(), 1);
        for (const char* trecho : {"SÓCIO DE EXEMPLO DA SILVA", "000.000.000-00",
                                   "Colônia de Pescadores Z-19", "TESTEMUNHA DE EXEMPLO 2"})
            QVERIFY2(cena.Impressos.constFirst().contains(QString::fromUtf8(trecho)), trecho);
    }

    void exemploPendente() {
        TCena cena;
        // Another row chosen before the entity arrives: no preview.
        cena.Pagina.Selecionar(0);
        // No events are processed between this click and the next selection, so the reply cannot
        // be handled before the row has changed.
        cena.Pagina.ClicouVer();
        cena.Pagina.Selecionar(1);
        QVERIFY(QTest::qWaitFor([&] { return !cena.Pagina.Carregando(); }, 20000));
        QVERIFY(cena.Impressos.isEmpty());

        // A reload that keeps the row (its documents are new objects): the preview comes.
        const QString ficha = cena.Arquivo(QStringLiteral("Ficha.fr3"), Modelo("Ficha de exemplo"));
        cena.Caixas->AoAbrirArquivo = [&](const QString&) { return ficha; };
        cena.Pagina.Incluir();
        QCOMPARE(cena.Titulo(), QStringLiteral("Ficha"));
        cena.Pagina.ClicouVer();
        // The reload happens while the preview is pending. The row must be recognised by its
        // title, since comparing the old and new document objects would drop the preview.
        cena.Pagina.Recarregar(QStringLiteral("Ficha"));
        QVERIFY(QTest::qWaitFor([&] { return !cena.Pagina.Carregando(); }, 20000));
        QCOMPARE(cena.Impressos, QStringList{QStringLiteral("Ficha de exemplo")});

        // The template removed and the page reloaded before the entity arrives: no preview.
        cena.Pagina.ClicouVer();
        // The file is deleted directly on disk, behind the page's back, so it is the reload that
        // finds the template gone. The pending preview must then end quietly: the count stays at
        // the one text printed above and no warning is shown.
        QFile::remove(cena.Contexto.Repositorio()->Caminho(QStringLiteral("Ficha")));
        cena.Pagina.Recarregar(QStringLiteral("Ficha"));
        QVERIFY(QTest::qWaitFor([&] { return !cena.Pagina.Carregando(); }, 20000));
        QCOMPARE(cena.Impressos.size(), 1);
        QVERIFY(cena.Caixas->Avisos().isEmpty());
    }
};

QTEST_MAIN(TTestePaginaModelos)
#include "tPaginaModelos.moc"
