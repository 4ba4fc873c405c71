// The intents: building one, the catalogue by permission, the score of one intent, the ranking
// of typed texts, and the rules that read a typed text.

#include "app/uSessao.h"
#include "lists/uRelacoes.h"
#include "members/uIntencoes.h"

#include <QtTest>

#include <memory>

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(TDestino)

namespace {

// Profile and permissions are all that varies; the other details are fixed. A difference between
// two catalogues therefore comes from these two arguments.
std::shared_ptr<ISessao> SessaoDe(const QString& APerfil, const QStringList& APermissoes) {
    TCredencial credencial;
    credencial.TenantId = QStringLiteral("t1");
    credencial.UsuarioId = QStringLiteral("u1");
    credencial.Nome = QStringLiteral("Ana Souza");
    credencial.Perfil = APerfil;
    credencial.Permissoes = APermissoes;
    return std::make_shared<TSessao>(nullptr, credencial, QStringLiteral("Colônia Z-1"));
}

// Full access for these tests. Managing users is not covered by a permission here: the "gestor"
// row of the catalogue gets that entry with an empty list.
const QStringList Todas = {"representados.ler", "representados.editar", "documentos.gerar",
                           "mensalidades.ler",  "mensalidades.editar",  "configuracoes.ler"};

// The built-in documents as the catalogue names them.
QList<TDocumentoBuscavel> Documentos() {
    // The order matters, since the catalogue keeps it. Recibo alone names a module, so it drops
    // out when the fees are not open to the user.
    return {
        {QStringLiteral("Filiação"), QStringLiteral("Declaração de filiado")},
        {QStringLiteral("Residência"), QStringLiteral("Declaração de endereço")},
        {QStringLiteral("Recibo"), QStringLiteral("Pagamento registrado"), TModulo::mdMensalidades},
        {QStringLiteral("Procuração"),
         QStringLiteral("Procuração particular para o seguro-defeso")}};
}

TIntencoes IntencoesDe(const QString& APerfil, const QStringList& APermissoes) {
    // The documents are passed as a function, not as a list, so the object can ask for them again
    // each time.
    return TIntencoes(
        SessaoDe(APerfil, APermissoes), [] { return Documentos(); }, std::make_shared<TRelacoes>());
}

// A negative AQuantos means all titles, 0 gives an empty list, and a number above the size gives
// what there is.
QStringList Titulos(const QList<TIntencao>& AIntencoes, int AQuantos = -1) {
    QStringList titulos;
    for (const TIntencao& i : AIntencoes)
        if (AQuantos < 0 || titulos.size() < AQuantos)
            titulos << i.Titulo;
    return titulos;
}

// Lists that need no access to fees, in catalogue order. The five RGP ones start at index 3, which
// the full catalogue below relies on.
const QStringList RelacoesSemTaxas = {"Aniversariantes do mês",
                                      "Mulheres aptas à aposentadoria (55+)",
                                      "Homens aptos à aposentadoria (60+)",
                                      "RGP ativo",
                                      "RGP pendente",
                                      "RGP suspenso",
                                      "RGP cancelado",
                                      "RGP em análise"};

} // namespace

