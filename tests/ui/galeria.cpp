// Paints the controls of the toolkit into pictures, to look at them without a display:
//   tarvelim_galeria pasta   (writes galeria.png, entrada.png and menu.png there)
#include "resources/uRecursos.h"
#include "ui/uCampos.h"
#include "ui/uCaptura.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <cstdio>

namespace {

// Draws a small landscape and returns it as PNG bytes, so that the image frame has something to
// show without a picture file on disk.
QByteArray Paisagem() {
    QImage imagem(400, 300, QImage::Format_RGB32);
    QPainter p(&imagem);
    // A new QImage has undefined pixels, so the first fill has to cover the whole area.
    p.fillRect(imagem.rect(), QColor(0x9F, 0xC9, 0xEB));
    p.fillRect(QRect(0, 190, 400, 110), QColor(0x3C, 0x7A, 0x4A));
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    // Without this the circle would get the painter's default outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(300, 80), 40, 40);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which is therefore complete once save returns.
    QBuffer fluxo(&bytes);
    fluxo.open(QIODevice::WriteOnly);
    imagem.save(&fluxo, "PNG");
    return bytes;
}

// A composition like the login window, with the password field focused and a notice.
void Entrada(const QString& AArquivo) {
    // The window lives on the stack and owns the widgets created with it, or with one of its
    // children, as parent. Qt deletes them along with it, hence no delete for any of the new
    // below.
    TFaixa janela;
    janela.SetColor(CorBranca);
    janela.resize(860, 560);
    auto* lateral = new TFaixa(&janela);
    // Kept in a variable because the two dimmer texts blend white with this same colour to look
    // right on the band.
    const QColor banda(0x00, 0x33, 0x99);
    lateral->SetColor(banda);
    lateral->setGeometry(0, 0, 360, 560);
    (new TMarca(lateral))->Posicionar(40, 130, 170);
    auto* nome = TRotulo::Novo(lateral, QStringLiteral("Tarvelim"), 28, CorBranca, true);
    // font() gives the label's font for reading only, so a copy is changed and set again; this
    // keeps the size given to Novo.
    QFont negrito = nome->font();
    negrito.setWeight(QFont::Bold);
    nome->setFont(negrito);
    nome->move(43, 326);
    TRotulo::Novo(lateral, QStringLiteral("Sócios, mensalidades e documentos"), 11,
                  Misturar(CorBranca, banda, 45), false)
        ->setGeometry(64, 382, 296, 26);
    TRotulo::Novo(lateral, QStringLiteral("Gestão da entidade\nVersão 0.1.0"), 9,
                  Misturar(CorBranca, banda, 70), false)
        ->setGeometry(40, 560 - 82, 320, 40);
    auto* titulo = TRotulo::Novo(&janela, QStringLiteral("Entrar"), 22, CorTexto, true);
    QFont tituloNegrito = titulo->font();
    tituloNegrito.setWeight(QFont::Bold);
    titulo->setFont(tituloNegrito);
    titulo->move(424, 52);
    TRotulo::Novo(&janela, QStringLiteral("Use o mesmo acesso do app da ZUVI."), 10, CorApoio,
                  false)
        ->move(424, 96);
    // The fields start 64 pixels right of the band (360 + 64 = 424) and end at 796, 64 pixels from
    // the right edge of the window.
    auto* codigo = new TCampo(&janela, QStringLiteral("Código da entidade"), TIcone::Banco);
    codigo->setGeometry(424, 144, 372, 64);
    codigo->SetTexto(QStringLiteral("colonia-z3"));
    auto* usuario = new TCampo(&janela, QStringLiteral("Usuário"), TIcone::Pessoa);
    usuario->setGeometry(424, 224, 372, 64);
    usuario->SetTexto(QStringLiteral("maria"));
    // Makes the password field believe that Caps Lock is on, whatever the real keyboard says. The
    // reader is set on the class and not put back, so it also holds for password fields used later
    // in this run.
    TCampoSenha::DefinirLeitorCapsLock([] { return true; });
    auto* senha = new TCampoSenha(&janela);
    senha->SetIcone(TIcone::Cadeado);
    senha->setGeometry(424, 304, 372, 64);
    auto* entrar = new TBotao(&janela, QStringLiteral("Entrar"));
    entrar->setGeometry(424, 378, 372, 46);
    auto* erro = new TAviso(&janela);
    erro->setGeometry(424, 440, 372, 52);
    erro->SetTexto(QStringLiteral("Sua sessão expirou. Entre novamente."));
    // With this attribute show() goes through the normal steps of showing a widget, but no window
    // appears. It has to be set before show().
    janela.setAttribute(Qt::WA_DontShowOnScreen, true);
    janela.show();
    // A widget receives the keyboard focus only in the active window, so this comes before
    // setFocus().
    QApplication::setActiveWindow(&janela);
    senha->setFocus();
    // Delivers the events still waiting, among them those of showing and focus, so the picture has
    // the final state.
    QApplication::processEvents();
    CapturarWidget(&janela, AArquivo);
}

// The popup of a choice field.
void Menu(const QString& AArquivo) {
    TCartao janela;
    janela.resize(320, 120);
    auto* campo = new TCampoOpcao(&janela, QStringLiteral("Estado civil"),
                                  {QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)"),
                                   QStringLiteral("Separado(a)"), QStringLiteral("Viúvo(a)")});
    campo->setGeometry(16, 16, 288, 64);
    campo->SetTexto(QStringLiteral("Casado(a)"));
    janela.setAttribute(Qt::WA_DontShowOnScreen, true);
    janela.show();
    // The field is already shown when its menu opens. The capture below takes the menu itself, not
    // the window, so this relies on AbrirMenu returning while the popup is still open.
    campo->AbrirMenu();
    QApplication::processEvents();
    CapturarWidget(campo->Menu(), AArquivo);
}

