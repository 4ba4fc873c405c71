/*
 * Runs the templates page: a list built from the catalogue beside a panel with the selected
 * template and its actions. Recarregar rebuilds FItens, and list row i stands for FItens[i], which
 * is how Atual finds the selected item. A click or Selecionar leads to Exibir, which fills the
 * panel and sets the buttons. File actions go through Tentar and, where they change the
 * repository, end in Recarregar with the key involved. The example preview first loads the entity
 * through the executor.
 */
#include "documents/uPaginaModelos.h"

#include "app/uContexto.h"
#include "records/uServicos.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QFileInfo>

namespace {

constexpr int LarguraDoCartao = 400;
const QString Filtro = QStringLiteral("Modelos de relatório (*.fr3)");

} // namespace

// Members are initialised in the order the class declares them, so each card exists before the
// controls that take it as parent.
TPaginaModelos::TPaginaModelos(QWidget* APai, TContexto& AContexto)
    : TPagina(APai, AContexto, QStringLiteral("Modelos"),
              QStringLiteral("Os documentos da entidade saem destes modelos (.fr3)")),
      FCartao(new TCartao(this)),
      FIncluir(new TBotao(FCartao, QStringLiteral("Incluir modelo"), ebPrincipal)),
      FLista(new TListaCartoes(FCartao)), FPainel(new TCartao(this)),
      FNome(TRotulo::Novo(FPainel, QString(), 15, CorTexto, true)),
      FEstado(TRotulo::Novo(FPainel, QString(), 10, CorApoio, false)),
      FCampos(TRotulo::Novo(FPainel, QString(), 10, CorTexto, false)),
      FVer(new TBotao(FPainel, QStringLiteral("Ver com dados de exemplo"), ebPrincipal)),
      FCopia(new TBotao(FPainel, QStringLiteral("Salvar cópia para editar"), ebSecundario)),
      FTrocar(new TBotao(FPainel, QStringLiteral("Trocar pelo arquivo editado"), ebSecundario)),
      FVoltar(new TBotao(FPainel, QStringLiteral("Voltar ao modelo original"), ebSecundario)),
      FNotas(TRotulo::Novo(FPainel, QString(), 10, CorErro, false)) {
    FCampos->setWordWrap(true);
    FCampos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FNotas->setWordWrap(true);
    FNotas->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    FLista->SetAlturaItem(Escala(46));
    // Recarregar empties FItens before it gives the list its new count, so an index from the list
    // may be out of range for a moment; both list callbacks check it.
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) {
        if (AIndice >= 0 && AIndice < FItens.size())
            DesenharItem(ACanvas, AArea, FItens[AIndice].Modelo.Titulo, Estado(FItens[AIndice]),
                         AMarcado);
    };
    FLista->AoDescrever = [this](int AIndice) {
        return AIndice >= 0 && AIndice < FItens.size()
                   ? FItens[AIndice].Modelo.Titulo + QStringLiteral(", ") + Estado(FItens[AIndice])
                   : QString();
    };
    FLista->AoClicar = [this] { Exibir(); };

    FIncluir->AoClicar = [this] { Incluir(); };
    FVer->AoClicar = [this] { ClicouVer(); };
    FCopia->AoClicar = [this] { SalvarCopia(); };
    FTrocar->AoClicar = [this] { Trocar(); };
    FVoltar->AoClicar = [this] { Voltar(); };
    AoMostrar = [this](const TRelatorio& ARelatorio) {
        TFormPrevia::Mostrar(ARelatorio, {}, this, Contexto().Dialogos());
    };
    Recarregar(QString());
}

QString TPaginaModelos::Estado(const TItem& AItem) const {
    if (!AItem.Modelo.DoPrograma)
        return QStringLiteral("Modelo da entidade");
    return Contexto().Repositorio()->Editado(AItem.Modelo.Chave)
               ? QStringLiteral("Modelo do programa, trocado pela entidade")
               : QStringLiteral("Modelo original do programa");
}

void TPaginaModelos::Mostrar() {
    Recarregar(QString());
}

