/*
 * Builds the writes behind a member's monthly payments, their reversal, one-off fees and the debt
 * summary on the member's record. Each Executar checks its input, loads documents with
 * FTransacao.Ler, judges what Dados returns and queues its writes on FTransacao.Lote(). A broken
 * rule throws from Recusar, which ends the operation there. A month's payment leaves linked month,
 * payment, cash and audit documents, and the reversal follows the ids and the receipt's month list
 * stored in them to undo it. Months and fees draw their receipt numbers from one shared counter.
 */
#include "fees/uLancamentos.h"

#include "backend/uConsulta.h"
#include "backend/uLote.h"
#include "backend/uZuviApi.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

const QString CMensalidades = QStringLiteral("mensalidades");
const QString CRecebimentos = QStringLiteral("recebimentos");
const QString CSepara = QStringLiteral(" \u00B7 ");

const QString MsgMesesMudaram = QStringLiteral("Os meses deste recibo mudaram. Confira de novo.");
const QString MsgPagamentoSumiu = QStringLiteral("Pagamento não encontrado ou já estornado.");

// Receipt numbers stay exact in the double every JSON reader may turn them into.
constexpr double LimiteContador = 9007199254740992.0; // 2^53

TJson T(const QString& ATexto) {
    return TJson(JsonChave(ATexto));
}

TJson Textos(const QStringList& ATextos) {
    TJson lista = TJson::array();
    for (const QString& t : ATextos)
        lista.push_back(JsonChave(t));
    return lista;
}

// A null document reads as empty text, so callers need no separate branch for a month that has no
// document yet.
QString Texto(const TJson* ADados, const char* AChave) {
    return ADados == nullptr ? QString() : JsonTexto(*ADados, AChave);
}

// A null document is worth zero, which lets a free month go through the same sums as an existing
// one.
Currency Valor(const TJson* ADados, const char* AChave) {
    return ADados == nullptr ? Currency() : ValorDoDocumento(*ADados, QString::fromLatin1(AChave));
}

