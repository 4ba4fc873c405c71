/*
 * Runs Executar and returns its code; an exception that escapes it goes to stderr and yields 1.
 */
#include "app/uPrograma.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    try {
        return Executar(argc, argv);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "tarvelim: %s\n", erro.what());
    } catch (...) {
        std::fprintf(stderr, "tarvelim: erro inesperado\n");
    }
    return 1;
}
