/*
 * Turns year and month into one running number, so stepping over a year end is plain integer
 * arithmetic, and renders dates and local moments as the texts that documents hold.
 */
#include "server/uDemoCalendario.h"

#include "records/uModelos.h"
#include "server/uRelogio.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <tuple>

namespace zuvi::demo {

int DiasNoMes(int AAno, int AMes) {
    return QDate(AAno, AMes, 1).daysInMonth();
}

// AMes runs from 1 to 12: 2024-12 gives 24299 and 2025-01 gives 24300, so adding 1 crosses the
// year. AnoDe and MesDe undo it.
int MesAbs(int AAno, int AMes) {
    return AAno * 12 + AMes - 1;
}

int MesAbs(const QDate& AData) {
    return MesAbs(AData.year(), AData.month());
}

int AnoDe(int AMesAbs) {
    return AMesAbs / 12;
}

int MesDe(int AMesAbs) {
    return AMesAbs % 12 + 1;
}

std::string Iso(const QDate& AData) {
    return DataParaGravar(AData).toStdString();
}

std::string ReferenciaDe(int AMesAbs) {
    return Referencia(AnoDe(AMesAbs), MesDe(AMesAbs)).toStdString();
}

bool Antes(const TMomento& A, const TMomento& B) {
    return std::make_tuple(A.Dia, A.Hora, A.Minuto, A.Segundo, A.Milissegundo) <
           std::make_tuple(B.Dia, B.Hora, B.Minuto, B.Segundo, B.Milissegundo);
}

std::string Carimbo(const TMomento& ALocal) {
    // The offset is fixed, in seconds: 22:00 local becomes 01:00 UTC of the next day.
    return TextoUtc(
        QDateTime(ALocal.Dia, ALocal.Horario(), QTimeZone(-3 * 3600)).toMSecsSinceEpoch());
}

std::string HoraLocal(const TMomento& ALocal) {
    return Iso(ALocal.Dia) + "T" +
           ALocal.Horario().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

} // namespace zuvi::demo