// The counter's "ultimo" when it is a whole number 0 <= n < 2^53.
std::optional<std::int64_t> UltimoRecibo(const TJson& AContador) {
    const TJson* u = JsonValor(AContador, QStringLiteral("ultimo"));
    if (u == nullptr)
        return std::nullopt;
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    if (u->is_number_unsigned()) {
        const auto n = u->get<std::uint64_t>();
        // 2^53 - 1 passes and 2^53 is refused. The cast to double may round a larger number, but
        // never to below the limit, so none slips through.
        if (static_cast<double>(n) < LimiteContador)
            return static_cast<std::int64_t>(n);
        return std::nullopt;
    }
    if (u->is_number_integer()) {
        const auto n = u->get<std::int64_t>();
        if (n >= 0 && static_cast<double>(n) < LimiteContador)
            return n;
        return std::nullopt;
    }
    if (u->is_number_float()) {
        const double d = u->get<double>();
        // A counter stored as 41.0 is taken as 41, while 41.5, -1 and NaN are refused. The range
        // is tested before the cast, since casting a double that does not fit the integer is
        // undefined.
        if (std::isfinite(d) && d >= 0 && d < LimiteContador && std::floor(d) == d)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

} // namespace

// Accepts an id only if it can stand as one segment of a document path. "a/b" would add a segment,
// so callers test ids with this before building paths from them.
bool IdSimples(const QString& AId) {
    return !AId.isEmpty() && !AId.contains(QLatin1Char('/')) && AId != QLatin1String(".") &&
           AId != QLatin1String("..");
}

// --- TLancamento ------------------------------------------------------------------------------

const QString TLancamento::CaminhoContador = QStringLiteral("contadores/recibos");

TLancamento::TLancamento(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId)
    : FSessao(std::move(ASessao)), FTransacao(ATransacao), FSocioId(std::move(ASocioId)) {}

QString TLancamento::Caminho(const QString& ACaminho) const {
    return FSessao->Caminho(ACaminho);
}

QString TLancamento::Caminho(const char* AColecao, const QString& AId) const {
    return FSessao->Caminho(QLatin1String(AColecao) + QLatin1Char('/') + AId);
}

// The id is made of month and member, as in "2024-03_abc", so a member has one document per month.
// TEstorno relies on the reference coming first when it cuts it back out of the id.
QString TLancamento::IdDoMes(const QString& AReferencia) const {
    return AReferencia + QLatin1Char('_') + FSocioId;
}

QString TLancamento::CaminhoDoMes(const QString& AReferencia) const {
    return Caminho("mensalidades", IdDoMes(AReferencia));
}

// Returns a reference into the data held by FTransacao, not a copy. A member without a document is
// refused here, so callers need no null check.
const TJson& TLancamento::LerSocio() {
    // An id with a "/" would address another document than the member.
    if (!IdSimples(FSocioId))
        Recusar(QStringLiteral("Sócio não encontrado."));
    const QString caminho = Caminho("representados", FSocioId);
    FTransacao.Ler({caminho});
    const TJson* socio = FTransacao.Dados(caminho);
    if (socio == nullptr)
        Recusar(QStringLiteral("Sócio não encontrado."));
    return *socio;
}

// Looks the counter up through Dados only, so the caller must have listed it in its own Ler
// beforehand. With "ultimo" at 41 it queues 42 and returns "42"; with no counter document n stays
// 0 and the first receipt is "1".
QString TLancamento::ProximoRecibo() {
    const QString caminho = Caminho(CaminhoContador);
    std::int64_t n = 0;
    if (const TJson* contador = FTransacao.Dados(caminho)) {
        // Restarting at 1 would issue numbers that already exist.
        const std::optional<std::int64_t> ultimo = UltimoRecibo(*contador);
        if (!ultimo)
            Recusar(
                QStringLiteral("O contador de recibos está inválido. Nenhum recibo foi emitido."));
        n = *ultimo;
    }
    TJson dados = TJson::object();
    dados["ultimo"] = n + 1;
    dados["updatedAt"] = TLote::Agora();
    FTransacao.Lote().Substituir(caminho, std::move(dados));
    return QString::number(n + 1);
}

// The common fields are set after the caller's, so they win over any of the same name in ADados.
void TLancamento::CriarDocumento(const char* AColecao, const QString& AId, TJson ADados) {
    ADados["id"] = JsonChave(AId);
    ADados["tenantId"] = JsonChave(FSessao->TenantId());
    ADados["representadoId"] = JsonChave(FSocioId);
    ADados["createdAt"] = TLote::Agora();
    FTransacao.Lote().Substituir(Caminho(AColecao, AId), std::move(ADados));
}

// Works like CriarDocumento, but adds the session's user, so the entry tells who did the
// operation.
void TLancamento::CriarAuditoria(const QString& AId, TJson ADados) {
    ADados["id"] = JsonChave(AId);
    ADados["tenantId"] = JsonChave(FSessao->TenantId());
    ADados["representadoId"] = JsonChave(FSocioId);
    ADados["createdAt"] = TLote::Agora();
    ADados["usuarioId"] = JsonChave(FSessao->UsuarioId());
    ADados["usuarioNome"] = JsonChave(FSessao->Usuario());
    FTransacao.Lote().Substituir(Caminho("auditoria_financeira", AId), std::move(ADados));
}

// Gives the "antes" and "depois" of an audit entry the same three fields, so the two can be
// compared one by one.
TJson TLancamento::Estado(const QString& AStatus, Currency AValorPago, Currency ASaldo) {
    TJson estado = TJson::object();
    estado["status"] = JsonChave(AStatus);
    estado["valorPago"] = ValorJson(AValorPago);
    estado["saldo"] = ValorJson(ASaldo);
    return estado;
}

// Today is accepted and tomorrow is refused, by the clock of this computer. An invalid date gets
// the same message.
void TLancamento::ConferirData(const TDate& AData) {
    if (!AData.isValid() || AData > QDate::currentDate())
        Recusar(QStringLiteral("A data do pagamento não pode ser depois de hoje."));
}

// Always throws. Callers depend on it not returning: the lines after a refusal use pointers and
// values that the test before it has just ruled on.
void TLancamento::Recusar(const QString& AMensagem) {
    throw EZuviErro(CodigoErro::PrecondicaoFalhou, AMensagem);
}

// --- TRecebimento -----------------------------------------------------------------------------

TRecebimento::TRecebimento(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao,
                           const TPedidoMeses& APedido)
    : TLancamento(std::move(ASessao), ATransacao, APedido.SocioId), FPedido(APedido) {
    // A month asked twice would be paid twice into one month document.
    FReferencias = APedido.Meses;
    // Sorting has to come first, as std::unique drops only neighbouring equals: 2024-03, 2024-01,
    // 2024-03 becomes 2024-01, 2024-03.
    std::sort(FReferencias.begin(), FReferencias.end());
    FReferencias.erase(std::unique(FReferencias.begin(), FReferencias.end()), FReferencias.end());
}

void TRecebimento::Executar() {
    // The limit applies after duplicates are gone, so 61 entries with one repeated still pass.
    if (FReferencias.isEmpty() || FReferencias.size() > 60)
        Recusar(QStringLiteral("Selecione de 1 a 60 meses."));
    // Must run before CaminhoDoMes is used below, because each reference becomes part of a
    // document path.
    for (const QString& ref : FReferencias)
        if (!ReferenciaValida(ref))
            Recusar(QStringLiteral("O mês %1 não é válido.").arg(ref));
    ConferirData(FPedido.Data);

    // LerSocio makes the same test, but the paths below are built from the id before it is called.
    if (!IdSimples(FSocioId))
        Recusar(QStringLiteral("Sócio não encontrado."));
    QStringList caminhos = {Caminho("representados", FSocioId), Caminho(CaminhoContador)};
    for (const QString& ref : FReferencias)
        caminhos << CaminhoDoMes(ref);
    // Member, counter and months are loaded together; ProximoRecibo and the month loops below find
    // their documents through this read.
    FTransacao.Ler(caminhos);

    const TJson& socio = LerSocio();
    FNome = JsonTexto(socio, "nome");
    FCpf = JsonTexto(socio, "cpf");
    // The digits are what is tested, so a CPF holding nothing but punctuation counts as missing.
    FCpfDigitos = SoDigitos(JsonPrimeiroTexto(socio, {"cpfDigits", "cpf"}));
    if (FCpfDigitos.isEmpty())
        Recusar(QStringLiteral(
            "O sócio não tem CPF no cadastro. Complete o cadastro antes de receber."));

    // The first pass judges and prices every month before any write is queued. valores[i] belongs
    // to FReferencias[i], and the writing loop below depends on that match.
    QList<Currency> valores;
    Currency soma;
    for (const QString& ref : FReferencias) {
        const TJson* doc = FTransacao.Dados(CaminhoDoMes(ref));
        // A month without a document is not an error: it is judged as a free month.
        const TMes mes = doc != nullptr ? TMes::Ler(*doc) : TMes::Livre(ref);
        if (!mes.PodeReceber())
            Recusar(QStringLiteral("A mensalidade de %1 já está %2.")
                        .arg(MesesPorExtenso({ref}), Texto(doc, "status")));
        const Currency a = mes.AReceber(FPedido.ValorDoMes);
        if (!a.Positivo())
            Recusar(QStringLiteral("Informe o valor da mensalidade."));
        valores << a;
        soma += a;
    }
    // Compares what the months cost as read now with the total in the request, and Abs makes the
    // tolerance work both ways. The receipt stores FPedido.Total while each payment stores its own
    // amount, so this check is what keeps the two in agreement.
    if ((soma - FPedido.Total).Abs() > Currency::DeBruto(40))
        Recusar(QStringLiteral("O total mudou para ") + FormatarValor(soma) +
                QStringLiteral(". Confira os meses."));

    // Taken once, outside the loop, so all months of the request share one number. It comes after
    // the refusals above, so a refused request queues no new counter value.
    FRecibo = ProximoRecibo();
    const QString data = DataParaGravar(FPedido.Data);
    // Every month and payment carries the receipt's full list, not just its own reference.
    // TEstorno::MesesDoRecibo reads it back to find which months to reverse together.
    const TJson referencias = Textos(FReferencias);
    const TJson total = ValorJson(FPedido.Total);
    for (qsizetype i = 0; i < FReferencias.size(); ++i) {
        const QString& ref = FReferencias[i];
        const Currency a = valores[i];
        const QString mensalidadeId = IdDoMes(ref);
        const QString caminhoMes = CaminhoDoMes(ref);
        const TJson* doc = FTransacao.Dados(caminhoMes);
        // Each month gets a payment of its own even though the receipt is shared. The month points
        // to it through ultimoRecebimentoId.
        const QString recebimentoId = TLote::NovoId();
        // With 30 already paid and 70 received now, pago is 100. A free month starts from zero, so
        // pago equals a.
        const Currency pago = Valor(doc, "valorPago") + a;

        // These fields go to existing and new months alike; the branch for a new month adds the
        // rest.
        TJson p = TJson::object();
        p["status"] = "paga";
        p["valorPago"] = ValorJson(pago);
        p["saldo"] = 0;
        p["formaPagamento"] = T(FPedido.Forma);
        p["dataPagamento"] = T(data);
        p["ultimoRecebimentoId"] = T(recebimentoId);
        p["updatedAt"] = TLote::Agora();
        p["reciboNumero"] = T(FRecibo);
        p["reciboReferencias"] = referencias;
        p["reciboTotal"] = total;

        TJson antes;
        if (doc != nullptr) {
            // The state before is taken from the document as read. An existing month keeps its own
            // valor, vencimento and origem, because p does not carry them.
            antes = Estado(JsonTexto(*doc, "status"), Valor(doc, "valorPago"), Valor(doc, "saldo"));
            FTransacao.Lote().Alterar(caminhoMes, std::move(p));
        } else {
            antes = Estado(QStringLiteral("livre"), {}, {});
            p["representadoNome"] = T(FNome);
            p["representadoNomeBusca"] = T(FormaDeBusca(FNome));
            p["cpf"] = T(FCpf);
            p["cpfDigits"] = T(FCpfDigitos);
            p["referencia"] = T(ref);
            p["ano"] = AnoDaReferencia(ref);
            p["mes"] = MesDaReferencia(ref);
            // A free month has no value of its own, so the amount charged now becomes its value.
            p["valor"] = ValorJson(a);
            // Falls due on the tenth: 2024-03 gives 2024-03-10.
            p["vencimento"] = T(ref + QStringLiteral("-10"));
            p["observacao"] = T(FPedido.Observacao);
            // TEstorno looks for this exact text to decide whether a fully reversed month is
            // deleted or kept, so the two must change together.
            p["origem"] = "recebimento_meses";
            CriarDocumento("mensalidades", mensalidadeId, std::move(p));
        }

        TJson pagamento = TJson::object();
        // TEstorno::PagamentoAnterior finds a month's payments by this field.
        pagamento["mensalidadeId"] = T(mensalidadeId);
        pagamento["representadoNome"] = T(FNome);
        pagamento["cpf"] = T(FCpf);
        pagamento["referencia"] = T(ref);
        pagamento["valorRecebido"] = ValorJson(a);
        pagamento["formaPagamento"] = T(FPedido.Forma);
        pagamento["dataPagamento"] = T(data);
        pagamento["observacao"] = T(FPedido.Observacao);
        pagamento["tipo"] = "pagamento_mensalidade";
        pagamento["reciboNumero"] = T(FRecibo);
        pagamento["reciboReferencias"] = referencias;
        pagamento["reciboTotal"] = total;
        CriarDocumento("recebimentos", recebimentoId, std::move(pagamento));

        TJson caixa = TJson::object();
        caixa["tipo"] = "entrada";
        caixa["descricao"] = T(QStringLiteral("Mensalidade ") + ref + CSepara + FNome);
        caixa["categoria"] = "Mensalidades";
        caixa["data"] = T(data);
        caixa["valor"] = ValorJson(a);
        caixa["formaPagamento"] = T(FPedido.Forma);
        caixa["origem"] = "mensalidade";
        caixa["mensalidadeId"] = T(mensalidadeId);
        caixa["recebimentoId"] = T(recebimentoId);
        caixa["cpf"] = T(FCpf);
        caixa["updatedAt"] = TLote::Agora();
        // The id is derived from the payment's, so one payment has one cash entry. The reversal
        // puts another prefix before the same id, which keeps both entries in the cash book.
        CriarDocumento("movimentos_caixa", QStringLiteral("mensalidade_") + recebimentoId,
                       std::move(caixa));

        TJson auditoria = TJson::object();
        auditoria["tipo"] = "recebimento_mensalidade";
        auditoria["mensalidadeId"] = T(mensalidadeId);
        auditoria["recebimentoId"] = T(recebimentoId);
        auditoria["referencia"] = T(ref);
        auditoria["reciboNumero"] = T(FRecibo);
        auditoria["antes"] = std::move(antes);
        auditoria["depois"] = Estado(QStringLiteral("paga"), pago, {});
        auditoria["valorRecebido"] = ValorJson(a);
        CriarAuditoria(TLote::NovoId(), std::move(auditoria));
    }
}

// --- TEstorno ---------------------------------------------------------------------------------

TEstorno::TEstorno(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId,
                   QString AReferencia, QString ARecebimento, const QString& AMotivo)
    : TLancamento(std::move(ASessao), ATransacao, std::move(ASocioId)),
      FReferencia(std::move(AReferencia)), FRecebimento(std::move(ARecebimento)),
      FMotivo(AMotivo.trimmed()) {}

// Turns the receipt's list stored in the month into month document ids, in the stored order and
// without repeats. A month with no list, or an empty one, yields only the picked month, so it is
// reversed alone.
QStringList TEstorno::MesesDoRecibo(const TJson& AMes) const {
    QStringList ids;
    const TJson* refs = JsonValor(AMes, QStringLiteral("reciboReferencias"));
    if (refs != nullptr && refs->is_array()) {
        for (const TJson& r : *refs) {
            // Each reference becomes part of a document path.
            const QString ref = r.is_string() ? JsonParaTexto(r.get<std::string>()) : QString();
            if (!ReferenciaValida(ref))
                Recusar(MsgMesesMudaram);
            const QString id = IdDoMes(ref);
            if (!ids.contains(id))
                ids << id;
        }
    }
    const QString escolhido = IdDoMes(FReferencia);
    if (ids.isEmpty())
        ids << escolhido;
    // A receipt that does not hold the picked month would reverse other months than that one.
    else if (!ids.contains(escolhido))
        Recusar(MsgMesesMudaram);
    return ids;
}

// Finds the latest payment of the month that is still standing, so the month can point to it once
// AExceto is reversed. AExceto has to be skipped by id, since its "estornado" mark is only being
// queued in this same operation. With no such payment the result is empty.
TEstorno::TAnterior TEstorno::PagamentoAnterior(const QString& AMensalidadeId,
                                                const QString& AExceto) const {
    std::shared_ptr<IConsulta> q = TConsulta::Em(Caminho(CRecebimentos));
    q->Onde(QStringLiteral("mensalidadeId"), QStringLiteral("=="), AMensalidadeId);
    const std::shared_ptr<IResultado> r = FSessao->Api()->Consultar(*q);
    int escolhido = -1;
    QString criado;
    for (int i = 0; i < r->Quantidade(); ++i) {
        const TJson* d = r->Dados(i);
        if (d == nullptr || r->Id(i) == AExceto || JsonLogico(*d, QStringLiteral("estornado")))
            continue;
        const QString c = JsonTexto(*d, "createdAt");
        // The dates are compared as text, and on a tie the later one in the result wins.
        if (escolhido < 0 || c >= criado) {
            escolhido = i;
            criado = c;
        }
    }
    if (escolhido < 0)
        return {};
    const TJson& d = *r->Dados(escolhido);
    return {r->Id(escolhido), JsonTexto(d, "reciboNumero"), JsonTexto(d, "formaPagamento"),
            JsonTexto(d, "dataPagamento")};
}

void TEstorno::Executar() {
    // The constructor trims the reason, so one made of blanks is refused as well.
    if (FMotivo.isEmpty())
        Recusar(QStringLiteral("Informe o motivo do estorno."));
    if (!ReferenciaValida(FReferencia) || !IdSimples(FSocioId))
        Recusar(QStringLiteral("Este pagamento mudou. Confira de novo o mês."));

    const QString caminhoEscolhido = CaminhoDoMes(FReferencia);
    // The picked month is read alone first, because only its receipt list tells which other months
    // are needed.
    FTransacao.Ler({caminhoEscolhido});
    const TJson* escolhido = FTransacao.Dados(caminhoEscolhido);
    // The month must still point to the payment the request names; if another was received or
    // reversed meanwhile, the ids differ. The empty test is needed because a month with no payment
    // left stores an empty id, which an empty request would match.
    if (escolhido == nullptr || FRecebimento.isEmpty() ||
        JsonTexto(*escolhido, "ultimoRecebimentoId") != FRecebimento)
        Recusar(QStringLiteral("Este pagamento mudou. Confira de novo o mês."));
    FRecibo = JsonTexto(*escolhido, "reciboNumero");
    const QStringList ids = MesesDoRecibo(*escolhido);

    QStringList caminhos;
    for (const QString& id : ids)
        caminhos << Caminho("mensalidades", id);
    FTransacao.Ler(caminhos);

    // Every month first, then all payments in one read.
    QStringList pagamentos;
    // pagamentos and caminhosPagamento are filled in step with ids and caminhos, and the loop
    // below uses one index for all four. A month may therefore be refused here but never skipped.
    QStringList caminhosPagamento;
    for (const QString& caminho : caminhos) {
        // Each month must still carry this receipt's number. One month since paid under another
        // receipt stops the whole reversal, not just its own part.
        const TJson* mes = FTransacao.Dados(caminho);
        if (mes == nullptr || JsonTexto(*mes, "reciboNumero") != FRecibo)
            Recusar(MsgMesesMudaram);
        const QString recId = JsonTexto(*mes, "ultimoRecebimentoId");
        if (recId.isEmpty())
            Recusar(MsgPagamentoSumiu);
        // The id becomes a path; one payment on two months would be reversed twice.
        if (!IdSimples(recId) || pagamentos.contains(recId))
            Recusar(MsgMesesMudaram);
        pagamentos << recId;
        caminhosPagamento << Caminho("recebimentos", recId);
    }
    FTransacao.Ler(caminhosPagamento);

    // Taken once, so all months are judged and booked on the same day.
    const QString hoje = HojeTexto();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString& mensalidadeId = ids[i];
        const QString& recId = pagamentos[i];
        const TJson* mes = FTransacao.Dados(caminhos[i]);
        const TJson* pagamento = FTransacao.Dados(caminhosPagamento[i]);
        // Refusing an already reversed payment keeps the same money from leaving the cash book
        // twice.
        if (pagamento == nullptr || JsonLogico(*pagamento, QStringLiteral("estornado")))
            Recusar(MsgPagamentoSumiu);

        const Currency recebido = Valor(pagamento, "valorRecebido");
        const Currency pagoAntes = Valor(mes, "valorPago");
        // Reversing more than the month holds, or nothing, would leave a negative or an
        // unchanged month beside a cash exit.
        if (!recebido.Positivo() || recebido > pagoAntes)
            Recusar(
                QStringLiteral("Este pagamento não pode ser estornado: o valor dele não confere."));
        const Currency pago = (pagoAntes - recebido).ArredondarCentavos();
        const QString caminhoMes = caminhos[i];
        QString referencia = JsonTexto(*mes, "referencia");
        // The id starts with the reference, so "2024-03_abc" gives 2024-03.
        if (referencia.isEmpty())
            referencia = mensalidadeId.left(7);

        // Both branches fill this, and the audit entry below stores it.
        TJson depois;
        // A month this program created goes away only when nothing of it stays paid.
        if (JsonTexto(*mes, "origem") == QLatin1String("recebimento_meses") && !pago.Positivo()) {
            FTransacao.Lote().Excluir(caminhoMes);
            depois = Estado(QStringLiteral("livre"), pago, {});
        } else {
            const Currency valor = Valor(mes, "valor");
            // With a value of 100 and 30 still paid, the difference and the balance are 70. With
            // 120 still paid the difference is -20 and the balance is 0.
            const Currency diferenca = (valor - pago).ArredondarCentavos();
            // What is still owed is never negative, even for a month paid beyond its value.
            const Currency saldo = diferenca.Positivo() ? diferenca : Currency();
            const QString vencimento = JsonTexto(*mes, "vencimento");
            // The order of the tests matters: nothing owed is "paga", something still paid is
            // "parcial", and only a wholly unpaid month is judged by its due date. The dates
            // compare as yyyy-mm-dd text, so a month due today is still "aberta", as is one
            // without a due date.
            QString status;
            if (!diferenca.Positivo())
                status = QStringLiteral("paga");
            else if (pago.Positivo())
                status = QStringLiteral("parcial");
            else if (!vencimento.isEmpty() && vencimento < hoje)
                status = QStringLiteral("vencida");
            else
                status = QStringLiteral("aberta");
            // The query is made only when money stays on the month. Otherwise the empty TAnterior
            // clears the payment fields below.
            const TAnterior anterior =
                pago.Positivo() ? PagamentoAnterior(mensalidadeId, recId) : TAnterior();
            TJson m = TJson::object();
            m["status"] = T(status);
            m["valorPago"] = ValorJson(pago);
            m["saldo"] = ValorJson(saldo);
            // Pointing back to the earlier payment lets that one be reversed next, since Executar
            // accepts only the payment named here.
            m["ultimoRecebimentoId"] = T(anterior.Id);
            m["reciboNumero"] = T(anterior.Recibo);
            m["formaPagamento"] = T(anterior.Forma);
            m["dataPagamento"] = T(anterior.Data);
            // The list and total belong to the receipt being reversed. Without the list, a later
            // reversal of this month covers this month alone.
            m["reciboReferencias"] = TLote::SemCampo();
            m["reciboTotal"] = TLote::SemCampo();
            m["updatedAt"] = TLote::Agora();
            FTransacao.Lote().Alterar(caminhoMes, std::move(m));
            depois = Estado(status, pago, saldo);
        }

        // The payment is marked, not deleted. The mark is what makes PagamentoAnterior pass over
        // it and a second reversal refuse it.
        TJson marca = TJson::object();
        marca["estornado"] = true;
        marca["estornoMotivo"] = T(FMotivo);
        marca["estornadoEm"] = TLote::Agora();
        FTransacao.Lote().Alterar(caminhosPagamento[i], std::move(marca));

        TJson caixa = TJson::object();
        caixa["tipo"] = "saida";
        caixa["descricao"] = T(QStringLiteral("Estorno da mensalidade ") + referencia + CSepara +
                               JsonTexto(*mes, "representadoNome"));
        caixa["categoria"] = "Estorno de mensalidades";
        // The exit is booked today, not on the day of the payment, while the payment form is taken
        // from the payment itself.
        caixa["data"] = T(hoje);
        caixa["valor"] = ValorJson(recebido);
        caixa["formaPagamento"] = T(JsonTexto(*pagamento, "formaPagamento"));
        caixa["origem"] = "estorno_mensalidade";
        caixa["mensalidadeId"] = T(mensalidadeId);
        caixa["recebimentoId"] = T(recId);
        caixa["cpf"] = T(JsonTexto(*mes, "cpf"));
        caixa["updatedAt"] = TLote::Agora();
        CriarDocumento("movimentos_caixa", QStringLiteral("estorno_") + recId, std::move(caixa));

        TJson auditoria = TJson::object();
        auditoria["tipo"] = "estorno_mensalidade";
        auditoria["mensalidadeId"] = T(mensalidadeId);
        auditoria["recebimentoId"] = T(recId);
        auditoria["referencia"] = T(referencia);
        // A month may hold no receipt number, and then the payment's own is used.
        auditoria["reciboNumero"] =
            T(FRecibo.isEmpty() ? JsonTexto(*pagamento, "reciboNumero") : FRecibo);
        // mes still holds the values as read, so this is the state before the reversal.
        auditoria["antes"] = Estado(JsonTexto(*mes, "status"), pagoAntes, Valor(mes, "saldo"));
        auditoria["depois"] = std::move(depois);
        auditoria["valorEstornado"] = ValorJson(recebido);
        auditoria["motivo"] = T(FMotivo);
        CriarAuditoria(TLote::NovoId(), std::move(auditoria));
    }
}

