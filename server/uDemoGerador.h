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
    int Abs = 0;
    std::string Ref;
    QDate Venc;
    Currency Valor, Pago, Saldo;
    std::string Status;
    std::string Origem;
    bool Existe = true;
    int Recibo = -1; // index of the receipt that paid it
    std::string RecebimentoId;
    TMomento Criado;
    TMomento Alterado;
};

struct TSocioGerado {
    std::string Id, Nome, Busca, Cpf, CpfDigitos, Sexo, Status, SituacaoRgp, Rgp, Apelido;
    std::string FamiliaMae, FamiliaPai;
    std::string Pai, Mae, Conjuge, Bairro, Celular, Email;
    QDate Nasc, Matricula;
    int NumeroMatricula = 0;
    bool Mulher = false, Foto = false, Pescador = true;
    TPerfilPagador Pagador = TPerfilPagador::Regular;
    std::vector<TMesGerado> Meses;
    Currency DebitoAtual, DebitoVencido;
    TMomento Criado, Alterado;
};

struct TReciboGerado {
    TMomento Quando;
    int Socio = 0;
    std::vector<int> Meses; // indexes into the member's months
    std::string Forma;
    bool Taxa = false;
    std::string TaxaNome, TaxaId;
    Currency TaxaValor;
    bool Parcial = false; // a partial payment another client recorded
    int Numero = 0;
    bool Estornado = false;
    std::string Motivo;
    TMomento EstornoEm;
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
        m.Dia = ADia;
        m.Hora = R.Entre(8, 16);
        m.Minuto = R.Entre(0, 59);
        m.Segundo = R.Entre(0, 59);
        m.Milissegundo = R.Entre(0, 999);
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
