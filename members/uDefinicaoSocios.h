#pragma once

// The members page's entry in the main window's menu.

#include "app/uPagina.h"

TDefinicaoPagina DefinicaoPaginaSocios();
