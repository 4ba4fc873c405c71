/*
 * Loads the entity's record into the inherited editor, saves it, replaces its logo and fills its
 * closed-season fields from an ordinance the user picks. Loads, lookups and logo uploads disable
 * the editor and go through the page's runner as a job plus a callback; the job works on captured
 * values and the callback touches the widgets. Saving, undoing and changing the logo all end in
 * Abrir, so the editor then shows the record as the service returns it. CapturarEntidade drives
 * the same page and the chooser without a user, to make pictures.
 */
#include "entity/uPaginaEntidade.h"

#include "app/uContexto.h"
#include "backend/uZuviApi.h"
#include "entity/uFormPortaria.h"
#include "records/uServicos.h"
#include "ui/uImagem.h"
#include "ui/uMensagem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QThread>

#include <cstdio>

namespace {

const QString CIni = QStringLiteral("INI");

} // namespace

TPaginaEntidade::TPaginaEntidade(QWidget* APai, TContexto& AContexto)
    : TPaginaEdicao(APai, AContexto, QStringLiteral("Entidade"),
                    QStringLiteral("Identificação, contato, gestão e defeso"),
                    QStringLiteral("Trocar logo")) {
    Editor()->Cancelar()->SetCaption(QStringLiteral("Desfazer"));
    Editor()->IncluirAcao(QStringLiteral("Defeso da cidade"),
                          QStringLiteral("Buscar portaria da cidade"),
                          [this] { BuscarPortaria(); });
}

const QString& TPaginaEntidade::AvisoPadrao() {
    static const QString aviso =
        QStringLiteral("Estes dados valem para o app da ZUVI e para os documentos.");
    return aviso;
}

void TPaginaEntidade::Abrir(const QString& AAviso) {
    // A load takes the runner over: an ordinance lookup still running is dropped.
    TerminarBusca();
    FCarregando = true;
    // What is typed now would be replaced by the record being loaded.
    Editor()->setEnabled(false);
    // The service is fetched here, before the job starts, so the job itself touches neither the
    // page nor the context.
    Executor().Executar([entidade = Contexto().Entidade()] { return entidade->Abrir(); },
                        [this, AAviso](std::shared_ptr<IRegistro> ARegistro) {
                            FCarregando = false;
                            Editor()->setEnabled(true);
                            // Read before the record is moved: the order in which a call's
                            // arguments are evaluated is not fixed, so reading it inside the call
                            // could find the pointer already emptied.
                            const QString titulo = ARegistro->Texto(QStringLiteral("EMPRESA"));
                            Editor()->Editar(std::move(ARegistro), titulo, AAviso);
                            // The request made by MostrarDefeso waits until the record is in the
                            // editor, and is cleared so that a later reload does not move the
                            // view.
                            if (FIrAoDefeso)
                                Editor()->Visual(CIni);
                            FIrAoDefeso = false;
                        });
}

void TPaginaEntidade::Mostrar() {
    if (!Pendente())
        Abrir(AvisoPadrao());
}

void TPaginaEntidade::Receber(const TChegada& AChegada) {
    if (AChegada.Intencao && AChegada.Intencao->Destino == TDestino::dsDefeso)
        MostrarDefeso();
}

void TPaginaEntidade::MostrarDefeso() {
    // Set before Mostrar starts the load whose callback reads it. With changes pending Mostrar
    // would not reload, so the field is brought into view at once instead.
    FIrAoDefeso = !Pendente();
    if (FIrAoDefeso)
        Mostrar();
    else
        Editor()->Visual(CIni);
}

void TPaginaEntidade::BuscarPortaria() {
    const std::shared_ptr<IRegistro> registro = Editor()->Registro();
    if (!registro)
        return;
    const QString cep = registro->Texto(QStringLiteral("CEP"));
    Editor()->setEnabled(false);
    Editor()->Avisar(QStringLiteral("Buscando as portarias da cidade..."));
    // The flag and the event filter go together: both are set here and both are undone in
    // TerminarBusca.
    if (!FBuscando) {
        FBuscando = true;
        // Escape reaches whichever widget has the focus, none of them in the disabled editor.
        qApp->installEventFilter(this);
    }
    Executor().Executar(
        [defeso = Contexto().Defeso(), cep] { return defeso->DaCidade(cep); },
        [this](const TDefesoDaCidade& ADefeso) {
            // The lookup's state ends before the chooser opens, because Pedir returns only after
            // the user has closed it; until then Buscando would still answer true.
            TerminarBusca();
            Editor()->setEnabled(true);
            Editor()->Avisar(AvisoPadrao());
            TPortaria portaria;
            if (TFormPortaria::Pedir(ADefeso, portaria, *Contexto().Dialogos(), window()))
                Usar(portaria);
        });
}

// Undoes just the flag and the filter, leaving the runner and the editor to the caller. That lets
// a new load, a finished lookup and a failure share it, and without a lookup it does nothing.
void TPaginaEntidade::TerminarBusca() {
    if (!FBuscando)
        return;
    FBuscando = false;
    qApp->removeEventFilter(this);
}

void TPaginaEntidade::CancelarBusca() {
    // The runner also serves loads and logo uploads; without this test, hiding the page would
    // cancel one of those.
    if (!FBuscando)
        return;
    TerminarBusca();
    Executor().Cancelar();
    Editor()->setEnabled(true);
    Editor()->Avisar(AvisoPadrao());
}

void TPaginaEntidade::hideEvent(QHideEvent* AEvento) {
    // A minimised window hides nothing of the page.
    if (!AEvento->spontaneous())
        CancelarBusca();
    TPaginaEdicao::hideEvent(AEvento);
}