// --- TRecebimentoDeTaxa -----------------------------------------------------------------------

TRecebimentoDeTaxa::TRecebimentoDeTaxa(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao,
                                       QString ASocioId, const TTaxa& ATaxa)
    : TLancamento(std::move(ASessao), ATransacao, std::move(ASocioId)), FTaxa(ATaxa) {
    // Trimmed once here, so the empty test, the reserved names, the comparison with a stored entry
    // and the saved category all see the same text.
    FTaxa.Nome = FTaxa.Nome.trimmed();
}

void TRecebimentoDeTaxa::Executar() {
    if (FTaxa.Nome.isEmpty() || !FTaxa.Valor.Positivo())
        Recusar(QStringLiteral("Informe a taxa e o valor."));
    // A fee writes only cash and audit entries and touches no month document, so dues received
    // this way would leave their month unpaid.
    if (FTaxa.Nome.compare(QLatin1String("mensalidade"), Qt::CaseInsensitive) == 0 ||
        FTaxa.Nome.compare(QLatin1String("mensalidades"), Qt::CaseInsensitive) == 0)
        Recusar(QStringLiteral("Receba a mensalidade pela aba Mensalidades, escolhendo o mês."));
    ConferirData(FTaxa.Data);
    // The id names the cash entry and the audit entry.
    if (!IdSimples(FTaxa.Id))
        Recusar(QStringLiteral("Este recebimento não tem identificação. Abra a taxa de novo."));
    if (!IdSimples(FSocioId))
        Recusar(QStringLiteral("Sócio não encontrado."));

    // The caller's id is the id of the cash entry. Sending the same fee again therefore finds the
    // first entry instead of adding another.
    const QString caminhoMovimento = Caminho("movimentos_caixa", FTaxa.Id);
    FTransacao.Ler(
        {Caminho("representados", FSocioId), Caminho(CaminhoContador), caminhoMovimento});
    const QString data = DataParaGravar(FTaxa.Data);
    if (const TJson* existente = FTransacao.Dados(caminhoMovimento)) {
        // Only the same payment sent again gets its first number back.
        const bool igual = JsonTexto(*existente, "categoria") == FTaxa.Nome &&
                           Valor(existente, "valor") == FTaxa.Valor &&
                           JsonTexto(*existente, "data") == data &&
                           JsonTexto(*existente, "formaPagamento") == FTaxa.Forma.trimmed() &&
                           JsonTexto(*existente, "representadoId") == FSocioId;
        if (!igual)
            Recusar(QStringLiteral(
                "Este recebimento já foi registrado com outros dados. Confira a taxa."));
        FRecibo = JsonTexto(*existente, "reciboNumero");
        // Nothing has been queued at this point, so a repeated request uses no new receipt number
        // and changes no document.
        return;
    }

    const TJson& socio = LerSocio();
    FRecibo = ProximoRecibo();
    const QString descricao = FTaxa.Nome + CSepara + JsonTexto(socio, "nome");
    TJson caixa = TJson::object();
    caixa["tipo"] = "entrada";
    caixa["descricao"] = T(descricao);
    caixa["categoria"] = T(FTaxa.Nome);
    caixa["data"] = T(data);
    caixa["valor"] = ValorJson(FTaxa.Valor);
    caixa["formaPagamento"] = T(FTaxa.Forma);
    caixa["origem"] = "manual";
    caixa["cpf"] = T(JsonTexto(socio, "cpf"));
    caixa["reciboNumero"] = T(FRecibo);
    caixa["updatedAt"] = TLote::Agora();
    CriarDocumento("movimentos_caixa", FTaxa.Id, std::move(caixa));

    TJson dados = TJson::object();
    dados["natureza"] = "entrada";
    dados["descricao"] = T(descricao);
    dados["categoria"] = T(FTaxa.Nome);
    dados["data"] = T(data);
    dados["valor"] = ValorJson(FTaxa.Valor);
    TJson auditoria = TJson::object();
    auditoria["tipo"] = "movimento_caixa_criado";
    auditoria["movimentoId"] = T(FTaxa.Id);
    auditoria["reciboNumero"] = T(FRecibo);
    auditoria["dados"] = std::move(dados);
    // The audit entry takes the same id as the cash entry, so a fee has one of each.
    CriarAuditoria(FTaxa.Id, std::move(auditoria));
}

