/*
 * Shows the member list beside the card of the chosen member, or the record editor over the whole
 * area. Choosing a row loads the record on the page's runner and fills the card, then a second
 * runner fetches the photo. FAbrindo marks a record being opened, FEditando the mode shown, and
 * FEditarEscolhido that the next row chosen is to be edited. The current member is the one held by
 * the card, so changes to the card are followed by AtualizarBotoes where the buttons depend on
 * them. The capture code at the end drives a page through its states.
 */
#include "members/uPaginaSocios.h"

#include "app/uContexto.h"
#include "lists/uRelacoes.h"
#include "members/uListaRelacoes.h"
#include "records/uServicos.h"
#include "ui/uCaptura.h"
#include "ui/uImagem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QThread>

namespace {

// The photo sits at the left of the header, a 3:4 frame that ends above the first section.
constexpr int FotoEsquerda = 24;
// The frame ends at 12 + 72 = 84, and the line of the first section is drawn at 88.
constexpr int FotoTopo = 12;
constexpr int FotoLargura = 54;
constexpr int FotoAltura = 72;
constexpr int DepoisDaFoto = 16;

// Leaves out the separator with an empty suffix: "Rua A" and "10" give "Rua A, 10", while "Rua A"
// alone stays as it is.
QString ComSufixo(const QString& ABase, const QString& ASeparador, const QString& ASufixo) {
    return ASufixo.isEmpty() ? ABase : ABase + ASeparador + ASufixo;
}

} // namespace

TFicha::TFicha(QWidget* APai) : TCartao(APai), FFoto(new TQuadroImagem(this)) {
    Avisar(QStringLiteral("Escolha um sócio na lista."));
}

const QString& TFicha::NaoInformado() {
    static const QString texto = QStringLiteral("Não informado");
    return texto;
}

// The result refers to the shared text or to ADado itself, so it must not be kept longer than
// ADado.
const QString& TFicha::Exibido(const TDado& ADado) {
    return ADado.Valor.isEmpty() ? NaoInformado() : ADado.Valor;
}

// Desenhar places the fields three to a row in this order, so 9, 6 and 6 fields make 3, 2 and 2
// rows. Moving or adding one shifts those after it. trimmed() removes the joining space when the
// RG or its issuer is empty.
QList<TFicha::TSecao> TFicha::Secoes(const TSocio& S) {
    return {
        {QStringLiteral("Identificação"),
         {TDado::De(QStringLiteral("CPF"), S.Cpf),
          TDado::De(QStringLiteral("RG"), (S.Rg + QLatin1Char(' ') + S.OrgaoRg).trimmed()),
          TDado::De(QStringLiteral("Nascimento"), S.Nascimento),
          TDado::De(QStringLiteral("Estado civil"), S.EstadoCivil),
          TDado::De(QStringLiteral("Naturalidade"), S.Naturalidade),
          TDado::De(QStringLiteral("Cônjuge"), S.Conjuge), TDado::De(QStringLiteral("Pai"), S.Pai),
          TDado::De(QStringLiteral("Mãe"), S.Mae),
          TDado::De(QStringLiteral("Apelido"), S.Apelido)}},
        {QStringLiteral("Endereço e contato"),
         {TDado::De(QStringLiteral("Endereço"),
                    ComSufixo(S.Endereco, QStringLiteral(", "), S.Numero)),
          TDado::De(QStringLiteral("Bairro"), S.Bairro),
          TDado::De(QStringLiteral("Cidade"), ComSufixo(S.Cidade, QStringLiteral(" - "), S.Uf)),
          TDado::De(QStringLiteral("CEP"), S.Cep), TDado::De(QStringLiteral("Celular"), S.Celular),
          TDado::De(QStringLiteral("E-mail"), S.Email)}},
        {QStringLiteral("Pesca e previdência"),
         {TDado::De(QStringLiteral("RGP"), S.Rgp),
          TDado::De(QStringLiteral("Data do RGP"), S.DataRgp),
          TDado::De(QStringLiteral("Filiação"), S.DataMatricula),
          TDado::De(QStringLiteral("NIT"), S.Nit), TDado::De(QStringLiteral("CAEPF"), S.Caepf),
          TDado::De(QStringLiteral("CEI"), S.Cei)}},
    };
}

