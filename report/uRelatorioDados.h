#pragma once

// Data sets that the program hands to a report. A report sees only the data sets given to it;
// names of data sets and fields are matched ignoring case.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IConjuntoDados {
public:
    virtual ~IConjuntoDados() = default;
    // The name templates use ("frxDBdsSocios", "Lista", ...).
    virtual QString Nome() const = 0;
    // Every field, as first written.
    virtual QStringList Campos() const = 0;
    virtual int Quantidade() const = 0;
    // The text of a field of record ARegistro (0-based); ACampo is one of Campos(). Empty for
    // an unknown field.
    virtual QString Texto(int ARegistro, const QString& ACampo) const = 0;
    // True when the field holds pictures.
    virtual bool EhFigura(const QString& ACampo) const = 0;
    // The picture bytes (PNG, JPEG, ...) of a picture field; empty when there is none.
    virtual QByteArray Figura(int ARegistro, const QString& ACampo) const = 0;
};

// A data set held in memory: a field list and rows of texts and pictures.
class TConjuntoDados : public IConjuntoDados {
public:
    explicit TConjuntoDados(QString ANome, QStringList ACampos = {});

    QString Nome() const override { return FNome; }
    QStringList Campos() const override { return FCampos; }
    int Quantidade() const override { return int(FRegistros.size()); }
    QString Texto(int ARegistro, const QString& ACampo) const override;
    bool EhFigura(const QString& ACampo) const override;
    QByteArray Figura(int ARegistro, const QString& ACampo) const override;

    // Adds the field when absent (ignoring case); returns its name as first written.
    QString DefinirCampo(const QString& ACampo);
    // A new empty record at the end; returns its index.
    int NovoRegistro();
    // Sets a value of a record; adds the field when absent.
    TConjuntoDados& Definir(int ARegistro, const QString& ACampo, const QString& AValor);
    TConjuntoDados& DefinirFigura(int ARegistro, const QString& ACampo, const QByteArray& ABytes);
    bool Tem(const QString& ACampo) const;
    void Limpar();

private:
    struct TRegistro {
        QHash<QString, QString> Textos;
        QHash<QString, QByteArray> Figuras;
    };
    QString FNome;
    QStringList FCampos;
    QHash<QString, bool> FFiguras; // upper-case field -> holds pictures
    QList<TRegistro> FRegistros;
};

// The field of AConjunto whose name equals ACampo ignoring case; empty when none.
QString CampoDoConjunto(const IConjuntoDados& AConjunto, const QString& ACampo);
