#pragma once

// The field data of designs: the catalogue of placeholders a design may use ("{{nome}}", ...)
// with their titles, and the object that turns one member document and the entity's record
// into the values of those keys, fills placeholders in a text and carries the member's photo
// and the entity's logo for drawing. Built from invented values it is the example data shown
// while a design is edited.

#include "backend/uJson.h"
#include "records/uModelos.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

struct TCampoGrafica {
    QString Chave;  // the placeholder itself, "{{" + key + "}}"
    QString Titulo; // shown to the user
};

// The 93 entries in the order of the field chooser; built once.
const QList<TCampoGrafica>& CamposGrafica();
// The title of the entry whose placeholder is exactly AChave (braces included, case-sensitive),
// else empty.
QString TituloDoCampo(const QString& AChave);
// A suggested width in mm for a field showing AChave at APontos points: a typical number of
// characters times the size times 0.1905, plus 6, at least 18.
double LarguraDoCampo(const QString& AChave, double APontos);

class IDadosGrafica {
public:
    virtual ~IDadosGrafica() = default;
    // Every catalogue placeholder replaced by its value (example data shows the title of an
    // empty one); anything else between braces stays as written.
    virtual QString Preencher(const QString& ATexto) const = 0;
    virtual const QByteArray& Foto() const = 0;
    virtual const QByteArray& Logo() const = 0;
    // The value of "nome".
    virtual QString Nome() const = 0;
};

class TDadosGrafica : public IDadosGrafica {
public:
    // ASocio: the member document (not kept); AHoje: the day of issue and of the age.
    TDadosGrafica(const TJson& ASocio, const TEntidade& AEntidade, QByteArray AFoto, bool AExemplo,
                  const QDate& AHoje = QDate::currentDate());

    // Invented member values for the entity, no photo, the entity's logo.
    static std::shared_ptr<IDadosGrafica> Exemplo(const TEntidade& AEntidade,
                                                  const QDate& AHoje = QDate::currentDate());

    QString Preencher(const QString& ATexto) const override;
    const QByteArray& Foto() const override { return FFoto; }
    const QByteArray& Logo() const override { return FLogo; }
    QString Nome() const override { return Valor(QStringLiteral("nome")); }

    // The value of a key (without braces); empty when absent.
    QString Valor(const QString& AChave) const { return FValores.value(AChave); }
    bool EhExemplo() const { return FExemplo; }

private:
    QHash<QString, QString> FValores;
    QByteArray FFoto;
    QByteArray FLogo;
    bool FExemplo = false;
};
