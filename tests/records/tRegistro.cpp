/*
 * Tests the record forms and the editing of a record on top of them. A form is a catalogue of
 * typed fields; a field turns stored JSON into display text with Exibir, typed text into JSON with
 * ParaGravar, and judges typed text with Problema. TRegistro joins a form, an id and a JSON
 * document, takes edits through Definir and reports them as changes, as a merged result or as a
 * list of problems. The two real catalogues are checked against a data file, single fields through
 * tables, and TRegistro mainly with a small form built here.
 */
#include "records/uFormularios.h"
#include "records/uRegistro.h"

#include <QFile>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Indexed by the numeric value of the field type, so the order must follow the enum, and a new
// type needs its name here before Listar can print it.
const char* const NomesTipos[] = {"tcTexto",  "tcLongo", "tcData",    "tcOpcao",
                                  "tcNumero", "tcValor", "tcInteiro", "tcSenha"};

// Flattens a form into one tab-separated line per field, in catalogue order. The column order is
// the format of formularios.tsv, so a change here has to be made in that file too. No newline
// follows the last line, which is why Catalogos adds one between the two forms.
QString Listar(const QString& ANome, const IFormulario& AFormulario) {
    QStringList linhas;
    for (const TCampoRegistro* c : AFormulario.Campos()) {
        linhas << QStringList{ANome,
                              c->Aba(),
                              c->Grupo(),
                              c->Chave(),
                              c->Rotulo(),
                              QString::fromLatin1(NomesTipos[c->Tipo()]),
                              c->Mascara(),
                              c->Opcoes().join(QLatin1Char('|')),
                              QString::number(c->Colunas()),
                              QString::number(c->Filho()),
                              c->Maiusculas() ? QStringLiteral("sim") : QStringLiteral("nao")}
                      .join(QLatin1Char('\t'));
    }
    return linhas.join(QLatin1Char('\n'));
}

// A one-field-per-type catalogue for the round trips.
class TFormularioTeste final : public TFormulario {
public:
    // Montar is virtual, but the class is final, so the call from the constructor reaches the
    // version below. FRepetir is already set by then, because members are initialised before the
    // constructor body runs.
    explicit TFormularioTeste(bool ARepetir = false) : FRepetir(ARepetir) { Montar(); }
    QString Imagem() const override { return QStringLiteral("foto"); }

protected:
    // The order of these calls matters to the tests: Problemas() is expected to report nascimento
    // before celular, as they stand here.
    void Montar() override {
        NovaAba(QStringLiteral("Aba"));
        NovoGrupo(QStringLiteral("Grupo"));
        NovoCampo(QStringLiteral("nome"), QStringLiteral("Nome"), tcTexto);
        NovoCampo(QStringLiteral("nascimento"), QStringLiteral("Nascimento"), tcData);
        NovoCampo(QStringLiteral("celular"), QStringLiteral("Celular"), tcTexto).Com(MascaraFone);
        NovoCampo(QStringLiteral("obs"), QStringLiteral("Obs"), tcLongo);
        NovoCampo(QStringLiteral("senha"), QStringLiteral("Senha"), tcSenha);
        if (FRepetir)
            NovoCampo(QStringLiteral("nome"), QStringLiteral("Outro nome"), tcTexto);
    }

private:
    bool FRepetir;
};

// One immutable form is built on first use and shared by the records that ask for it, so no test
// can alter it for another.
std::shared_ptr<const IFormulario> Teste() {
    static const auto formulario = std::make_shared<const TFormularioTeste>();
    return formulario;
}

TJson Doc(const char* AJson) {
    return TJson::parse(AJson);
}

} // namespace

