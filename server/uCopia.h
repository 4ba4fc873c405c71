#pragma once

// Backups of a data folder: one file holding a consistent copy of the database (SQLite's online
// backup, so the server may keep running) and the certificate files, and its restoration into
// an empty folder. A backup is itself a SQLite file with two extra tables, so SQLite's own
// integrity check covers all of it.

#include <cstdint>
#include <string>

namespace zuvi {

struct TResumoCopia {
    std::int64_t Documentos = 0;
    std::int64_t Objetos = 0;
};

// Copies the data folder APasta into AArquivo: written under a temporary name beside it,
// verified (integrity check, document and object counts, file digests) and only then renamed.
// Throws std::runtime_error; AArquivo is then left as it was.
TResumoCopia FazerCopia(const std::string& APasta, const std::string& AArquivo);

// Restores AArquivo into APasta, which must be missing or empty (a non-empty folder is
// refused). The backup is verified before anything is written; on any failure what was
// written is removed again.
TResumoCopia RestaurarCopia(const std::string& AArquivo, const std::string& APasta);

} // namespace zuvi
