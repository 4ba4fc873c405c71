#pragma once

// The demonstration's random choices: a small generator of our own, because the standard
// distributions differ between libraries and the same seed must give the same office
// everywhere.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zuvi::demo {

class TSorteio {
public:
    explicit TSorteio(std::uint64_t ASemente)
        : FEstado(ASemente * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    std::uint64_t Proximo() {
        std::uint64_t z = (FEstado += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A to B, both included.
    int Entre(int A, int B) { return A + static_cast<int>(Proximo() % std::uint64_t(B - A + 1)); }
    bool Chance(int APorCento) { return Entre(1, 100) <= APorCento; }
    template <class T, std::size_t N> const T& Um(const T (&ALista)[N]) {
        return ALista[Proximo() % N];
    }
    std::string Digitos(int AQuantos) {
        std::string s;
        for (int i = 0; i < AQuantos; ++i)
            s += static_cast<char>('0' + Entre(0, 9));
        return s;
    }
    // Same shape as the client's new ids: a version 4 GUID in 32 lowercase hex digits.
    std::string Id() {
        static const char* hex = "0123456789abcdef";
        std::uint64_t a = Proximo(), b = Proximo();
        std::string s(32, '0');
        for (int i = 0; i < 16; ++i) {
            s[i] = hex[(a >> (60 - 4 * i)) & 15];
            s[16 + i] = hex[(b >> (60 - 4 * i)) & 15];
        }
        s[12] = '4';
        s[16] = hex[8 + (b >> 62)];
        return s;
    }

private:
    std::uint64_t FEstado;
};

} // namespace zuvi::demo