// Lays the controls out at fixed coordinates in three columns: the band up to x 230, the card from
// 250 to 690 and the rest from 710 to 1160. The window is captured without show(), as nothing in
// it depends on focus.
void Galeria(const QString& AArquivo) {
    TFaixa janela;
    janela.resize(1180, 760);

    // Dark band with the mark and the menu tiles.
    auto* lateral = new TFaixa(&janela);
    lateral->SetColor(QColor(0x16, 0x32, 0x47));
    lateral->setGeometry(0, 0, 230, 760);
    auto* marca = new TMarca(lateral);
    marca->Posicionar(20, 16, 90);
    TRotulo::Novo(lateral, QStringLiteral("Tarvelim"), 16, CorBranca, true)
        ->setGeometry(120, 40, 100, 30);
    const struct {
        const char* texto;
        TIcone icone;
    } menu[] = {{"Início", TIcone::Inicio},          {"Sócios", TIcone::Pessoas},
                {"Mensalidades", TIcone::Pagamento}, {"Listas", TIcone::Lista},
                {"Documentos", TIcone::Documento},   {"Gráfica", TIcone::Paleta},
                {"Modelos", TIcone::Editar},         {"Entidade", TIcone::Configuracoes},
                {"Usuários", TIcone::Cadeado}};
    int y = 130;
    // The nine tiles are 48 pixels apart, so the last starts at 130 + 8 * 48 = 514 and ends at
    // 556, well above the exit tile at 700.
    for (const auto& item : menu) {
        auto* opcao = new TOpcao(lateral, QString::fromUtf8(item.texto), item.icone);
        opcao->SetEscura(true);
        // Marks the second tile, whose y is 178, so that the picture shows a marked one among
        // unmarked ones.
        opcao->SetMarcada(y == 130 + 48);
        opcao->setGeometry(14, y, 202, 42);
        y += 48;
    }
    auto* sair = new TOpcao(lateral, QStringLiteral("Sair"), TIcone::Sair);
    sair->SetEscura(true);
    sair->setGeometry(14, 700, 202, 42);

    // Card of fields.
    auto* cartao = new TCartao(&janela);
    cartao->setGeometry(250, 20, 440, 720);
    auto* campo = new TCampo(cartao, QStringLiteral("Código da entidade"), TIcone::Banco);
    campo->setGeometry(20, 16, 400, 64);
    campo->SetTexto(QStringLiteral("colonia-z3"));
    auto* senha = new TCampoSenha(cartao);
    senha->SetIcone(TIcone::Cadeado);
    senha->setGeometry(20, 96, 400, 64);
    senha->SetTexto(QStringLiteral("segredo"));
    // The mask holds two forms separated by a bar, for ten and for eleven digits. The sample below
    // has eleven, as many as the second form.
    auto* fone = new TCampoMascara(cartao, QStringLiteral("Telefone"),
                                   QStringLiteral("(00) 0000-0000|(00) 00000-0000"));
    fone->setGeometry(20, 176, 190, 64);
    fone->Edicao()->setText(QStringLiteral("11987654321"));
    auto* numero = new TCampoNumero(cartao, QStringLiteral("Largura (mm)"));
    numero->setGeometry(230, 176, 190, 64);
    numero->SetTexto(TCampoNumero::Escrever(85.6));
    auto* opcao = new TCampoOpcao(cartao, QStringLiteral("Estado civil"),
                                  {QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)")});
    opcao->setGeometry(20, 256, 190, 64);
    opcao->SetTexto(QStringLiteral("Casado(a)"));
    auto* cor = new TCampoCor(cartao, QStringLiteral("Cor do texto"));
    cor->setGeometry(230, 256, 190, 64);
    cor->Edicao()->setText(QStringLiteral("#2F6FB2"));
    // Left without a colour on purpose, next to one that has it, to show the empty state of the
    // field.
    auto* semCor = new TCampoCor(cartao, QStringLiteral("Fundo"));
    semCor->setGeometry(230, 336, 190, 64);
    auto* vazio = new TCampo(cartao, QStringLiteral("Buscar por nome ou CPF"), TIcone::Buscar);
    vazio->Edicao()->setPlaceholderText(QStringLiteral("Digite para buscar"));
    vazio->setGeometry(20, 336, 190, 64);
    auto* longo = new TCampoLongo(cartao, QStringLiteral("Observações"));
    longo->setGeometry(20, 416, 400, 120);
    // The text contains a line break, so the picture shows more than one line in the field.
    longo->SetTexto(QStringLiteral("Pescador artesanal desde 1998.\r\nBarco: Estrela do Mar."));
    auto* seletor = new TSeletor(cartao);
    seletor->SetCaption(QStringLiteral("Face"));
    seletor->SetOpcoes({QStringLiteral("Frente"), QStringLiteral("Verso")});
    // One digit for each option, in order: 10 selects "Frente" and leaves "Verso" off.
    seletor->SetTexto(QStringLiteral("10"));
    seletor->setGeometry(20, 548, 190, 54);
    auto* marcas = new TSeletor(cartao);
    marcas->SetCaption(QStringLiteral("Estilo"));
    // Lets several options be on at once; 101 below turns on the first and the third.
    marcas->SetMultiplo(true);
    marcas->SetOpcoes(
        {QStringLiteral("Negrito"), QStringLiteral("Itálico"), QStringLiteral("Sublinhado")});
    marcas->SetTexto(QStringLiteral("101"));
    marcas->setGeometry(230, 548, 190, 54);
    auto* entrar = new TBotao(cartao, QStringLiteral("Entrar"));
    entrar->setGeometry(20, 616, 125, 42);
    auto* cancelar = new TBotao(cartao, QStringLiteral("Cancelar"), ebSecundario);
    cancelar->setGeometry(157, 616, 125, 42);
    auto* desligado = new TBotao(cartao, QStringLiteral("Entrando..."));
    // Shows the look of a disabled button beside the two enabled ones.
    desligado->setEnabled(false);
    desligado->setGeometry(294, 616, 125, 42);
    auto* aviso = new TAviso(cartao);
    aviso->SetTexto(
        QStringLiteral("Usuário ou senha inválidos. Confira os dados e tente de novo."));
    aviso->setGeometry(20, 668, 400, 44);

    // Second column: tabs, tiles, list, image, icons.
    auto* abas = new TAbas(&janela);
    abas->SetTitulos({QStringLiteral("Mensalidades"), QStringLiteral("Outras taxas"),
                      QStringLiteral("Recibos")});
    abas->setGeometry(710, 20, 450, 44);
    auto* tile = new TOpcao(&janela, QStringLiteral("Declaração de residência"), TIcone::Documento);
    tile->SetApoio(QStringLiteral("Comprova o endereço do sócio"));
    tile->setGeometry(710, 76, 220, 56);
    auto* tileMarcada = new TOpcao(&janela, QStringLiteral("Carteirinha"), TIcone::Paleta);
    tileMarcada->SetMarcada(true);
    tileMarcada->setGeometry(940, 76, 220, 56);

    auto* lista = new TListaCartoes(&janela);
    lista->setGeometry(710, 146, 450, 250);
    // Must not exceed the number of names in the callback below, which uses the index without
    // checking it.
    lista->SetQuantidade(6);
    lista->SetSelecionado(1);
    // The list calls this for the cards it paints, which happens during the capture at the end and
    // not here. It captures nothing, so no local variable has to outlive it.
    lista->AoDesenhar = [](QPainter& p, const QRect& r, int i, bool marcado) {
        const QString nomes[] = {
            QStringLiteral("Maria da Conceição Silva"), QStringLiteral("José Ferreira"),
            QStringLiteral("Ana Paula Souza"),          QStringLiteral("Raimundo Nonato"),
            QStringLiteral("Francisca Lima"),           QStringLiteral("Pedro Alves")};
        // For card 1 the second line ends in 789-01 and shows number 101. Odd cards get the person
        // icon and even ones the document, so both can be compared.
        DesenharItem(p, r, nomes[i],
                     QStringLiteral("123.456.789-0%1   Matrícula %2").arg(i).arg(100 + i), marcado,
                     i % 2 ? TIcone::Pessoa : TIcone::Documento);
    };

    auto* quadro = new TQuadroImagem(&janela);
    quadro->setGeometry(710, 410, 150, 200);
    quadro->Exibir(Paisagem());
    // Gets no image, to show the empty frame beside the filled one.
    auto* quadroVazio = new TQuadroImagem(&janela);
    quadroVazio->setGeometry(870, 410, 150, 200);

    int x = 710;
    y = 624;
    // Twelve icons fit in a row: they start at 710 and go up to 1106, and the next x, 1142, is
    // past 1130 and wraps. Rows start at 624, 664 and 704; a fourth, at 744, would run over the
    // bottom edge at 760.
    for (const TMapaIcone& icone : TabelaIcones()) {
        auto* botao = new TBotaoIcone(&janela, icone.Icone);
        botao->SetFundo(CorFundo);
        botao->setGeometry(x, y, 34, 36);
        x += 36;
        if (x > 1130) {
            x = 710;
            y += 40;
        }
    }

    CapturarWidget(&janela, AArquivo);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Returns the names of the fonts that could not be found. The pictures are painted all the
    // same, so the warning explains why their text may look different.
    const QStringList faltando = PrepararAparencia();
    if (!faltando.isEmpty())
        std::fprintf(stderr, "fontes ausentes: %s\n", qPrintable(faltando.join(", ")));
    // Command line arguments come in the encoding of the system, not necessarily UTF-8. Without an
    // argument the pictures go to the current folder.
    const QDir pasta(QString::fromLocal8Bit(argc > 1 ? argv[1] : "."));
    // Comes before Entrada, which replaces the Caps Lock reader for the rest of the run; this way
    // the password field here is painted without it.
    Galeria(pasta.filePath(QStringLiteral("galeria.png")));
    Entrada(pasta.filePath(QStringLiteral("entrada.png")));
    Menu(pasta.filePath(QStringLiteral("menu.png")));
    return 0;
}
