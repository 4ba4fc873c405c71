// The properties panel: each row writes its key into the design through the editing state and
// reads it back; which rows show for what is selected; the buttons and events.

#include "designer/uGraficaEdicao.h"
#include "designer/uGraficaPropriedades.h"
#include "tests/designer/uApoioGrafica.h"
#include "ui/uCampos.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// painel_cartao.json: a 95 x 54 mm card with one element of most types; the front has a
// background picture, the back one of its own.

// A 210 x 297 mm form without a background picture.
const char* const CFicha = R"({"nome": "Ficha", "tipo": "fichaMatricula",
  "pagina": {"larguraMm": 210, "alturaMm": 297, "margemMm": 10},
  "elementosFrente": [], "elementosVerso": null})";

// A fresh editing state with a panel bound to it, built anew by each test below. A test selects
// with Selecionar, types with Digitar into a control found through Painel.Visual and compares the
// stored JSON through Valor; Definir works the other way and plants a value in the model for the
// panel to read. The AoMudar callback captures this, so a bench has to stay where it was built and
// must not be copied.
struct TBancada {
    // Just the exact name "ficha" picks the inline form. Other names load the card fixture, so a
    // misspelt document name in a data row would test the card.
    explicit TBancada(const QString& ADocumento)
        : Edicao(std::make_unique<TModeloGrafico>(
              QStringLiteral("m"), ADocumento == QLatin1String("ficha")
                                       ? QString::fromUtf8(CFicha)
                                       : LerFixture(QStringLiteral("painel_cartao.json")))),
          Painel(nullptr, Edicao) {
        // As the designer window does.
        Edicao.AoMudar = [this](TEdicao&) { Painel.Sincronizar(); };
        // The bench does not put the panel on screen, so it gets a size here; visiveis checks the
        // widths and positions of the rows laid out in it.
        Painel.resize(330, 700);
    }

    // Looks only at the face being edited, so an element of the other face is not found. The model
    // keeps ownership of the result. An unknown id gives null, which Selecionar passes on just as
    // digitarNumaLinha does on purpose to drop the selection.
    TElemento* Elemento(const QString& AId) {
        for (const auto& e : Edicao.Modelo().GetFace(Edicao.Face()))
            if (e->Id() == AId)
                return e.get();
        return nullptr;
    }

    // "sel:ID", "soma:ID" and "verso", separated by spaces.
    void Selecionar(const QString& AScript) {
        // The words act from left to right: "verso" has to come before ids of the back, because
        // Elemento searches the face current at that moment. A script without words leaves the
        // selection as it was.
        for (const QString& palavra : AScript.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList partes = palavra.split(QLatin1Char(':'));
            if (partes[0] == QLatin1String("verso"))
                Edicao.DefinirFace(TFace::fcVerso);
            else
                Edicao.Selecionar(Elemento(partes[1]), partes[0] == QLatin1String("soma"));
        }
    }

    // The object a path's first part names: "e" the selected element, "estilo" its style,
    // "pagina" the page, "fundo" the edited face's background.
    const TJson& Objeto(const QString& AParte) {
        // The reference points into the live model, not to a copy; that is what lets Definir write
        // through it.
        if (AParte == QLatin1String("pagina"))
            return *Edicao.Modelo().Pagina().Objeto();
        // Follows the face being edited, so the same path "fundo.fundoGiro" means the front in the
        // row "giro" and the back in "giro do verso".
        if (AParte == QLatin1String("fundo"))
            return *Edicao.Modelo().Fundo(Edicao.Face()).Objeto();
        // The paths "e" and "estilo" need a single selected element. There is no object to return
        // a reference to without one, so qFatal ends the whole program instead of failing one data
        // row.
        TElemento* e = Edicao.Unico();
        if (e == nullptr)
            qFatal("no element selected");
        // Whatever part name is left counts as the style. at() throws when the element has no
        // "estilo", so a style path needs an element that already has that object.
        return AParte == QLatin1String("e") ? e->Objeto() : e->Objeto().at("estilo");
    }

    // The stored JSON at "part.key"; "ausente" when absent.
    QString Valor(const QString& ACaminho) {
        // Just the first two parts are used, so a path reaches one key directly inside the chosen
        // object and cannot go deeper.
        const QStringList partes = ACaminho.split(QLatin1Char('.'));
        const TJson& objeto = Objeto(partes[0]);
        const auto it = objeto.find(partes[1].toStdString());
        // dump() gives JSON text, so expected strings carry their quotes, and a float with a whole
        // value would come out as "8.0". Expecting "8" or "-90" therefore also checks that whole
        // numbers are stored as integers.
        return it == objeto.end() ? QStringLiteral("ausente") : QString::fromStdString(it->dump());
    }

