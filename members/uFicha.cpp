/*
 * Paints a member's card by hand, with the photo as the one child widget. The card has two states,
 * told apart by FAviso: non-empty means only the notice is drawn, empty means FSocio and FSecoes
 * are. Avisar and Exibir switch between them and reset the note; ExibirFoto and Anotar then add to
 * a member already shown. Sections are computed once in Exibir, so painting only lays them out.
 */
#include "members/uFicha.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The photo sits at the left of the header, a 3:4 frame that ends above the first section.
constexpr int FotoEsquerda = 24;
constexpr int FotoTopo = 12;
constexpr int FotoLargura = 54;
// Unscaled, like the other sizes here; Escala is applied at use. Top 12 plus height 72 ends at 84,
// just above the first divider, which Desenhar puts at 88: change them together.
constexpr int FotoAltura = 72;
constexpr int DepoisDaFoto = 16;

// An empty suffix drops the separator too: "Rua A" and "12" give "Rua A, 12", while no number
// leaves "Rua A". With both parts empty the result stays empty, so the card can show NaoInformado.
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

// Empty values are kept as entries, so each label holds its place in the grid whatever the member
// lacks. Trimming the joined RG removes the blank left when either half is empty.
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
         {TDado::De(QStringLiteral("Endereço"), ComSufixo(S.Endereco, QStringLiteral(", "), S.Numero)),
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

// ATexto must not be empty: FAviso doubles as the state flag, and an empty one would make Desenhar
// paint a blank member.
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
    FNota.clear();
    FSocio = ASocio;
    FSecoes = Secoes(ASocio);
    FFoto->Exibir(ASocio.Foto);
    FFoto->show();
    update();
}

// Bytes that arrive once a notice has replaced the member are dropped. Nothing here tells whose
// photo it is, so the caller must match it to the member shown.
void TFicha::ExibirFoto(const QByteArray& AConteudo) {
    if (!FAviso.isEmpty())
        return;
    FFoto->Exibir(AConteudo);
    FFoto->update();
}

// Call it after Exibir, which would erase the note. During a notice it is stored but not drawn.
void TFicha::Anotar(const QString& ATexto) {
    FNota = ATexto;
    update();
}

void TFicha::resizeEvent(QResizeEvent* AEvento) {
    TCartao::resizeEvent(AEvento);
    FFoto->setGeometry(Escala(FotoEsquerda), Escala(FotoTopo), Escala(FotoLargura),
                       Escala(FotoAltura));
}

void TFicha::Desenhar(QPainter& ACanvas) const {
    TCartao::Desenhar(ACanvas);
    const int w = width();
    const int margem = Escala(24);
    if (!FAviso.isEmpty()) {
        EscreverTexto(ACanvas, FAviso, rect().adjusted(margem, margem, -margem, -margem),
                      ftCentroH | ftCentroV | ftQuebra, FonteTema(11), CorApoio);
        return;
    }

    // 24 + 54 + 16 = 94 before scaling: the text starts clear of the photo.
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
        // Measured with the same bold font that drew the status, so the number starts 14 units
        // after its real end.
        x += QFontMetrics(forte).horizontalAdvance(FSocio.Situacao) + Escala(14);
    }
    if (!FSocio.Matricula.isEmpty() && x < direita)
        EscreverTexto(ACanvas, QStringLiteral("Matrícula ") + FSocio.Matricula,
                      QRect(x, linha.top(), direita - x, linha.height()),
                      ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoPadrao), CorApoio);
    if (!FNota.isEmpty())
        EscreverTexto(ACanvas, FNota, linha, ftUmaLinha | ftCentroV | ftDireita,
                      FonteTema(TamanhoPadrao, true), CorSucesso);

    // With w = 648 and a margin of 24 at scale 1, each column is 200 wide and its text 188.
    const int coluna = (w - 2 * margem) / 3;
    int y = Escala(88);
    for (const TSecao& secao : FSecoes) {
        ACanvas.fillRect(QRect(margem, y, std::max(0, w - 2 * margem), 1), CorBorda);
        const QRect titulo(margem, y + Escala(12), std::max(0, w - 2 * margem), Escala(22));
        EscreverTexto(ACanvas, secao.Titulo, titulo, ftUmaLinha | ftCentroV,
                      FonteTema(TamanhoPadrao, true), CorDestaque);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1.
        const int topo = titulo.bottom() + 1 + Escala(6);
        for (int i = 0; i < secao.Dados.size(); ++i) {
            const TDado& dado = secao.Dados.at(i);
            // Fills row by row: i = 4 lands in the second column of the second row.
            const int ix = margem + coluna * (i % 3);
            const int iy = topo + Escala(46) * (i / 3);
            const int largura = std::max(0, coluna - Escala(12));
            EscreverTexto(ACanvas, dado.Rotulo, QRect(ix, iy, largura, Escala(18)),
                          ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoSelo),
                          CorApoio);
            EscreverTexto(ACanvas, dado.Valor.isEmpty() ? NaoInformado() : dado.Valor,
                          QRect(ix, iy + Escala(16), largura, Escala(22)),
                          ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoPadrao),
                          CorTexto);
        }
        // Rounds up: 9 values take 3 rows, 7 would also take 3, and 6 take 2. The next section
        // starts below them.
        const int linhas = static_cast<int>((secao.Dados.size() + 2) / 3);
        y = topo + Escala(46) * linhas + Escala(8);
    }
}
