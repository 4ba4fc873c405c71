#pragma once

// The running marker: a file "Tarvelim.Desktop.Aberto" held with a shared lock while the program
// runs. A second copy takes the same shared lock and runs normally; whoever wants to know whether
// the program is open (an installer) tries an exclusive lock. The kernel drops the lock when the
// process ends, also on a crash.

#include <QString>

class TMarcador {
public:
    // Takes the lock at once; Ativo() tells whether it worked (the marker is best effort).
    TMarcador();
    ~TMarcador();
    TMarcador(const TMarcador&) = delete;
    TMarcador& operator=(const TMarcador&) = delete;

    bool Ativo() const { return FDescritor >= 0; }

private:
    int FDescritor = -1;
};

// $XDG_RUNTIME_DIR/Tarvelim.Desktop.Aberto, or the same name in a folder of this user in the
// temporary folder when there is no runtime folder. Empty when no safe folder is available.
QString CaminhoDoMarcador();
// Creates the marker of this process once; it lives until the process ends.
bool MarcarEmExecucao();
// Whether some process holds the marker.
bool ProgramaAberto();
