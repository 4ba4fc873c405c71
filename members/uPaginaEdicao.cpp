/*
 * Runs the save, cancel and change-picture flows around one record editor and leaves the record's
 * own work to the virtual methods. ClicouSalvar checks the record, locks the editor and sends the
 * work from Gravar to the page's runner; Gravou follows on success and MostrarFalha on failure,
 * with the editor unlocked in both cases. FGravando is set in between and is what Ocupada reports.
 */
#include "members/uPaginaEdicao.h"

#include "app/uContexto.h"
#include "ui/uMensagem.h"

TPaginaEdicao::TPaginaEdicao(QWidget* APai, TContexto& AContexto, const QString& ATitulo,
                             const QString& ASubtitulo, const QString& ATituloImagem)
    : TPagina(APai, AContexto, ATitulo, ASubtitulo),
      FEditor(new TEditorRegistro(this, AContexto.Enderecos(), ATituloImagem)) {
    FEditor->Salvar()->AoClicar = [this] { ClicouSalvar(); };
    FEditor->Cancelar()->AoClicar = [this] { ClicouCancelar(); };
    FEditor->Trocar()->AoClicar = [this] { ClicouTrocar(); };
    // A session refused during a postal-code lookup goes back to the login like any other.
    FEditor->AoFalhar = [this](const EErro& AErro) { return Contexto().SessaoRecusada(AErro); };
    // Inside this constructor the call reaches this class's version, so a derived page with its
    // own layout must run it again.
    OrganizarEditor();
}

bool TPaginaEdicao::Pendente() const {
    // A hidden editor may still hold its last record, whose changes no longer count.
    return FEditor->isVisible() && FEditor->Pendente();
}

void TPaginaEdicao::MostrarFalha(const EErro& AErro) {
    FGravando = false;
    FEditor->setEnabled(true);
    TPagina::MostrarFalha(AErro);
}

void TPaginaEdicao::ClicouSalvar() {
    const std::shared_ptr<IRegistro> registro = FEditor->Registro();
    if (!registro)
        return;
    if (!registro->Mudou()) {
        FEditor->Avisar(QStringLiteral("Nenhum dado foi alterado."));
        return;
    }
    const QStringList problemas = registro->Problemas();
    // Problems do not block the save; the user may confirm and store the record as it is.
    if (!problemas.isEmpty() &&
        !Confirmar(*Contexto().Dialogos(), QStringLiteral("Confira antes de salvar:\n\n") +
                                               problemas.join(QLatin1Char('\n')) +
                                               QStringLiteral("\n\nSalvar assim mesmo?")))
        return;
    FEditor->setEnabled(false);
    FEditor->Avisar(QStringLiteral("Salvando..."));
    FGravando = true;
    Executor().Executar(Gravar(registro), [this, registro] {
        // Cleared before Gravou, so the page no longer counts as busy when the derived class moves
        // on.
        FGravando = false;
        FEditor->setEnabled(true);
        Gravou(registro);
    });
}

void TPaginaEdicao::ClicouCancelar() {
    if (Pendente() &&
        !Confirmar(*Contexto().Dialogos(), QStringLiteral("Descartar o que foi alterado?")))
        return;
    Cancelou();
}

void TPaginaEdicao::ClicouTrocar() {
    IDialogos& dialogos = *Contexto().Dialogos();
    const QString arquivo =
        dialogos.AbrirArquivo(this, QString(), QStringLiteral("Imagens (*.jpg *.jpeg *.png)"));
    if (arquivo.isEmpty())
        return;
    Proteger(dialogos, [this, &arquivo] { EscolheuImagem(arquivo); });
}

void TPaginaEdicao::OrganizarEditor() {
    FEditor->setGeometry(AreaUtil());
}

void TPaginaEdicao::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    OrganizarEditor();
}
