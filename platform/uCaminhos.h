#pragma once

// Where the program keeps its per-user files (XDG base directories).

#include <QString>

// $XDG_CONFIG_HOME/Tarvelim (default ~/.config/Tarvelim): the settings file.
QString PastaDeConfiguracao();
// PastaDeConfiguracao()/desktop.ini.
QString ArquivoDeConfiguracao();
// $XDG_CACHE_HOME/Tarvelim (default ~/.cache/Tarvelim): what can be fetched again (downloads).
QString PastaDeCache();
// $XDG_DATA_HOME/Tarvelim (default ~/.local/share/Tarvelim): the entity's own files.
QString PastaDeDados();
// PastaDeDados()/frx: the entity's report templates.
QString PastaDeModelosDoUsuario();
