#pragma once

// The documents and templates pages' entries in the main window's menu.

#include "app/uPagina.h"

TDefinicaoPagina DefinicaoPaginaDocumentos();
TDefinicaoPagina DefinicaoPaginaModelos();