    // Puts a JSON value straight into the model, past the panel and the undo history; le calls
    // Registrar afterwards so that the panel catches up. The value must be valid JSON, as parse
    // throws otherwise: strings need inner quotes, and "null" stores a null under the key instead
    // of removing it.
    void Definir(const QString& ACaminho, const QString& AJson) {
        const QStringList partes = ACaminho.split(QLatin1Char('.'));
        // Objeto hands out a const reference because reading is its main use. The cast lets
        // operator[] create the key when it is absent.
        TJson& objeto = const_cast<TJson&>(Objeto(partes[0]));
        objeto[partes[1].toStdString()] = TJson::parse(AJson.toStdString());
    }

    // Painel receives a reference to Edicao, and members are built in declaration order and
    // destroyed in reverse. Edicao must stay first so that it exists before the panel and outlives
    // it.
    TEdicao Edicao;
    TPainelPropriedades Painel;
};

// Types into a row's control as the user does: a selector gets clicks on the listed options
// ("0,2"), an option field a choice, the other fields their text.
void Digitar(QWidget* AControle, const QString& ATexto) {
    // A null control fails this cast and the ones after it, and so ends in the qFatal below.
    if (auto* seletor = dynamic_cast<TSeletor*>(AControle)) {
        // Each index is one click, and a click toggles: "0,0" turns the first option on and off
        // again. toInt() gives 0 for text that is no number, so a typing error in a data row would
        // click the first option.
        for (const QString& indice : ATexto.split(QLatin1Char(','), Qt::SkipEmptyParts))
            seletor->Alternar(indice.toInt());
    } else if (auto* opcao = dynamic_cast<TCampoOpcao*>(AControle)) {
        opcao->Escolher(ATexto);
    } else if (auto* longo = dynamic_cast<TCampoLongo*>(AControle)) {
        // Replaces the whole text in one go, line breaks included, instead of adding to what the
        // memo held.
        longo->Memo()->setPlainText(ATexto);
    } else if (auto* campo = dynamic_cast<TCampo*>(AControle)) {
        // QLineEdit::setText emits textChanged but not textEdited. A field that listened only to
        // textEdited would miss this input, and the tests would see nothing written.
        campo->Edicao()->setText(ATexto);
    } else {
        qFatal("not an input control");
    }
}