// --- TDebito ----------------------------------------------------------------------------------

TDebito::TDebito(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId,
                 TMeses AMeses, bool AReativar)
    : TLancamento(std::move(ASessao), ATransacao, std::move(ASocioId)), FMeses(std::move(AMeses)),
      FReativar(AReativar) {}

// The debt is summed from the months given to the constructor, not read in this transaction, so
// the caller must pass the member's months as they now stand.
void TDebito::Executar() {
    if (!IdSimples(FSocioId))
        Recusar(QStringLiteral("Sócio não encontrado."));
    const QString ficha = Caminho("representados", FSocioId);
    const QString indice = Caminho("search_index_representados", FSocioId);
    FTransacao.Ler({ficha, indice});
    const TJson& socio = LerSocio();
    // The status goes through FormaDeBusca because the set below lists its words in lower case.
    const QString status = FormaDeBusca(JsonTexto(socio, "statusMatricula"));

    Currency atual;
    Currency vencido;
    const QString hoje = HojeTexto();
    for (const TMes& mes : FMeses.Itens) {
        // The two sums are independent, and an overdue month can count in both. With 50 overdue
        // and 30 not yet due, atual is 80 and vencido is 50.
        if (mes.Deve())
            atual += mes.Saldo;
        if (mes.Atrasado(hoje))
            vencido += mes.Saldo;
    }
    TJson m = TJson::object();
    m["debitoAtual"] = ValorJson(atual);
    m["debitoVencido"] = ValorJson(vencido);
    // Overdue debt is tested first, so a member with both kinds is "inadimplente" and not
    // "em_aberto".
    m["statusFinanceiro"] = vencido.Positivo() ? "inadimplente"
                            : atual.Positivo() ? "em_aberto"
                                               : "regular";
    m["updatedAt"] = TLote::Agora();

    // A member with no status can be reactivated too. Any status not listed here is left as it is,
    // even when nothing is owed.
    static const QSet<QString> reativaveis = {QString(), QStringLiteral("inadimplente"),
                                              QStringLiteral("inativo"),
                                              QStringLiteral("pendente")};
    // Only overdue debt prevents reactivation; months not yet due do not.
    if (FReativar && !vencido.Positivo() && reativaveis.contains(status)) {
        m["statusMatricula"] = "Ativo";
        // The index entry is updated only if it exists, so this never starts one holding nothing
        // but these two fields.
        if (FTransacao.Dados(indice) != nullptr) {
            TJson e = TJson::object();
            e["statusMatricula"] = "Ativo";
            e["updatedAt"] = TLote::Agora();
            FTransacao.Lote().Mesclar(indice, std::move(e));
        }
    }
    // Queued last because the block above may still add statusMatricula to m, which is moved away
    // here.
    FTransacao.Lote().Mesclar(ficha, std::move(m));
}
