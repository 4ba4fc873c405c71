#include "backend/uJson.h"

#include <QLocale>

#include <cmath>

const TJson* JsonValor(const TJson& AObjeto, const QString& AChave) {
    if (!AObjeto.is_object())
        return nullptr;
    const auto it = AObjeto.find(JsonChave(AChave));
    if (it == AObjeto.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString JsonTexto(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    if (v == nullptr || v->is_object() || v->is_array())
        return {};
    if (v->is_string())
        return JsonParaTexto(v->get_ref<const std::string&>()).trimmed();
    return JsonParaTexto(v->dump()).trimmed();
}

QString JsonPrimeiroTexto(const TJson& AObjeto, const QStringList& AChaves) {
    for (const QString& chave : AChaves) {
        QString texto = JsonTexto(AObjeto, chave);
        if (!texto.isEmpty())
            return texto;
    }
    return {};
}

QString JsonTexto(const TJson& AObjeto, const char* AChave) {
    return JsonTexto(AObjeto, QString::fromUtf8(AChave));
}

QString JsonPrimeiroTexto(const TJson& AObjeto, std::initializer_list<const char*> AChaves) {
    for (const char* chave : AChaves) {
        QString texto = JsonTexto(AObjeto, chave);
        if (!texto.isEmpty())
            return texto;
    }
    return {};
}

QString JsonTextoPresente(const TJson& AObjeto, const QStringList& AChaves) {
    for (const QString& chave : AChaves) {
        if (JsonValor(AObjeto, chave) != nullptr)
            return JsonTexto(AObjeto, chave);
    }
    return {};
}

double JsonNumero(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    if (v == nullptr)
        return 0;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        // Invariant: "." as decimal separator, no thousands separator ("12,5" does not convert).
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double n = c.toDouble(JsonParaTexto(v->get_ref<const std::string&>()).trimmed(), &ok);
        return ok && std::isfinite(n) ? n : 0;
    }
    return 0;
}

bool JsonLogico(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    return v != nullptr && v->is_boolean() && v->get<bool>();
}

QStringList JsonTextos(const TJson& AObjeto, const QString& AChave) {
    QStringList textos;
    const TJson* v = JsonValor(AObjeto, AChave);
    if (v == nullptr || !v->is_array())
        return textos;
    for (const TJson& item : *v) {
        if (item.is_string())
            textos.append(JsonParaTexto(item.get_ref<const std::string&>()).trimmed().toLower());
    }
    return textos;
}

const TJson* JsonObjeto(const TJson& AObjeto, const QString& AChave) {
    const TJson* v = JsonValor(AObjeto, AChave);
    return v != nullptr && v->is_object() ? v : nullptr;
}

void JsonTrocar(TJson& AObjeto, const QString& AChave, TJson AValor) {
    if (AObjeto.is_null())
        AObjeto = TJson::object();
    const std::string chave = JsonChave(AChave);
    AObjeto.erase(chave);
    AObjeto[chave] = std::move(AValor);
}

std::string JsonChave(const QString& ATexto) {
    return ATexto.toStdString();
}

QString JsonParaTexto(const std::string& ATexto) {
    return QString::fromStdString(ATexto);
}

TJson JsonLerObjeto(const QByteArray& ABytes) {
    TJson raiz = TJson::parse(ABytes.cbegin(), ABytes.cend(), nullptr, false);
    if (raiz.is_discarded() || !raiz.is_object())
        return TJson();
    return raiz;
}

QByteArray JsonEscrever(const TJson& AValor) {
    // Replace keeps a stray invalid UTF-8 byte from aborting a whole request.
    const std::string texto = AValor.dump(-1, ' ', false, TJson::error_handler_t::replace);
    return QByteArray(texto.data(), static_cast<qsizetype>(texto.size()));
}
