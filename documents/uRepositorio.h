#pragma once

// The folder of report templates: tells the program's built-in templates from the entity's
// own, reads a template's bytes, and makes every change to the folder (import, replace,
// export, remove). A replaced or removed file is kept in the versions folder, never
// overwritten or deleted outright. Used on the interface thread only.
//
// Keys: "padrao\NAME" is a built-in template (the file padrao/NAME.fr3 of the folder when the
// entity replaced it, else the embedded one); any other key is an entity template, the file
// KEY.fr3 at the top of the folder.

#include "platform/uErro.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

// A template problem the user must read.
class EModelo : public EErro {
public:
    using EErro::EErro;
};

class TRepositorioModelos {
public:
    // The prefix of the built-in keys.
    static const QString PrefixoPadrao;
    // Templates larger than this are refused (as the report engine refuses them).
    static constexpr qint64 MaximoBytes = 16 * 1024 * 1024;

    // Keeps the folder (with a trailing "/"); creates nothing on disk.
    explicit TRepositorioModelos(const QString& APasta);

    // The user's data folder for templates ($XDG_DATA_HOME/Tarvelim/frx): the program's own
    // folder is read-only once installed.
    static QString PastaDoPrograma();
    // True when AChave begins with "padrao\" (exact case).
    static bool DoPrograma(const QString& AChave);

    const QString& Pasta() const { return FPasta; }

    // The entity's templates: names of the top-level *.fr3 files without the extension, in
    // ordinal order; names beginning with "padrao\" are not entity templates.
    QStringList Proprios() const;
    // True when the key has its file in the folder (a built-in key: the entity replaced it).
    bool Editado(const QString& AChave) const;
    // A readable stream over the template; EModelo when the key has no template.
    std::unique_ptr<QIODevice> Abrir(const QString& AChave) const;
    // The template's bytes, read through Abrir (at most MaximoBytes).
    QByteArray Bytes(const QString& AChave) const;
    // The template as UTF-8 text.
    QString Conteudo(const QString& AChave) const;

    // Copies a template file in under a free key made from its name; returns the key.
    QString Importar(const QString& AArquivo);
    // Makes the file the template of the key; the current file, if any, is kept as a version
    // and the key is never left without its file.
    void Substituir(const QString& AChave, const QString& AArquivo);
    // Writes the template's bytes to AArquivo through a temporary file; a destination that is
    // the template's own file (same path, a link to it) is refused.
    void Exportar(const QString& AChave, const QString& AArquivo) const;
    // Moves the key's file, if there is one, into the versions folder.
    void Excluir(const QString& AChave);

    // Whether the file's first 400 bytes hold "<TfrxReport".
    static bool EhModelo(const QString& AArquivo);

    // The key's file: padrao/NAME.fr3 for a built-in key, KEY.fr3 otherwise.
    QString Caminho(const QString& AChave) const;

private:
    void Validar(const QString& AArquivo) const;
    QString NomeLivre(const QString& ABase) const;
    // Puts the key's current file into the versions folder: moved, or copied when it must stay.
    void GuardarVersao(const QString& AChave, bool ACopiar);
    void Gravar(const QString& AChave, QIODevice& AFonte);

    QString FPasta;
};
