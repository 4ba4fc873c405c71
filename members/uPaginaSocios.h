#pragma once

// The members page ("Sócios"): the member list (all members or one relation) beside the chosen
// member's summary card, the buttons to edit, register and issue a document, and the record
// editor on the member catalogue in place of both while editing.

#include "app/uSessao.h"
#include "members/uPaginaEdicao.h"
#include "platform/uDialogos.h"
#include "records/uModelos.h"
#include "ui/uComponentes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TBotao;
class TListaRelacoes;
class TRelacao;

// A member's summary card: the photo, the name with the registration status and number, and
// three sections of labelled values in three columns. Until a member is shown, and whenever a
// notice replaces it, the card shows only that notice.
class TFicha : public TCartao {
public:
    struct TDado {
        QString Rotulo;
        QString Valor;
        static TDado De(const QString& ARotulo, const QString& AValor) { return {ARotulo, AValor}; }
    };
    struct TSecao {
        QString Titulo;
        QList<TDado> Dados;
    };

    // Starts with the notice "Escolha um sócio na lista.".
    explicit TFicha(QWidget* APai = nullptr);

    // What an empty value reads on the card.
    static const QString& NaoInformado();
    // The value as the card shows it.
    static const QString& Exibido(const TDado& ADado);
    // The sections the card shows for a member, in order.
    static QList<TSecao> Secoes(const TSocio& ASocio);

    // Empties the member and the sections and shows only ATexto.
    void Avisar(const QString& ATexto);
    // Shows the member (its photo comes separately, with ExibirFoto).
    void Exibir(const TSocio& ASocio);
    // The photo of the member shown; empty or unreadable bytes leave the person icon.
    void ExibirFoto(const QByteArray& AConteudo);
    // A short note on the status line (the outcome of a save); cleared by Exibir and Avisar.
    void Anotar(const QString& ATexto);

    // The member shown; empty (no id) while a notice is shown.
    const TSocio& Socio() const { return FSocio; }
    const QList<TSecao>& SecoesAtuais() const { return FSecoes; }
    const QString& Aviso() const { return FAviso; }
    const QString& Nota() const { return FNota; }
    TQuadroImagem* Foto() const { return FFoto; }

    void Desenhar(QPainter& ACanvas) const override;
    // The member's name, or the notice.
    QString NomeAcessivel() const override;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TSocio FSocio;
    QList<TSecao> FSecoes;
    QString FAviso;
    QString FNota;
    TQuadroImagem* FFoto;
};

// The summary row of a full member record, for lists and other pages.
TSocioResumo ResumoDoSocio(const TSocio& ASocio);

class TPaginaSocios : public TPaginaEdicao {
public:
    // Issues a document for the member (the main window opens the documents page); while it is
    // empty "Emitir documento" stays hidden.
    using TAoEmitir = std::function<void(const TSocioResumo& ASocio)>;

    TPaginaSocios(QWidget* APai, TContexto& AContexto, TAoEmitir AAoEmitir = {});
    // Frees the photo runner first: a late photo must find nothing of the page.
    ~TPaginaSocios() override;

    // The notices of the editor and of the card, as the user reads them.
    static const QString& AvisoEscolha();
    static const QString& AvisoEditar();
    static const QString& AvisoNovo();
    static const QString& AvisoNaoSalvos();

    // Refresh: the list again from the top with an empty filter (nothing while editing).
    void Mostrar() override;
    // An intent of the search or the home page: all members, a relation, a member's card, a
    // new member (named as typed beside the intent, when that is a name), editing the member
    // that came along (or asking for one).
    void Receber(const TChegada& AChegada) override;
    // Opens the member's card, leaving the editor.
    void Exibir(const QString& AId);
    // Opens the member's record in the editor.
    void Editar(const QString& AId);
    // A new member in the editor, with ANome as its name when one is given.
    void Incluir(const QString& ANome = {});
    // Asks for the member to edit: the next member chosen in the list opens in the editor.
    void PedirParaEditar();

    // The list, or none while editing.
    TListaSocios* ListaVisivel() const override;
    std::optional<TSocioResumo> SocioAtual() const override;
    QString RelacaoAtual() const override;
    bool Carregando() const override;
    void MostrarFalha(const EErro& AErro) override;

    // The member on the card (no id when none).
    const TSocio& Atual() const;
    TListaRelacoes* Lista() const { return FSocios; }
    TFicha* Ficha() const { return FFicha; }
    TBotao* BotaoEmitir() const { return FEmitir; }
    TBotao* BotaoEditar() const { return FEditar; }
    TBotao* BotaoNovo() const { return FNovo; }
    bool Editando() const { return FEditando; }
    // A save is in flight: choosing another member, editing and registering are ignored
    // meanwhile (the main window waits for it before it hands the page an intent).
    bool Salvando() const { return Ocupada(); }

protected:
    std::function<void()> Gravar(std::shared_ptr<IRegistro> ARegistro) override;
    void Gravou(const std::shared_ptr<IRegistro>& ARegistro) override;
    void Cancelou() override;
    void EscolheuImagem(const QString& AArquivo) override;
    void OrganizarEditor() override;

private:
    void ModoEdicao(bool AEditando);
    // The list (of ARelacao; none: all members) from the top with an empty filter.
    void MostrarLista(const TRelacao* ARelacao);
    void AtualizarBotoes();
    void Escolheu(const TSocioResumo& ASocio);
    void Carregar(const QString& AId);
    void CarregarFoto(const QString& AId);

    TListaRelacoes* FSocios;
    TFicha* FFicha;
    TBotao* FEmitir;
    TBotao* FEditar;
    TBotao* FNovo;
    TAoEmitir FAoEmitir;
    std::unique_ptr<TExecutor> FFotos;
    bool FEditarEscolhido = false;
    bool FEditando = false;
    bool FAbrindo = false;
    // The next card shown is the saved member's: it carries the save's outcome.
    QString FSalvo;
};

// Offscreen pictures of the members page for the capture command, as the session sees it: the
// list, one member's card, a new member in the editor, this month's birthdays, and the page of
// a user who may not edit members. AGravar writes one picture under the name given.
// ADialogos answers whatever the page asks.
void CapturarSocios(const std::shared_ptr<ISessao>& ASessao,
                    const std::shared_ptr<IDialogos>& ADialogos,
                    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