// Turns the card into a message. A non-empty FAviso is what marks this state for painting, the
// photo and the accessible name. FSocio is emptied too, so the page sees no current member, but
// its buttons change only when the caller runs AtualizarBotoes.
void TFicha::Avisar(const QString& ATexto) {
    FSocio = TSocio();
    FSecoes.clear();
    FAviso = ATexto;
    FNota.clear();
    FFoto->Exibir({});
    FFoto->hide();
    update();
}

void TFicha::Exibir(const TSocio& ASocio) {
    FAviso.clear();
    // The note belongs to the card shown before, so Anotar has to be called after Exibir.
    FNota.clear();
    FSocio = ASocio;
    FSecoes = Secoes(ASocio);
    FFoto->Exibir(ASocio.Foto);
    FFoto->show();
    update();
}

void TFicha::ExibirFoto(const QByteArray& AConteudo) {
    // A photo that arrives when the card already shows a message has no member to belong to.
    if (!FAviso.isEmpty())
        return;
    FFoto->Exibir(AConteudo);
    FFoto->update();
}

void TFicha::Anotar(const QString& ATexto) {
    FNota = ATexto;
    update();
}

QString TFicha::NomeAcessivel() const {
    return FAviso.isEmpty() ? FSocio.Nome : FAviso;
}

void TFicha::resizeEvent(QResizeEvent* AEvento) {
    TCartao::resizeEvent(AEvento);
    FFoto->setGeometry(Escala(FotoEsquerda), Escala(FotoTopo), Escala(FotoLargura),
                       Escala(FotoAltura));
}

// Paints either the message or the header and sections; the photo is a child widget and paints
// itself.
void TFicha::Desenhar(QPainter& ACanvas) const {
    TCartao::Desenhar(ACanvas);
    const int w = width();
    const int margem = Escala(24);
    if (!FAviso.isEmpty()) {
        EscreverTexto(ACanvas, FAviso, rect().adjusted(margem, margem, -margem, -margem),
                      ftCentroH | ftCentroV | ftQuebra, FonteTema(11), CorApoio);
        return;
    }

    // 24 + 54 + 16 = 94 before scaling: the texts start to the right of the photo.
    const int x0 = Escala(FotoEsquerda + FotoLargura + DepoisDaFoto);
    const int direita = w - margem;
    EscreverTexto(ACanvas, FSocio.Nome, QRect(x0, Escala(20), direita - x0, Escala(28)),
                  ftUmaLinha | ftCentroV | ftReticencias, FonteTema(15, true), CorTexto);
    const QRect linha(x0, Escala(50), direita - x0, Escala(22));
    int x = x0;
    if (!FSocio.Situacao.isEmpty()) {
        const QFont forte = FonteTema(TamanhoPadrao, true);
        EscreverTexto(ACanvas, FSocio.Situacao, linha, ftUmaLinha | ftCentroV | ftReticencias,
                      forte, CorDaSituacao(FSocio.Situacao));
        // The number follows the situation text, so x moves by its measured width; with no room
        // left before the margin the number is not drawn.
        x += QFontMetrics(forte).horizontalAdvance(FSocio.Situacao) + Escala(14);
    }
    if (!FSocio.Matricula.isEmpty() && x < direita)
        EscreverTexto(ACanvas, QStringLiteral("Matrícula ") + FSocio.Matricula,
                      QRect(x, linha.top(), direita - x, linha.height()),
                      ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoPadrao), CorApoio);
    // Shares the line with the situation and number but is aligned to the right edge.
    if (!FNota.isEmpty())
        EscreverTexto(ACanvas, FNota, linha, ftUmaLinha | ftCentroV | ftDireita,
                      FonteTema(TamanhoPadrao, true), CorSucesso);

    // A card 600 wide with margins of 24 gives columns of 184; the texts use 12 less, so
    // neighbours do not touch.
    const int coluna = (w - 2 * margem) / 3;
    int y = Escala(88);
    for (const TSecao& secao : FSecoes) {
        ACanvas.fillRect(QRect(margem, y, std::max(0, w - 2 * margem), 1), CorBorda);
        const QRect titulo(margem, y + Escala(12), std::max(0, w - 2 * margem), Escala(22));
        EscreverTexto(ACanvas, secao.Titulo, titulo, ftUmaLinha | ftCentroV,
                      FonteTema(TamanhoPadrao, true), CorDestaque);
        const int topo = titulo.bottom() + 1 + Escala(6);
        for (int i = 0; i < secao.Dados.size(); ++i) {
            const TDado& dado = secao.Dados.at(i);
            // Field 4 goes to column 4 % 3 = 1 and row 4 / 3 = 1.
            const int ix = margem + coluna * (i % 3);
            const int iy = topo + Escala(46) * (i / 3);
            const int largura = std::max(0, coluna - Escala(12));
            EscreverTexto(ACanvas, dado.Rotulo, QRect(ix, iy, largura, Escala(18)),
                          ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoSelo), CorApoio);
            EscreverTexto(ACanvas, Exibido(dado), QRect(ix, iy + Escala(16), largura, Escala(22)),
                          ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoPadrao),
                          CorTexto);
        }
        // Rounds up to whole rows: 7 fields give 9 / 3 = 3, and 6 give 8 / 3 = 2.
        const int linhas = static_cast<int>((secao.Dados.size() + 2) / 3);
        // The next section starts below this one. Unscaled, the first begins at 88, its fields at
        // 128, and with 3 rows of 46 plus 8 the second begins at 274.
        y = topo + Escala(46) * linhas + Escala(8);
    }
}