// Finds the panel's item behind a control by comparing pointers. The tests need it because Texto
// and Gravar belong to the item, while Visual hands out the widget. The item stays owned by the
// panel, and a foreign control gives null, so callers first make sure that Visual found the row.
const TPropriedade* Linha(const TPainelPropriedades& APainel, const QWidget* AControle) {
    for (const auto& item : APainel.Itens())
        if (item->Controle() == AControle)
            return item.get();
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one and feeds each slot that has a twin ending in _data
// once per row of that twin. Since a bench lives no longer than one such run, no selection or undo
// history passes from one to the next.
class TTesteGraficaPropriedades : public QObject {
    Q_OBJECT

private slots:
    // Each row writes its key; invalid values are ignored, values above the row's range are
    // stored as its maximum, and a written value makes one undo step.
    void grava_data() {
        // The columns must be declared in the order in which the helper below streams its values,
        // and under the names that grava fetches.
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("selecao");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("esperado");
        // Takes plain literals to keep the table readable. The document comes last so that it can
        // default to the card; only the landscape rows name another one.
        auto linha = [](const char* ANome, const char* ASelecao, const char* ALinha,
                        const char* ADigitado, const char* ACaminho, const char* AEsperado,
                        const char* ADocumento = "cartao") {
            QTest::newRow(ANome) << ADocumento << ASelecao << QString::fromUtf8(ALinha)
                                 << QString::fromUtf8(ADigitado) << ACaminho
                                 << QString::fromUtf8(AEsperado);
        };
        // Element box, in mm of the page; "." and "," are both the decimal point.
        linha("esquerda com ponto", "sel:t", "Esquerda (mm)", "9.5", "e.x", "0.1");
        // Positions are stored as fractions of the page: 9.5 / 95 = 0.1. That is the value the
        // element already has, so the comma and the three-decimal forms must be understood and
        // still leave no undo step.
        linha("esquerda com vírgula", "sel:t", "Esquerda (mm)", "9,5", "e.x", "0.1");
        linha("esquerda com três decimais", "sel:t", "Esquerda (mm)", "9.500", "e.x", "0.1");
        // The element is 0.2 wide, so its left edge can go no further than 1 - 0.2 = 0.8, although
        // 90 / 95 would be about 0.95.
        linha("esquerda até a borda", "sel:t", "Esquerda (mm)", "90", "e.x", "0.8");
        // Negative and non-numeric input leaves the stored 0.1 alone; it is not clamped to 0.
        linha("esquerda negativa", "sel:t", "Esquerda (mm)", "-1", "e.x", "0.1");
        linha("esquerda não numérica", "sel:t", "Esquerda (mm)", "abc", "e.x", "0.1");
        linha("topo", "sel:t", "Topo (mm)", "5.4", "e.y", "0.1");
        linha("largura", "sel:t", "Largura (mm)", "19", "e.largura", "0.2");
        // The width is limited by the current position: 1 - 0.1 = 0.9. The height row below
        // follows the same rule with the top edge at 0.1.
        linha("largura até a borda", "sel:t", "Largura (mm)", "200", "e.largura", "0.9");
        linha("altura abaixo do mínimo", "sel:t", "Altura (mm)", "0.05", "e.altura", "0.1");
        linha("altura até a borda", "sel:t", "Altura (mm)", "54", "e.altura", "0.9");
        // Text.
        linha("texto", "sel:t", "Texto", "Linha 1\nLinha 2", "e.conteudo", "\"Linha 1\\nLinha 2\"");
        linha("título do campo", "sel:c", "Título do campo", "Sócio", "e.tituloCampo", "\"Sócio\"");
        linha("fonte", "sel:t", "Fonte", "Arial", "estilo.fontFamily", "\"Arial\"");
        linha("tamanho de campo", "sel:c", "Tamanho", "30", "estilo.fontSize", "12");
        // The upper limit depends on the kind of element: the same 30 becomes 22 for a text and 12
        // for a field, as the row above shows.
        linha("tamanho de texto", "sel:t", "Tamanho", "30", "estilo.fontSize", "22");
        linha("tamanho fracionário", "sel:t", "Tamanho", "10.5", "estilo.fontSize", "10.5");
        linha("tamanho pequeno demais", "sel:t", "Tamanho", "5", "estilo.fontSize", "10");
        linha("negrito", "sel:t", "", "0", "estilo.bold", "true");
        // Two clicks, on the first and the third option, write two different keys, yet grava still
        // demands a single undo step for both.
        linha("sublinhado", "sel:t", "", "0,2", "estilo.underline", "true");
        // Turning the mark off stores false; the key is not removed.
        linha("negrito ligado e desligado", "sel:t", "", "0,0", "estilo.bold", "false");
        linha("cor", "sel:t", "Cor", "#ff0000", "estilo.color", "\"#FF0000\"");
        // The colour is brought to one form, with a leading # and capital letters, whichever way
        // it was typed.
        linha("cor sem #", "sel:t", "Cor", "00ff00", "estilo.color", "\"#00FF00\"");
        linha("cor vazia", "sel:t", "Cor", "", "estilo.color", "\"transparent\"");
        linha("cor inválida", "sel:t", "Cor", "#zz", "estilo.color", "ausente");
        linha("tamanho do título", "sel:c", "Tamanho do título", "20", "estilo.tituloFontSize",
              "12");
        linha("título em negrito", "sel:c", "Letra do título", "0", "estilo.tituloBold", "true");
        linha("alinhamento", "sel:t", "Alinhamento", "3", "estilo.align", "\"justify\"");
        linha("na altura", "sel:t", "Na altura", "0", "estilo.verticalAlign", "\"top\"");
        // The three options of this row stand for -90, 0 and 90 degrees in that order.
        linha("subindo", "sel:t", "Direção", "0", "estilo.rotacaoGraus", "-90");
        linha("descendo", "sel:t", "Direção", "2", "estilo.rotacaoGraus", "90");
        linha("entre linhas", "sel:t", "Entre linhas (x)", "1.5", "estilo.lineHeight", "1.5");
        linha("entre letras", "sel:t", "Entre letras (pt)", "2", "estilo.letterSpacing", "2");
        // 300 is the row's maximum, so 400 is stored as 300.
        linha("recuo", "sel:t", "Recuo da 1ª linha", "400", "estilo.firstLineIndent", "300");
        linha("após o parágrafo", "sel:t", "Após o parágrafo", "6", "estilo.paragraphSpacing", "6");
        // Appearance.
        linha("ajuste da imagem", "sel:i", "Ajuste da imagem", "1", "estilo.ajusteImagem",
              "\"cobrir\"");
        linha("fundo", "sel:r", "Fundo", "#00ff00", "estilo.background", "\"#00FF00\"");
        linha("cor da borda", "sel:r", "Cor da borda", "#123456", "estilo.borderColor",
              "\"#123456\"");
        linha("cor da linha vazia", "sel:l", "Cor da linha", "", "estilo.borderColor",
              "\"transparent\"");
        linha("cor da linha", "sel:l", "Cor da linha", "#112233", "estilo.borderColor",
              "\"#112233\"");
        linha("espessura", "sel:l", "Espessura (pt)", "3", "estilo.borderWidth", "3");
        linha("cantos: o geral", "sel:r", "Cantos arredondados (pt)", "8", "estilo.borderRadius",
              "8");
        // The general radius is written to the single corners as well. With only borderRadius
        // changed, a corner holding a value of its own would keep its old shape.
        linha("cantos: um canto", "sel:r", "Cantos arredondados (pt)", "8",
              "estilo.borderRadiusTopLeft", "8");
        linha("cantos: outro canto", "sel:r", "Cantos arredondados (pt)", "8",
              "estilo.borderRadiusBottomRight", "8");
        linha("alto, esquerda", "sel:r", "Alto, esquerda", "4", "estilo.borderRadiusTopLeft", "4");
        linha("alto, direita", "sel:r", "Alto, direita", "4", "estilo.borderRadiusTopRight", "4");
        linha("baixo, esquerda", "sel:r", "Baixo, esquerda", "4", "estilo.borderRadiusBottomLeft",
              "4");
        linha("baixo, direita", "sel:r", "Baixo, direita", "4", "estilo.borderRadiusBottomRight",
              "4");
        // Zero is refused instead of stored, so the key stays absent; 150 in the next row is cut
        // to 100 % and stored as 1.
        linha("opacidade zero", "sel:r", "Opacidade (%)", "0", "estilo.opacity", "ausente");
        linha("opacidade 150", "sel:r", "Opacidade (%)", "150", "estilo.opacity", "1");
        linha("opacidade 50", "sel:r", "Opacidade (%)", "50", "estilo.opacity", "0.5");
        // Page.
        linha("largura da página", "", "Largura da página (mm)", "100", "pagina.larguraMm", "100");
        linha("largura da página demais", "", "Largura da página (mm)", "500", "pagina.larguraMm",
              "420");
        linha("altura da página", "", "Altura da página (mm)", "60.5", "pagina.alturaMm", "60.5");
        // Choosing landscape swaps the two sides of the 210 x 297 form. It takes two rows to
        // check, since a data row looks at one key.
        linha("paisagem: largura", "", "Orientação", "1", "pagina.larguraMm", "297", "ficha");
        linha("paisagem: altura", "", "Orientação", "1", "pagina.alturaMm", "210", "ficha");
        linha("cor da página", "", "Cor da página", "#eeeeee", "pagina.corFundo", "\"#EEEEEE\"");
        // The trailing blank is part of the title. It tells this page row from the element's "Topo
        // (mm)"; "Opacidade (%) " further down is told from the element's opacity in the same way.
        linha("topo na folha", "", "Topo (mm) ", "5", "pagina.margemMm", "5");
        // The card has to fit on the height of an A4 sheet: 297 - 54 = 243 mm is the largest top
        // margin.
        linha("topo na folha demais", "", "Topo (mm) ", "260", "pagina.margemMm", "243");
        // Two faces of 95 mm leave 210 - 190 = 20 mm of the A4 width to share between left margin,
        // gap and right margin. A left margin of 20 uses all of it, so the next two rows expect 0
        // for the others.
        linha("esquerda na folha", "", "Esquerda ", "20", "pagina.margemEsquerdaMm", "20");
        linha("esquerda na folha: entre", "", "Esquerda ", "20", "pagina.espacamentoFacesMm", "0");
        linha("esquerda na folha: direita", "", "Esquerda ", "20", "pagina.margemDireitaMm", "0");
        linha("entre faces", "", "Entre faces", "10", "pagina.espacamentoFacesMm", "10");
        // The left margin of the card is 2 mm, so a gap of 10 leaves 20 - 2 - 10 = 8 on the right.
        // For the same reason the row below caps the gap at 18.
        linha("entre faces: direita", "", "Entre faces", "10", "pagina.margemDireitaMm", "8");
        linha("entre faces demais", "", "Entre faces", "30", "pagina.espacamentoFacesMm", "18");
        // The edited face's background.
        linha("ajuste do fundo", "", "Ajuste", "2", "fundo.fundoAjuste", "\"esticar\"");
        linha("opacidade do fundo", "", "Opacidade (%) ", "50", "fundo.fundoOpacidade", "0.5");
        // 4 % lies below the lowest opacity accepted, so nothing is written and the key stays
        // absent.
        linha("opacidade do fundo baixa", "", "Opacidade (%) ", "4", "fundo.fundoOpacidade",
              "ausente");
        // Percentages are stored as factors, 250 as 2.5. The offsets below work alike and stop at
        // 100 %, which is why 150 ends as 1.
        linha("tamanho do fundo", "", "Tamanho (%)", "250", "fundo.fundoEscala", "2.5");
        linha("para o lado", "", "Para o lado (%)", "-20", "fundo.fundoDeslocX", "-0.2");
        linha("para baixo demais", "", "Para baixo (%)", "150", "fundo.fundoDeslocY", "1");
        linha("giro", "", "Giro (graus)", "-90", "fundo.fundoGiro", "-90");
        // The second option mirrors through fundoEspelharV; the first belongs to fundoEspelharH,
        // as the last row of le_data shows.
        linha("espelhar", "", "Espelhar", "1", "fundo.fundoEspelharV", "true");
        linha("giro do verso", "verso", "Giro (graus)", "45", "fundo.fundoGiro", "45");
    }
    void grava() {
        QFETCH(QString, documento);
        QFETCH(QString, selecao);
        QFETCH(QString, linha);
        QFETCH(QString, digitado);
        QFETCH(QString, caminho);
        QFETCH(QString, esperado);
        TBancada bancada(documento);
        bancada.Selecionar(selecao);
        // Read before typing, as it serves twice: to tell whether the row should change anything,
        // and as the value that undoing must bring back.
        const QString antes = bancada.Valor(caminho);
        QWidget* controle = bancada.Painel.Visual(linha);
        QVERIFY2(controle != nullptr, qPrintable(linha));
        Digitar(controle, digitado);
        QCOMPARE(bancada.Valor(caminho), esperado);
        // A refused value, or one equal to the stored one, must not leave an undo step that does
        // nothing when the user steps back.
        QCOMPARE(bancada.Edicao.Posicao(), antes == esperado ? 0 : 1);
        // Nothing was recorded in this case, so there is no step to undo.
        if (antes == esperado)
            return;
        // The row's writing is undone in one step.
        bancada.Edicao.Desfazer();
        // A key that was absent before must be absent again, not left behind with a null or a
        // default.
        QCOMPARE(bancada.Valor(caminho), antes);
    }

    // Each row reads its key back: what the model holds is what the control shows.
    void le_data() {
        QTest::addColumn<QString>("selecao");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("mostrado");
        auto linha = [](const char* ANome, const char* ASelecao, const char* ACaminho,
                        const char* AValor, const char* ALinha, const char* AMostrado) {
            QTest::newRow(ANome) << ASelecao << ACaminho << QString::fromUtf8(AValor)
                                 << QString::fromUtf8(ALinha) << QString::fromUtf8(AMostrado);
        };
        // 0.25 x 95 mm = 23.75, shown with a decimal comma although typing accepts both signs.
        linha("esquerda", "sel:t", "e.x", "0.25", "Esquerda (mm)", "23,75");
        linha("altura", "sel:t", "e.altura", "0.5", "Altura (mm)", "27");
        linha("texto com CR LF", "sel:t", "e.conteudo", "\"a\\r\\nb\"", "Texto", "a\nb");
        linha("título do campo", "sel:c", "e.tituloCampo", "\"Nome\"", "Título do campo", "Nome");
        linha("fonte padrão", "sel:t", "estilo.fontFamily", "null", "Fonte", "Roboto");
        linha("tamanho", "sel:t", "estilo.fontSize", "9.5", "Tamanho", "9,5");
        // A selector's text has one digit per option, 1 for a chosen one; "001" is the third
        // option alone.
        linha("marcas", "sel:t", "estilo.underline", "true", "", "001");
        // The name is matched without regard to case: this spelling must show the same as the
        // lower-case one in "fundo transparente".
        linha("cor transparente", "sel:t", "estilo.color", "\"TRANSPARENT\"", "Cor", "");
        linha("cor padrão", "sel:t", "estilo.color", "null", "Cor", "#000000");
        linha("alinhamento", "sel:t", "estilo.align", "\"right\"", "Alinhamento", "0010");
        // A value outside the known ones selects no option, where a null would select a default as
        // in the row below.
        linha("alinhamento desconhecido", "sel:t", "estilo.align", "\"meio\"", "Alinhamento",
              "0000");
        linha("na altura padrão", "sel:t", "estilo.verticalAlign", "null", "Na altura", "010");
        // Only the sign of the angle counts for the display, so -45 and 30 show as the options
        // that write -90 and 90.
        linha("giro negativo", "sel:t", "estilo.rotacaoGraus", "-45", "Direção", "100");
        linha("giro zero", "sel:t", "estilo.rotacaoGraus", "0", "Direção", "010");
        linha("giro positivo", "sel:t", "estilo.rotacaoGraus", "30", "Direção", "001");
        linha("fundo transparente", "sel:r", "estilo.background", "\"transparent\"", "Fundo", "");
        // A corner without a key of its own shows the general radius.
        linha("canto pelo geral", "sel:r", "estilo.borderRadius", "5", "Baixo, direita", "5");
        linha("canto próprio", "sel:r", "estilo.borderRadiusTopLeft", "2", "Alto, esquerda", "2");
        linha("opacidade", "sel:r", "estilo.opacity", "0.35", "Opacidade (%)", "35");
        linha("ajuste da imagem padrão", "sel:i", "estilo.ajusteImagem", "null", "Ajuste da imagem",
              "100");
        // Reading has a limit of its own, 1000, apart from the 420 that limits typing.
        linha("largura da página limitada", "", "pagina.larguraMm", "5000",
              "Largura da página (mm)", "1000");
        // The orientation is not a stored key but follows from the sides: with a width of 95, a
        // height of 100 is portrait and 50 is landscape.
        linha("retrato", "", "pagina.alturaMm", "100", "Orientação", "10");
        linha("paisagem", "", "pagina.alturaMm", "50", "Orientação", "01");
        // The gap shown is what the margins leave over: 210 - 190 - 2 - 10 = 8.
        linha("entre faces", "", "pagina.margemDireitaMm", "10", "Entre faces", "8");
        linha("fundo padrão", "", "fundo.fundoAjuste", "null", "Ajuste", "100");
        linha("escala do fundo", "", "fundo.fundoEscala", "0.5", "Tamanho (%)", "50");
        linha("espelhar", "", "fundo.fundoEspelharH", "true", "Espelhar", "10");
    }
    void le() {
        QFETCH(QString, selecao);
        QFETCH(QString, caminho);
        QFETCH(QString, valor);
        QFETCH(QString, linha);
        QFETCH(QString, mostrado);
        TBancada bancada(QStringLiteral("cartao"));
        bancada.Selecionar(selecao);
        bancada.Definir(caminho, valor);
        // Definir went past the editing state, so this call is what leads to the panel being
        // refreshed; without it the control would still show the old value.
        bancada.Edicao.Registrar();
        const QWidget* controle = bancada.Painel.Visual(linha);
        QVERIFY2(controle != nullptr, qPrintable(linha));
        // Texto gives any kind of control as one string, so the same comparison serves fields,
        // colours and selectors.
        QCOMPARE(Linha(bancada.Painel, controle)->Texto(), mostrado);
    }

    // The heading and which rows show for what is selected.
    void visiveis_data() {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("selecao");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QStringList>("mostradas");
        QTest::addColumn<QStringList>("escondidas");
        QTest::newRow("página do cartão")
            << "cartao"
            << ""
            << "Página"
            << QStringList{"Largura da página (mm)",
                           "Orientação",
                           "Posição na folha A4",
                           "Entre faces",
                           "Escolher imagem",
                           "Tirar imagem",
                           "Ajuste",
                           "Espelhar"}
            << QStringList{"Duplicar", "Esquerda (mm)", "Texto", "Fundo"};
        // The form has no place on an A4 sheet to set, and without a background picture the rows
        // that adjust one are hidden as well, while the button to choose one stays.
        QTest::newRow("página da ficha")
            << "ficha"
            << ""
            << "Página" << QStringList{"Largura da página (mm)", "Cor da página", "Escolher imagem"}
            << QStringList{"Posição na folha A4", "Topo (mm) ", "Tirar imagem", "Ajuste"};
        QTest::newRow("verso com imagem própria")
            << "cartao"
            << "verso"
            << "Página" << QStringList{"Tirar imagem", "Giro (graus)"} << QStringList{};
        QTest::newRow("texto") << "cartao"
                               << "sel:t"
                               << "Texto" << QStringList{"Duplicar",     "Esquerda (mm)",
                                                         "Texto",        "Fonte",
                                                         "Direção",      "Fundo",
                                                         "Cor da borda", "Cantos arredondados (pt)",
                                                         "Opacidade (%)"}
                               << QStringList{"Trocar campo",      "Título do campo",
                                              "Tamanho do título", "Largura da página (mm)",
                                              "Cor da linha",      "Escolher imagem"};
        QTest::newRow("campo suspenso")
            << "cartao"
            << "sel:c"
            << "Campo: Nome completo"
            << QStringList{"Trocar campo", "Título do campo", "Tamanho do título",
                           "Letra do título", "Alinhamento"}
            << QStringList{"Texto", "Direção"};
        // With two elements only actions that make sense for a group remain. Rows that edit a
        // single value go, and so does a heading such as "Aparência" whose rows are all hidden.
        QTest::newRow("dois") << "cartao"
                              << "sel:t soma:r"
                              << "2 elementos"
                              << QStringList{"Duplicar", "Excluir", "Trazer à frente",
                                             "Levar para trás"}
                              << QStringList{"Esquerda (mm)", "Aparência",
                                             "Largura da página (mm)"};
        QTest::newRow("linha") << "cartao"
                               << "sel:l"
                               << "Linha"
                               << QStringList{"Cor da linha", "Espessura (pt)", "Aparência"}
                               << QStringList{"Fundo", "Cor da borda", "Cantos arredondados (pt)",
                                              "Letra"};
        QTest::newRow("foto") << "cartao"
                              << "sel:f"
                              << "Foto do sócio" << QStringList{"Cor da borda", "Alto, direita"}
                              << QStringList{"Fundo", "Trocar imagem"};
        QTest::newRow("imagem") << "cartao"
                                << "sel:i"
                                << "Imagem"
                                << QStringList{"Trocar imagem", "Ajuste da imagem", "Fundo"}
                                << QStringList{"Fonte", "Ajuste"};
    }
    void visiveis() {
        QFETCH(QString, documento);
        QFETCH(QString, selecao);
        QFETCH(QString, titulo);
        QFETCH(QStringList, mostradas);
        QFETCH(QStringList, escondidas);
        TBancada bancada(documento);
        bancada.Selecionar(selecao);
        QCOMPARE(bancada.Painel.Titulo(), titulo);
        for (const QString& linha : mostradas) {
            const QWidget* controle = bancada.Painel.Visual(linha);
            QVERIFY2(controle != nullptr, qPrintable(linha));
            // isHidden tells whether the row itself was hidden. isVisible would be false for all
            // rows here, because the panel they sit in is not on screen.
            QVERIFY2(!controle->isHidden() && controle->width() > 0, qPrintable(linha));
        }
        for (const QString& linha : escondidas)
            QVERIFY2(bancada.Painel.Visual(linha) == nullptr, qPrintable(linha));
        // Hidden rows take no space and shown ones do not overlap.
        QList<QRect> caixas;
        // Goes through all items of the panel, not just the titles named in the data row, so a
        // newly added row is checked too.
        for (const auto& item : bancada.Painel.Itens()) {
            if (item->Controle()->isHidden())
                continue;
            // Rectangles that merely touch do not intersect, so rows may follow one another
            // without a gap.
            for (const QRect& outra : caixas)
                QVERIFY(!outra.intersects(item->Controle()->geometry()));
            caixas << item->Controle()->geometry();
        }
    }

    // Typing in one row is one undo step; another row starts another; the row being typed in
    // keeps what the user typed while the others follow the design.
    void digitarNumaLinha() {
        TBancada bancada(QStringLiteral("cartao"));
        bancada.Selecionar(QStringLiteral("sel:t"));
        auto* esquerda =
            static_cast<TCampo*>(bancada.Painel.Visual(QStringLiteral("Esquerda (mm)")));
        auto* largura = static_cast<TCampo*>(bancada.Painel.Visual(QStringLiteral("Largura (mm)")));
        // The first write stores 4 / 95; the second replaces it within the same undo step, so one
        // step back later returns to the value from before both.
        Digitar(esquerda, QStringLiteral("4"));
        Digitar(esquerda, QStringLiteral("47."));
        // The number is still unfinished. Rewriting the field as "47" at this point would take
        // away the separator the user has just typed.
        QCOMPARE(esquerda->Edicao()->text(), QStringLiteral("47."));
        // 47 / 95 = 0.4947368..., stored rounded to six decimals.
        QCOMPARE(bancada.Valor(QStringLiteral("e.x")), QStringLiteral("0.494737"));
        QCOMPARE(bancada.Edicao.Posicao(), 1);
        Digitar(largura, QStringLiteral("60"));
        QCOMPARE(bancada.Edicao.Posicao(), 2);
        // The width is capped by the new position, and the position field was refreshed.
        QCOMPARE(bancada.Valor(QStringLiteral("e.largura")), QStringLiteral("0.505263"));
        bancada.Edicao.Desfazer();
        // The field is no longer being typed in, so it now shows the stored value: 0.494737 x 95 =
        // 47.000015, displayed as "47".
        QCOMPARE(esquerda->Edicao()->text(), QStringLiteral("47"));
        QCOMPARE(largura->Edicao()->text(), QStringLiteral("19"));
        bancada.Edicao.Desfazer();
        QCOMPARE(esquerda->Edicao()->text(), QStringLiteral("9,5"));
        // A typed value on a row that is not shown is not written.
        bancada.Edicao.Selecionar(nullptr);
        // The control still exists while its row is hidden, so its text can change; the write must
        // be stopped by the row not being shown.
        Digitar(esquerda, QStringLiteral("1"));
        QCOMPARE(bancada.Edicao.Posicao(), 0);
    }

    // "Paisagem" chosen again does not swap back.
    void paisagemDeNovo() {
        TBancada bancada(QStringLiteral("ficha"));
        QWidget* orientacao = bancada.Painel.Visual(QStringLiteral("Orientação"));
        Digitar(orientacao, QStringLiteral("1"));
        // Calls the row's writer directly with the text the control already shows. A writer that
        // simply swapped the sides at each call would turn the page back to 210 wide here.
        Linha(bancada.Painel, orientacao)->Gravar()(QStringLiteral("01"));
        QCOMPARE(bancada.Valor(QStringLiteral("pagina.larguraMm")), QStringLiteral("297"));
        QCOMPARE(Linha(bancada.Painel, orientacao)->Texto(), QStringLiteral("01"));
        Digitar(orientacao, QStringLiteral("0"));
        QCOMPARE(bancada.Valor(QStringLiteral("pagina.larguraMm")), QStringLiteral("210"));
    }

    // The buttons act on the editing state or raise the window's events.
    void botoes() {
        TBancada bancada(QStringLiteral("cartao"));
        QStringList eventos;
        bancada.Painel.AoTrocarCampo = [&eventos] { eventos << QStringLiteral("campo"); };
        bancada.Painel.AoTrocarImagem = [&eventos] { eventos << QStringLiteral("imagem"); };
        bancada.Painel.AoTrocarFundo = [&eventos] { eventos << QStringLiteral("fundo"); };
        auto clicar = [&bancada](const char* ATitulo) {
            // The cast gives null both when the button is not shown and when the title belongs to
            // another kind of control. The check then leaves the lambda before the pointer is
            // used.
            auto* botao = dynamic_cast<TBotao*>(bancada.Painel.Visual(QString::fromUtf8(ATitulo)));
            QVERIFY2(botao != nullptr, ATitulo);
            botao->Clicar();
        };

        clicar("Escolher imagem");
        clicar("Tirar imagem");
        QCOMPARE(bancada.Valor(QStringLiteral("pagina.fundoImagem")), QStringLiteral("\"\""));
        // Just one step after two clicks: choosing a picture only raises the event, while removing
        // one changes the design.
        QCOMPARE(bancada.Edicao.Posicao(), 1);
        QVERIFY(bancada.Painel.Visual(QStringLiteral("Tirar imagem")) == nullptr);

        bancada.Selecionar(QStringLiteral("sel:c"));
        clicar("Trocar campo");
        // For a field, EditarTexto raises the same event as its button, and for an image that of
        // the image button. The expected list therefore holds both names twice.
        bancada.Painel.EditarTexto();
        bancada.Selecionar(QStringLiteral("sel:i"));
        clicar("Trocar imagem");
        bancada.Painel.EditarTexto();
        QCOMPARE(eventos, (QStringList{"fundo", "campo", "campo", "imagem", "imagem"}));

        bancada.Selecionar(QStringLiteral("sel:r"));
        clicar("Trazer à frente");
        QCOMPARE(bancada.Elemento(QStringLiteral("r"))->Camada(), 6);
        clicar("Levar para trás");
        // Layers are not limited to zero and above; sending to the back may give a negative one.
        QCOMPARE(bancada.Elemento(QStringLiteral("r"))->Camada(), -1);
        clicar("Duplicar");
        QCOMPARE(bancada.Edicao.Modelo().GetFace(TFace::fcFrente).size(), size_t(7));
        clicar("Excluir");
        QCOMPARE(bancada.Edicao.Modelo().GetFace(TFace::fcFrente).size(), size_t(6));
        // Deleting leaves nothing selected, so the panel returns to the page.
        QCOMPARE(bancada.Painel.Titulo(), QStringLiteral("Página"));
    }
};

// Supplies a main() that creates the application object widgets need. The .moc include must
// follow, because the class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TTesteGraficaPropriedades)
#include "tGraficaPropriedades.moc"
