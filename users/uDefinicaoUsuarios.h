#pragma once

// The users page's entry in the main window's menu.

#include "app/uPagina.h"

TDefinicaoPagina DefinicaoPaginaUsuarios();
