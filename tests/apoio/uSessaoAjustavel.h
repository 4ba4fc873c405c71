#pragma once

// A session with some modules taken away, as a change of permissions would leave it.

#include "app/uSessao.h"

using TSessaoAjustavel = TSessaoRestrita;
