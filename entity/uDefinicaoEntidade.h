#pragma once

// The entity page's entry in the main window's menu.

#include "app/uPagina.h"

TDefinicaoPagina DefinicaoPaginaEntidade();
