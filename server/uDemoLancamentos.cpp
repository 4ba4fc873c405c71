#include "server/uDemoGerador.h"

#include <algorithm>

namespace zuvi::demo {

using std::string;

namespace {

const char* const CFormasPagamento[] = {"Dinheiro",         "Dinheiro",     "Dinheiro", "Dinheiro",
                                        "Dinheiro",         "PIX",          "PIX",      "PIX",
                                        "Cartão de débito", "Transferência"};

} // namespace

// ---------------------------------------------------------------------------------------------
void TGerador::GerarMeses() {
    const int hoje = MesAbs(FHoje);
    const int inicio = hoje - 17;
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        TSocioGerado& s = FSocios[si];
        int p = R.Entre(1, 100);
        s.pagador = p <= 62   ? TPerfilPagador::Regular
                    : p <= 84 ? TPerfilPagador::Atrasado
                    : p <= 91 ? TPerfilPagador::Adiantado
                              : TPerfilPagador::SemCobranca;
        if (s.pagador == TPerfilPagador::SemCobranca)
            continue;
        int primeiro = std::max(inicio, MesAbs(s.matricula));
        int ultimo = hoje;
        bool saiu = s.status == "Cancelado" || s.status == "Falecido";
        if (saiu) {
            ultimo = hoje - R.Entre(3, 10);
            s.pagador = TPerfilPagador::Regular;
        }
        if (ultimo < primeiro)
            continue;

        // Charges issued by the backend on the first day of each month.
        for (int m = primeiro; m <= ultimo; ++m) {
            TMesGerado mes;
            mes.abs = m;
            mes.ref = ReferenciaDe(m);
            mes.venc = QDate(AnoDe(m), MesDe(m), 10);
            mes.valor = ValorDoMes(m);
            mes.saldo = mes.valor;
            mes.origem = "cobranca_mensal";
            mes.criado = {QDate(AnoDe(m), MesDe(m), 1), 0, 5, R.Entre(0, 59), R.Entre(0, 999)};
            mes.alterado = mes.criado;
            s.meses.push_back(mes);
        }

        // How far the member has paid.
        int pagoAte = ultimo;
        if (s.pagador == TPerfilPagador::Regular && !saiu && FHoje.day() <= 10 && R.Chance(60))
            pagoAte = hoje - 1;
        if (s.pagador == TPerfilPagador::Atrasado)
            pagoAte = hoje - R.Entre(2, 9);
        if (s.pagador == TPerfilPagador::Adiantado) {
            int a_mais = R.Entre(1, 3);
            for (int m = ultimo + 1; m <= ultimo + a_mais; ++m) {
                TMesGerado mes;
                mes.abs = m;
                mes.ref = ReferenciaDe(m);
                mes.venc = QDate(AnoDe(m), MesDe(m), 10);
                mes.valor = ValorDoMes(hoje);
                mes.saldo = mes.valor;
                mes.origem = "recebimento_meses";
                mes.existe = false; // created by the receipt below
                s.meses.push_back(mes);
            }
            pagoAte = ultimo + a_mais;
        }

        // Exempt and cancelled months, and one partly paid month from the mobile app.
        bool isencao = R.Chance(5), cancelada = R.Chance(3), parcial = R.Chance(6);
        int nIsentos = isencao ? R.Entre(2, 3) : 0;
        int isentoDe = isencao ? R.Entre(0, std::max(0, static_cast<int>(s.meses.size()) - 4)) : -1;
        for (std::size_t k = 0; k < s.meses.size(); ++k) {
            TMesGerado& mes = s.meses[k];
            if (isentoDe >= 0 && static_cast<int>(k) >= isentoDe &&
                static_cast<int>(k) < isentoDe + nIsentos && mes.abs < hoje) {
                mes.status = "isenta";
                mes.saldo = {};
                mes.alterado = Momento(mes.venc.addDays(-R.Entre(1, 8)));
            }
        }
        if (cancelada && s.meses.size() > 3) {
            TMesGerado& mes = s.meses[R.Entre(0, static_cast<int>(s.meses.size()) - 3)];
            if (mes.status.empty() && mes.abs < hoje) {
                mes.status = "cancelada";
                mes.saldo = {};
                mes.alterado = Momento(mes.venc.addDays(R.Entre(1, 15)));
            }
        }

        // Receipts: consecutive months paid together, one to twelve at a time.
        std::size_t k = 0;
        while (k < s.meses.size()) {
            TMesGerado& mes = s.meses[k];
            if (mes.abs > pagoAte || !mes.status.empty()) {
                ++k;
                continue;
            }
            if (parcial && mes.abs < hoje - 1 && mes.abs > pagoAte - 6) {
                parcial = false;
                TReciboGerado r;
                r.socio = static_cast<int>(si);
                r.meses = {static_cast<int>(k)};
                r.forma = "PIX";
                r.parcial = true;
                r.quando = Momento(DiaNoMes(mes.abs, 5, 20));
                mes.status = "parcial";
                FRecibos.push_back(r);
                ++k;
                continue;
            }
            int tam = R.Entre(1, 100);
            int n = tam <= 50 ? 1 : tam <= 65 ? 2 : tam <= 80 ? 3 : tam <= 92 ? 6 : 12;
            TReciboGerado r;
            r.socio = static_cast<int>(si);
            r.forma = R.Um(CFormasPagamento);
            while (k < s.meses.size() && static_cast<int>(r.meses.size()) < n &&
                   s.meses[k].abs <= pagoAte && s.meses[k].status.empty()) {
                s.meses[k].status = "paga";
                r.meses.push_back(static_cast<int>(k));
                ++k;
            }
            // Paid within the first month of the receipt, never after today.
            int mesPago = std::min(s.meses[r.meses.front()].abs, hoje);
            bool mesDaMatricula = mesPago == MesAbs(s.matricula);
            QDate dia = DiaNoMes(mesPago, mesDaMatricula ? std::min(s.matricula.day(), 28) : 1, 28);
            if (s.meses[r.meses.front()].abs > hoje)
                dia = FHoje;
            r.quando = Momento(dia);
            FRecibos.push_back(r);
        }

        // What is left is open, or overdue once its due date has passed.
        for (TMesGerado& mes : s.meses) {
            if (!mes.status.empty())
                continue;
            if (mes.venc < FHoje)
                mes.status = R.Chance(90) ? "vencida" : "aberta";
            else
                mes.status = "aberta";
            if (mes.status == "vencida")
                mes.alterado = {mes.venc.addDays(1), 0, 10, R.Entre(0, 59), R.Entre(0, 999)};
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GerarTaxas() {
    struct TTipoTaxa {
        const char* nome;
        int centavos;
    };
    static const TTipoTaxa outras[] = {{"Segunda via da carteirinha", 1000},
                                       {"Declaração de atividade pesqueira", 500},
                                       {"Encaminhamento do seguro-defeso", 2500},
                                       {"Contribuição para a festa de São Pedro", 1000}};
    const int hoje = MesAbs(FHoje);
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        TSocioGerado& s = FSocios[si];
        auto taxa = [&](const char* ANome, Currency AValor, const QDate& ADia) {
            TReciboGerado r;
            r.socio = static_cast<int>(si);
            r.taxa = true;
            r.taxaNome = ANome;
            r.taxaValor = AValor;
            r.taxaId = R.Id();
            r.forma = R.Um(CFormasPagamento);
            r.quando = Momento(ADia);
            FRecibos.push_back(r);
        };
        // New members pay the registration fee on the day they join.
        if (MesAbs(s.matricula) >= hoje - 17)
            taxa("Taxa de inscrição", Centavos(3000), s.matricula);
        if (s.status == "Ativo" && R.Chance(14)) {
            const TTipoTaxa& t = R.Um(outras);
            taxa(t.nome, Centavos(t.centavos), DiaNoMes(hoje - R.Entre(0, 16)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::Numerar() {
    // Receipt numbers were taken in the order the payments were made, from one counter.
    std::stable_sort(
        FRecibos.begin(), FRecibos.end(),
        [](const TReciboGerado& A, const TReciboGerado& B) { return Antes(A.quando, B.quando); });
    for (std::size_t i = 0; i < FRecibos.size(); ++i) {
        TReciboGerado& r = FRecibos[i];
        r.numero = static_cast<int>(i + 1);
        if (r.taxa)
            continue;
        TSocioGerado& s = FSocios[r.socio];
        for (int k : r.meses) {
            TMesGerado& mes = s.meses[k];
            mes.recibo = static_cast<int>(i);
            mes.recebimentoId = R.Id();
            if (r.parcial) {
                mes.pago = mes.valor.Dividir(2);
                mes.saldo = mes.valor - mes.pago;
            } else {
                mes.pago = mes.valor;
                mes.saldo = {};
            }
            if (!mes.existe) {
                mes.existe = true;
                mes.criado = r.quando;
            }
            mes.alterado = r.quando;
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::Estornar() {
    static const char* const motivos[] = {
        "Pagamento lançado no sócio errado.", "Valor recebido em duplicidade.",
        "PIX não compensado na conta da associação.", "Sócio pediu a devolução do adiantamento."};
    // The last receipt of a few late payers and of one member who paid ahead was reversed.
    std::vector<int> ultimos(FSocios.size(), -1);
    for (std::size_t i = 0; i < FRecibos.size(); ++i)
        if (!FRecibos[i].taxa && !FRecibos[i].parcial)
            ultimos[FRecibos[i].socio] = static_cast<int>(i);
    int atrasados = 0, adiantados = 0;
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        int i = ultimos[si];
        if (i < 0)
            continue;
        bool atrasado = FSocios[si].pagador == TPerfilPagador::Atrasado && atrasados < 6;
        bool adiantado = FSocios[si].pagador == TPerfilPagador::Adiantado && adiantados < 1;
        if (!atrasado && !adiantado)
            continue;
        TReciboGerado& r = FRecibos[i];
        QDate dia = r.quando.dia.addDays(R.Entre(0, 4));
        if (FHoje < dia)
            dia = FHoje;
        TMomento em = Momento(dia);
        if (Antes(em, r.quando)) {
            em = r.quando;
            em.h = std::min(em.h + 1, 23);
        }
        r.estornado = true;
        r.estornoEm = em;
        r.motivo = adiantado ? motivos[3] : R.Um(motivos);
        (atrasado ? atrasados : adiantados)++;

        TSocioGerado& s = FSocios[si];
        for (int k : r.meses) {
            TMesGerado& mes = s.meses[k];
            if (mes.origem == "recebimento_meses") {
                mes.existe = false; // the reversal deletes months the receipt had created
            } else {
                mes.pago = {};
                mes.saldo = mes.valor;
                mes.status = mes.venc < FHoje ? "vencida" : "aberta";
            }
            mes.alterado = em;
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarLancamentos() {
    TMomento ultimoRecibo;
    for (const TReciboGerado& r : FRecibos) {
        ultimoRecibo = r.quando;
        TSocioGerado& s = FSocios[r.socio];
        const string numero = std::to_string(r.numero);
        if (r.taxa) {
            string descricao = r.taxaNome + " · " + s.nome;
            TJson mov = {{"tipo", "entrada"},
                         {"descricao", descricao},
                         {"categoria", r.taxaNome},
                         {"data", Iso(r.quando.dia)},
                         {"valor", ValorJson(r.taxaValor)},
                         {"formaPagamento", r.forma},
                         {"origem", "manual"},
                         {"cpf", s.cpf},
                         {"reciboNumero", numero},
                         {"updatedAt", Carimbo(r.quando)}};
            Comuns(mov, r.taxaId, s.id, r.quando);
            Documento("movimentos_caixa/" + r.taxaId, std::move(mov));
            TJson aud = {{"tipo", "movimento_caixa_criado"},
                         {"movimentoId", r.taxaId},
                         {"reciboNumero", numero},
                         {"dados",
                          {{"natureza", "entrada"},
                           {"descricao", descricao},
                           {"categoria", r.taxaNome},
                           {"data", Iso(r.quando.dia)},
                           {"valor", ValorJson(r.taxaValor)}}}};
            Comuns(aud, r.taxaId, s.id, r.quando);
            Documento("auditoria_financeira/" + r.taxaId, std::move(aud));
            continue;
        }

        TJson refs = TJson::array();
        Currency total;
        for (int k : r.meses) {
            refs.push_back(s.meses[k].ref);
            total += r.parcial ? s.meses[k].valor.Dividir(2) : s.meses[k].valor;
        }
        for (int k : r.meses) {
            const TMesGerado& mes = s.meses[k];
            const string mensalidadeId = mes.ref + "_" + s.id;
            const Currency a = r.parcial ? mes.valor.Dividir(2) : mes.valor;
            TJson pag = {
                {"mensalidadeId", mensalidadeId},
                {"representadoNome", s.nome},
                {"cpf", s.cpf},
                {"referencia", mes.ref},
                {"valorRecebido", ValorJson(a)},
                {"formaPagamento", r.forma},
                {"dataPagamento", Iso(r.quando.dia)},
                {"observacao", r.parcial ? "Pagamento parcial registrado pelo aplicativo." : ""},
                {"tipo", "pagamento_mensalidade"},
                {"reciboNumero", numero},
                {"reciboReferencias", refs},
                {"reciboTotal", ValorJson(total)}};
            Comuns(pag, mes.recebimentoId, s.id, r.quando);
            if (r.estornado) {
                pag["estornado"] = true;
                pag["estornoMotivo"] = r.motivo;
                pag["estornadoEm"] = Carimbo(r.estornoEm);
            }
            Documento("recebimentos/" + mes.recebimentoId, std::move(pag));

            TJson mov = {{"tipo", "entrada"},
                         {"descricao", "Mensalidade " + mes.ref + " · " + s.nome},
                         {"categoria", "Mensalidades"},
                         {"data", Iso(r.quando.dia)},
                         {"valor", ValorJson(a)},
                         {"formaPagamento", r.forma},
                         {"origem", "mensalidade"},
                         {"mensalidadeId", mensalidadeId},
                         {"recebimentoId", mes.recebimentoId},
                         {"cpf", s.cpf},
                         {"updatedAt", Carimbo(r.quando)}};
            Comuns(mov, "mensalidade_" + mes.recebimentoId, s.id, r.quando);
            Documento("movimentos_caixa/mensalidade_" + mes.recebimentoId, std::move(mov));

            bool criadoPeloRecibo = mes.origem == "recebimento_meses";
            string antesStatus = criadoPeloRecibo          ? "livre"
                                 : mes.venc < r.quando.dia ? "vencida"
                                                           : "aberta";
            Currency antesSaldo = criadoPeloRecibo ? Currency() : mes.valor;
            const string audId = R.Id();
            TJson aud = {{"tipo", "recebimento_mensalidade"},
                         {"mensalidadeId", mensalidadeId},
                         {"recebimentoId", mes.recebimentoId},
                         {"referencia", mes.ref},
                         {"reciboNumero", numero},
                         {"antes", Estado(antesStatus, {}, antesSaldo)},
                         {"depois", Estado(r.parcial ? "parcial" : "paga", a, mes.valor - a)},
                         {"valorRecebido", ValorJson(a)}};
            Comuns(aud, audId, s.id, r.quando);
            Documento("auditoria_financeira/" + audId, std::move(aud));

            if (r.estornado) {
                TJson saida = {{"tipo", "saida"},
                               {"descricao", "Estorno da mensalidade " + mes.ref + " · " + s.nome},
                               {"categoria", "Estorno de mensalidades"},
                               {"data", Iso(r.estornoEm.dia)},
                               {"valor", ValorJson(a)},
                               {"formaPagamento", r.forma},
                               {"origem", "estorno_mensalidade"},
                               {"mensalidadeId", mensalidadeId},
                               {"recebimentoId", mes.recebimentoId},
                               {"cpf", s.cpf},
                               {"updatedAt", Carimbo(r.estornoEm)}};
                Comuns(saida, "estorno_" + mes.recebimentoId, s.id, r.estornoEm);
                Documento("movimentos_caixa/estorno_" + mes.recebimentoId, std::move(saida));
                TJson depois =
                    mes.existe ? Estado(mes.status, {}, mes.valor) : Estado("livre", {}, {});
                const string estId = R.Id();
                TJson est = {{"tipo", "estorno_mensalidade"},
                             {"mensalidadeId", mensalidadeId},
                             {"recebimentoId", mes.recebimentoId},
                             {"referencia", mes.ref},
                             {"reciboNumero", numero},
                             {"antes", Estado("paga", a, {})},
                             {"depois", depois},
                             {"valorEstornado", ValorJson(a)},
                             {"motivo", r.motivo}};
                Comuns(est, estId, s.id, r.estornoEm);
                Documento("auditoria_financeira/" + estId, std::move(est));
            }
        }
    }
    if (!FRecibos.empty())
        Documento("contadores/recibos", TJson{{"ultimo", static_cast<int>(FRecibos.size())},
                                              {"updatedAt", Carimbo(ultimoRecibo)}});

    // Month documents and each member's debit, as the debit update leaves them.
    const QString hoje = DataParaGravar(FHoje);
    for (TSocioGerado& s : FSocios) {
        for (const TMesGerado& mes : s.meses) {
            if (!mes.existe)
                continue;
            const TReciboGerado* r = mes.recibo >= 0 ? &FRecibos[mes.recibo] : nullptr;
            bool pagoAgora = r && !r->estornado;
            TJson doc = TJson::object();
            doc["status"] = mes.status;
            doc["valorPago"] = ValorJson(mes.pago);
            doc["saldo"] = ValorJson(mes.saldo);
            doc["formaPagamento"] = pagoAgora ? r->forma : "";
            doc["dataPagamento"] = pagoAgora ? Iso(r->quando.dia) : "";
            doc["ultimoRecebimentoId"] = pagoAgora ? mes.recebimentoId : "";
            doc["updatedAt"] = Carimbo(mes.alterado);
            doc["reciboNumero"] = pagoAgora ? std::to_string(r->numero) : "";
            if (pagoAgora) {
                TJson refs = TJson::array();
                Currency total;
                for (int k : r->meses) {
                    refs.push_back(s.meses[k].ref);
                    total += r->parcial ? s.meses[k].valor.Dividir(2) : s.meses[k].valor;
                }
                doc["reciboReferencias"] = refs;
                doc["reciboTotal"] = ValorJson(total);
            }
            doc["representadoNome"] = s.nome;
            doc["representadoNomeBusca"] = s.busca;
            doc["cpf"] = s.cpf;
            doc["cpfDigits"] = s.cpfDigitos;
            doc["referencia"] = mes.ref;
            doc["ano"] = AnoDe(mes.abs);
            doc["mes"] = MesDe(mes.abs);
            doc["valor"] = ValorJson(mes.valor);
            doc["vencimento"] = Iso(mes.venc);
            doc["observacao"] = mes.status == "isenta"      ? "Isento por doença, com atestado."
                                : mes.status == "cancelada" ? "Cobrança lançada em duplicidade."
                                                            : "";
            doc["origem"] = mes.origem;
            Comuns(doc, mes.ref + "_" + s.id, s.id, mes.criado);
            // The debit as the program reads it from the month document.
            const ::TMes lido = ::TMes::Ler(doc);
            if (lido.Deve()) {
                s.debitoAtual += lido.Saldo;
                if (lido.Atrasado(hoje))
                    s.debitoVencido += lido.Saldo;
            }
            Documento("mensalidades/" + mes.ref + "_" + s.id, std::move(doc));
            if (Antes(s.alterado, mes.alterado))
                s.alterado = mes.alterado;
        }
        // Members three or more months behind were marked by the office.
        if (s.status == "Ativo" && s.debitoVencido >= Centavos(3 * 1500) && R.Chance(70))
            s.status = "Inadimplente";
    }
}

} // namespace zuvi::demo