// ---- TPaginaSocios ---------------------------------------------------------------------------

namespace {

constexpr int LarguraDaLista = 400;
constexpr int MaiorFoto = 20; // MB

} // namespace

// Makes from a full record the short form that list rows have, so the document handler and
// SocioAtual can pass on the member of the card without the list.
TSocioResumo ResumoDoSocio(const TSocio& ASocio) {
    TSocioResumo r;
    r.Id = ASocio.Id;
    r.Nome = ASocio.Nome;
    r.NomeBusca = FormaDeBusca(ASocio.Nome);
    r.Cpf = ASocio.Cpf;
    r.Matricula = ASocio.Matricula;
    r.Situacao = ASocio.Situacao;
    r.Rgp = ASocio.Rgp;
    r.Cidade = ASocio.Cidade;
    // The other telephone stands in when no mobile number is recorded.
    r.Celular = ASocio.Celular.isEmpty() ? ASocio.Telefone : ASocio.Celular;
    r.Sexo = FormaDeBusca(ASocio.Sexo);
    r.Nascimento = LerData(ASocio.Nascimento);
    return r;
}

TPaginaSocios::TPaginaSocios(QWidget* APai, TContexto& AContexto, TAoEmitir AAoEmitir)
    : TPaginaEdicao(APai, AContexto, QStringLiteral("Sócios"),
                    QStringLiteral("Cadastro da entidade"), QStringLiteral("Trocar foto")),
      FSocios(new TListaRelacoes(this, AContexto)), FFicha(new TFicha(this)),
      FEmitir(new TBotao(this, QStringLiteral("Emitir documento"), ebPrincipal)),
      FEditar(new TBotao(this, QStringLiteral("Editar cadastro"), ebSecundario)),
      FNovo(new TBotao(this, QStringLiteral("Novo sócio"), ebSecundario)),
      FAoEmitir(std::move(AAoEmitir)),
      FFotos(std::make_unique<TExecutor>([this](const EErro& AErro) {
          // A photo that cannot be fetched leaves the person icon; only a refused session
          // matters.
          Contexto().SessaoRecusada(AErro);
      })) {
    FSocios->AoEscolher = [this](const TSocioResumo& ASocio) { Escolheu(ASocio); };
    FEmitir->AoClicar = [this] {
        if (FAoEmitir && !Atual().Id.isEmpty())
            FAoEmitir(ResumoDoSocio(Atual()));
    };
    FEditar->AoClicar = [this] {
        if (!Atual().Id.isEmpty())
            Editar(Atual().Id);
    };
    FNovo->AoClicar = [this] { Incluir(); };
    // The widgets and buttons exist by now, so this class's layout can run; the base constructor
    // could run only its own.
    ModoEdicao(false);
    OrganizarEditor();
}