class TTesteRegistro : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares the two real catalogues, field by field, with the expected listing. Adding, moving
    // or relabelling a field in either form makes this fail until the data file is updated to
    // match.
    void Catalogos() {
        QFile arquivo(QStringLiteral(TARVELIM_DADOS_TESTE "/records/formularios.tsv"));
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QStringList esperado;
        // Lines starting with # are notes in the data file, and the blank check also drops the
        // empty piece that split leaves after a final newline.
        for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n')))
            if (!linha.isEmpty() && !linha.startsWith(QLatin1Char('#')))
                esperado << linha;
        const QStringList obtido =
            (Listar(QStringLiteral("socio"), TFormularioSocio()) + QLatin1Char('\n') +
             Listar(QStringLiteral("entidade"), TFormularioEntidade()))
                .split(QLatin1Char('\n'));
        // Walks the common part first, so a failure shows the first row that differs; comparing
        // sizes first would report just two numbers.
        for (qsizetype i = 0; i < qMin(esperado.size(), obtido.size()); ++i)
            QCOMPARE(obtido[i], esperado[i]);
        QCOMPARE(obtido.size(), esperado.size());
    }

    void CatalogoSocio() {
        const TFormularioSocio socio;
        QCOMPARE(socio.Abas(), (QStringList{"Matrícula", "Registro", "Atividade", "Benefícios",
                                            "Inclusão social"}));
        QCOMPARE(socio.Imagem(), QStringLiteral("fotoPerfil"));
        const TCampoRegistro* idade = socio.Campo(QStringLiteral("idadeC"));
        // Campo returns a pointer that is null for an unknown key, as the filhoG check below
        // expects, so it is tested before use.
        QVERIFY(idade);
        QCOMPARE(idade->Tipo(), tcNumero);
        QCOMPARE(idade->Filho(), 3);
        QVERIFY(!socio.Campo(QStringLiteral("filhoG")));
        const TCampoRegistro* uf = socio.Campo(QStringLiteral("uf"));
        // The uf field carries no option list and no upper-casing of its own; the list of states
        // comes separately from OpcoesUf(). The entity form differs: its UF field turns "pa" into
        // "PA" in the Entidade test.
        QVERIFY(uf->Opcoes().isEmpty() && !uf->Maiusculas());
        QCOMPARE(OpcoesUf().size(), 27);

        const TFormularioEntidade entidade;
        QCOMPARE(entidade.Imagem(), QStringLiteral("LOGO_URL"));
        QCOMPARE(entidade.Abas(),
                 (QStringList{"Identificação", "Contato e endereço", "Gestão", "Defeso"}));
    }

    // The second "nome" is added while the form is being built, so the exception leaves the
    // constructor and no form with an ambiguous key exists.
    void ChaveRepetida() { QVERIFY_THROWS_EXCEPTION(std::logic_error, TFormularioTeste(true)); }

    // A row holds two separate checks on one field: guardado must display as exibido, and digitado
    // must be stored as gravado. The typed text need not be the displayed one, so a row can pair
    // an old stored form with a different input.
    void IdaEVolta_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<bool>("maiusculas");
        QTest::addColumn<QString>("guardado"); // JSON of the stored value; empty for missing
        QTest::addColumn<QString>("exibido");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado"); // JSON of the value to store
        const QString cpf = MascaraCpf;
        QTest::newRow("data") << int(tcData) << MascaraData << false << R"("1980-07-15")"
                              << "15/07/1980"
                              << "15/07/1980"
                              << R"("1980-07-15")";
        // A stored time is cut off for display, and a date typed in ISO form is accepted as well
        // as dd/mm/yyyy.
        QTest::newRow("data com hora")
            << int(tcData) << MascaraData << false << R"("2025-03-05T10:00:00")"
            << "05/03/2025"
            << "2025-03-05"
            << R"("2025-03-05")";
        // Text that isn't a real date passes through unchanged both ways, so nothing the user
        // typed is lost. Reporting it is the job of Problema, not of the conversion.
        QTest::newRow("data invalida") << int(tcData) << MascaraData << false << R"("ontem")"
                                       << "ontem"
                                       << "31/02/1980"
                                       << R"("31/02/1980")";
        QTest::newRow("data vazia") << int(tcData) << MascaraData << false << ""
                                    << ""
                                    << ""
                                    << R"("")";
        // Display has a decimal comma, two decimals and no thousands separator, but typed input
        // may contain one: 1.234,50 is stored as the number 1234.5.
        QTest::newRow("valor") << int(tcValor) << "" << false << "1234.5"
                               << "1234,50"
                               << "1.234,50"
                               << "1234.5";
        QTest::newRow("valor com ponto decimal") << int(tcValor) << "" << false << "0.1"
                                                 << "0,10"
                                                 << "10.50"
                                                 << "10.5";
        // A whole amount is stored as 12, not 12.0, though it is shown with two decimals.
        QTest::newRow("valor inteiro") << int(tcValor) << "" << false << "12"
                                       << "12,00"
                                       << "12"
                                       << "12";
        // The dot rule is the one Currency applies to text: three digits after a lone dot make it
        // a thousands separator, so 1.234 becomes 1234.
        QTest::newRow("valor milhar sem virgula") << int(tcValor) << "" << false << "-3.25"
                                                  << "-3,25"
                                                  << "1.234"
                                                  << "1234";
        // An amount stored as a string is trimmed but not reformatted, hence 12,5 and not 12,50.
        // Typed text that can't be read as an amount is kept as a string.
        QTest::newRow("valor em texto") << int(tcValor) << "" << false << R"(" 12,5 ")"
                                        << "12,5"
                                        << "doze"
                                        << R"("doze")";
        QTest::newRow("numero") << int(tcNumero) << "" << false << "2.5"
                                << "2,5"
                                << "2,5"
                                << "2.5";
        // Unlike tcValor, this type adds no decimals, so 7 stays 7.
        QTest::newRow("numero inteiro") << int(tcNumero) << "" << false << "7"
                                        << "7"
                                        << "10"
                                        << "10";
        // A JSON null displays as nothing, and a cleared field is stored as an empty string, not
        // as zero.
        QTest::newRow("numero vazio") << int(tcNumero) << "" << false << "null"
                                      << ""
                                      << ""
                                      << R"("")";
        QTest::newRow("numero invalido") << int(tcNumero) << "" << false << R"("sete")"
                                         << "sete"
                                         << "x"
                                         << R"("x")";
        QTest::newRow("inteiro") << int(tcInteiro) << "" << false << "42"
                                 << "42"
                                 << " 42 "
                                 << "42";
        // Integer fields are the exception to keeping bad input: 4a becomes 0, where the tcNumero
        // row above keeps x as text.
        QTest::newRow("inteiro invalido") << int(tcInteiro) << "" << false << "1"
                                          << "1"
                                          << "4a"
                                          << "0";
        // The mask is applied to bare digits on display, but the typed punctuation is stored as it
        // came.
        QTest::newRow("mascara completa") << int(tcTexto) << cpf << false << R"("12345678901")"
                                          << "123.456.789-01"
                                          << "123.456.789-01"
                                          << R"("123.456.789-01")";
        // Four digits don't fill the mask, so they are shown bare instead of half formatted.
        QTest::newRow("mascara incompleta") << int(tcTexto) << cpf << false << R"("1234")"
                                            << "1234"
                                            << "1234"
                                            << R"("1234")";
        // Typed digits are not masked on the way to storage, so the same number may be stored with
        // or without punctuation.
        QTest::newRow("fone onze") << int(tcTexto) << MascaraFone << false << R"("91987654321")"
                                   << "(91) 98765-4321"
                                   << "91987654321"
                                   << R"("91987654321")";
        QTest::newRow("maiusculas") << int(tcTexto) << "" << true << R"("PA")"
                                    << "PA"
                                    << "pa"
                                    << R"("PA")";
        QTest::newRow("texto aparado") << int(tcTexto) << "" << false << R"("  Maria  ")"
                                       << "Maria"
                                       << "maria"
                                       << R"("maria")";
        // A text field shows a stored number with its JSON dot, not with a decimal comma, and
        // saves it back as a string.
        QTest::newRow("numero num texto") << int(tcTexto) << "" << false << "12.5"
                                          << "12.5"
                                          << "12.5"
                                          << R"("12.5")";
        QTest::newRow("logico num texto") << int(tcTexto) << "" << false << "true"
                                          << "true"
                                          << ""
                                          << R"("")";
        // Objects and arrays have no text form here and display as nothing, as the list row below
        // confirms for an option field.
        QTest::newRow("objeto") << int(tcTexto) << "" << false << R"({"a":1})"
                                << ""
                                << ""
                                << R"("")";
        QTest::newRow("lista") << int(tcOpcao) << "" << false << "[1]"
                               << ""
                               << "Sim"
                               << R"("Sim")";
        QTest::newRow("ausente") << int(tcTexto) << "" << false << ""
                                 << ""
                                 << "x"
                                 << R"("x")";
        // The three line-break styles become a plain \n, and the break at the end is trimmed. In
        // the raw strings \r and \n are JSON escapes that the parser decodes; in the typed column
        // they are real characters.
        QTest::newRow("longo") << int(tcLongo) << "" << false << R"("a\r\nb\rc\n")"
                               << "a\nb\nc"
                               << "a\r\nb"
                               << R"("a\nb")";
        // A stored password is not sent to the screen, so its field looks empty even when a value
        // exists.
        QTest::newRow("senha") << int(tcSenha) << "" << false << R"("segredo")"
                               << ""
                               << "nova senha"
                               << R"("nova senha")";
        QTest::newRow("opcao") << int(tcOpcao) << "" << false << R"(" Ativo ")"
                               << "Ativo"
                               << "Suspenso"
                               << R"("Suspenso")";
    }
    void IdaEVolta() {
        QFETCH(int, tipo);
        QFETCH(QString, mascara);
        QFETCH(bool, maiusculas);
        QFETCH(QString, guardado);
        QFETCH(QString, exibido);
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        // The field is built directly, without a form, so it has no option list and its behaviour
        // depends on type, mask and upper-casing.
        TCampoRegistro campo(QStringLiteral("Aba"), QStringLiteral("Grupo"), QStringLiteral("k"),
                             QStringLiteral("Campo"), static_cast<TTipoCampo>(tipo));
        campo.Com(mascara);
        if (maiusculas)
            campo.EmMaiusculas();
        // An empty guardado stands for a missing key and reaches Exibir as a null pointer; the row
        // holding the text null passes a real JSON null instead.
        const TJson valor = guardado.isEmpty() ? TJson() : TJson::parse(guardado.toStdString());
        QCOMPARE(campo.Exibir(guardado.isEmpty() ? nullptr : &valor), exibido);
        // Comparing the dumped JSON also checks the stored type: the number 12 and the string "12"
        // would differ here.
        QCOMPARE(QString::fromStdString(campo.ParaGravar(digitado).dump()), gravado);
    }

    // Lists typed texts with the message each should give, an empty one meaning no complaint. The
    // messages start with the label "Início", which the test slot gives to its field.
    void Problema_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        const QString reap = QStringLiteral(
            "Início: use só dia e mês, no formato dd/mm. Com ano, o REAP da ZUVI não reconhece.");
        const QString data = QStringLiteral("Início: use uma data válida, no formato dd/mm/aaaa.");
        const QString numeros = QStringLiteral("Início: confira a quantidade de números.");
        QTest::newRow("dia e mes") << int(tcTexto) << MascaraDiaMes << "15/03"
                                   << "";
        // No year is known for a day and month, so the leap day has to be accepted.
        QTest::newRow("29 de fevereiro") << int(tcTexto) << MascaraDiaMes << "29/02"
                                         << "";
        QTest::newRow("dia e mes com ano") << int(tcTexto) << MascaraDiaMes << "15/03/2024" << reap;
        QTest::newRow("dia e mes impossivel") << int(tcTexto) << MascaraDiaMes << "31/02" << reap;
        // The right digits aren't enough, since the slash is part of the required format.
        QTest::newRow("dia e mes sem barra") << int(tcTexto) << MascaraDiaMes << "1503" << reap;
        QTest::newRow("data") << int(tcData) << MascaraData << "15/07/1980"
                              << "";
        QTest::newRow("data impossivel") << int(tcData) << MascaraData << "31/02/1980" << data;
        // This is a real date, but day and month need two digits each.
        QTest::newRow("data curta") << int(tcData) << MascaraData << "1/2/1980" << data;
        // A text field with the date mask is checked like a date field, so the mask alone is
        // enough to bring in the date rules.
        QTest::newRow("data em texto") << int(tcTexto) << MascaraData << "01/02/1990"
                                       << "";
        QTest::newRow("data em texto errada")
            << int(tcTexto) << MascaraData << "01/13/1990" << data;
        QTest::newRow("fone dez") << int(tcTexto) << MascaraFone << "(91) 3234-5678"
                                  << "";
        // Ten and eleven digits both pass, with or without the punctuation of the mask.
        QTest::newRow("fone onze") << int(tcTexto) << MascaraFone << "91987654321"
                                   << "";
        QTest::newRow("fone curto") << int(tcTexto) << MascaraFone << "9123" << numeros;
        // The letter doesn't count as a digit, which leaves nine, so the message is the one about
        // quantity.
        QTest::newRow("fone com letra") << int(tcTexto) << MascaraFone << "91 3234-567a" << numeros;
        // Two digits would fall short of this mask in a text field, but the digit count is not
        // applied to an integer field.
        QTest::newRow("inteiro com mascara") << int(tcInteiro) << MascaraCpf << "12"
                                             << "";
        // Emptiness is no problem even with a mask; this check doesn't make a field mandatory.
        QTest::newRow("vazio") << int(tcData) << MascaraData << ""
                               << "";
        QTest::newRow("sem mascara") << int(tcTexto) << ""
                                     << "qualquer"
                                     << "";
    }
    void Problema() {
        QFETCH(int, tipo);
        QFETCH(QString, mascara);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        TCampoRegistro campo(QStringLiteral("Aba"), QStringLiteral("Grupo"), QStringLiteral("k"),
                             QStringLiteral("Início"), static_cast<TTipoCampo>(tipo));
        campo.Com(mascara);
        QCOMPARE(campo.Problema(texto), mensagem);
    }

    // A change is judged against the stored value, not by whether Definir was called, so undoing
    // an edit must leave the record unchanged.
    void DigitarEVoltar() {
        TRegistro r(Teste(), QStringLiteral("id1"),
                    Doc(R"({"nome":"Ana","obs":"linha 1\r\nlinha 2","extra":"  solto  "})"));
        QVERIFY(!r.Novo());
        // The key "extra" is not in the form, yet it can be read and is trimmed like a text field.
        QCOMPARE(r.Texto(QStringLiteral("extra")), QStringLiteral("solto"));
        r.Definir(QStringLiteral("nome"), QStringLiteral("Ana Maria"));
        QVERIFY(r.Mudou() && r.Alterou(QStringLiteral("nome")));
        QCOMPARE(r.Texto(QStringLiteral("nome")), QStringLiteral("Ana Maria"));
        r.Definir(QStringLiteral("nome"), QStringLiteral("Ana"));
        QVERIFY(!r.Mudou());
        // An untouched memo comes back from the editor in either line-break form.
        r.Definir(QStringLiteral("obs"), r.Texto(QStringLiteral("obs")));
        r.Definir(QStringLiteral("obs"), QStringLiteral("linha 1\r\nlinha 2"));
        // An empty password means "leave it alone", because the stored one is hidden and the
        // editor hands back an empty box.
        r.Definir(QStringLiteral("senha"), QString());
        QVERIFY(!r.Mudou());
        // With no edits the result is an empty object, not a JSON null.
        QCOMPARE(r.Alteracoes(), TJson::object());
    }

    void NovoRegistro() {
        TRegistro r(Teste(), QStringLiteral("novo"), TJson());
        QVERIFY(r.Novo());
        // The null document passed in is normalised to an empty object, so callers can look keys
        // up in it.
        QCOMPARE(r.Original(), TJson::object());
        r.Definir(QStringLiteral("nascimento"), QStringLiteral("15/07/1980"));
        r.Definir(QStringLiteral("cidade"), QStringLiteral("Belém"));
        // A new record sends its catalogue fields even when untouched, as empty strings, plus the
        // extra key "cidade". The password is left out until one is typed, as the next step shows.
        QCOMPARE(r.Alteracoes(), Doc(R"({"nome":"","nascimento":"1980-07-15","celular":"",
            "obs":"","cidade":"Belém"})"));
        r.Definir(QStringLiteral("senha"), QStringLiteral("s3gredo"));
        QCOMPARE(r.Alteracoes()["senha"], TJson("s3gredo"));
    }

    // Separates three views of an edited record: Alteracoes has just the edited keys, Resultado
    // the whole document with the edits merged in, and Original the document as it was loaded.
    void Existente() {
        TRegistro r(Teste(), QStringLiteral("id1"),
                    Doc(R"({"nome":"Ana","senha":"antiga","nascimento":"1980-07-15","x":1})"));
        // The stored password reads as empty here but must survive in Resultado below, so hiding
        // it can't erase it.
        QCOMPARE(r.Texto(QStringLiteral("senha")), QString());
        r.Definir(QStringLiteral("nome"), QStringLiteral("Bia"));
        r.Definir(QStringLiteral("outra"), QStringLiteral("livre"));
        QCOMPARE(r.Alteracoes(), Doc(R"({"nome":"Bia","outra":"livre"})"));
        // Changed keys move to the end; the stored secret is kept as it was.
        QCOMPARE(r.Resultado(), Doc(R"({"senha":"antiga","nascimento":"1980-07-15","x":1,
            "nome":"Bia","outra":"livre"})"));
        QCOMPARE(r.Original()["nome"], TJson("Ana"));
    }

    void Problemas() {
        TRegistro r(Teste(), QStringLiteral("id1"), Doc(R"({"celular":"123"})"));
        QVERIFY(r.Problemas().isEmpty()); // stored values are not checked
        r.Definir(QStringLiteral("celular"), QStringLiteral("9123"));
        r.Definir(QStringLiteral("nascimento"), QStringLiteral("31/02/1980"));
        // Problems follow the catalogue, not the order of typing: celular was set first, but
        // nascimento comes before it in the form.
        QCOMPARE(r.Problemas(),
                 (QStringList{"Nascimento: use uma data válida, no formato dd/mm/aaaa.",
                              "Celular: confira a quantidade de números."}));
        // A problem doesn't block the edit. The impossible date stays among the changes as typed,
        // so the caller has to look at Problemas() before saving.
        QCOMPARE(r.Alteracoes()["nascimento"], TJson("31/02/1980"));
    }

    // Tells replacing existing content from filling a gap. Blanks, null and a missing key all
    // count as a gap.
    void AlterouPreenchido_data() {
        QTest::addColumn<QString>("original");
        QTest::addColumn<bool>("preenchido");
        QTest::newRow("tinha valor") << R"({"cidade":"Belém"})" << true;
        QTest::newRow("vazio") << R"({"cidade":"  "})" << false;
        QTest::newRow("nulo") << R"({"cidade":null})" << false;
        QTest::newRow("ausente") << R"({})" << false;
    }
    void AlterouPreenchido() {
        QFETCH(QString, original);
        QFETCH(bool, preenchido);
        TRegistro r(std::make_shared<const TFormularioSocio>(), QStringLiteral("id1"),
                    TJson::parse(original.toStdString()));
        // The original value alone isn't enough; the answer stays false until the field is edited.
        QVERIFY(!r.AlterouPreenchido(QStringLiteral("cidade")));
        r.Definir(QStringLiteral("cidade"), QStringLiteral("Santarém"));
        QVERIFY(r.Alterou(QStringLiteral("cidade")));
        QCOMPARE(r.AlterouPreenchido(QStringLiteral("cidade")), preenchido);
    }

    // The picture is held as raw bytes beside the document, and the form's Imagem() names the key
    // it is saved under, "foto" in this form.
    void Imagem() {
        TRegistro r(Teste(), QStringLiteral("id1"),
                    Doc(R"({"foto":"data:image/jpeg;base64,AAA="})"), QByteArray("\0\0", 2));
        // The explicit length is needed because the bytes are zeros, and a length taken from the C
        // string would be 0.
        QCOMPARE(r.Imagem(), QByteArray("\0\0", 2));
        // The space after \xE0 ends the escape; without it the letters d, a, d would be read as
        // more hex digits. Four bytes plus the six of " dados" make 10.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0 dados", 10);
        r.TrocarImagem(jpeg);
        QCOMPARE(r.Imagem(), jpeg);
        // Replacing the picture counts as a change, and the bytes are written as a base64 data
        // URL.
        QCOMPARE(r.Alteracoes(), Doc(R"({"foto":"data:image/jpeg;base64,/9j/4CBkYWRvcw=="})"));
    }

    // Runs the entity form through a record. Dates in its text fields stay in dd/mm/yyyy when
    // saved, unlike tcData fields, which become ISO.
    void Entidade() {
        TRegistro r(std::make_shared<const TFormularioEntidade>(), QStringLiteral("configuracoes"),
                    Doc(R"({"FUNDADA":"01021990","INICIO":"15/03"})"));
        // The stored digits have no separators; the mask adds them for display without counting as
        // an edit.
        QCOMPARE(r.Texto(QStringLiteral("FUNDADA")), QStringLiteral("01/02/1990"));
        r.Definir(QStringLiteral("UF"), QStringLiteral("pa"));
        r.Definir(QStringLiteral("FUNDADA"), QStringLiteral("02/03/1991"));
        r.Definir(QStringLiteral("FIM"), QStringLiteral("15/06/2024"));
        // INICIO was not edited, so it is absent, while FIM is present with its year even though
        // the next check reports it.
        QCOMPARE(r.Alteracoes(), Doc(R"({"FUNDADA":"02/03/1991","UF":"PA","FIM":"15/06/2024"})"));
        QCOMPARE(r.Problemas(), QStringList{"Fim do defeso (dia/mês): use só dia e mês, no "
                                            "formato dd/mm. Com ano, o REAP da ZUVI não "
                                            "reconhece."});
    }
};

// No application object is created, so code under test can't depend on one being there.
QTEST_APPLESS_MAIN(TTesteRegistro)
#include "tRegistro.moc"
