// The design service against the local backend: the list of the entity's and the official
// designs, storing with the version check, personalising, deleting, images and field data.

#include "backend/uLote.h"
#include "designer/uGraficaServico.h"
#include "tests/designer/uApoioGrafica.h"
#include "tests/records/uAmbienteServidor.h"

#include <QRegularExpression>
#include <QtTest>

#include <set>

namespace {

// Official designs live outside every tenant, so each test gives them ids of its own.
QString IdOficial(const QString& ANome) {
    // Eight characters of a new id make a clash with designs published by other tests or earlier
    // runs unlikely; they are visible to this test's tenant too.
    return ANome + QLatin1Char('_') + TLote::NovoId().left(8);
}

// The smallest design the tests need. Its fixed atualizadoEm is the version stamp that the
// conflict tests pass as the one they opened, so changing it here breaks them. elementosVerso is
// an empty array, not null, and listar counts that as having a back.
TJson Desenho(const QString& ANome, int AVersao, const char* ATipo = "carteirinha") {
    return TJson{{"nome", ANome.toStdString()},
                 {"tipo", ATipo},
                 {"versao", AVersao},
                 {"atualizadoEm", "2025-01-10T14:00:00.000"},
                 {"pagina", {{"larguraMm", 95}, {"alturaMm", 54}}},
                 {"elementosFrente", TJson::array()},
                 {"elementosVerso", TJson::array()}};
}

// Writes directly to the server under a path without a tenant, which the service itself is not
// asked to do here. The outer array is a batch with one operation. "set" replaces the whole
// document, so publishing an id again, as personalizar does, stands for a new official version.
void PublicarOficial(TAmbienteServidor& AAmbiente, const QString& AId, const TJson& ADados) {
    AAmbiente.Servidor.Gravar(TJson::array({{{"tipo", "set"},
                                             {"caminho", ("grafica_oficiais/" + AId).toStdString()},
                                             {"dados", ADados}}}));
}

// The rows of the list that belong to this test: its tenant's and its own official ones.
QList<TItemGrafica> Meus(const QList<TItemGrafica>& AItens, const std::set<QString>& AOficiais) {
    // The entries keep the order of the service's list, so the sort order can still be checked
    // after filtering. Own designs pass without a look at their id, as the tenant is new for each
    // test.
    QList<TItemGrafica> meus;
    for (const TItemGrafica& i : AItens)
        if (!i.Padrao || AOficiais.count(i.Id) != 0)
            meus << i;
    return meus;
}

// Turns the list into one string, so that a single comparison covers order, names and the three
// marks, and a failure shows the whole list at once.
QString Linhas(const QList<TItemGrafica>& AItens) {
    QStringList linhas;
    for (const TItemGrafica& i : AItens)
        linhas << QStringLiteral("%1%2%3%4")
                      .arg(i.Nome, i.Padrao ? QStringLiteral(" [padrão]") : QString(),
                           i.Personalizado ? QStringLiteral(" [cópia]") : QString(),
                           i.PadraoMudou ? QStringLiteral(" [mudou]") : QString());
    return linhas.join(QLatin1Char('|'));
}

// Runs the action and demands an error with the code "aborted" and exactly this message. The
// message matters because a failed version check and a second copy share the code. An exception of
// another type is not caught here and passes on to the caller.
void ExigirConflito(const std::function<void()>& AAcao, const QString& AMensagem) {
    try {
        AAcao();
        QFAIL("no conflict");
    } catch (const EZuviErro& erro) {
        QCOMPARE(erro.Codigo(), QStringLiteral("aborted"));
        QCOMPARE(erro.Mensagem(), AMensagem);
    }
}

} // namespace

