#pragma once

// JSON reading rules every document read goes through. "Missing" means the key is absent or
// its value is null. Objects keep their key order (ordered_json).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <initializer_list>

using TJson = nlohmann::ordered_json;

// The value, or nullptr when missing (null counts as missing) or AObjeto is not an object.
const TJson* JsonValor(const TJson& AObjeto, const QString& AChave);
// Trimmed text; numbers and booleans give their JSON text; objects, arrays and missing give "".
QString JsonTexto(const TJson& AObjeto, const QString& AChave);
QString JsonPrimeiroTexto(const TJson& AObjeto, const QStringList& AChaves);
// The same for keys written in code.
QString JsonTexto(const TJson& AObjeto, const char* AChave);
QString JsonPrimeiroTexto(const TJson& AObjeto, std::initializer_list<const char*> AChaves);
QString JsonTextoPresente(const TJson& AObjeto, const QStringList& AChaves);
// A number as double; a string converted with "." as decimal separator (0 when it does not
// convert); 0 for anything else.
double JsonNumero(const TJson& AObjeto, const QString& AChave);
// True only for the literal true.
bool JsonLogico(const TJson& AObjeto, const QString& AChave);
// Each string element trimmed and in lower case; other elements skipped.
QStringList JsonTextos(const TJson& AObjeto, const QString& AChave);
// The value when it is an object, else nullptr.
const TJson* JsonObjeto(const TJson& AObjeto, const QString& AChave);
const TJson* JsonObjeto(const TJson& AObjeto, const char* AChave);
// Removes the key if present and appends it with the new value at the end of the object.
void JsonTrocar(TJson& AObjeto, const QString& AChave, TJson AValor);

// Conversions between Qt text and the UTF-8 strings the JSON library holds.
std::string JsonChave(const QString& ATexto);
QString JsonParaTexto(const std::string& ATexto);
// Parses UTF-8; returns a null TJson (is_null()) for anything that is not a JSON object.
TJson JsonLerObjeto(const QByteArray& ABytes);
QByteArray JsonEscrever(const TJson& AValor);