// FItens is rebuilt from nothing, so a pointer from Atual, or a reference to a key inside an item,
// dies here. AChave is itself a reference: callers pass a copy of the key, not the one held in the
// row.
void TPaginaModelos::Recarregar(const QString& AChave) {
    TCatalogo& catalogo = *Contexto().Catalogo();
    catalogo.Recarregar();
    FItens.clear();
    int escolhido = 0;
    for (int i = 0; i < catalogo.Quantidade(); ++i) {
        const std::shared_ptr<TDocumento> documento = catalogo.Item(i);
        for (const TModeloEditavel& modelo : documento->Modelos()) {
            // The size before the append is the index this row is about to get: a match on the
            // third template gives row 2. If a key appears twice, the last match wins.
            if (!AChave.isEmpty() && modelo.Chave == AChave)
                escolhido = int(FItens.size());
            FItens.append(TItem{documento, modelo});
        }
    }
    FNotas->setText(catalogo.Notas().join(QLatin1Char('\n')));
    FLista->SetQuantidade(int(FItens.size()));
    Selecionar(FItens.isEmpty() ? -1 : escolhido);
}

int TPaginaModelos::Selecionado() const {
    return FLista->Selecionado();
}

// The pointer leads into FItens and holds only until the next Recarregar; null means no row is
// selected.
const TPaginaModelos::TItem* TPaginaModelos::Atual() const {
    const int i = FLista->Selecionado();
    return i >= 0 && i < FItens.size() ? &FItens[i] : nullptr;
}

void TPaginaModelos::Selecionar(int AIndice) {
    FLista->SetSelecionado(AIndice);
    Exibir();
}

void TPaginaModelos::Exibir() {
    const TItem* item = Atual();
    for (TBotao* botao : {FVer, FCopia, FTrocar})
        botao->setEnabled(item != nullptr);
    if (!item) {
        FNome->clear();
        FEstado->clear();
        FCampos->clear();
        FVoltar->setVisible(false);
        Organizar();
        return;
    }
    FNome->setText(item->Modelo.Titulo);
    FEstado->setText(Estado(*item));
    QStringList rotulos;
    // When the fields cannot be listed, the message takes their place. The rest of the panel is
    // still filled in, so the template can still be replaced.
    try {
        for (const QString& campo : Contexto().Emissor()->CamposSemDado(item->Modelo.Chave))
            rotulos << RotuloDoComplemento(campo);
        FCampos->setText(
            rotulos.isEmpty()
                ? QStringLiteral(
                      "Todos os campos deste modelo são preenchidos com os dados da ZUVI.")
                : QStringLiteral("Campos que o programa pede na hora de imprimir:\n") +
                      rotulos.join(QStringLiteral(", ")));
    } catch (const EErro& erro) {
        FCampos->setText(erro.Mensagem());
    }
    FVoltar->SetCaption(item->Modelo.DoPrograma ? QStringLiteral("Voltar ao modelo original")
                                                : QStringLiteral("Tirar da lista"));
    // Editado is true for a built-in template only when a file replaces it, and for an entity
    // template while its file exists. The same button therefore undoes a replacement in one case
    // and removes the row in the other.
    FVoltar->setVisible(Contexto().Repositorio()->Editado(item->Modelo.Chave));
    Organizar();
}

bool TPaginaModelos::Tentar(const std::function<void()>& AAcao) {
    try {
        AAcao();
        return true;
    } catch (const std::exception& erro) {
        MostrarErro(*Contexto().Dialogos(), erro);
        return false;
    }
}

void TPaginaModelos::Incluir() {
    const QString arquivo =
        Contexto().Dialogos()->AbrirArquivo(this, QStringLiteral("Incluir modelo"), Filtro);
    if (arquivo.isEmpty())
        return;
    QString chave;
    if (Tentar([&] { chave = Contexto().Repositorio()->Importar(arquivo); }))
        Recarregar(chave);
}

void TPaginaModelos::ClicouVer() {
    const TItem* item = Atual();
    if (!item)
        return;
    // Key and service are copied because the callback may run after this method returns, when
    // FItens may have been rebuilt and item would be dangling.
    const QString chave = item->Modelo.Chave;
    const std::shared_ptr<IEntidadeServico> entidade = Contexto().Entidade();
    FCarregando = true;
    Executor().Executar(
        [entidade]() { return entidade->Carregar(); },
        [this, chave](TEntidade AEntidade) {
            FCarregando = false;
            // The user moved on while the entity was loading.
            const TItem* atual = Atual();
            // The key is compared, not the row, so a reload that moved the template to another
            // index does not cancel the preview.
            if (!atual || atual->Modelo.Chave != chave)
                return;
            const std::shared_ptr<TDocumento> documento = atual->Documento;
            TEmissor& emissor = *Contexto().Emissor();
            if (Tentar([&] { emissor.Preparar(*documento, chave, TPedido::Exemplo(AEntidade)); }) &&
                AoMostrar)
                AoMostrar(emissor.Relatorio());
        });
}

