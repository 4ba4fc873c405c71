#pragma once

// A small INI reader/writer held in memory and written back whole. Section and key names match
// without regard to letter case; values are kept exactly as given (commas, accents, quotes), only
// trimmed at both ends. The text is UTF-8.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TIni {
public:
    TIni() = default;
    // A missing or unreadable file gives an empty INI.
    static TIni DoArquivo(const QString& ACaminho);
    // Like DoArquivo, but false when the file exists and cannot be read: writing such a file
    // back would lose what it holds.
    static bool Abrir(const QString& ACaminho, TIni& AIni);
    static TIni DoTexto(const QByteArray& ATexto);

    QString Ler(const QString& ASecao, const QString& AChave, const QString& APadrao = {}) const;
    bool Tem(const QString& ASecao, const QString& AChave) const;
    // A line break in the value would start a new key: it is written as a space.
    void Gravar(const QString& ASecao, const QString& AChave, const QString& AValor);
    void Apagar(const QString& ASecao, const QString& AChave);
    void ApagarSecao(const QString& ASecao);

    QStringList Secoes() const;
    QStringList Chaves(const QString& ASecao) const;

    QByteArray Texto() const;
    // Creates the folder when missing and replaces the file atomically: on any failure the old
    // file stays as it was and the result is false.
    bool Salvar(const QString& ACaminho) const;

private:
    struct TPar {
        QString Chave;
        QString Valor;
    };
    struct TSecao {
        QString Nome;
        std::vector<TPar> Pares;
    };
    qsizetype IndiceDaSecao(const QString& ANome) const;
    TSecao& SecaoParaGravar(const QString& ANome);
    const TPar* Par(const QString& ASecao, const QString& AChave) const;

    std::vector<TSecao> FSecoes;
};

// The per-user settings file (ArquivoDeConfiguracao). Reading a missing file or key gives
// APadrao; writing is best effort and ignores failures, but never replaces a file it could not
// read.
QString LerConfiguracao(const QString& ASecao, const QString& AChave, const QString& APadrao = {});
void GravarConfiguracao(const QString& ASecao, const QString& AChave, const QString& AValor);
