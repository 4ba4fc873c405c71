#pragma once

// Fee operations described as JSON, so tables of cases can name them, and the documents other
// clients leave in the store (months charged by the backend, payments made elsewhere).

#include "fees/uMensalidades.h"
#include "records/uModelos.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

inline QString TextoDe(const TJson& AObjeto, const char* AChave) {
    return JsonTexto(AObjeto, AChave);
}

// "hoje", "amanha", "" (no date) or yyyy-mm-dd.
inline TDate DataDe(const TJson& APedido) {
    const QString d = TextoDe(APedido, "data");
    if (d.isEmpty() && !APedido.contains("data"))
        return QDate::currentDate();
    if (d == QLatin1String("hoje"))
        return QDate::currentDate();
    if (d == QLatin1String("amanha"))
        return QDate::currentDate().addDays(1);
    return LerData(d);
}

inline Currency MoedaDe(const TJson& APedido, const char* AChave) {
    return ValorDoDocumento(APedido, QString::fromLatin1(AChave));
}

inline TPedidoMeses PedidoMeses(const TJson& P) {
    TPedidoMeses pedido;
    pedido.SocioId = TextoDe(P, "socio");
    for (const TJson& m : P.value("meses", TJson::array()))
        pedido.Meses << QString::fromStdString(m.get<std::string>());
    pedido.ValorDoMes = MoedaDe(P, "valorDoMes");
    pedido.Total = MoedaDe(P, "total");
    pedido.Data = DataDe(P);
    pedido.Forma = P.contains("forma") ? TextoDe(P, "forma") : QStringLiteral("PIX");
    pedido.Observacao = TextoDe(P, "observacao");
    return pedido;
}

inline TTaxa Taxa(const TJson& P) {
    TTaxa t;
    t.Id = TextoDe(P, "id");
    t.Nome = P.contains("nome") ? QString::fromStdString(P["nome"].get<std::string>()) : QString();
    t.Valor = MoedaDe(P, "valor");
    t.Data = DataDe(P);
    t.Forma = P.contains("forma") ? TextoDe(P, "forma") : QStringLiteral("Dinheiro");
    return t;
}

// AOperacao: "meses", "estorno" or "taxa". The receipt number (empty for a reversal).
inline QString Executar(IMensalidadeServico& AServico, const QString& AOperacao, const TJson& P) {
    if (AOperacao == QLatin1String("meses"))
        return AServico.Receber(PedidoMeses(P));
    if (AOperacao == QLatin1String("taxa"))
        return AServico.ReceberTaxa(TextoDe(P, "socio"), Taxa(P));
    AServico.Estornar(TextoDe(P, "socio"), TextoDe(P, "referencia"), TextoDe(P, "recebimento"),
                      P.contains("motivo") ? QString::fromStdString(P["motivo"].get<std::string>())
                                           : QStringLiteral("Lançado no sócio errado."));
    return {};
}

// A month charged by the backend for a member: "cobranca_mensal", due on the 10th.
inline TJson MesCobrado(const char* ARef, const char* ASocio, const char* AStatus, double AValor,
                        double ASaldo, TJson AOutros = TJson::object()) {
    TJson d = {{"status", AStatus},
               {"valorPago", AValor - ASaldo},
               {"saldo", ASaldo},
               {"representadoNome", "Maria da Silva"},
               {"cpf", "123.456.789-01"},
               {"referencia", ARef},
               {"valor", AValor},
               {"vencimento", std::string(ARef) + "-10"},
               {"origem", "cobranca_mensal"},
               {"representadoId", ASocio}};
    for (const auto& [k, v] : AOutros.items())
        d[k] = v;
    return d;
}

inline TJson SocioDoc(const char* ANome, const char* ACpf, const char* AStatus = "Ativo") {
    TJson d = {{"nome", ANome}, {"cpf", ACpf}, {"statusMatricula", AStatus}};
    const QString digitos = SoDigitos(QString::fromLatin1(ACpf));
    if (!digitos.isEmpty())
        d["cpfDigits"] = digitos.toStdString();
    return d;
}

// Failure messages of QCOMPARE show documents as JSON text (found by argument lookup).
namespace nlohmann {
inline char* toString(const ordered_json& AValor) {
    return qstrdup(AValor.dump().c_str());
}
} // namespace nlohmann
