#pragma once

// The home page's entry in the main window's menu.

#include "app/uPagina.h"

TDefinicaoPagina DefinicaoPaginaInicio();