TPaginaSocios::~TPaginaSocios() {
    // The photo callback uses the card and the current member, so its runner is freed before the
    // rest of the page goes.
    FFotos.reset();
}

const QString& TPaginaSocios::AvisoEscolha() {
    static const QString aviso = QStringLiteral("Escolha um sócio na lista.");
    return aviso;
}

const QString& TPaginaSocios::AvisoEditar() {
    static const QString aviso =
        QStringLiteral("Editando o cadastro. O que for salvo vale também no app da ZUVI.");
    return aviso;
}

const QString& TPaginaSocios::AvisoNovo() {
    static const QString aviso =
        QStringLiteral("Nome e CPF são obrigatórios; o resto pode ser completado depois.");
    return aviso;
}

const QString& TPaginaSocios::AvisoNaoSalvos() {
    static const QString aviso = QStringLiteral("Os dados ainda não foram salvos.");
    return aviso;
}

const TSocio& TPaginaSocios::Atual() const {
    return FFicha->Socio();
}

// Null while editing, so callers must check it.
TListaSocios* TPaginaSocios::ListaVisivel() const {
    return FEditando ? nullptr : FSocios;
}

// Empty while editing and while the card shows a message, because no stored member is then on
// view.
std::optional<TSocioResumo> TPaginaSocios::SocioAtual() const {
    if (FEditando || Atual().Id.isEmpty())
        return std::nullopt;
    return ResumoDoSocio(Atual());
}

QString TPaginaSocios::RelacaoAtual() const {
    return FSocios->Relacao() != nullptr ? FSocios->Relacao()->Titulo() : QString();
}

// The photo is not counted: the page is considered loaded once the list and the card's texts are
// there.
bool TPaginaSocios::Carregando() const {
    return FAbrindo || FSocios->Carregando();
}

// Places both modes at once, whichever is visible. The list takes 400 or the whole width if that
// is less, and the card the rest after a gap of 20: an area of 1000 gives 400 and 580.
void TPaginaSocios::OrganizarEditor() {
    const QRect area = AreaUtil();
    Editor()->setGeometry(area);
    const int lista = std::min(Escala(LarguraDaLista), area.width());
    FSocios->setGeometry(area.left(), area.top(), lista, area.height());
    const int esquerda = area.left() + lista + Escala(20);
    FFicha->setGeometry(esquerda, area.top(), std::max(0, area.right() + 1 - esquerda),
                        area.height());
    // The visible buttons close up from the right edge, 12 apart.
    int direita = area.right() + 1;
    // Listed from right to left.
    const std::pair<TBotao*, int> botoes[] = {{FNovo, 130}, {FEmitir, 170}, {FEditar, 150}};
    for (const auto& [botao, largura] : botoes) {
        botao->setGeometry(direita - Escala(largura), Escala(30), Escala(largura), Escala(42));
        // A hidden button takes no space. With all three shown, FEmitir ends 142 from the edge
        // (130 + 12); without FNovo it ends at the edge. isVisibleTo works even before the page
        // itself is shown.
        if (botao->isVisibleTo(this))
            direita -= Escala(largura) + Escala(12);
    }
}

void TPaginaSocios::ModoEdicao(bool AEditando) {
    // Set before the calls below, because AtualizarBotoes and a handler asking for ListaVisivel
    // both read it.
    FEditando = AEditando;
    Editor()->setVisible(AEditando);
    FSocios->setVisible(!AEditando);
    FFicha->setVisible(!AEditando);
    AtualizarBotoes();
    if (AoTrocarLista)
        AoTrocarLista();
}

// Must run after a change of mode, of the card's member or of permissions. Editing needs the
// permission and a member, a new record just the permission, and issuing a document needs its own
// permission, a member and a handler.
void TPaginaSocios::AtualizarBotoes() {
    const std::shared_ptr<ISessao>& sessao = Contexto().Sessao();
    const bool socio = !Atual().Id.isEmpty();
    const bool novo = !FEditando && sessao->Libera(TModulo::mdEditarSocios);
    FNovo->setVisible(novo);
    FEditar->setVisible(novo && socio);
    FEmitir->setVisible(!FEditando && socio && sessao->Libera(TModulo::mdDocumentos) &&
                        static_cast<bool>(FAoEmitir));
    // The places depend on which buttons are visible, so the layout follows.
    OrganizarEditor();
}

