#pragma once

// The login window: the entity's access code, the user and the password; the login runs in the
// background and the window closes with the new session.

#include "app/uSessao.h"

#include <QDialog>
#include <QString>

#include <memory>

class TAviso;
class TBotao;
class TCampo;
class TCampoSenha;
class TExecutor;
class TFaixa;
class TMarca;
class TRotulo;

class TFormEntrada : public QDialog {
public:
    // AApi: the backend client; none when no server is configured (the window then says so and
    // never tries). AAviso: a notice shown in the error box from the start.
    TFormEntrada(QWidget* APai, std::shared_ptr<IZuviApi> AApi, const QString& AAviso);
    // Frees the runner first, so a login still running delivers nothing here; its session is
    // then logged out at the backend.
    ~TFormEntrada() override;

    // Shows the window modally; the session of a successful login, or none when the window was
    // closed without one.
    static std::shared_ptr<ISessao> Pedir(std::shared_ptr<IZuviApi> AApi, const QString& AAviso);

    // What clicking "Entrar" does.
    void ClicouEntrar();
    // What clicking "Procurar atualização" does.
    void ClicouAtualizar();
    // True while a login runs.
    bool Ocupada() const;

    std::shared_ptr<ISessao> Sessao() const { return FSessao; }
    TCampo* Codigo() const { return FCodigo; }
    TCampo* Usuario() const { return FUsuario; }
    TCampoSenha* Senha() const { return FSenha; }
    TBotao* BotaoEntrar() const { return FEntrar; }
    TAviso* Erro() const { return FErro; }
    TRotulo* LinkAtualizar() const { return FAtualizar; }

    static QString SemServidor();

protected:
    void showEvent(QShowEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Organizar();
    void Ocupar(bool AOcupada);
    void Falhou(const EErro& AErro);

    std::shared_ptr<IZuviApi> FApi;
    std::unique_ptr<TExecutor> FExecutor;
    TFaixa* FLateral;
    TFaixa* FPainel;
    TMarca* FMarca;
    TRotulo* FNome;
    TRotulo* FFrase;
    TRotulo* FRodape;
    TRotulo* FAtualizar;
    TRotulo* FTitulo;
    TRotulo* FApoio;
    TAviso* FErro;
    TCampo* FCodigo;
    TCampo* FUsuario;
    TCampoSenha* FSenha;
    TBotao* FEntrar;
    std::shared_ptr<ISessao> FSessao;
};
