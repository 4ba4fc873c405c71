#pragma once

// Money: a signed 64-bit fixed-point amount with four decimals (the stored integer is the amount
// times 10000). Every rounding is half-even; every overflow raises EMoeda instead of wrapping.

#include "platform/uErro.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

// An amount outside what Currency holds (about ±922 trillion).
class EMoeda : public EErro {
public:
    EMoeda();
};

class Currency {
public:
    static constexpr std::int64_t Escala = 10000;

    constexpr Currency() = default;

    // From the raw integer (amount × 10000).
    static constexpr Currency DeBruto(std::int64_t ABruto) { return Currency(ABruto); }
    static Currency DeReais(std::int64_t AReais);
    static Currency DeCentavos(std::int64_t ACentavos);
    // Rounded half-even to four decimals from the shortest decimal text of the double, so 2.00005
    // counts as written, not as its binary neighbour. NaN and infinities raise EMoeda.
    static Currency DeDouble(double AValor);
    // Text typed by a user or stored: optional sign, optional "R$", pt-BR or invariant separators
    // (see NumeroInvariante); more than four decimals round half-even. Empty when not a number.
    static std::optional<Currency> DeTexto(const QString& ATexto);

    constexpr std::int64_t Bruto() const { return FBruto; }
    // For JSON documents.
    double ParaDouble() const { return static_cast<double>(FBruto) / Escala; }
    // Invariant text with the decimals needed (at most four): "1234.5", "-0.0001", "10".
    QString ParaTexto() const;

    // Rounded to the cent, half-even.
    Currency ArredondarCentavos() const;
    // Whole cents, rounded half-even.
    std::int64_t Centavos() const;
    // Whole reais, truncated toward zero.
    std::int64_t Reais() const { return FBruto / Escala; }

    Currency Abs() const;
    constexpr bool Zero() const { return FBruto == 0; }
    constexpr bool Negativo() const { return FBruto < 0; }
    constexpr bool Positivo() const { return FBruto > 0; }

    Currency operator-() const;
    Currency& operator+=(Currency AOutro);
    Currency& operator-=(Currency AOutro);
    Currency& operator*=(std::int64_t AFator);
    Currency& operator*=(Currency AFator);

    friend Currency operator+(Currency A, Currency B) { return A += B; }
    friend Currency operator-(Currency A, Currency B) { return A -= B; }
    friend Currency operator*(Currency A, std::int64_t B) { return A *= B; }
    friend Currency operator*(std::int64_t A, Currency B) { return B *= A; }
    // Product rounded half-even to four decimals.
    friend Currency operator*(Currency A, Currency B) { return A *= B; }
    // Quotient rounded half-even to four decimals; a zero divisor raises EMoeda.
    Currency Dividir(std::int64_t ADivisor) const;

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    constexpr explicit Currency(std::int64_t ABruto) : FBruto(ABruto) {}
    std::int64_t FBruto = 0;
};

// A number as typed by a user, in invariant form ("-1234.5"), or empty when it is not one.
// Blanks are ignored. With a ",", the "," is the decimal separator and every "." groups
// thousands ("1.234,50"). Without a ",", dots group thousands only when they split the digits
// into groups of three after a first group of one to three digits not starting with 0 ("1.234",
// "12.345.678"); otherwise a single "." is the decimal point ("10.50", "0.500").
std::optional<QString> NumeroInvariante(const QString& ATexto);
