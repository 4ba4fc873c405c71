/*
 * Keeps a report's records in memory, with texts and pictures apart. Values are stored under the
 * upper-case field name, while FCampos holds the spelling first used. NovoRegistro() gives the
 * index with which Definir() and DefinirFigura() fill a record. Reading an unknown field or record
 * gives an empty value, not an error.
 */
#include "report/uRelatorioDados.h"

TConjuntoDados::TConjuntoDados(QString ANome, QStringList ACampos) : FNome(std::move(ANome)) {
    // Going through DefinirCampo drops names repeated in another case.
    for (const QString& campo : ACampos)
        DefinirCampo(campo);
}

QString TConjuntoDados::Texto(int ARegistro, const QString& ACampo) const {
    if (ARegistro < 0 || ARegistro >= FRegistros.size())
        return {};
    return FRegistros[ARegistro].Textos.value(ACampo.toUpper());
}

bool TConjuntoDados::EhFigura(const QString& ACampo) const {
    // The mark belongs to the field, not the record: one picture makes the field a picture field
    // for all records.
    return FFiguras.value(ACampo.toUpper(), false);
}

QByteArray TConjuntoDados::Figura(int ARegistro, const QString& ACampo) const {
    if (ARegistro < 0 || ARegistro >= FRegistros.size())
        return {};
    return FRegistros[ARegistro].Figuras.value(ACampo.toUpper());
}

QString TConjuntoDados::DefinirCampo(const QString& ACampo) {
    for (const QString& campo : FCampos)
        if (campo.compare(ACampo, Qt::CaseInsensitive) == 0)
            return campo;
    FCampos.append(ACampo);
    return ACampo;
}

int TConjuntoDados::NovoRegistro() {
    FRegistros.append(TRegistro{});
    return int(FRegistros.size() - 1);
}

TConjuntoDados& TConjuntoDados::Definir(int ARegistro, const QString& ACampo,
                                        const QString& AValor) {
    // The field is added even when ARegistro is out of range; only the value is then dropped.
    DefinirCampo(ACampo);
    if (ARegistro >= 0 && ARegistro < FRegistros.size())
        FRegistros[ARegistro].Textos.insert(ACampo.toUpper(), AValor);
    return *this;
}

TConjuntoDados& TConjuntoDados::DefinirFigura(int ARegistro, const QString& ACampo,
                                              const QByteArray& ABytes) {
    DefinirCampo(ACampo);
    FFiguras.insert(ACampo.toUpper(), true);
    if (ARegistro >= 0 && ARegistro < FRegistros.size())
        FRegistros[ARegistro].Figuras.insert(ACampo.toUpper(), ABytes);
    return *this;
}

bool TConjuntoDados::Tem(const QString& ACampo) const {
    for (const QString& campo : FCampos)
        if (campo.compare(ACampo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The name stays, but indexes from NovoRegistro() no longer hold.
void TConjuntoDados::Limpar() {
    FCampos.clear();
    FFiguras.clear();
    FRegistros.clear();
}

QString CampoDoConjunto(const IConjuntoDados& AConjunto, const QString& ACampo) {
    // Spaces around the name are ignored: " nome " finds "Nome", returned in the set's own
    // spelling.
    const QString procurado = ACampo.trimmed();
    for (const QString& campo : AConjunto.Campos())
        if (campo.compare(procurado, Qt::CaseInsensitive) == 0)
            return campo;
    return {};
}
