#pragma once

// The capture command: logs in to a backend and writes offscreen pictures of the program's
// windows (login, main window with each page, update window, and every registered dialog) as
// PNG files, so the screens can be looked at without a display.

#include "app/uSessao.h"
#include "platform/uDialogos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// What a registered capture gets: the folder, the backend, the logged-in session and the
// dialogs to give the windows it builds (they never wait; a warning or error box they show
// counts as a failed picture).
class TCapturas {
public:
    TCapturas(QString APasta, std::shared_ptr<IZuviApi> AApi, std::shared_ptr<ISessao> ASessao,
              std::shared_ptr<IDialogos> ADialogos);

    // The folder the pictures go to.
    const QString& Pasta() const { return FPasta; }
    const std::shared_ptr<IZuviApi>& Api() const { return FApi; }
    const std::shared_ptr<IDialogos>& Dialogos() const { return FDialogos; }
    const std::shared_ptr<ISessao>& Sessao() const { return FSessao; }
    void DefinirSessao(std::shared_ptr<ISessao> ASessao) { FSessao = std::move(ASessao); }
    // Writes the picture of AWidget (shown offscreen when it is a hidden window) as
    // "NN-ANome.png", NN counting the pictures in order. Raises EErro when it cannot.
    void Gravar(QWidget* AWidget, const QString& ANome);
    // The same numbering for a picture that AGerar writes itself to the path it is given.
    void GravarCom(const std::function<void(const QString& AArquivo)>& AGerar,
                   const QString& ANome);
    // Runs the event loop until ACondicao holds or AMs milliseconds passed; whether it holds.
    static bool Esperar(const std::function<bool()>& ACondicao, int AMs);
    const QStringList& Gravadas() const { return FGravadas; }

private:
    QString FPasta;
    std::shared_ptr<IZuviApi> FApi;
    std::shared_ptr<ISessao> FSessao;
    std::shared_ptr<IDialogos> FDialogos;
    QStringList FGravadas;
};

struct TCaptura {
    QString Nome;
    std::function<void(TCapturas& ACapturas)> Fazer;
};

// The dialogs captured after the login, main and update windows, in order. A new dialog adds
// one entry here.
QList<TCaptura> CapturasDoPrograma();

// The whole command. The password comes from the caller (read from standard input), never
// from the command line. Returns the exit code; AErro says what went wrong when it is not 0.
// Every picture that could not be made, or that shows a failure (a page that did not load, a
// warning or error box) instead of its window, makes the code 1 and is named in AErro.
int Capturar(const QString& APasta, const std::shared_ptr<IZuviApi>& AApi, const QString& ACodigo,
             const QString& AUsuario, const QString& ASenha, QString& AErro);
