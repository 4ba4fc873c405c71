#pragma once

// The designer's link to the backend: the designs an entity can use (its own and the official
// ones published for every entity), the images a design needs, field data for a member or the
// example, storing a design with a version check, an entity's own copy of an official design,
// deleting designs and uploading images. Every call blocks: run it in a background task.

#include "designer/uGrafica.h"
#include "designer/uGraficaDados.h"
#include "records/uServicos.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// One row of the designs list.
struct TItemGrafica {
    QString Id;
    QString Nome;
    QString Conteudo; // the whole document as JSON text
    QString Gravado;  // its "atualizadoEm": the version an editor starts from
    TTipoModelo Tipo = TTipoModelo::tmCarteirinha;
    bool TemVerso = false;
    bool Padrao = false;        // an official design
    bool Personalizado = false; // the entity's copy of an official design
    bool PadraoMudou = false;   // that official design has a newer version than the copy's base
};

class IGraficaServico {
public:
    virtual ~IGraficaServico() = default;
    // The entity's designs by name, then the official designs it has not replaced, by name.
    virtual QList<TItemGrafica> Listar() = 0;
    // One pair per address, in order; bytes that cannot be fetched are empty.
    virtual QList<QPair<QString, QByteArray>> Imagens(const QStringList& AEnderecos) = 0;
    virtual std::shared_ptr<IDadosGrafica> Exemplo() = 0;
    // EZuviErro "not-found" "Sócio não encontrado." for a member that does not exist.
    virtual std::shared_ptr<IDadosGrafica> DoSocio(const QString& ASocioId) = 0;
    // Stores the design. Unless ASobrepor, the stored one must still carry AGravado as its
    // "atualizadoEm", checked and written in one commit: otherwise EZuviErro "aborted" with
    // the conflict message.
    virtual void Gravar(const QString& AId, const QString& AConteudo, const QString& AGravado,
                        bool ASobrepor) = 0;
    // The entity's copy of an official design, under the same id; the copy must not exist yet
    // (EZuviErro "aborted" when someone made it meanwhile).
    virtual void Personalizar(const TItemGrafica& AItem) = 0;
    virtual void Excluir(const QString& AId) = 0;
    // Stores the picture under the images (or, with AFundo, the backgrounds) prefix; returns
    // the address designs keep.
    virtual QString EnviarImagem(const QByteArray& AImagem, const QString& ANome, bool AFundo) = 0;
};

class TGraficaServico : public TServico, public IGraficaServico {
public:
    TGraficaServico(std::shared_ptr<ISessao> ASessao, std::shared_ptr<IEntidadeServico> AEntidade);

    // The messages of a conflict when storing and when personalising.
    static const QString MensagemConflito;
    static const QString MensagemJaPersonalizado;

    QList<TItemGrafica> Listar() override;
    QList<QPair<QString, QByteArray>> Imagens(const QStringList& AEnderecos) override;
    std::shared_ptr<IDadosGrafica> Exemplo() override;
    std::shared_ptr<IDadosGrafica> DoSocio(const QString& ASocioId) override;
    void Gravar(const QString& AId, const QString& AConteudo, const QString& AGravado,
                bool ASobrepor) override;
    void Personalizar(const TItemGrafica& AItem) override;
    void Excluir(const QString& AId) override;
    QString EnviarImagem(const QByteArray& AImagem, const QString& ANome, bool AFundo) override;

    // The storage name of an uploaded file: every character but ASCII letters, digits, ".",
    // "_" and "-" becomes "_".
    static QString NomeDeArquivo(const QString& ANome);
    // "image/jpeg" for bytes that begin FF D8, else "image/png".
    static QString TipoDeImagem(const QByteArray& AImagem);

private:
    QList<TItemGrafica> LerColecao(const QString& ACaminho) const;

    std::shared_ptr<IEntidadeServico> FEntidade;
};
