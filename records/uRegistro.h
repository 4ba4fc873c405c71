#pragma once

// The generic editable record: a field catalogue (IFormulario) describes a kind of document,
// an IRegistro wraps one stored document, keeps the user's changes as typed texts, checks them
// and turns them back into typed JSON values. Multi-line texts use LF everywhere inside the
// program.

#include "backend/uJson.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum TTipoCampo {
    tcTexto,   // one-line text
    tcLongo,   // multi-line text
    tcData,    // date
    tcOpcao,   // choice from a list
    tcNumero,  // decimal number
    tcValor,   // money amount
    tcInteiro, // whole number
    tcSenha    // secret: never shown, written only when a new one is typed
};

// The mask of every date field, and the day-and-month mask.
inline const QString MascaraData = QStringLiteral("00/00/0000");
inline const QString MascaraDiaMes = QStringLiteral("00/00|00/00/0000");

// CR LF and lone CR become LF.
QString NormalizarLinhas(const QString& ATexto);

class TCampoRegistro {
public:
    TCampoRegistro(QString AAba, QString AGrupo, QString AChave, QString ARotulo, TTipoCampo ATipo);

    // Fluent setters; each returns the same field.
    TCampoRegistro& Com(const QString& AMascara);
    TCampoRegistro& Entre(const QStringList& AOpcoes);
    TCampoRegistro& Ocupa(int AColunas);
    TCampoRegistro& DoFilho(int ANumero);
    TCampoRegistro& EmMaiusculas();

    const QString& Chave() const { return FChave; }
    const QString& Rotulo() const { return FRotulo; }
    const QString& Aba() const { return FAba; }
    const QString& Grupo() const { return FGrupo; }
    const QString& Mascara() const { return FMascara; }
    TTipoCampo Tipo() const { return FTipo; }
    const QStringList& Opcoes() const { return FOpcoes; }
    int Colunas() const { return FColunas; }
    int Filho() const { return FFilho; }
    bool Maiusculas() const { return FMaiusculas; }

    // The stored value (nullptr when missing) as the editor shows it.
    QString Exibir(const TJson* AValor) const;
    // The typed text as the value to store.
    TJson ParaGravar(const QString& ATexto) const;
    // The error message for a typed text; empty when acceptable (an empty text always is).
    QString Problema(const QString& ATexto) const;

private:
    QString FChave;
    QString FRotulo;
    QString FAba;
    QString FGrupo;
    QString FMascara;
    TTipoCampo FTipo;
    QStringList FOpcoes;
    int FColunas;
    int FFilho = 0;
    bool FMaiusculas = false;
};

class IFormulario {
public:
    virtual ~IFormulario() = default;
    // Tab names in declaration order.
    virtual const QStringList& Abas() const = 0;
    // Fields in declaration order; they live as long as the catalogue.
    virtual const QList<const TCampoRegistro*>& Campos() const = 0;
    // The field with that key, or nullptr.
    virtual const TCampoRegistro* Campo(const QString& AChave) const = 0;
    // Key of the document's image field.
    virtual QString Imagem() const = 0;
};

// A catalogue built once by Montar; a descendant calls Montar from its constructor.
class TFormulario : public IFormulario {
public:
    const QStringList& Abas() const override { return FAbas; }
    const QList<const TCampoRegistro*>& Campos() const override { return FLista; }
    const TCampoRegistro* Campo(const QString& AChave) const override;

protected:
    TFormulario() = default;
    virtual void Montar() = 0;

    // Appends a tab and makes it current.
    void NovaAba(const QString& ANome);
    void NovoGrupo(const QString& ANome);
    // A field in the current tab and group; a key may occur only once (std::logic_error).
    TCampoRegistro& NovoCampo(const QString& AChave, const QString& ARotulo, TTipoCampo ATipo);

private:
    std::vector<std::unique_ptr<TCampoRegistro>> FCampos;
    QList<const TCampoRegistro*> FLista;
    QHash<QString, const TCampoRegistro*> FPorChave;
    QStringList FAbas;
    QString FGrupo;
};

class IRegistro {
public:
    virtual ~IRegistro() = default;
    virtual const QString& Id() const = 0;
    virtual bool Novo() const = 0;
    virtual const std::shared_ptr<const IFormulario>& Formulario() const = 0;
    // The stored document as loaded; an empty object for a new record.
    virtual const TJson& Original() const = 0;
    // The text of a field as the editor shows it (the change when there is one).
    virtual QString Texto(const QString& AChave) const = 0;
    // Records the user's text; the text shown for the stored value clears the change.
    virtual void Definir(const QString& AChave, const QString& ATexto) = 0;
    virtual bool Alterou(const QString& AChave) const = 0;
    // Changed, and the stored document held a non-empty value under that key before.
    virtual bool AlterouPreenchido(const QString& AChave) const = 0;
    virtual bool Mudou() const = 0;
    // Messages for the changed fields, in catalogue order.
    virtual QStringList Problemas() const = 0;
    virtual const QByteArray& Imagem() const = 0;
    // New JPEG bytes; they travel as a data-URL text under the catalogue's image key.
    virtual void TrocarImagem(const QByteArray& AJpeg) = 0;
    // The changes as typed values; a new record also gets every untouched catalogue key as "".
    virtual TJson Alteracoes() const = 0;
    // The original document with the changes applied.
    virtual TJson Resultado() const = 0;
};

class TRegistro final : public IRegistro {
public:
    // A null AOriginal makes a new record that starts from an empty object.
    TRegistro(std::shared_ptr<const IFormulario> AFormulario, QString AId, TJson AOriginal,
              QByteArray AImagem = {});

    const QString& Id() const override { return FId; }
    bool Novo() const override { return FNovo; }
    const std::shared_ptr<const IFormulario>& Formulario() const override { return FFormulario; }
    const TJson& Original() const override { return FOriginal; }
    QString Texto(const QString& AChave) const override;
    void Definir(const QString& AChave, const QString& ATexto) override;
    bool Alterou(const QString& AChave) const override;
    bool AlterouPreenchido(const QString& AChave) const override;
    bool Mudou() const override { return !FMudancas.isEmpty(); }
    QStringList Problemas() const override;
    const QByteArray& Imagem() const override { return FImagem; }
    void TrocarImagem(const QByteArray& AJpeg) override;
    TJson Alteracoes() const override;
    TJson Resultado() const override;

private:
    QString TextoOriginal(const QString& AChave) const;

    QString FId;
    bool FNovo;
    std::shared_ptr<const IFormulario> FFormulario;
    TJson FOriginal;
    QHash<QString, QString> FMudancas;
    QStringList FOrdem; // changed keys in the order they were first typed
    QByteArray FImagem;
};
