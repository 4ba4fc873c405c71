#pragma once

// The home page ("Início"): a greeting by the hour with the user's name, and the entity's
// numbers as tiles grouped under headings: the members, each relation the user may see and,
// with the fee module, the open and overdue charges and the amounts received and owed. The
// counts come from the relation service and the amounts from the fee summary, both cached and
// read in the background on two runners of their own; a refresh renews both. A tile of a
// relation opens the members page on it.

#include "app/uPagina.h"
#include "members/uIntencoes.h"
#include "ui/uTema.h"

#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

class TBotaoIcone;
class TRelacao;
class TRotulo;
struct TResumoFinanceiro;

// One number of the home page: the value on top, the caption below it.
class TIndicador : public TAcionavel {
public:
    explicit TIndicador(QWidget* APai = nullptr);

    const QString& Grupo() const { return FGrupo; }
    void SetGrupo(const QString& AGrupo) { FGrupo = AGrupo; }
    const QString& Valor() const { return FValor; }
    // Repaints when the value differs.
    void SetValor(const QString& AValor);
    // The title of the relation a click opens; empty for none.
    const QString& Lista() const { return FLista; }
    void SetLista(const QString& ALista) { FLista = ALista; }
    // Clickable: a tab stop with a hand cursor; otherwise neither.
    bool Abre() const { return FAbre; }
    void SetAbre(bool AAbre);

    // The point size the value is drawn at: 18, one point less until it fits the width, at
    // least 10.
    qreal TamanhoDoValor() const;
    QColor CorDoValor() const;

    void Desenhar(QPainter& ACanvas) const override;
    // The caption and the value, as a screen reader reads the tile.
    QString NomeAcessivel() const override;
    QAccessible::Role PapelAcessivel() const override;

private:
    QRect Interior() const;

    QString FGrupo;
    QString FValor;
    QString FLista;
    bool FAbre = false;
};

class TPaginaInicio : public TPagina {
public:
    // Where a tile leads: the members page with a relation (by its title) or with all members.
    using TAoNavegar = std::function<void(TDestino ADestino, const QString& ATitulo)>;

    TPaginaInicio(QWidget* APai, TContexto& AContexto, TAoNavegar AAoNavegar);
    ~TPaginaInicio() override;

    // "Bom dia" from 5 to 11 o'clock, "Boa tarde" from 12 to 17, "Boa noite" otherwise.
    static QString Saudacao(const QTime& AHora);
    // 1234 as "1.234".
    static QString Inteiro(int AValor);

    // Rebuilds the tiles when the permissions changed, lays them out and counts again.
    void Mostrar() override;
    bool Carregando() const override { return FContando || FSomando; }
    // The failure of the counts: every relation tile reads "-" and the error label says why.
    void MostrarFalha(const EErro& AErro) override;

    // Every tile reads "..." and both caches are renewed before counting again.
    void Atualizar();

    const QList<TIndicador*>& Indicadores() const { return FIndicadores; }
    // The tile with that caption, or nullptr.
    TIndicador* Indicador(const QString& ACaption) const;
    const QList<TRotulo*>& Grupos() const { return FGrupos; }
    TRotulo* Aviso() const { return FAviso; }
    TBotaoIcone* BotaoAtualizar() const { return FAtualizar; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    // Builds the tiles for the permissions of the session, unless they were built for them.
    void Montar();
    void Organizar();
    void Contar();
    void Contou(const QList<int>& AContagens);
    void Somou(const TResumoFinanceiro& AResumo);
    void FalhouResumo(const EErro& AErro);
    void Anotar(const QString& ATexto);
    void Clicou(const TIndicador* AIndicador);
    TIndicador* NovoIndicador(const QString& ACaption, const QString& AGrupo, bool AAbre,
                              const QString& ALista);

    QList<TIndicador*> FIndicadores;
    // What the first tiles count, one each: a relation, or nullptr for every member.
    QList<const TRelacao*> FRelacoes;
    // The four financial tiles, the last ones, when the fee module is allowed.
    bool FFinanceiro = false;
    QString FMontadoPara;
    std::unique_ptr<TExecutor> FCaixa;
    QList<TRotulo*> FGrupos;
    TRotulo* FAviso;
    TBotaoIcone* FAtualizar;
    TAoNavegar FAoNavegar;
    bool FContando = false;
    bool FSomando = false;
};
