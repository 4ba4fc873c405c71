#pragma once

// The demonstration's calendar on QDate: months walked as numbers, local moments of the office
// and their texts, in the program's and the store's own formats.

#include <QDate>
#include <QTime>

#include <string>

namespace zuvi::demo {

int DiasNoMes(int AAno, int AMes);
// Month number since year 0, for walking months.
int MesAbs(int AAno, int AMes);
int MesAbs(const QDate& AData);
int AnoDe(int AMesAbs);
int MesDe(int AMesAbs);

// yyyy-mm-dd, as documents store dates.
std::string Iso(const QDate& AData);
// yyyy-mm of a month number.
std::string ReferenciaDe(int AMesAbs);

// A moment of the office's local wall time.
struct TMomento {
    QDate Dia;
    int Hora = 0, Minuto = 0, Segundo = 0, Milissegundo = 0;

    QTime Horario() const { return QTime(Hora, Minuto, Segundo, Milissegundo); }
};
bool Antes(const TMomento& A, const TMomento& B);
// The store's UTC stamp of a local moment; the office is in Brazil's UTC-3 zone (no daylight
// saving since 2019).
std::string Carimbo(const TMomento& ALocal);
// Local wall time without zone, as designs keep it.
std::string HoraLocal(const TMomento& ALocal);

} // namespace zuvi::demo