bool TPaginaEntidade::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    // The filter sits on the application and sees the keys of all its windows, so the window test
    // leaves Escape alone in other dialogs. The type tests come before the casts that depend on
    // them.
    if (FBuscando && AEvento->type() == QEvent::KeyPress && AObjeto->isWidgetType() &&
        static_cast<QWidget*>(AObjeto)->window() == window() &&
        static_cast<QKeyEvent*>(AEvento)->key() == Qt::Key_Escape) {
        CancelarBusca();
        // Swallows the key, so the focused widget does not act on the same Escape.
        return true;
    }
    return TPaginaEdicao::eventFilter(AObjeto, AEvento);
}

void TPaginaEntidade::Usar(const TPortaria& APortaria) {
    const std::shared_ptr<IRegistro> registro = Editor()->Registro();
    if (!registro)
        return;
    // The publication date belongs to the act it was read for.
    if (QString::compare(registro->Texto(CIni), APortaria.Ato, Qt::CaseInsensitive) != 0)
        if (TCampoBase* publicacao = Editor()->Visual(QStringLiteral("PUBLICACAO")))
            publicacao->SetTexto(QString());
    // Filled only after the comparison above, which needs the act the record held before. The same
    // act in another letter case keeps its publication date.
    Editor()->Preencher(CIni, APortaria.Ato);
    Editor()->Preencher(QStringLiteral("INICIO"), APortaria.Inicio);
    Editor()->Preencher(QStringLiteral("FIM"), APortaria.Fim);
    Editor()->Preencher(QStringLiteral("BACIA"), APortaria.Bacia);
    Editor()->Preencher(QStringLiteral("ESPECIE"), APortaria.Especies);
    Editor()->Avisar(
        QStringLiteral("Portaria preenchida. Confira a publicação e a bacia, e clique em Salvar."));
}

// Returns the job instead of running it; the captured shared pointer keeps the record alive until
// the job is done.
std::function<void()> TPaginaEntidade::Gravar(std::shared_ptr<IRegistro> ARegistro) {
    return [entidade = Contexto().Entidade(), ARegistro] { entidade->Gravar(*ARegistro); };
}

void TPaginaEntidade::Gravou(const std::shared_ptr<IRegistro>&) {
    Abrir(QStringLiteral("Dados salvos."));
}

void TPaginaEntidade::Cancelou() {
    Abrir(AvisoPadrao());
}

void TPaginaEntidade::EscolheuImagem(const QString& AArquivo) {
    // The upload ends in a reload, which would replace the unsaved changes.
    if (Editor()->Pendente()) {
        ::Avisar(*Contexto().Dialogos(),
                 QStringLiteral("Salve ou desfaça as alterações antes de trocar o logo."));
        return;
    }
    // Read and checked before the editor is disabled, so an error raised here leaves the page as
    // it was.
    const QByteArray bytes = TImagem::DoArquivo(AArquivo, 2);
    const TImagem conferida(bytes); // raises EImagem for a file that is not a picture
    Q_UNUSED(conferida);
    Editor()->setEnabled(false);
    Editor()->Avisar(QStringLiteral("Enviando o logo..."));
    Executor().Executar([entidade = Contexto().Entidade(), bytes] { entidade->TrocarLogo(bytes); },
                        [this] { Abrir(QStringLiteral("Logo atualizado.")); });
}

void TPaginaEntidade::MostrarFalha(const EErro& AErro) {
    // The error does not say which operation failed, so the marks of both a lookup and a load are
    // cleared. If FCarregando stayed set, Ocupada would go on answering true.
    TerminarBusca();
    FCarregando = false;
    Editor()->Avisar(AvisoPadrao());
    TPaginaEdicao::MostrarFalha(AErro);
}

void CapturarEntidade(const std::shared_ptr<ISessao>& ASessao,
                      const std::shared_ptr<IDialogos>& ADialogos,
                      const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    TContexto contexto(ASessao);
    contexto.DefinirDialogos(ADialogos);
    // Processes events by hand so that the load's callback can run while this function waits.
    // After 20 seconds it stops waiting without an error, and the picture shows the page as it
    // then stands.
    auto esperar = [](const std::function<bool()>& ACondicao) {
        const QDeadlineTimer prazo(20000);
        while (!ACondicao() && !prazo.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    };
    {
        TPaginaEntidade pagina(nullptr, contexto);
        pagina.resize(Escala(1050), Escala(704));
        pagina.MostrarDefeso();
        esperar([&] { return !pagina.Carregando(); });
        AGravar(&pagina, QStringLiteral("entidade-defeso"));
    }
    TDefesoDaCidade defeso;
    try {
        // Called directly rather than through a runner, so a failure arrives here as an exception.
        defeso = contexto.Defeso()->DaCidade(contexto.Entidade()->Carregar().Cep);
    } catch (const EZuviErro& erro) {
        // An entity without an ordinance still gets its other pictures; any other failure
        // means pictures were not made.
        if (!erro.Eh(CodigoErro::NaoEncontrado) && !erro.Eh(CodigoErro::ArgumentoInvalido))
            throw;
        std::fprintf(stderr, "tarvelim: portaria: %s\n", erro.what());
        return;
    }
    TFormPortaria form(defeso);
    AGravar(&form, QStringLiteral("portaria"));
    // Row 0 exists: DaCidade raises not-found rather than return an empty list.
    form.Escolher(0);
    AGravar(&form, QStringLiteral("portaria-escolhida"));
}
