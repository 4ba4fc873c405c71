#pragma once

// The demonstration card of the benchmarks: the entity's card (with its background) and the
// field data of a member with a photo, taken from the demonstration data without a backend.

#include "designer/uGraficaDados.h"
#include "server/uDemo.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>

struct TCartaoDemo {
    QString Modelo; // the design's JSON
    std::shared_ptr<TDadosGrafica> Dados;
    std::map<std::string, std::string> Objetos; // stored objects by path

    // "{{URL:path}}" in the demonstration data stands for a stored object.
    QByteArray Objeto(const QString& AEndereco) const {
        if (!AEndereco.startsWith(QLatin1String("{{URL:")))
            return {};
        const auto it = Objetos.find(AEndereco.mid(6).chopped(2).toStdString());
        return it == Objetos.end() ? QByteArray() : QByteArray::fromStdString(it->second);
    }
};

inline TCartaoDemo CartaoDemo() {
    const TDemo demo = GerarDemo(7, TDataDemo{2025, 3, 5});
    TCartaoDemo cartao;
    for (const TObjetoDemo& o : demo.Objetos)
        cartao.Objetos[o.Caminho] = o.Bytes;
    TJson socio;
    TJson configuracoes;
    for (const TDocumentoDemo& d : demo.Documentos) {
        if (d.Caminho.rfind("templates_grafica/", 0) == 0 &&
            JsonTexto(d.Dados, "tipo") == QLatin1String("carteirinha"))
            cartao.Modelo = QString::fromStdString(d.Dados.dump());
        if (d.Caminho.rfind("representados/", 0) == 0 && socio.is_null() &&
            !JsonTexto(d.Dados, "fotoPerfil").isEmpty())
            socio = d.Dados;
        if (d.Caminho == "settings/configuracoes")
            configuracoes = d.Dados;
    }
    TEntidade entidade;
    entidade.Nome = JsonTexto(configuracoes, "EMPRESA");
    entidade.Cnpj = JsonTexto(configuracoes, "CNPJ");
    entidade.Logo = cartao.Objeto(JsonTexto(configuracoes, "LOGO_URL"));
    cartao.Dados = std::make_shared<TDadosGrafica>(socio, entidade,
                                                   cartao.Objeto(JsonTexto(socio, "fotoPerfil")), false);
    return cartao;
}
