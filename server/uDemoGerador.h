#pragma once

// The generated office while it is being built: members with their months, receipts and fees,
// filled in by the generator's steps (members, entity and users in uDemo.cpp; fees, receipts
// and the ledger in uDemoLancamentos.cpp) in a fixed order, so that one seed always draws the
// same numbers.

#include "records/uMeses.h"
#include "records/uMoeda.h"
#include "server/uDemo.h"
#include "server/uDemoCalendario.h"
#include "server/uDemoSorteio.h"

#include <QDate>

#include <cstdint>
#include <string>
#include <vector>

namespace zuvi::demo {

inline Currency Centavos(std::int64_t ACentavos) {
    return Currency::DeCentavos(ACentavos);
}

enum class TPerfilPagador { Regular, Atrasado, Adiantado, SemCobranca };

struct TMesGerado {
    int abs = 0;
    std::string ref;
    QDate venc;
    Currency valor, pago, saldo;
    std::string status;
    std::string origem;
    bool existe = true;
    int recibo = -1; // index of the receipt that paid it
    std::string recebimentoId;
    TMomento criado;
    TMomento alterado;
};

struct TSocioGerado {
    std::string id, nome, busca, cpf, cpfDigitos, sexo, status, situacaoRgp, rgp, apelido;
    std::string familiaMae, familiaPai;
    std::string pai, mae, conjuge, bairro, celular, email;
    QDate nasc, matricula;
    int numeroMatricula = 0;
    bool mulher = false, foto = false, pescador = true;
    TPerfilPagador pagador = TPerfilPagador::Regular;
    std::vector<TMesGerado> meses;
    Currency debitoAtual, debitoVencido;
    TMomento criado, alterado;
};

struct TReciboGerado {
    TMomento quando;
    int socio = 0;
    std::vector<int> meses; // indexes into the member's months
    std::string forma;
    bool taxa = false;
    std::string taxaNome, taxaId;
    Currency taxaValor;
    bool parcial = false; // a partial payment another client recorded
    int numero = 0;
    bool estornado = false;
    std::string motivo;
    TMomento estornoEm;
};

class TGerador {
public:
    TGerador(unsigned ASemente, QDate AHoje) : R(ASemente), FHoje(AHoje) {}

    TDemo Gerar();

private:
    TSorteio R;
    QDate FHoje;
    std::string FTenant;
    std::vector<TSocioGerado> FSocios;
    std::vector<TReciboGerado> FRecibos;
    TDemo FDemo;

    TMomento Momento(const QDate& ADia) {
        TMomento m;
        m.dia = ADia;
        m.h = R.Entre(8, 16);
        m.mi = R.Entre(0, 59);
        m.s = R.Entre(0, 59);
        m.ms = R.Entre(0, 999);
        return m;
    }
    QDate DiaNoMes(int AMesAbs, int ADe = 1, int AAte = 28) {
        QDate d(AnoDe(AMesAbs), MesDe(AMesAbs), R.Entre(ADe, AAte));
        return FHoje < d ? FHoje : d;
    }
    void Documento(const std::string& ACaminho, TJson ADados) {
        FDemo.Documentos.push_back({ACaminho, std::move(ADados)});
    }
    void Comuns(TJson& ADoc, const std::string& AId, const std::string& ASocioId,
                const TMomento& AQuando) {
        ADoc["id"] = AId;
        ADoc["tenantId"] = FTenant;
        ADoc["representadoId"] = ASocioId;
        ADoc["createdAt"] = Carimbo(AQuando);
    }
    static TJson Estado(const std::string& AStatus, Currency APago, Currency ASaldo) {
        return TJson{
            {"status", AStatus}, {"valorPago", ValorJson(APago)}, {"saldo", ValorJson(ASaldo)}};
    }
    Currency ValorDoMes(int AMesAbs) const {
        return Centavos(AnoDe(AMesAbs) < FHoje.year() ? 1500 : 2000);
    }

    void GerarSocios();
    void GerarMeses();
    void GerarTaxas();
    void Numerar();
    void Estornar();
    void GravarLancamentos();
    void GravarSocios();
    void GravarEntidade();
    void GravarRecursos();
    void GravarModelos();
    void GravarUsuarios();
};

} // namespace zuvi::demo