class TTesteIntencoes : public QObject {
    Q_OBJECT

private slots:
    // Words are split at any white space, put in lower case without accents, and kept from three
    // letters up. In "ir de pé ao rio já" only "rio" is long enough.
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
        // A new intent carries no name; building it from keywords must not fill this field.
        QVERIFY(intencao.Nome.isEmpty());
    }

    void ficha() {
        const TIntencao ficha = TIntencao::Ficha();
        QCOMPARE(ficha.Destino, TDestino::dsFicha);
        QVERIFY(ficha.Titulo.isEmpty());
        QVERIFY(ficha.Descricao.isEmpty());
        QVERIFY(ficha.Palavras.isEmpty());
    }

    // Each row gives the complete list in order. "Início" closes every one of them, even when
    // there is no permission at all.
    void catalogo_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QStringList>("titulos");
        // The two fee lists, Adimplentes and Inadimplentes, come between the age lists and the RGP
        // ones, so the first three titles are written out and mid(3) supplies the rest.
        QTest::newRow("administrador com tudo")
            << "administrador" << Todas
            << QStringList{"Novo sócio", "Lista de sócios", "Editar cadastro"} +
                   QStringList{"Aniversariantes do mês", "Mulheres aptas à aposentadoria (55+)",
                               "Homens aptos à aposentadoria (60+)", "Adimplentes",
                               "Inadimplentes"} +
                   RelacoesSemTaxas.mid(3) +
                   QStringList{"Lista geral de sócios",
                               "Mensalidades",
                               "Taxas do sócio",
                               "Filiação",
                               "Residência",
                               "Recibo",
                               "Procuração",
                               "Defeso da cidade",
                               "Gráfica",
                               "Modelos",
                               "Dados da entidade",
                               "Usuários e permissões",
                               "Início"};
        // Reading alone leaves out "Novo sócio" and "Editar cadastro", which appear in the full
        // row along with the right to edit.
        QTest::newRow("só ler sócios") << "operador" << QStringList{"representados.ler"}
                                       << QStringList{"Lista de sócios"} + RelacoesSemTaxas +
                                              QStringList{"Lista geral de sócios", "Início"};
        // Adimplentes and Inadimplentes are missing here as they are in the row above: they take
        // access to both the members and the fees.
        QTest::newRow("mensalidades sem sócios")
            << "operador" << QStringList{"mensalidades.ler"}
            << QStringList{"Mensalidades", "Taxas do sócio", "Início"};
        // The receipt needs the fee module as well.
        QTest::newRow("documentos sem mensalidades")
            << "operador" << QStringList{"documentos.gerar"}
            << QStringList{"Filiação", "Residência", "Procuração", "Gráfica", "Modelos", "Início"};
        // The entry for users comes from the profile; an operator without permissions would have
        // no claim to it from this list.
        QTest::newRow("gestor sem permissões")
            << "gestor" << QStringList{} << QStringList{"Usuários e permissões", "Início"};
    }
    void catalogo() {
        QFETCH(QString, perfil);
        QFETCH(QStringList, permissoes);
        QFETCH(QStringList, titulos);
        // Whole lists are compared, so an entry that is missing, extra or out of place fails the
        // row.
        QCOMPARE(Titulos(IntencoesDe(perfil, permissoes).Catalogo()), titulos);
    }

    // A document row reads "Emitir: " and its description, and answers to its own words.
    void documentoNoCatalogo() {
        // Kept in a local variable because the iterator found below points into it.
        const QList<TIntencao> catalogo = IntencoesDe(QStringLiteral("operador"), Todas).Catalogo();
        const auto procuracao = std::find_if(catalogo.begin(), catalogo.end(), [](const auto& i) {
            return i.Titulo == QStringLiteral("Procuração");
        });
        QVERIFY(procuracao != catalogo.end());
        QCOMPARE(procuracao->Destino, TDestino::dsDocumento);
        QCOMPARE(procuracao->Descricao,
                 QStringLiteral("Emitir: Procuração particular para o seguro-defeso"));
        // "procuracao" stands twice, once from the title and once from the description: repeats
        // are kept. "o" is too short, "seguro-defeso" stays one word, and the last five are common
        // to documents.
        QCOMPARE(procuracao->Palavras,
                 (QStringList{"procuracao", "procuracao", "particular", "para", "seguro-defeso",
                              "documento", "documentos", "emitir", "imprimir", "gerar"}));
    }

    // The catalogue follows the documents as they are when it is asked for.
    void documentosLidosACadaVez() {
        QList<TDocumentoBuscavel> documentos;
        // The lambda holds the list by reference, so a document added after this object was built
        // is seen at the next request.
        TIntencoes intencoes(
            SessaoDe(QStringLiteral("operador"), Todas), [&documentos] { return documentos; },
            std::make_shared<TRelacoes>());
        // Asking once before the document exists matters: a catalogue kept from this first call
        // would make the check below fail.
        QVERIFY(!Titulos(intencoes.Catalogo()).contains(QStringLiteral("Carteira de pescador")));
        documentos << TDocumentoBuscavel{QStringLiteral("Carteira de pescador"),
                                         QStringLiteral("Modelo da entidade")};
        QCOMPARE(Titulos(intencoes.Ordenar(QStringLiteral("carteira de pescador")), 1),
                 QStringList{"Carteira de pescador"});
    }

    // The parts add up: 80 for an equal title, 45 if it begins with the query, 25 if it contains
    // it, 40 for each query word that meets a keyword, and 12 if the description contains the
    // query.
    void pontuar_data() {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("palavras");
        QTest::addColumn<QString>("consulta"); // in search form
        QTest::addColumn<int>("pontos");
        const QString procuracao = QStringLiteral("Procuração");
        const QString emitir = QStringLiteral("Emitir: Procuração particular para o seguro-defeso");
        const QString palavras = QStringLiteral(
            "Procuração Procuração particular para o seguro-defeso documento emitir");
        // Title begins with and contains it (45 + 25), a keyword begins with it (40), the
        // description contains it (12).
        QTest::newRow("proc") << procuracao << emitir << palavras << "proc" << 122;
        // Every part applies, 202 in all. The keyword is listed twice for this intent but still
        // brings 40 once, as it does for "proc".
        QTest::newRow("título exato")
            << procuracao << emitir << palavras << "procuracao" << 80 + 45 + 25 + 40 + 12;
        // The whole query is found inside "taxas do socio" but not at its start, hence 25. Neither
        // word meets the keyword "sindical".
        QTest::newRow("título no meio") << "Taxas do sócio"
                                        << "Receber taxa"
                                        << "sindical"
                                        << "do socio" << 25;
        // A match works in both directions: here the query word begins with the keyword, and in
        // the next row the keyword begins with the query word.
        QTest::newRow("palavra começa pela chave") << "Mensalidades"
                                                   << ""
                                                   << "pagamento"
                                                   << "pagamentos" << 40;
        QTest::newRow("chave começa pela palavra") << "Mensalidades"
                                                   << ""
                                                   << "pagamento"
                                                   << "pag" << 40;
        // Two query words each find a keyword, 2 x 40 = 80. The count follows the words of the
        // query, not the number of keywords.
        QTest::newRow("cada palavra da consulta conta uma vez") << "Taxas do sócio"
                                                                << ""
                                                                << "taxa receber pagar pagamento"
                                                                << "receber pagamento" << 80;
        // "desenho" does begin with "de", but a query word of two letters is not compared with
        // keywords.
        QTest::newRow("palavra curta não casa chave") << "Gráfica"
                                                      << ""
                                                      << "desenho"
                                                      << "de" << 0;
        // The description is searched for the query as one phrase, so the short "da" does no harm
        // there. No keyword begins with "fastreport", which leaves 12.
        QTest::newRow("só a descrição") << "Modelos"
                                        << "Arquivos FastReport da entidade"
                                        << "modelos"
                                        << "fastreport da" << 12;
        QTest::newRow("nada") << "Modelos"
                              << "Arquivos"
                              << "modelos"
                              << "xyz" << 0;
    }
    void pontuar() {
        QFETCH(QString, titulo);
        QFETCH(QString, descricao);
        QFETCH(QString, palavras);
        QFETCH(QString, consulta);
        QFETCH(int, pontos);
        const TIntencao intencao =
            TIntencao::Nova(TDestino::dsDocumento, titulo, descricao, palavras);
        QCOMPARE(TIntencoes::Pontuar(intencao, consulta), pontos);
    }

    void ordenar_data() {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("primeiros"); // the first titles, in order
        // Rows name the first titles only; lower results may follow them. An empty list is
        // stricter and means that nothing at all may be found.
        QTest::newRow("proc") << Todas << "proc" << QStringList{"Procuração"};
        QTest::newRow("mensalidade") << Todas << "mensalidade" << QStringList{"Mensalidades"};
        QTest::newRow("maiúsculas") << Todas << "MENSALIDADE" << QStringList{"Mensalidades"};
        QTest::newRow("acentos") << Todas << "PROCURAÇÃO" << QStringList{"Procuração"};
        QTest::newRow("sem acento acha o acentuado")
            << Todas << "residencia" << QStringList{"Residência"};
        // "novo maria" is not in any title as a phrase, so the command is found through the
        // keyword "novo" and the name costs it nothing.
        QTest::newRow("comando com nome") << Todas << "novo Maria" << QStringList{"Novo sócio"};
        QTest::newRow("comando com nome e acento")
            << Todas << "mensalidade da Conceição" << QStringList{"Mensalidades"};
        // Equal scores keep catalogue order.
        QTest::newRow("empate") << Todas << "receber"
                                << QStringList{"Mensalidades", "Taxas do sócio"};
        QTest::newRow("relação") << Todas << "aniversario" << QStringList{"Aniversariantes do mês"};
        // The first title begins with the word, at least 45 + 25. Procuração has it only inside
        // "seguro-defeso", where no keyword begins with it, so its description gives 12.
        QTest::newRow("defeso") << Todas << "defeso"
                                << QStringList{"Defeso da cidade", "Procuração"};
        // A number matches no intent, so the ranking stays empty and leaves it to be read as a
        // person.
        QTest::newRow("CPF") << Todas << "123.456.789-00" << QStringList{};
        // An intent the user may not open is not found by its words either, because the ranking
        // works on the catalogue already filtered by permission.
        QTest::newRow("sem o módulo de mensalidades")
            << QStringList{"representados.ler", "documentos.gerar"} << "mensalidade"
            << QStringList{};
        QTest::newRow("recibo sem mensalidades")
            << QStringList{"documentos.gerar"} << "recibo" << QStringList{};
    }
    void ordenar() {
        QFETCH(QStringList, permissoes);
        QFETCH(QString, texto);
        QFETCH(QStringList, primeiros);
        const QList<TIntencao> ordem =
            IntencoesDe(QStringLiteral("operador"), permissoes).Ordenar(texto);
        // With no expected titles this asks for 0 of them and compares two empty lists, which
        // passes for any ranking. That is why the next check is needed.
        QCOMPARE(Titulos(ordem, int(primeiros.size())), primeiros);
        if (primeiros.isEmpty())
            QVERIFY(ordem.isEmpty());
        // Best first, and nothing that does not score.
        const QString consulta = FormaDeBusca(texto);
        for (int i = 0; i < ordem.size(); ++i) {
            QVERIFY(TIntencoes::Pontuar(ordem[i], consulta) > 0);
            // Comparing each entry with the one before it is enough to prove the whole order.
            // Equal scores are allowed.
            if (i > 0)
                QVERIFY(TIntencoes::Pontuar(ordem[i - 1], consulta) >=
                        TIntencoes::Pontuar(ordem[i], consulta));
        }
    }

    void ordenarVazio() {
        const TIntencoes intencoes = IntencoesDe(QStringLiteral("administrador"), Todas);
        // A null text and one of blanks alone both give the full catalogue in its own order, not
        // an empty result.
        for (const QString& texto : {QString(), QStringLiteral("   ")})
            QCOMPARE(Titulos(intencoes.Ordenar(texto)), Titulos(intencoes.Catalogo()));
    }

    // Without digits the text needs one to three words and no command in it, and a single word
    // needs at least four letters: "José" passes and "Ana" does not.
    void parecePessoa_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("pessoa");
        QTest::newRow("três palavras") << "Maria da Silva" << true;
        QTest::newRow("duas palavras") << "maria silva" << true;
        QTest::newRow("acentos e cedilha") << "Conceição Araújo" << true;
        QTest::newRow("uma palavra longa") << "José" << true;
        QTest::newRow("uma palavra de três letras") << "Ana" << false;
        QTest::newRow("duas letras") << "ab" << false;
        QTest::newRow("quatro palavras") << "Maria José da Silva" << false;
        QTest::newRow("novo") << "novo Maria" << false;
        QTest::newRow("mensalidade") << "mensalidade" << false;
        // Commands count here even inside a longer word, as "nova" in "renovado". TirarComandos()
        // is stricter and removes whole words only.
        QTest::newRow("comando dentro de palavra") << "renovado" << false;
        QTest::newRow("documento") << "documentos da Maria" << false;
        QTest::newRow("produção com acento") << "produção Maria" << false;
        // Three digits or more are enough by themselves, with or without points, and they outweigh
        // a command as in "novo 123". Two digits are too few.
        QTest::newRow("CPF com pontos") << "123.456" << true;
        QTest::newRow("dígitos vencem comandos") << "novo 123" << true;
        QTest::newRow("dois dígitos") << "12" << false;
        QTest::newRow("palavra com dígito") << "r2d2" << false;
        QTest::newRow("hífen") << "ana-maria" << false;
        QTest::newRow("letras soltas não contam") << "a b c" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void parecePessoa() {
        QFETCH(QString, texto);
        QFETCH(bool, pessoa);
        QCOMPARE(ParecePessoa(texto), pessoa);
    }

    // What is left keeps the case and accents as typed, since it goes on to be used as a name.
    void tirarComandos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("resto");
        QTest::newRow("novo cadastro") << "novo cadastro Maria"
                                       << "Maria";
        QTest::newRow("maiúsculas") << "NOVA Pessoa Ana"
                                    << "Ana";
        QTest::newRow("plurais") << "pessoas documentos processos atividades João"
                                 << "João";
        // Blanks and tabs at the ends go and those between words become one space. "de" stays,
        // because linking words are not commands.
        QTest::newRow("brancos") << "  documento \t de   João  "
                                 << "de João";
        // "novos" stays although "novo" is a command: a plural is removed only if it is listed,
        // like those in the row above.
        QTest::newRow("parte de palavra fica") << "Renovo novos Inovação"
                                               << "Renovo novos Inovação";
        // An accented letter has to count as part of the word; otherwise "novo" would be cut out
        // and a lone "ã" left over.
        QTest::newRow("letra acentuada colada") << "novoã"
                                                << "novoã";
        QTest::newRow("só comandos") << "cadastrar registrar incluir criar"
                                     << "";
        // "mensalidade" keeps a text from looking like a person in ParecePessoa(), but it is not
        // among the words removed here.
        QTest::newRow("mensalidade fica") << "mensalidade Maria"
                                          << "mensalidade Maria";
    }
    void tirarComandos() {
        QFETCH(QString, texto);
        QFETCH(QString, resto);
        QCOMPARE(TirarComandos(texto), resto);
    }

    void nomeNaBusca_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("intencao");
        QTest::addColumn<QString>("nome");
        QTest::newRow("mensalidade de Maria") << "mensalidade Maria"
                                              << "Mensalidades"
                                              << "Maria";
        // "receber" and "mensalidade" belong to the intent and "da" only links them to the name,
        // so all three go and the name keeps its case and accent.
        QTest::newRow("palavras da intenção e ligações") << "receber mensalidade da Maria José"
                                                         << "Mensalidades"
                                                         << "Maria José";
        // A CPF serves as the name and keeps its points and hyphen.
        QTest::newRow("CPF") << "mensalidade 123.456.789-00"
                             << "Mensalidades"
                             << "123.456.789-00";
        QTest::newRow("só a ação") << "mensalidade"
                                   << "Mensalidades"
                                   << "";
        QTest::newRow("novo sócio") << "novo sócio"
                                    << "Novo sócio"
                                    << "";
        // The "da" in the middle of the name stays; linking words are dropped in front of it, as
        // "para" is in the next row.
        QTest::newRow("novo com nome") << "novo Maria da Silva"
                                       << "Novo sócio"
                                       << "Maria da Silva";
        QTest::newRow("documento") << "procuração para João"
                                   << "Procuração"
                                   << "João";
        QTest::newRow("editar") << "editar cadastro de Ana"
                                << "Editar cadastro"
                                << "Ana";
        QTest::newRow("palavra do título") << "recibo Luzia"
                                           << "Recibo"
                                           << "Luzia";
        // The first "do" goes as a link before the name and the second stays. "do" also stands in
        // the title, but words that short are not taken as words of the intent.
        QTest::newRow("palavra curta do título fica no nome") << "taxa do Joaquim do Carmo"
                                                              << "Taxas do sócio"
                                                              << "Joaquim do Carmo";
    }
    void nomeNaBusca() {
        QFETCH(QString, texto);
        QFETCH(QString, intencao);
        QFETCH(QString, nome);
        // Uses the real catalogue, so the words taken out are those the user's intents carry. The
        // list is a local variable because the iterator points into it.
        const QList<TIntencao> catalogo =
            IntencoesDe(QStringLiteral("administrador"), Todas).Catalogo();
        const auto achada = std::find_if(catalogo.begin(), catalogo.end(),
                                         [&](const TIntencao& i) { return i.Titulo == intencao; });
        // Leaves the test if no intent has this title, before the iterator is used.
        QVERIFY(achada != catalogo.end());
        QCOMPARE(NomeNaBusca(texto, *achada), nome);
    }
};

// Nothing here draws, so a QCoreApplication is enough and no display platform is needed.
QTEST_GUILESS_MAIN(TTesteIntencoes)
#include "tIntencoes.moc"
