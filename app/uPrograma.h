#pragma once

// The program's entry: its command line, where the backend and the update server are, the
// version text and the login loop.

#include <QString>
#include <QStringList>

#include <functional>

class TIni;

// "major.minor.build" of a version text; the fourth number and anything after it are dropped.
// Empty when the text does not start with a number.
inline QString VersaoEmTresPartes(const QString& AVersao) {
    const QStringList partes = AVersao.trimmed().split(QLatin1Char('.'));
    int numeros[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < partes.size(); ++i) {
        bool ok = false;
        const int n = partes[i].toInt(&ok);
        if (!ok || n < 0) {
            if (i == 0)
                return {};
            break;
        }
        numeros[i] = n;
    }
    return QStringLiteral("%1.%2.%3").arg(numeros[0]).arg(numeros[1]).arg(numeros[2]);
}

// This build's version (the CMake project version) as "%d.%d.%d"; empty when it has none.
inline QString VersaoDoPrograma() {
#ifdef TARVELIM_VERSAO
    return VersaoEmTresPartes(QStringLiteral(TARVELIM_VERSAO));
#else
    return {};
#endif
}

// Where the program talks to.
struct TEnderecos {
    QString Servidor;      // backend base URL
    QString Ca;            // extra certificate authority file trusted for the backend only
    QString Atualizacao;   // update server base URL
    QString CaAtualizacao; // extra authority for the update server (empty: the system's only)
};

// The command line.
struct TOpcoes {
    TEnderecos Enderecos; // only what the command line gave
    QString Capturas;     // --capturas DIR: render the windows to PNG files and leave
    QString Codigo;       // --codigo (captures)
    QString Usuario;      // --usuario (captures)
    bool Ajuda = false;
    bool Versao = false;
    QString Erro; // what is wrong with the command line; empty when it is fine
};

// AArgumentos without the program's own name.
TOpcoes LerOpcoes(const QStringList& AArgumentos);
QString TextoDeAjuda();

// Reads an environment variable (tests give their own).
using TAmbiente = std::function<QString(const QString& ANome)>;

// Each address, separately: the command line, else the environment (TARVELIM_SERVIDOR,
// TARVELIM_CA, TARVELIM_ATUALIZACAO, TARVELIM_CA_ATUALIZACAO), else the settings file (section
// "servidor", keys "endereco", "ca", "atualizacao", "ca_atualizacao"), else APadrao. Values are
// trimmed; an empty one counts as not given.
TEnderecos ResolverEnderecos(const TEnderecos& ALinha, const TAmbiente& AAmbiente,
                             const TIni& AConfiguracao, const TEnderecos& APadrao);
// Hands the update server and its own authority to the update channel: an installer is run,
// so the backend's authority (which may sign any name) is never trusted for it.
void DefinirAtualizacao(const TEnderecos& AEnderecos);
// What the build compiled in (TARVELIM_SERVIDOR_PADRAO; the update default lives in update/).
TEnderecos EnderecosPadrao();

// Loads Qt's own texts in Brazilian Portuguese (file and print dialogs, the context menu of the
// fields) from APasta, Qt's translations folder when empty; once per process. False, with
// nothing changed, when they are not there.
bool CarregarTraducoes(const QString& APasta = {});

// The application's name and version, and Qt's translations; window titles stay exactly as
// each window sets them.
void PrepararAplicacao();

// The whole program; returns the process exit code.
int Executar(int argc, char** argv);
