/*
 * Invents a year and a half of dues, fees, receipts and reversals for the demonstration's members
 * and writes them as documents. Charges and receipts are first built in memory, in FSocios and
 * FRecibos, which refer to each other by index. That makes the order strict: GerarMeses and
 * GerarTaxas, then Numerar, Estornar and GravarLancamentos. Once Numerar has run, FRecibos may not
 * be reordered or shortened. The last step also adds up each member's debt.
 */
#include "server/uDemoGerador.h"

#include <algorithm>

namespace zuvi::demo {

using std::string;

namespace {

// Repeated entries act as weights: five of the ten are Dinheiro and three are PIX, so an even draw
// gives cash half the time.
const char* const CFormasPagamento[] = {"Dinheiro",         "Dinheiro",     "Dinheiro", "Dinheiro",
                                        "Dinheiro",         "PIX",          "PIX",      "PIX",
                                        "Cartão de débito", "Transferência"};

} // namespace

// ---------------------------------------------------------------------------------------------
void TGerador::GerarMeses() {
    const int hoje = MesAbs(FHoje);
    // Seventeen months back plus the current one makes a window of eighteen. GerarTaxas uses the
    // same 17 for the registration fee, so change both together.
    const int inicio = hoje - 17;
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        TSocioGerado& s = FSocios[si];
        int p = R.Entre(1, 100);
        // One roll splits the members: 62 in 100 regular, 22 late (63 to 84), 7 ahead (85 to 91)
        // and 9 without charges.
        s.Pagador = p <= 62   ? TPerfilPagador::Regular
                    : p <= 84 ? TPerfilPagador::Atrasado
                    : p <= 91 ? TPerfilPagador::Adiantado
                              : TPerfilPagador::SemCobranca;
        // Meses stays empty for these members, so the later loops over months do nothing. They can
        // still get fee receipts from GerarTaxas.
        if (s.Pagador == TPerfilPagador::SemCobranca)
            continue;
        int primeiro = std::max(inicio, MesAbs(s.Matricula));
        int ultimo = hoje;
        bool saiu = s.Status == "Cancelado" || s.Status == "Falecido";
        // Charges stop three to ten months ago for someone who left. The regular profile keeps
        // this member out of the late and ahead branches below, and out of Estornar, which looks
        // only at those two profiles.
        if (saiu) {
            ultimo = hoje - R.Entre(3, 10);
            s.Pagador = TPerfilPagador::Regular;
        }
        // Happens when the member joined after the last month drawn, for example joined two months
        // ago with a draw of five.
        if (ultimo < primeiro)
            continue;

        // Charges issued by the backend on the first day of each month.
        for (int m = primeiro; m <= ultimo; ++m) {
            TMesGerado mes;
            mes.Abs = m;
            mes.Ref = ReferenciaDe(m);
            mes.Venc = QDate(AnoDe(m), MesDe(m), 10);
            mes.Valor = ValorDoMes(m);
            mes.Saldo = mes.Valor;
            mes.Origem = "cobranca_mensal";
            mes.Criado = {QDate(AnoDe(m), MesDe(m), 1), 0, 5, R.Entre(0, 59), R.Entre(0, 999)};
            mes.Alterado = mes.Criado;
            s.Meses.push_back(mes);
        }

        // How far the member has paid.
        int pagoAte = ultimo;
        // Up to the due day, the 10th, about six in ten regular members still owe the current
        // month; from the 11th on it counts as paid.
        if (s.Pagador == TPerfilPagador::Regular && !saiu && FHoje.day() <= 10 && R.Chance(60))
            pagoAte = hoje - 1;
        // At least the current month and the one before stay unpaid. If the member joined four
        // months ago and the draw is 9, pagoAte falls before the first month and no receipt is
        // made.
        if (s.Pagador == TPerfilPagador::Atrasado)
            pagoAte = hoje - R.Entre(2, 9);
        // Here ultimo equals hoje, since members who left were made regular above. The extra
        // months all take the current month's price.
        if (s.Pagador == TPerfilPagador::Adiantado) {
            int a_mais = R.Entre(1, 3);
            for (int m = ultimo + 1; m <= ultimo + a_mais; ++m) {
                TMesGerado mes;
                mes.Abs = m;
                mes.Ref = ReferenciaDe(m);
                mes.Venc = QDate(AnoDe(m), MesDe(m), 10);
                mes.Valor = ValorDoMes(hoje);
                mes.Saldo = mes.Valor;
                mes.Origem = "recebimento_meses";
                mes.Existe = false; // created by the receipt below
                s.Meses.push_back(mes);
            }
            pagoAte = ultimo + a_mais;
        }

        // Exempt and cancelled months, and one partly paid month from the mobile app.
        bool isencao = R.Chance(5), cancelada = R.Chance(3), parcial = R.Chance(6);
        int nIsentos = isencao ? R.Entre(2, 3) : 0;
        // With 18 months the start falls on index 0 to 14; -1 means no exemption. The loop's
        // mes.Abs < hoje test spares the current month and those paid ahead.
        int isentoDe = isencao ? R.Entre(0, std::max(0, static_cast<int>(s.Meses.size()) - 4)) : -1;
        for (std::size_t k = 0; k < s.Meses.size(); ++k) {
            TMesGerado& mes = s.Meses[k];
            if (isentoDe >= 0 && static_cast<int>(k) >= isentoDe &&
                static_cast<int>(k) < isentoDe + nIsentos && mes.Abs < hoje) {
                mes.Status = "isenta";
                mes.Saldo = {};
                mes.Alterado = Momento(mes.Venc.addDays(-R.Entre(1, 8)));
            }
        }
        // The index stops short of the last two months. If it lands on an exempt month nothing is
        // cancelled, as there is no second draw.
        if (cancelada && s.Meses.size() > 3) {
            TMesGerado& mes = s.Meses[R.Entre(0, static_cast<int>(s.Meses.size()) - 3)];
            if (mes.Status.empty() && mes.Abs < hoje) {
                mes.Status = "cancelada";
                mes.Saldo = {};
                mes.Alterado = Momento(mes.Venc.addDays(R.Entre(1, 15)));
            }
        }

        // Receipts: consecutive months paid together, one to twelve at a time.
        std::size_t k = 0;
        // Every path moves k forward: past a month that is settled or beyond pagoAte, past a
        // partial payment, or past all the months a receipt takes.
        while (k < s.Meses.size()) {
            TMesGerado& mes = s.Meses[k];
            if (mes.Abs > pagoAte || !mes.Status.empty()) {
                ++k;
                continue;
            }
            // Clearing the flag limits this to one month per member. With hoje and pagoAte both
            // 100, it is the first free month the loop reaches from 95 to 98.
            if (parcial && mes.Abs < hoje - 1 && mes.Abs > pagoAte - 6) {
                parcial = false;
                TReciboGerado r;
                r.Socio = static_cast<int>(si);
                r.Meses = {static_cast<int>(k)};
                r.Forma = "PIX";
                r.Parcial = true;
                r.Quando = Momento(DiaNoMes(mes.Abs, 5, 20));
                mes.Status = "parcial";
                FRecibos.push_back(r);
                ++k;
                continue;
            }
            int tam = R.Entre(1, 100);
            // Half the receipts aim at one month, 15 in 100 at two, 15 at three, 12 at six and 8
            // at twelve.
            int n = tam <= 50 ? 1 : tam <= 65 ? 2 : tam <= 80 ? 3 : tam <= 92 ? 6 : 12;
            TReciboGerado r;
            r.Socio = static_cast<int>(si);
            r.Forma = R.Um(CFormasPagamento);
            // Stops early at a month that has a status or lies past pagoAte: a draw of 6 with two
            // free months before an exempt one gives a receipt of two. The test at the top of the
            // outer loop guarantees at least one month, so front() below is valid.
            while (k < s.Meses.size() && static_cast<int>(r.Meses.size()) < n &&
                   s.Meses[k].Abs <= pagoAte && s.Meses[k].Status.empty()) {
                s.Meses[k].Status = "paga";
                r.Meses.push_back(static_cast<int>(k));
                ++k;
            }
            // Paid within the first month of the receipt, never after today.
            int mesPago = std::min(s.Meses[r.Meses.front()].Abs, hoje);
            bool mesDaMatricula = mesPago == MesAbs(s.Matricula);
            // In the month of joining, the range starts at the registration day. Capping it at 28
            // keeps the lower bound from passing the upper one.
            QDate dia = DiaNoMes(mesPago, mesDaMatricula ? std::min(s.Matricula.day(), 28) : 1, 28);
            // A receipt made up wholly of future months is dated today. One that starts earlier
            // keeps its first month, even if it reaches into months ahead.
            if (s.Meses[r.Meses.front()].Abs > hoje)
                dia = FHoje;
            r.Quando = Momento(dia);
            FRecibos.push_back(r);
        }

        // What is left is open, or overdue once its due date has passed.
        for (TMesGerado& mes : s.Meses) {
            if (!mes.Status.empty())
                continue;
            // A month due today is still open. About one in ten past months stays "aberta" in
            // spite of its date.
            if (mes.Venc < FHoje)
                mes.Status = R.Chance(90) ? "vencida" : "aberta";
            else
                mes.Status = "aberta";
            if (mes.Status == "vencida")
                mes.Alterado = {mes.Venc.addDays(1), 0, 10, R.Entre(0, 59), R.Entre(0, 999)};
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
        // The references to s and si tie this to the member of the current pass. Taxa tells the
        // later steps that Meses is empty and that the name, value and id are in the receipt
        // itself.
        auto taxa = [&](const char* ANome, Currency AValor, const QDate& ADia) {
            TReciboGerado r;
            r.Socio = static_cast<int>(si);
            r.Taxa = true;
            r.TaxaNome = ANome;
            r.TaxaValor = AValor;
            r.TaxaId = R.Id();
            r.Forma = R.Um(CFormasPagamento);
            r.Quando = Momento(ADia);
            FRecibos.push_back(r);
        };
        // New members pay the registration fee on the day they join.
        if (MesAbs(s.Matricula) >= hoje - 17)
            taxa("Taxa de inscrição", Centavos(3000), s.Matricula);
        // Runs before GravarLancamentos turns some active members into Inadimplente, so those can
        // have a fee as well.
        if (s.Status == "Ativo" && R.Chance(14)) {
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
        [](const TReciboGerado& A, const TReciboGerado& B) { return Antes(A.Quando, B.Quando); });
    // Indices are taken after the sort because mes.Recibo must hold the receipt's final place;
    // index 0 is receipt 1. Stable sorting keeps receipts with equal times in the order they were
    // generated.
    for (std::size_t i = 0; i < FRecibos.size(); ++i) {
        TReciboGerado& r = FRecibos[i];
        r.Numero = static_cast<int>(i + 1);
        if (r.Taxa)
            continue;
        TSocioGerado& s = FSocios[r.Socio];
        for (int k : r.Meses) {
            TMesGerado& mes = s.Meses[k];
            mes.Recibo = static_cast<int>(i);
            mes.RecebimentoId = R.Id();
            // The balance is the value less the half paid, not a second half, so both parts add up
            // to the full value even when it does not divide evenly.
            if (r.Parcial) {
                mes.Pago = mes.Valor.Dividir(2);
                mes.Saldo = mes.Valor - mes.Pago;
            } else {
                mes.Pago = mes.Valor;
                mes.Saldo = {};
            }
            if (!mes.Existe) {
                mes.Existe = true;
                mes.Criado = r.Quando;
            }
            mes.Alterado = r.Quando;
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
    // Numerar left the receipts in time order, so the last write for a member is the latest
    // receipt. Where only fees or partial payments exist, -1 remains.
    for (std::size_t i = 0; i < FRecibos.size(); ++i)
        if (!FRecibos[i].Taxa && !FRecibos[i].Parcial)
            ultimos[FRecibos[i].Socio] = static_cast<int>(i);
    int atrasados = 0, adiantados = 0;
    for (std::size_t si = 0; si < FSocios.size(); ++si) {
        int i = ultimos[si];
        if (i < 0)
            continue;
        // Takes the first six late payers and the first one ahead, in the order of FSocios, that
        // have such a receipt. A member has one profile, so the two flags are never both true.
        bool atrasado = FSocios[si].Pagador == TPerfilPagador::Atrasado && atrasados < 6;
        bool adiantado = FSocios[si].Pagador == TPerfilPagador::Adiantado && adiantados < 1;
        if (!atrasado && !adiantado)
            continue;
        TReciboGerado& r = FRecibos[i];
        QDate dia = r.Quando.Dia.addDays(R.Entre(0, 4));
        if (FHoje < dia)
            dia = FHoje;
        TMomento em = Momento(dia);
        // On the payment day itself the drawn time may fall before the payment. It then becomes
        // one hour later, capped at 23: paid at 14:20, reversed at 15:20; paid at 23:40, both
        // times are equal.
        if (Antes(em, r.Quando)) {
            em = r.Quando;
            em.Hora = std::min(em.Hora + 1, 23);
        }
        r.Estornado = true;
        r.EstornoEm = em;
        r.Motivo = adiantado ? motivos[3] : R.Um(motivos);
        (atrasado ? atrasados : adiantados)++;

        TSocioGerado& s = FSocios[si];
        for (int k : r.Meses) {
            TMesGerado& mes = s.Meses[k];
            // A charged month owes its full value again and takes its status from today's date.
            // One the receipt had created gets no month document, but its payment and reversal are
            // still written from FRecibos.
            if (mes.Origem == "recebimento_meses") {
                mes.Existe = false; // the reversal deletes months the receipt had created
            } else {
                mes.Pago = {};
                mes.Saldo = mes.Valor;
                mes.Status = mes.Venc < FHoje ? "vencida" : "aberta";
            }
            mes.Alterado = em;
        }
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarLancamentos() {
    // By now the months hold their final state, so the audit records below must work out the state
    // before each payment from the receipt and the due date.
    TMomento ultimoRecibo;
    for (const TReciboGerado& r : FRecibos) {
        ultimoRecibo = r.Quando;
        TSocioGerado& s = FSocios[r.Socio];
        const string numero = std::to_string(r.Numero);
        // One id is the key in both collections, tying the cash entry to its audit record.
        if (r.Taxa) {
            string descricao = r.TaxaNome + " · " + s.Nome;
            TJson mov = {{"tipo", "entrada"},
                         {"descricao", descricao},
                         {"categoria", r.TaxaNome},
                         {"data", Iso(r.Quando.Dia)},
                         {"valor", ValorJson(r.TaxaValor)},
                         {"formaPagamento", r.Forma},
                         {"origem", "manual"},
                         {"cpf", s.Cpf},
                         {"reciboNumero", numero},
                         {"updatedAt", Carimbo(r.Quando)}};
            Comuns(mov, r.TaxaId, s.Id, r.Quando);
            Documento("movimentos_caixa/" + r.TaxaId, std::move(mov));
            TJson aud = {{"tipo", "movimento_caixa_criado"},
                         {"movimentoId", r.TaxaId},
                         {"reciboNumero", numero},
                         {"dados",
                          {{"natureza", "entrada"},
                           {"descricao", descricao},
                           {"categoria", r.TaxaNome},
                           {"data", Iso(r.Quando.Dia)},
                           {"valor", ValorJson(r.TaxaValor)}}}};
            Comuns(aud, r.TaxaId, s.Id, r.Quando);
            Documento("auditoria_financeira/" + r.TaxaId, std::move(aud));
            continue;
        }

        // Summed before the second loop because each payment document carries the references and
        // total of the whole receipt. Three months of 15.00 give three documents of 15.00, each
        // with a reciboTotal of 45.00.
        TJson refs = TJson::array();
        Currency total;
        for (int k : r.Meses) {
            refs.push_back(s.Meses[k].Ref);
            total += r.Parcial ? s.Meses[k].Valor.Dividir(2) : s.Meses[k].Valor;
        }
        for (int k : r.Meses) {
            const TMesGerado& mes = s.Meses[k];
            // The same key is used for the month document under mensalidades, which is written
            // only after all the receipts.
            const string mensalidadeId = mes.Ref + "_" + s.Id;
            const Currency a = r.Parcial ? mes.Valor.Dividir(2) : mes.Valor;
            TJson pag = {
                {"mensalidadeId", mensalidadeId},
                {"representadoNome", s.Nome},
                {"cpf", s.Cpf},
                {"referencia", mes.Ref},
                {"valorRecebido", ValorJson(a)},
                {"formaPagamento", r.Forma},
                {"dataPagamento", Iso(r.Quando.Dia)},
                {"observacao", r.Parcial ? "Pagamento parcial registrado pelo aplicativo." : ""},
                {"tipo", "pagamento_mensalidade"},
                {"reciboNumero", numero},
                {"reciboReferencias", refs},
                {"reciboTotal", ValorJson(total)}};
            Comuns(pag, mes.RecebimentoId, s.Id, r.Quando);
            // A reversed payment is marked, not removed. Its incoming cash entry stays too and is
            // balanced by the outgoing one below.
            if (r.Estornado) {
                pag["estornado"] = true;
                pag["estornoMotivo"] = r.Motivo;
                pag["estornadoEm"] = Carimbo(r.EstornoEm);
            }
            Documento("recebimentos/" + mes.RecebimentoId, std::move(pag));

            TJson mov = {{"tipo", "entrada"},
                         {"descricao", "Mensalidade " + mes.Ref + " · " + s.Nome},
                         {"categoria", "Mensalidades"},
                         {"data", Iso(r.Quando.Dia)},
                         {"valor", ValorJson(a)},
                         {"formaPagamento", r.Forma},
                         {"origem", "mensalidade"},
                         {"mensalidadeId", mensalidadeId},
                         {"recebimentoId", mes.RecebimentoId},
                         {"cpf", s.Cpf},
                         {"updatedAt", Carimbo(r.Quando)}};
            Comuns(mov, "mensalidade_" + mes.RecebimentoId, s.Id, r.Quando);
            Documento("movimentos_caixa/mensalidade_" + mes.RecebimentoId, std::move(mov));

            bool criadoPeloRecibo = mes.Origem == "recebimento_meses";
            // mes.Status already shows the outcome, so it cannot serve here. With a due date on
            // the 10th, a payment that day finds the month open and one on the 11th finds it
            // overdue.
            string antesStatus = criadoPeloRecibo          ? "livre"
                                 : mes.Venc < r.Quando.Dia ? "vencida"
                                                           : "aberta";
            Currency antesSaldo = criadoPeloRecibo ? Currency() : mes.Valor;
            const string audId = R.Id();
            TJson aud = {{"tipo", "recebimento_mensalidade"},
                         {"mensalidadeId", mensalidadeId},
                         {"recebimentoId", mes.RecebimentoId},
                         {"referencia", mes.Ref},
                         {"reciboNumero", numero},
                         {"antes", Estado(antesStatus, {}, antesSaldo)},
                         {"depois", Estado(r.Parcial ? "parcial" : "paga", a, mes.Valor - a)},
                         {"valorRecebido", ValorJson(a)}};
            Comuns(aud, audId, s.Id, r.Quando);
            Documento("auditoria_financeira/" + audId, std::move(aud));

            if (r.Estornado) {
                // Repeats the amount that came in, so the pair cancels out. The prefix in its key
                // keeps it from overwriting the incoming entry, which uses the same payment id.
                TJson saida = {{"tipo", "saida"},
                               {"descricao", "Estorno da mensalidade " + mes.Ref + " · " + s.Nome},
                               {"categoria", "Estorno de mensalidades"},
                               {"data", Iso(r.EstornoEm.Dia)},
                               {"valor", ValorJson(a)},
                               {"formaPagamento", r.Forma},
                               {"origem", "estorno_mensalidade"},
                               {"mensalidadeId", mensalidadeId},
                               {"recebimentoId", mes.RecebimentoId},
                               {"cpf", s.Cpf},
                               {"updatedAt", Carimbo(r.EstornoEm)}};
                Comuns(saida, "estorno_" + mes.RecebimentoId, s.Id, r.EstornoEm);
                Documento("movimentos_caixa/estorno_" + mes.RecebimentoId, std::move(saida));
                // Estornar cleared Existe for months the receipt had created, and these return to
                // "livre" with nothing owed.
                TJson depois =
                    mes.Existe ? Estado(mes.Status, {}, mes.Valor) : Estado("livre", {}, {});
                const string estId = R.Id();
                // The earlier state can be given as fully paid because Estornar never picks a
                // partial receipt.
                TJson est = {{"tipo", "estorno_mensalidade"},
                             {"mensalidadeId", mensalidadeId},
                             {"recebimentoId", mes.RecebimentoId},
                             {"referencia", mes.Ref},
                             {"reciboNumero", numero},
                             {"antes", Estado("paga", a, {})},
                             {"depois", depois},
                             {"valorEstornado", ValorJson(a)},
                             {"motivo", r.Motivo}};
                Comuns(est, estId, s.Id, r.EstornoEm);
                Documento("auditoria_financeira/" + estId, std::move(est));
            }
        }
    }
    // Numbers run from 1 without gaps, fees and reversed receipts included, so the count is also
    // the last number used.
    if (!FRecibos.empty())
        Documento("contadores/recibos", TJson{{"ultimo", static_cast<int>(FRecibos.size())},
                                              {"updatedAt", Carimbo(ultimoRecibo)}});

    // Month documents and each member's debit, as the debit update leaves them.
    const QString hoje = DataParaGravar(FHoje);
    // The status change at the end compares money, not months: three overdue months of 15.00 reach
    // the limit of 45.00 exactly and qualify. It has to follow the loop over the months, which
    // completes the sum.
    for (TSocioGerado& s : FSocios) {
        for (const TMesGerado& mes : s.Meses) {
            if (!mes.Existe)
                continue;
            // Recibo stays set after a reversal, so both tests are needed: a month without a
            // receipt and one with a reversed receipt each get blank payment fields.
            const TReciboGerado* r = mes.Recibo >= 0 ? &FRecibos[mes.Recibo] : nullptr;
            bool pagoAgora = r && !r->Estornado;
            TJson doc = TJson::object();
            doc["status"] = mes.Status;
            doc["valorPago"] = ValorJson(mes.Pago);
            doc["saldo"] = ValorJson(mes.Saldo);
            doc["formaPagamento"] = pagoAgora ? r->Forma : "";
            doc["dataPagamento"] = pagoAgora ? Iso(r->Quando.Dia) : "";
            doc["ultimoRecebimentoId"] = pagoAgora ? mes.RecebimentoId : "";
            doc["updatedAt"] = Carimbo(mes.Alterado);
            doc["reciboNumero"] = pagoAgora ? std::to_string(r->Numero) : "";
            if (pagoAgora) {
                TJson refs = TJson::array();
                Currency total;
                // Follows the same rule as the total in the payment documents above; change both
                // together or they will disagree.
                for (int k : r->Meses) {
                    refs.push_back(s.Meses[k].Ref);
                    total += r->Parcial ? s.Meses[k].Valor.Dividir(2) : s.Meses[k].Valor;
                }
                doc["reciboReferencias"] = refs;
                doc["reciboTotal"] = ValorJson(total);
            }
            doc["representadoNome"] = s.Nome;
            doc["representadoNomeBusca"] = s.Busca;
            doc["cpf"] = s.Cpf;
            doc["cpfDigits"] = s.CpfDigitos;
            doc["referencia"] = mes.Ref;
            doc["ano"] = AnoDe(mes.Abs);
            doc["mes"] = MesDe(mes.Abs);
            doc["valor"] = ValorJson(mes.Valor);
            doc["vencimento"] = Iso(mes.Venc);
            doc["observacao"] = mes.Status == "isenta"      ? "Isento por doença, com atestado."
                                : mes.Status == "cancelada" ? "Cobrança lançada em duplicidade."
                                                            : "";
            doc["origem"] = mes.Origem;
            Comuns(doc, mes.Ref + "_" + s.Id, s.Id, mes.Criado);
            // The debit as the program reads it from the month document.
            const ::TMes lido = ::TMes::Ler(doc);
            if (lido.Deve()) {
                // DebitoVencido is the overdue part of DebitoAtual. Both are added to without a
                // reset, so a second run would count the debt twice.
                s.DebitoAtual += lido.Saldo;
                if (lido.Atrasado(hoje))
                    s.DebitoVencido += lido.Saldo;
            }
            Documento("mensalidades/" + mes.Ref + "_" + s.Id, std::move(doc));
            if (Antes(s.Alterado, mes.Alterado))
                s.Alterado = mes.Alterado;
        }
        // Members three or more months behind were marked by the office.
        if (s.Status == "Ativo" && s.DebitoVencido >= Centavos(3 * 1500) && R.Chance(70))
            s.Status = "Inadimplente";
    }
}

} // namespace zuvi::demo