void TPaginaSocios::Mostrar() {
    MostrarLista(FSocios->Relacao());
}

void TPaginaSocios::MostrarLista(const TRelacao* ARelacao) {
    // The editor stays as it is, with whatever was typed in it.
    if (FEditando)
        return;
    // The request to pick a member for editing ends here, so its message gives way to the usual
    // one.
    if (FEditarEscolhido)
        FFicha->Avisar(AvisoEscolha());
    FEditarEscolhido = false;
    AtualizarBotoes();
    // Comes before the comparison, because it may send the list back to all members when the
    // relation is no longer allowed.
    FSocios->Liberar();
    if (FSocios->Relacao() != ARelacao) {
        // Clears the filter without loading, since SetRelacao loads anyway; Filtrar here would
        // start a second load.
        FSocios->DefinirFiltro({});
        FSocios->SetRelacao(ARelacao);
    } else {
        FSocios->Filtrar({});
    }
    FSocios->setFocus();
}

// Carries out the intent the page was opened with; destinations it does not handle are ignored.
void TPaginaSocios::Receber(const TChegada& AChegada) {
    if (!AChegada.Intencao)
        return;
    const TIntencao& intencao = *AChegada.Intencao;
    const QString socio = AChegada.Socio ? AChegada.Socio->Id : QString();
    switch (intencao.Destino) {
    case TDestino::dsSocios:
        MostrarLista(nullptr);
        break;
    case TDestino::dsRelacao:
        MostrarLista(Contexto().EmRelacao()->Relacoes().Achar(intencao.Titulo));
        break;
    case TDestino::dsFicha:
        if (socio.isEmpty())
            break;
        // Goes first because it leaves edit mode, and MostrarLista does nothing while editing.
        Exibir(socio);
        MostrarLista(nullptr);
        break;
    case TDestino::dsNovoSocio:
        // Digits typed beside it are a number to look for, never a name.
        Incluir(SoDigitos(intencao.Nome).isEmpty() ? intencao.Nome : QString());
        break;
    case TDestino::dsEditarSocio:
        // Without a member the user is asked to pick one from the list, and Escolheu then opens
        // it.
        if (socio.isEmpty())
            PedirParaEditar();
        else
            Editar(socio);
        break;
    default:
        break;
    }
}

void TPaginaSocios::Escolheu(const TSocioResumo& ASocio) {
    if (FEditarEscolhido) {
        FEditarEscolhido = false;
        // Puts the usual message back now, so the card does not still ask for a choice when the
        // editor is left or the record fails to open.
        FFicha->Avisar(AvisoEscolha());
        Editar(ASocio.Id);
        return;
    }
    Carregar(ASocio.Id);
}

// Opens a member in two steps: the record without the photo, so the texts appear early, then the
// photo on its own runner.
void TPaginaSocios::Carregar(const QString& AId) {
    FFotos->Cancelar();
    // Empties the current member as well, so the AtualizarBotoes below hides the buttons that act
    // on one until the record arrives.
    FFicha->Avisar(QStringLiteral("Abrindo a ficha..."));
    AtualizarBotoes();
    FAbrindo = true;
    Executor().Executar(
        [socios = Contexto().Socios(), AId] { return socios->Carregar(AId, false); },
        [this](TSocio ASocio) {
            FAbrindo = false;
            FFicha->Exibir(ASocio);
            // FSalvo holds the id just stored by Gravou. The note appears when that same member
            // comes back, and has to follow Exibir, which clears notes.
            if (!FSalvo.isEmpty() && FSalvo == ASocio.Id)
                FFicha->Anotar(QStringLiteral("Dados salvos."));
            // Cleared whichever member arrived, so the note is not shown again at a later opening.
            FSalvo.clear();
            FSocios->Marcar(ASocio.Id);
            AtualizarBotoes();
            CarregarFoto(ASocio.Id);
        });
}