void TPaginaModelos::MostrarFalha(const EErro& AErro) {
    // ClicouVer clears the flag only in its result callback, so a failed load has to clear it
    // here, or Carregando would stay true.
    FCarregando = false;
    TPagina::MostrarFalha(AErro);
}

void TPaginaModelos::SalvarCopia() {
    const TItem* item = Atual();
    if (!item)
        return;
    const QString chave = item->Modelo.Chave;
    QString arquivo =
        Contexto().Dialogos()->SalvarArquivo(this, QStringLiteral("Salvar cópia para editar"),
                                             item->Modelo.Titulo + QStringLiteral(".fr3"), Filtro);
    if (arquivo.isEmpty())
        return;
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".fr3");
    Tentar([&] { Contexto().Repositorio()->Exportar(chave, arquivo); });
}

void TPaginaModelos::Trocar() {
    const TItem* item = Atual();
    if (!item)
        return;
    const QString chave = item->Modelo.Chave;
    const QString arquivo = Contexto().Dialogos()->AbrirArquivo(
        this, QStringLiteral("Trocar pelo arquivo editado"), Filtro);
    if (arquivo.isEmpty())
        return;
    if (Tentar([&] { Contexto().Repositorio()->Substituir(chave, arquivo); }))
        Recarregar(chave);
}

void TPaginaModelos::Voltar() {
    const TItem* item = Atual();
    // isVisibleTo asks about the button whether or not the page itself is on screen, so a direct
    // call is refused in the state where Exibir hides it.
    if (!item || !FVoltar->isVisibleTo(this))
        return;
    const QString chave = item->Modelo.Chave;
    if (!Confirmar(*Contexto().Dialogos(),
                   FVoltar->Caption() + QStringLiteral(": ") + item->Modelo.Titulo +
                       QStringLiteral("?\nO arquivo atual fica guardado na pasta de versões.")))
        return;
    // For a built-in template the same key is selected again, now in its original state; an entity
    // template's key is gone, so row 0 is selected.
    if (Tentar([&] { Contexto().Repositorio()->Excluir(chave); }))
        Recarregar(chave);
}

void TPaginaModelos::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

void TPaginaModelos::Organizar() {
    const QRect area = AreaUtil();
    const int largura = std::min(Escala(LarguraDoCartao), area.width());
    FCartao->setGeometry(area.left(), area.top(), largura, area.height());
    FIncluir->setGeometry(Escala(16), Escala(16), std::max(0, largura - Escala(32)), Escala(42));
    // bottom() is the last pixel row inside the button, hence the + 1. At scale 1 the button
    // covers 16 to 57, so the list starts at 58 + 12 = 70.
    const int topo = FIncluir->geometry().bottom() + 1 + Escala(12);
    FLista->setGeometry(Escala(8), topo, std::max(0, largura - Escala(16)),
                        std::max(0, area.height() - Escala(16) - topo));

    const int esquerda = area.left() + largura + Escala(20);
    FPainel->setGeometry(esquerda, area.top(), std::max(0, area.right() + 1 - esquerda),
                         area.height());
    const int w = std::max(0, FPainel->width() - Escala(48));
    FNome->setGeometry(Escala(24), Escala(18), w, Escala(28));
    FEstado->setGeometry(Escala(24), Escala(48), w, Escala(22));
    FCampos->setGeometry(Escala(24), Escala(84), w, Escala(96));
    int y = Escala(196);
    // Each button has a fixed slot, so a hidden FVoltar leaves a gap and the notes do not move. At
    // scale 1 the slots start at 196, 250, 304 and 358, and the notes at 412 + 8 = 420.
    for (TBotao* botao : {FVer, FCopia, FTrocar, FVoltar}) {
        botao->setGeometry(Escala(24), y, Escala(260), Escala(42));
        y += Escala(54);
    }
    FNotas->setGeometry(Escala(24), y + Escala(8), w,
                        std::max(0, FPainel->height() - y - Escala(32)));
}
