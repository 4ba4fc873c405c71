#pragma once

// Reading back a written workbook in the tests: the ZIP entries as stored, and what a real
// spreadsheet reader (openpyxl, a Debian package) makes of the file.

#include "backend/uJson.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <unzip.h>

struct TEntradaZip {
    QString Nome;
    int Metodo = -1; // 8: deflate
    QByteArray Dados;
};

// The entries in archive order, inflated; empty when the file is not a readable archive.
inline QList<TEntradaZip> LerZip(const QString& AArquivo) {
    QList<TEntradaZip> entradas;
    unzFile zip = unzOpen64(QFile::encodeName(AArquivo).constData());
    if (zip == nullptr)
        return entradas;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char nome[512] = {};
        if (unzGetCurrentFileInfo64(zip, &info, nome, sizeof nome - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            entradas.clear();
            break;
        }
        TEntradaZip entrada{QString::fromUtf8(nome), int(info.compression_method), {}};
        char bloco[65536];
        int lidos = 0;
        while ((lidos = unzReadCurrentFile(zip, bloco, sizeof bloco)) > 0)
            entrada.Dados.append(bloco, lidos);
        // A CRC mismatch is reported on closing.
        const bool integra = lidos == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
        if (!integra) {
            entradas.clear();
            break;
        }
        entradas.append(entrada);
    }
    unzClose(zip);
    return entradas;
}

// The Python that has the distribution's packages (a user's own interpreter may come first on
// the path).
inline QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// What openpyxl reads: {"folhas", "congelado", "filtro", "titulos", "nomes", "larguras":
// {letra: largura}, "celulas": {ref: {"valor", "tipo", "formato", "negrito", "tamanho", "cor",
// "fundo", "quebra"}}}; dates come as "yyyy-mm-dd". Null when the reader refuses the file
// (AErro says why).
inline TJson LerComOpenpyxl(const QString& AArquivo, QString& AErro) {
    static const char* const programa = R"PY(
import datetime, json, sys, warnings
warnings.simplefilter("ignore")
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def valor(v):
    if isinstance(v, datetime.datetime):
        return v.date().isoformat()
    return v
def cor(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else None
celulas = {}
for linha in ws.iter_rows():
    for c in linha:
        if c.value is None:
            continue
        celulas[c.coordinate] = {
            "valor": valor(c.value), "tipo": c.data_type, "formato": c.number_format,
            "negrito": bool(c.font.b), "tamanho": c.font.sz, "cor": cor(c.font.color),
            "fundo": cor(c.fill.fgColor) if c.fill.fill_type == "solid" else None,
            "quebra": bool(c.alignment.wrap_text)}
nomes = {}
for n in ws.defined_names.definedName if hasattr(ws, "defined_names") else []:
    nomes[n.name] = n.attr_text
for n in wb.defined_names.definedName:
    nomes[n.name] = n.attr_text
print(json.dumps({
    "folhas": wb.sheetnames, "congelado": ws.freeze_panes, "filtro": ws.auto_filter.ref,
    "titulos": ws.print_title_rows, "nomes": nomes,
    "larguras": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
    "paisagem": ws.page_setup.orientation == "landscape",
    "celulas": celulas}))
)PY";
    QProcess python;
    python.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(programa), AArquivo});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        AErro = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return TJson();
    }
    return JsonLerObjeto(python.readAllStandardOutput());
}