void TPaginaSocios::CarregarFoto(const QString& AId) {
    FFotos->Executar([socios = Contexto().Socios(), AId] { return socios->Carregar(AId, true); },
                     [this](TSocio ASocio) {
                         // The user may have gone on to another member meanwhile; a photo is shown
                         // only on the card it belongs to.
                         if (ASocio.Id == Atual().Id)
                             FFicha->ExibirFoto(ASocio.Foto);
                     });
}

// Refused while a save runs, as the editor is still waiting for its result.
void TPaginaSocios::Exibir(const QString& AId) {
    if (Salvando())
        return;
    FEditarEscolhido = false;
    ModoEdicao(false);
    Carregar(AId);
}

void TPaginaSocios::PedirParaEditar() {
    if (Salvando())
        return;
    Executor().Cancelar();
    FFotos->Cancelar();
    // The cancelled load does not reach the callback that clears this flag, and Carregando would
    // stay true.
    FAbrindo = false;
    // All members: the member to edit may be in none of the relations.
    FSocios->SetRelacao(nullptr);
    ModoEdicao(false);
    FEditarEscolhido = true;
    FFicha->Avisar(QStringLiteral("Escolha na lista o sócio que vai editar."));
    FSocios->Marcar(QString());
    // After Avisar, because the card has no member now and its buttons must go.
    AtualizarBotoes();
}

void TPaginaSocios::Editar(const QString& AId) {
    if (Salvando())
        return;
    FFotos->Cancelar();
    // The mode does not change yet: list and card stay visible until the record is here, and
    // remain if it cannot be opened. MostrarFalha then clears the flag.
    FAbrindo = true;
    Executor().Executar([socios = Contexto().Socios(), AId] { return socios->Abrir(AId); },
                        [this](std::shared_ptr<IRegistro> ARegistro) {
                            FAbrindo = false;
                            // Read before the call, since ARegistro is moved into the editor and
                            // the order in which arguments are evaluated is not fixed.
                            const QString nome = ARegistro->Texto(QStringLiteral("nome"));
                            Editor()->setEnabled(true);
                            Editor()->Editar(std::move(ARegistro), nome, AvisoEditar());
                            ModoEdicao(true);
                        });
}

void TPaginaSocios::Incluir(const QString& ANome) {
    if (Salvando())
        return;
    FEditarEscolhido = false;
    // A card still loading would otherwise arrive behind the editor and change the current member.
    Executor().Cancelar();
    FFotos->Cancelar();
    FAbrindo = false;
    Editor()->setEnabled(true);
    const std::shared_ptr<IRegistro> registro = Contexto().Socios()->Novo();
    // A name brought along is filled in without outer spaces; a blank one leaves the new record
    // untouched.
    if (!ANome.trimmed().isEmpty())
        registro->Definir(QStringLiteral("nome"), ANome.trimmed());
    Editor()->Editar(registro, QStringLiteral("Novo sócio"), AvisoNovo());
    ModoEdicao(true);
}

std::function<void()> TPaginaSocios::Gravar(std::shared_ptr<IRegistro> ARegistro) {
    return [socios = Contexto().Socios(), ARegistro] { socios->Gravar(*ARegistro); };
}

// Returns to the list, renews the relations and reloads the rows, because the stored data may
// change all of them, then opens the stored member again. FSalvo must be set before Carregar,
// whose callback compares it with the id that arrives.
void TPaginaSocios::Gravou(const std::shared_ptr<IRegistro>& ARegistro) {
    ModoEdicao(false);
    Contexto().EmRelacao()->Renovar();
    FSocios->Atualizar();
    FSalvo = ARegistro->Id();
    Carregar(ARegistro->Id());
}

void TPaginaSocios::Cancelou() {
    ModoEdicao(false);
}

void TPaginaSocios::EscolheuImagem(const QString& AArquivo) {
    const std::shared_ptr<IRegistro> registro = Editor()->Registro();
    if (!registro)
        return;
    // Reading and converting come before the record is touched, so a file that raises an error
    // leaves the old picture in place. The new one is held in the record until it is saved.
    const TImagem imagem(TImagem::DoArquivo(AArquivo, MaiorFoto));
    registro->TrocarImagem(imagem.Retrato());
    Editor()->ExibirImagem();
    Editor()->Avisar(QStringLiteral("Foto trocada. Clique em Salvar para gravar."));
}

