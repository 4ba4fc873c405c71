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
    return std::make_tuple(A.dia, A.h, A.mi, A.s, A.ms) <
           std::make_tuple(B.dia, B.h, B.mi, B.s, B.ms);
}

std::string Carimbo(const TMomento& ALocal) {
    return TextoUtc(QDateTime(ALocal.dia, ALocal.Hora(), QTimeZone(-3 * 3600)).toMSecsSinceEpoch());
}

std::string HoraLocal(const TMomento& ALocal) {
    return Iso(ALocal.dia) + "T" +
           ALocal.Hora().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

} // namespace zuvi::demo