// Every test creates its own server environment and a service on its session. Stored tenant
// documents are read back through the environment and not through the service, so a mistake in the
// service's reading cannot hide one in its writing.
class TTesteGraficaServico : public QObject {
    Q_OBJECT

private slots:
    // Own designs by name, then the official ones not replaced by a copy, by name; an entity
    // document that only shares an official id is hidden; a copy of an older version says so.
    void listar() {
        const QString cartao = IdOficial(QStringLiteral("cartao"));
        const QString ficha = IdOficial(QStringLiteral("ficha"));
        const QString documento = IdOficial(QStringLiteral("documento"));
        TJson copia = Desenho(QStringLiteral("Ficha (associação)"), 1, "fichaMatricula");
        // These two keys are what make a tenant document a copy. Its base version 1 against the
        // official version 2 published below gives the [mudou] mark.
        copia["baseOficialId"] = ficha.toStdString();
        copia["baseOficialVersao"] = 1;
        TAmbienteServidor ambiente(TJson::array(
            {Documento(QStringLiteral("templates_grafica/proprio"),
                       Desenho(QStringLiteral("carteira da Entidade"), 1)),
             Documento(QStringLiteral("templates_grafica/") + ficha, copia),
             Documento(QStringLiteral("templates_grafica/") + documento,
                       Desenho(QStringLiteral("Documento escondido"), 1, "documentoOficial")),
             Documento(QStringLiteral("templates_grafica/a_outro"),
                       Desenho(QStringLiteral("Álbum"), 1))}));
        PublicarOficial(ambiente, cartao, Desenho(QStringLiteral("Carteirinha padrão"), 1));
        PublicarOficial(ambiente, ficha,
                        Desenho(QStringLiteral("Ficha padrão"), 2, "fichaMatricula"));
        PublicarOficial(ambiente, documento,
                        Desenho(QStringLiteral("Documento padrão"), 1, "documentoOficial"));
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));

        const QList<TItemGrafica> itens = Meus(servico.Listar(), {cartao, ficha, documento});
        // Accents and capitals do not affect the order. Sorted by character code, "Ficha" would
        // come before "carteira", and "Álbum" would come last.
        QCOMPARE(Linhas(itens),
                 QStringLiteral("Álbum|carteira da Entidade|Ficha (associação) [cópia] [mudou]|"
                                "Carteirinha padrão [padrão]|Documento padrão [padrão]"));
        const TItemGrafica& copiaListada = itens[2];
        // The copy is listed under the official id itself, which is why Excluir(ficha) below
        // removes the copy and uncovers the official design.
        QCOMPARE(copiaListada.Id, ficha);
        QCOMPARE(copiaListada.Tipo, TTipoModelo::tmFicha);
        QVERIFY(copiaListada.TemVerso);
        QCOMPARE(copiaListada.Gravado, QStringLiteral("2025-01-10T14:00:00.000"));
        // The listed content is the stored JSON as text and keeps the keys that tie the copy to
        // its base.
        QCOMPARE(LerJson(copiaListada.Conteudo).at("baseOficialId"), TJson(ficha.toStdString()));
        QCOMPARE(itens[4].Tipo, TTipoModelo::tmOficial);

        // Deleting the copy brings the official design back.
        servico.Excluir(ficha);
        QCOMPARE(Linhas(Meus(servico.Listar(), {cartao, ficha, documento})),
                 QStringLiteral("Álbum|carteira da Entidade|Carteirinha padrão [padrão]|"
                                "Documento padrão [padrão]|Ficha padrão [padrão]"));
        // Checks the document itself, as a list showing the official design again could also come
        // from merely ignoring the copy.
        QVERIFY(ambiente.Ler(QStringLiteral("templates_grafica/") + ficha).is_null());
    }

    // A tenant without designs of its own still gets the official ones, and they do not count as
    // personalised.
    void semModelosProprios() {
        const QString cartao = IdOficial(QStringLiteral("cartao"));
        TAmbienteServidor ambiente;
        PublicarOficial(ambiente, cartao, Desenho(QStringLiteral("Carteirinha padrão"), 1));
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        const QList<TItemGrafica> itens = Meus(servico.Listar(), {cartao});
        QCOMPARE(itens.size(), 1);
        QVERIFY(itens.front().Padrao);
        QVERIFY(!itens.front().Personalizado);
    }

    // The first save wins; the second, from the version both opened, is a conflict; saving
    // over it replaces the document; a design someone deleted is a conflict too.
    void gravarComConflito() {
        TAmbienteServidor ambiente(TJson::array({Documento(QStringLiteral("templates_grafica/m1"),
                                                           Desenho(QStringLiteral("Cartão"), 1))}));
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        // The atualizadoEm that Desenho gives the stored document: the version both people have on
        // screen.
        const QString aberto = QStringLiteral("2025-01-10T14:00:00.000");
        auto versao = [](const QString& ANome, const QString& AMomento) {
            TJson d = Desenho(ANome, 1);
            d["atualizadoEm"] = AMomento.toStdString();
            // A float with a whole value. The check after the first save expects an integer, which
            // shows that numbers are normalised on writing, even under a key the service does not
            // know.
            d["zIndexQualquer"] = 3.0;
            return QString::fromStdString(d.dump());
        };

        // The stamp passed as opened equals the stored one, so the save goes through. From here on
        // the document carries 10:00 and the value in aberto is out of date.
        servico.Gravar(QStringLiteral("m1"),
                       versao(QStringLiteral("Primeiro"), "2025-02-01T10:00:00.000"), aberto,
                       false);
        TJson gravado = ambiente.Ler(QStringLiteral("templates_grafica/m1"));
        QCOMPARE(JsonTexto(gravado, "nome"), QStringLiteral("Primeiro"));
        QVERIFY(gravado.at("zIndexQualquer").is_number_integer());

        // The same opened stamp again, but the document has moved on to 10:00. The save must be
        // refused and the first one left untouched.
        ExigirConflito(
            [&] {
                servico.Gravar(QStringLiteral("m1"),
                               versao(QStringLiteral("Segundo"), "2025-02-01T10:05:00.000"), aberto,
                               false);
            },
            TGraficaServico::MensagemConflito);
        QCOMPARE(JsonTexto(ambiente.Ler(QStringLiteral("templates_grafica/m1")), "nome"),
                 QStringLiteral("Primeiro"));

        // Same content and same outdated stamp; only the last argument differs, and it makes the
        // save skip the version check.
        servico.Gravar(QStringLiteral("m1"),
                       versao(QStringLiteral("Segundo"), "2025-02-01T10:05:00.000"), aberto, true);
        QCOMPARE(JsonTexto(ambiente.Ler(QStringLiteral("templates_grafica/m1")), "nome"),
                 QStringLiteral("Segundo"));

        servico.Excluir(QStringLiteral("m1"));
        // The stamp given is the right one for the last save, so only the missing document can
        // cause the conflict. The save must not bring a deleted design back.
        ExigirConflito(
            [&] {
                servico.Gravar(QStringLiteral("m1"), versao(QStringLiteral("Terceiro"), "x"),
                               QStringLiteral("2025-02-01T10:05:00.000"), false);
            },
            TGraficaServico::MensagemConflito);
        QVERIFY(ambiente.Ler(QStringLiteral("templates_grafica/m1")).is_null());
    }

    // A save that lands between the check and the commit is caught by the commit itself.
    void gravarNoMeioDeOutra() {
        // Stored with the stamp that is passed as opened below, so the service's own check finds
        // nothing wrong and only the commit can refuse the save.
        TAmbienteServidor ambiente(TJson::array({Documento(QStringLiteral("templates_grafica/m1"),
                                                           Desenho(QStringLiteral("Cartão"), 1))}));
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        TJson outra = Desenho(QStringLiteral("Da outra pessoa"), 1);
        outra["atualizadoEm"] = "2025-03-01T08:00:00.000";
        // The server works with full paths, so the tenant's prefix is added here, whereas
        // ambiente.Ler takes the path inside the tenant.
        const QString caminho = ambiente.Tenant.Caminho(QStringLiteral("templates_grafica/m1"));
        // Registers the other person's write with the server beforehand; it is tied to this path
        // and takes effect during the save below.
        ambiente.Servidor.EscritaExterna(caminho, TJson::array({{{"tipo", "set"},
                                                                 {"caminho", caminho.toStdString()},
                                                                 {"dados", outra}}}));
        ExigirConflito(
            [&] {
                servico.Gravar(QStringLiteral("m1"),
                               QString::fromStdString(Desenho(QStringLiteral("Minha"), 1).dump()),
                               QStringLiteral("2025-01-10T14:00:00.000"), false);
            },
            TGraficaServico::MensagemConflito);
        QCOMPARE(JsonTexto(ambiente.Ler(QStringLiteral("templates_grafica/m1")), "nome"),
                 QStringLiteral("Da outra pessoa"));
    }

    // "[]" is valid JSON but not an object, and a design has to be one. The version check is
    // switched off by the last argument, so the refusal can only come from the content, and
    // nothing may be stored.
    void conteudoInvalido() {
        TAmbienteServidor ambiente;
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        QVERIFY_THROWS_EXCEPTION(
            EZuviErro, servico.Gravar(QStringLiteral("m1"), QStringLiteral("[]"), QString(), true));
        QVERIFY(ambiente.Ler(QStringLiteral("templates_grafica/m1")).is_null());
    }

    // The copy keeps the official id inside the tenant, normalised, as version 1 of the
    // entity's; a second copy of the same design (someone was faster) is refused.
    void personalizar() {
        const QString id = IdOficial(QStringLiteral("cartao"));
        TAmbienteServidor ambiente;
        PublicarOficial(ambiente, id,
                        LerJson(LerFixture(QStringLiteral("carteirinha_oficial.json"))));
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        // Taken before the copy exists and used again further down, where it plays the outdated
        // list of a second person.
        const QList<TItemGrafica> antes = Meus(servico.Listar(), {id});
        QCOMPARE(antes.size(), 1);
        servico.Personalizar(antes.front());

        const TJson copia = ambiente.Ler(QStringLiteral("templates_grafica/") + id);
        QCOMPARE(JsonTexto(copia, "entidadeId"), ambiente.Tenant.TenantId);
        QCOMPARE(JsonTexto(copia, "baseOficialId"), id);
        // The comparison treats 3 and 3.0 as equal, so the integer check on the next line is
        // needed to tell them apart.
        QCOMPARE(copia.at("baseOficialVersao"), TJson(3));
        QVERIFY(copia.at("baseOficialVersao").is_number_integer());
        // The copy starts its own count at 1, while the official version 3 lives on only in
        // baseOficialVersao.
        QCOMPARE(copia.at("versao"), TJson(1));
        const QString momento = JsonTexto(copia, "atualizadoEm");
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                    .match(momento)
                    .hasMatch());
        // Both stamps come from the same moment, so a new copy reads as created and not yet
        // changed.
        QCOMPARE(JsonTexto(copia, "criadoEm"), momento);
        // A key the designer does not know must survive the copying.
        QCOMPARE(copia.at("extraDoApp").at("revisao"), TJson(7));
        QCOMPARE(copia.at("elementosFrente").size(), size_t(4));

        // Still one entry for this id: the copy has taken the place of the official design instead
        // of being listed beside it.
        const QList<TItemGrafica> depois = Meus(servico.Listar(), {id});
        QCOMPARE(depois.size(), 1);
        QVERIFY(depois.front().Personalizado);
        QVERIFY(!depois.front().Padrao);
        QVERIFY(!depois.front().PadraoMudou);
        QCOMPARE(depois.front().Gravado, momento);

        // The refusal must leave the first copy as it is, including the changes its owners may
        // have made; the unchanged stamp shows that.
        ExigirConflito([&] { servico.Personalizar(antes.front()); },
                       TGraficaServico::MensagemJaPersonalizado);
        QCOMPARE(JsonTexto(ambiente.Ler(QStringLiteral("templates_grafica/") + id), "atualizadoEm"),
                 momento);

        // A newer official version marks the copy.
        TJson nova = LerJson(LerFixture(QStringLiteral("carteirinha_oficial.json")));
        // The copy was made from version 3, so publishing 4 under the same id is enough to set the
        // mark.
        nova["versao"] = 4;
        PublicarOficial(ambiente, id, nova);
        QVERIFY(Meus(servico.Listar(), {id}).front().PadraoMudou);
    }

    void enviarImagem_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fundo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("png de foto") << Colunas({Qt::red}) << false << "foto do sócio (1).png"
                                     << "image/png";
        // The length is given explicitly: four bytes plus " resto" make 10. The type has to come
        // from the bytes, since TipoDeImagem is not given the name.
        QTest::newRow("jpeg de fundo")
            << QByteArray("\xFF\xD8\xFF\xE0 resto", 10) << true << "fundo.jpg"
            << "image/jpeg";
        // A format that is not recognised is sent as PNG, whatever its extension says.
        QTest::newRow("gif vai como png") << QByteArray("GIF89a....") << false << "a.gif"
                                          << "image/png";
    }
    void enviarImagem() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fundo);
        QFETCH(QString, nome);
        QFETCH(QString, tipo);
        QCOMPARE(TGraficaServico::TipoDeImagem(bytes), tipo);
        TAmbienteServidor ambiente;
        // Drops the requests made while the environment was set up, so the search below sees only
        // those of this test.
        ambiente.Servidor.LimparRegistro();
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        const QString endereco = servico.EnviarImagem(bytes, nome, fundo);
        QVERIFY(endereco.startsWith(QStringLiteral("https://")));
        // Fetching through the returned address proves that it leads to the stored bytes, not just
        // that it looks like an address.
        const QList<QPair<QString, QByteArray>> lidas = servico.Imagens({endereco});
        QCOMPARE(lidas.size(), 1);
        QCOMPARE(lidas.front().second, bytes);

        const QString prefixo = ambiente.Tenant.Caminho(fundo ? QStringLiteral("grafica/fundos/")
                                                              : QStringLiteral("grafica/imagens/"));
        // The stored name is 17 digits, an underscore and the cleaned file name. The fixed parts
        // are escaped because characters such as the dot have a meaning of their own in the
        // pattern.
        const QString esperado = QRegularExpression::escape(prefixo) + QStringLiteral("\\d{17}_") +
                                 QRegularExpression::escape(TGraficaServico::NomeDeArquivo(nome));
        bool achou = false;
        bool comTipo = false;
        // The path may turn up in any request, so achou adds up over all of them. The type is
        // looked for only in requests to the storage object path, and the last of these decides.
        for (const TJson& pedido : ambiente.Servidor.Registro()) {
            const QString linha = QString::fromStdString(pedido.dump());
            achou = achou || linha.contains(QRegularExpression(esperado));
            if (JsonTexto(pedido, "caminho").startsWith(QLatin1String("/v1/storage/objeto")))
                comTipo = linha.contains(tipo);
        }
        QVERIFY2(achou, qPrintable(esperado));
        QVERIFY(comTipo);
    }

    // A character outside the accepted set becomes one underscore each: "ó" gives one, not one per
    // UTF-8 byte, and " (" gives two. Letters, digits, dot, hyphen and underscore stay, with their
    // case.
    void nomeDeArquivo() {
        QCOMPARE(TGraficaServico::NomeDeArquivo(QStringLiteral("foto do sócio (1).png")),
                 QStringLiteral("foto_do_s_cio__1_.png"));
        QCOMPARE(TGraficaServico::NomeDeArquivo(QStringLiteral("a-b_c.JPG")),
                 QStringLiteral("a-b_c.JPG"));
    }

    // One call mixes the accepted forms, a data address and bare base64, with a text that is no
    // image and an address that cannot be reached. The result has one entry per input in the same
    // order; a failure gives empty bytes and does not stop the others.
    void imagens() {
        TAmbienteServidor ambiente;
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        const QByteArray png = Colunas({Qt::red});
        const QList<QPair<QString, QByteArray>> lidas = servico.Imagens(
            {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()),
             QString::fromLatin1(png.toBase64()), QStringLiteral("texto qualquer"),
             QStringLiteral("https://127.0.0.1:1/nada.png")});
        QCOMPARE(lidas.size(), 4);
        QCOMPARE(lidas[0].second, png);
        QCOMPARE(lidas[1].second, png);
        QVERIFY(lidas[2].second.isEmpty());
        QVERIFY(lidas[3].second.isEmpty());
        // The first half of a pair is the text as it was asked for, so the caller can match even a
        // failed picture to its place.
        QCOMPARE(lidas[2].first, QStringLiteral("texto qualquer"));
    }

    // A member's field data, with the photo from its first stored key and the entity from
    // the settings; the example uses the entity too.
    void dadosDoSocio() {
        const QByteArray png = Colunas({Qt::red});
        TJson socio = LerJson(LerFixture(QStringLiteral("socio.json")));
        // Both photo keys are set here, so the result does not depend on what the fixture holds;
        // the picture can only come from fotoUrl.
        socio["fotoPerfil"] = "";
        socio["fotoUrl"] = ("data:image/png;base64," + png.toBase64()).toStdString();
        TJson entidade = LerJson(LerFixture(QStringLiteral("entidade.json")));
        // A different colour from the photo, so that mixing up photo and logo would be noticed.
        entidade["LOGO_URL"] =
            ("data:image/png;base64," + Colunas({Qt::blue}).toBase64()).toStdString();
        TAmbienteServidor ambiente(
            TJson::array({Documento(QStringLiteral("representados/s1"), socio),
                          Documento(QStringLiteral("settings/configuracoes"), entidade)}));
        TGraficaServico servico(ambiente.Sessao,
                                std::make_shared<TEntidadeServico>(ambiente.Sessao));
        const std::shared_ptr<IDadosGrafica> dados = servico.DoSocio(QStringLiteral("s1"));
        QCOMPARE(dados->Nome(), QStringLiteral("Ana Souza"));
        QCOMPARE(dados->Foto(), png);
        QCOMPARE(dados->Logo(), Colunas({Qt::blue}));
        QCOMPARE(dados->Preencher(QStringLiteral("{{entidade_nome}}, {{entidade_cidade}}")),
                 QStringLiteral("Associação de Teste, Bragança"));
        // The example has an invented member, but its {{cidade}} is filled from the entity's
        // settings.
        const std::shared_ptr<IDadosGrafica> exemplo = servico.Exemplo();
        QCOMPARE(exemplo->Preencher(QStringLiteral("{{nome}} de {{cidade}}")),
                 QStringLiteral("NOME COMPLETO DO ASSOCIADO de Bragança"));
        try {
            // An unknown member is an error and does not yield empty data, so a card cannot be
            // filled for nobody.
            servico.DoSocio(QStringLiteral("nao-existe"));
            QFAIL("no error");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Codigo(), QStringLiteral("not-found"));
            QCOMPARE(erro.Mensagem(), QStringLiteral("Sócio não encontrado."));
        }
    }
};

// As this class too is declared in a .cpp, its .moc has to be included after it.
QTEST_MAIN(TTesteGraficaServico)
#include "tGraficaServico.moc"