// Clears FAbrindo, which the success callback would have done, then picks the text: editing, the
// data is not saved yet; no member on the card, "Abrindo a ficha..." gives way to the usual
// message. A card already showing a member is kept.
void TPaginaSocios::MostrarFalha(const EErro& AErro) {
    FAbrindo = false;
    if (FEditando)
        Editor()->Avisar(AvisoNaoSalvos());
    else if (Atual().Id.isEmpty())
        FFicha->Avisar(AvisoEscolha());
    TPaginaEdicao::MostrarFalha(AErro);
}

// ---- Capture ---------------------------------------------------------------------------------

namespace {

// The page as the main window shows it, loaded.
struct TPaginaCapturada {
    // Declared before Pagina, which is built on it, so it is created first and destroyed last.
    TContexto Contexto;
    TPaginaSocios Pagina;

    TPaginaCapturada(std::shared_ptr<ISessao> ASessao, const std::shared_ptr<IDialogos>& ADialogos)
        : Contexto(std::move(ASessao)), Pagina(nullptr, Contexto) {
        Contexto.DefinirDialogos(ADialogos);
        Pagina.resize(Escala(1050), Escala(704));
        Pagina.Mostrar();
        Esperar();
    }
    void Esperar() {
        EsperarCaptura([this] { return !Pagina.Carregando(); });
        // The photo comes after the card.
        QApplication::processEvents();
        // Carregando does not cover the photo, so there is no state to wait for. A fixed pause
        // gives it time, and the events after it deliver the result to the card.
        QThread::msleep(200);
        QApplication::processEvents();
    }
    // The card of one of the first members of the list, one with a photo when there is one.
    void AbrirComFoto() {
        const QList<TSocioResumo>& itens = Pagina.Lista()->Itens();
        if (itens.isEmpty())
            return;
        // The first member is used when none of those tried has a photo.
        int escolhido = 0;
        // Looks at 40 members at most, one after the other, as each one is loaded with its photo
        // on this thread.
        for (int i = 0; i < std::min<int>(40, itens.size()); ++i)
            try {
                if (!Contexto.Socios()->Carregar(itens.at(i).Id, true).Foto.isEmpty()) {
                    escolhido = i;
                    break;
                }
            } catch (const EErro&) {
                // An error ends the search for a photo but not the capture.
                break;
            }
        // An item's position is also its row here, because the page filters the list without
        // action rows.
        Pagina.Lista()->Escolher(escolhido);
        Esperar();
    }
};

} // namespace

void CapturarSocios(const std::shared_ptr<ISessao>& ASessao,
                    const std::shared_ptr<IDialogos>& ADialogos,
                    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    {
        // The block destroys this page and its context before the second one is built.
        TPaginaCapturada c(ASessao, ADialogos);
        AGravar(&c.Pagina, QStringLiteral("socios-lista"));
        c.AbrirComFoto();
        AGravar(&c.Pagina, QStringLiteral("socios-ficha"));
        c.Pagina.Incluir();
        AGravar(&c.Pagina, QStringLiteral("socios-novo"));
        // Leaves the editor, so the list is visible for the relation that follows.
        c.Pagina.ClicouCancelar();
        c.Pagina.Lista()->SetRelacao(
            c.Contexto.EmRelacao()->Relacoes().Achar(QStringLiteral("Aniversariantes do mês")));
        // SetRelacao starts a load; the picture has to wait for its rows.
        c.Esperar();
        AGravar(&c.Pagina, QStringLiteral("socios-aniversariantes"));
    }
    {
        // The session is given to the context when it is built, so another session needs a new
        // page.
        TPaginaCapturada c(std::make_shared<TSessaoRestrita>(ASessao,
                                                             std::set{TModulo::mdEditarSocios},
                                                             QStringLiteral("consulta")),
                           ADialogos);
        c.AbrirComFoto();
        AGravar(&c.Pagina, QStringLiteral("socios-consulta"));
    }
}
