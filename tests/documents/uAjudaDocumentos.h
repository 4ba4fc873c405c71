#pragma once

// Fixtures of the document tests: a repository in a temporary folder, fixture templates copied
// in as entity templates, and the printed text of a prepared report.

#include "documents/uDocumentos.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

inline QByteArray LerFixtura(const QString& ANome) {
    QFile arquivo(QStringLiteral(TARVELIM_DADOS_TESTE "/documents/") + ANome);
    if (!arquivo.open(QIODevice::ReadOnly))
        qFatal("fixture ausente: %s", qPrintable(ANome));
    return arquivo.readAll();
}

// Writes ABytes as the entity template AChave of the repository.
inline void GravarProprio(const TRepositorioModelos& ARepositorio, const QString& AChave,
                          const QByteArray& ABytes) {
    QDir().mkpath(ARepositorio.Pasta());
    QFile arquivo(ARepositorio.Caminho(AChave));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(ABytes) != ABytes.size())
        qFatal("não foi possível gravar %s", qPrintable(AChave));
}

// Every object's printed text, in painting order, one object per line.
inline QString TextoImpresso(const TRelatorio& ARelatorio) {
    QStringList textos;
    for (const TPaginaPreparada& pagina : ARelatorio.PaginasPreparadas()) {
        QStringList objetos;
        for (const TItemPreparado& item : pagina.Itens)
            if (item.Tipo == TTipoItem::Texto && !objetos.contains(item.Objeto))
                objetos << item.Objeto;
        for (const QString& objeto : objetos)
            textos << pagina.TextoDe(objeto);
    }
    return textos.join(QLatin1Char('\n'));
}

// The printed text of one object (all pages).
inline QString TextoDe(const TRelatorio& ARelatorio, const QString& AObjeto) {
    QStringList textos;
    for (const TPaginaPreparada& pagina : ARelatorio.PaginasPreparadas()) {
        const QString t = pagina.TextoDe(AObjeto);
        if (!t.isEmpty())
            textos << t;
    }
    return textos.join(QLatin1Char('\n'));
}

// The words of a text, so that line breaks and justification do not matter.
inline QString Palavras(const QString& ATexto) {
    return ATexto.simplified();
}

inline TEntidade EntidadeDeTeste() {
    TEntidade e;
    e.Nome = QStringLiteral("Colônia de Pescadores Z-19 de Penedo");
    e.Cnpj = QStringLiteral("12.345.678/0001-90");
    e.Presidente = QStringLiteral("JOSÉ CARLOS DA SILVA");
    e.CpfPresidente = QStringLiteral("987.654.321-00");
    e.Endereco = QStringLiteral("Avenida Beira Rio, 300");
    e.Bairro = QStringLiteral("Centro");
    e.Cidade = QStringLiteral("Penedo");
    e.Uf = QStringLiteral("AL");
    return e;
}
