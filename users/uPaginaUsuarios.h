#pragma once

// The users page: the entity's internal users in a list, the open user's data and permission
// grid, saving, blocking and unblocking, and the entity access code with a button that copies
// it. It offers only what the logged-in user may hand out (TAlcance); what the backend still
// refuses is shown as it comes.

#include "app/uPagina.h"
#include "platform/uDialogos.h"
#include "users/uUsuarios.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TAbas;
class TBotao;
class TBotaoIcone;
class TCampo;
class TCampoOpcao;
class TCampoSenha;
class TCartao;
class TGradePermissoes;
class TListaCartoes;

class TPaginaUsuarios : public TPagina {
public:
    // What a load brings.
    struct TCarga {
        QList<TUsuario> Usuarios;
        QString Codigo;
    };

    // AServico: the user service; none makes one over the context's session.
    TPaginaUsuarios(QWidget* APai, TContexto& AContexto,
                    std::shared_ptr<IUsuarioServico> AServico = nullptr);

    // Lays out and, unless there are unsaved changes, reloads keeping the open user. While a
    // save or a block runs, the reload waits for it.
    void Mostrar() override;
    // A user is open and differs from what was opened, or a password was typed.
    bool Pendente() const override;
    bool Carregando() const override { return FCarregando; }
    bool Ocupada() const override { return FGravando; }
    void MostrarFalha(const EErro& AErro) override;

    // Selects and opens the user at that position of the list (asking first when the open
    // user has unsaved changes).
    void Escolher(int AIndice);
    // The open user as edited: the grid's profile and permissions with the typed name and
    // login, trimmed.
    TUsuario Atual() const;
    const QList<TUsuario>& Usuarios() const { return FUsuarios; }
    const TUsuario& Original() const { return FOriginal; }
    bool Aberto() const { return FAberto; }
    const TAlcance& Alcance() const { return FAlcance; }

    // The buttons' actions.
    void ClicouNovo();
    void ClicouSalvar();
    void ClicouBloquear();
    void ClicouCopiar();

    TBotao* BotaoNovo() const { return FNovo; }
    TListaCartoes* Lista() const { return FLista; }
    TRotulo* Codigo() const { return FCodigo; }
    TBotaoIcone* Copiar() const { return FCopiar; }
    TRotulo* TituloUsuario() const { return FTitulo; }
    TRotulo* Estado() const { return FEstado; }
    TAbas* Abas() const { return FAbas; }
    TCampo* Nome() const { return FNome; }
    TCampo* Login() const { return FLogin; }
    TCampoOpcao* Perfil() const { return FPerfil; }
    TCampoSenha* Senha() const { return FSenha; }
    TRotulo* Dica() const { return FDica; }
    TGradePermissoes* Grade() const { return FGrade; }
    TRotulo* Recado() const { return FRecado; }
    TBotao* BotaoBloquear() const { return FBloquear; }
    TBotao* BotaoSalvar() const { return FSalvar; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    // Reloads the list and the code, then opens the user AId (the first when it is not there).
    // AForcar reopens it even when the open user has changes (after a save or a block, whose
    // cards were disabled meanwhile).
    void Carregar(const QString& AId, const QString& AMensagem, bool AForcar);
    void Carregou(TCarga ACarga, const QString& AId, const QString& AMensagem, bool AForcar);
    void Abrir(const TUsuario& AUsuario);
    // The open user may be left: nothing pending, or the user agreed to drop it.
    bool PodeSair();
    void EscolheuPerfil();
    void SetRecado(const QString& ATexto, const QColor& ACor);
    void AtualizarEstado();
    void Organizar();
    void DesenharUsuario(QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) const;
    int IndiceDe(const QString& AId) const;
    QString SenhaDigitada() const;

    std::shared_ptr<IUsuarioServico> FServico;
    TAlcance FAlcance;
    QList<TUsuario> FUsuarios;
    TUsuario FOriginal;
    bool FAberto = false;
    bool FGravando = false;
    bool FCarregando = false;
    // Mostrar came while a save or a block ran: reload once it is over.
    bool FRecarregar = false;

    TCartao* FEsquerda;
    TCartao* FDireita;
    TBotao* FNovo;
    TListaCartoes* FLista;
    TRotulo* FRotuloCodigo;
    TRotulo* FCodigo;
    TBotaoIcone* FCopiar;
    TRotulo* FTitulo;
    TRotulo* FEstado;
    TAbas* FAbas;
    TCampo* FNome;
    TCampo* FLogin;
    TCampoOpcao* FPerfil;
    TCampoSenha* FSenha;
    TRotulo* FDica;
    TGradePermissoes* FGrade;
    TRotulo* FRecado;
    TBotao* FBloquear;
    TBotao* FSalvar;
};

// Offscreen pictures of the users page for the capture command, as the session sees it: the
// list with its first user ("usuarios"), a new user's permissions ("usuarios-novo") and an
// existing user being edited ("usuarios-editar"). Nothing is saved. AGravar writes one picture
// under the name given.
void CapturarUsuarios(const std::shared_ptr<ISessao>& ASessao,
                      const std::shared_ptr<IDialogos>& ADialogos,
                      const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
