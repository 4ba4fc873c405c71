#pragma once

// The designs page's entry in the main window's menu.

#include "app/uPagina.h"

TDefinicaoPagina DefinicaoPaginaGrafica();
