/*
 * Runs a member's fee operations against the store and then brings the data derived from them up
 * to date. Receiving or reversing months takes one transaction, then marks the cached summary as
 * stale, then recomputes the member's debit in a second transaction whose failure is only logged.
 * Another fee needs just its own transaction, because the summary and the debit are both worked
 * out from month documents. The listing methods are plain queries outside a transaction, and
 * DoSocio also feeds the debit update.
 */
#include "fees/uMensalidades.h"

#include "backend/uConsulta.h"
#include "backend/uTransacao.h"
#include "backend/uZuviApi.h"
#include "fees/uLancamentos.h"

#include <cstdio>
#include <exception>

namespace {

const QString CMensalidades = QStringLiteral("mensalidades");
const QString CMovimentos = QStringLiteral("movimentos_caixa");

// The temporary byte array lives until the end of the full expression, so the pointer given to
// fprintf stays valid for the whole call.
void Registrar(const QString& ATexto) {
    std::fprintf(stderr, "Tarvelim: %s\n", ATexto.toLocal8Bit().constData());
}

} // namespace

const QStringList& FormasDePagamento() {
    static const QStringList formas = {
        QStringLiteral("Dinheiro"), QStringLiteral("PIX"), QStringLiteral("Cartão de débito"),
        QStringLiteral("Cartão de crédito"), QStringLiteral("Transferência")};
    return formas;
}

TMensalidadeServico::TMensalidadeServico(std::shared_ptr<ISessao> ASessao,
                                         TLeituraGuardada<TResumoFinanceiro>::TRelogio ARelogio)
    : TServico(std::move(ASessao)), FResumo(std::move(ARelogio)) {}

TMeses TMensalidadeServico::DoSocio(const QString& ASocioId) {
    std::shared_ptr<IConsulta> q = TConsulta::Em(FSessao->Caminho(CMensalidades));
    q->Onde(QStringLiteral("representadoId"), QStringLiteral("=="), ASocioId);
    // TMes::Ler sees only the fields named here; a field it comes to need must be added to this
    // list too.
    q->Campos({QStringLiteral("referencia"), QStringLiteral("status"), QStringLiteral("vencimento"),
               QStringLiteral("valor"), QStringLiteral("saldo"),
               QStringLiteral("ultimoRecebimentoId")});
    const std::shared_ptr<IResultado> r = FSessao->Api()->Consultar(*q);
    TMeses meses;
    for (int i = 0; i < r->Quantidade(); ++i)
        if (const TJson* d = r->Dados(i))
            meses.Itens << TMes::Ler(*d);
    return meses;
}

QString TMensalidadeServico::Receber(const TPedidoMeses& APedido) {
    QString recibo;
    // The operation is built inside the callback because an optimistic transaction may run it
    // again: each attempt starts from fresh state, and recibo ends up with the number of the last
    // attempt.
    TTransacao::Executar(FSessao->Api(), [&](TTransacao& ATransacao) {
        TRecebimento recebimento(FSessao, ATransacao, APedido);
        recebimento.Executar();
        recibo = recebimento.Recibo();
    });
    RenovarResumo();
    AtualizarDebito(APedido.SocioId, true);
    return recibo;
}

void TMensalidadeServico::Estornar(const QString& ASocioId, const QString& AReferencia,
                                   const QString& ARecebimento, const QString& AMotivo) {
    TTransacao::Executar(FSessao->Api(), [&](TTransacao& ATransacao) {
        TEstorno estorno(FSessao, ATransacao, ASocioId, AReferencia, ARecebimento, AMotivo);
        estorno.Executar();
    });
    RenovarResumo();
    AtualizarDebito(ASocioId, false);
}

void TMensalidadeServico::AtualizarDebito(const QString& ASocioId, bool AReativar) {
    // The payment or reversal is committed: whatever goes wrong here, the call succeeded, and
    // the next change brings the member's debit up to date.
    try {
        TTransacao::Executar(FSessao->Api(), [&](TTransacao& ATransacao) {
            // The months are queried inside the callback, so a repeated attempt totals them as
            // they stand at that moment and not as the first attempt found them.
            TDebito debito(FSessao, ATransacao, ASocioId, DoSocio(ASocioId), AReativar);
            debito.Executar();
        });
    } catch (const EErro& e) {
        Registrar(
            QStringLiteral("débito do sócio %1 não atualizado: %2").arg(ASocioId, e.Mensagem()));
    } catch (const std::exception& e) {
        Registrar(QStringLiteral("débito do sócio %1 não atualizado: %2")
                      .arg(ASocioId, QString::fromUtf8(e.what())));
    } catch (...) {
        Registrar(QStringLiteral("débito do sócio %1 não atualizado.").arg(ASocioId));
    }
}

QList<TTaxa> TMensalidadeServico::Taxas(const QString& ASocioId) {
    std::shared_ptr<IConsulta> q = TConsulta::Em(FSessao->Caminho(CMovimentos));
    q->Onde(QStringLiteral("representadoId"), QStringLiteral("=="), ASocioId);
    q->OrdenarPor(QStringLiteral("data"));
    q->Campos({QStringLiteral("tipo"), QStringLiteral("categoria"), QStringLiteral("data"),
               QStringLiteral("valor"), QStringLiteral("formaPagamento"),
               QStringLiteral("mensalidadeId"), QStringLiteral("reciboNumero")});
    const std::shared_ptr<IResultado> r = FSessao->Api()->Consultar(*q);
    QList<TTaxa> taxas;
    // The query sorts by date ascending, so walking the result backwards gives the newest payment
    // first.
    for (int i = r->Quantidade() - 1; i >= 0; --i) {
        const TJson* d = r->Dados(i);
        // Cash entries tied to a month through mensalidadeId are monthly contributions, and
        // anything other than "entrada" is not a receipt; both are dropped here, not in the query.
        if (d == nullptr || JsonTexto(*d, "tipo") != QLatin1String("entrada") ||
            !JsonTexto(*d, "mensalidadeId").isEmpty())
            continue;
        TTaxa t;
        t.Id = r->Id(i);
        t.Nome = JsonTexto(*d, "categoria");
        t.Forma = JsonTexto(*d, "formaPagamento");
        t.Recibo = JsonTexto(*d, "reciboNumero");
        t.Data = LerData(JsonTexto(*d, "data"));
        t.Valor = ValorDoDocumento(*d, QStringLiteral("valor"));
        taxas << t;
    }
    return taxas;
}

QString TMensalidadeServico::ReceberTaxa(const QString& ASocioId, const TTaxa& ATaxa) {
    QString recibo;
    TTransacao::Executar(FSessao->Api(), [&](TTransacao& ATransacao) {
        TRecebimentoDeTaxa taxa(FSessao, ATransacao, ASocioId, ATaxa);
        taxa.Executar();
        recibo = taxa.Recibo();
    });
    return recibo;
}

// Finds distinct names without reading every entry: each pass fetches one document, the first
// whose category sorts after the previous one. With 200 entries under "Carteirinha" and 50 under
// "Convite", pass 0 finds the first name, pass 1 jumps over the other 199 to the second, and pass
// 2 finds nothing and stops. Skipped names use up a pass as well, so 30 passes may give fewer than
// 30 names.
QStringList TMensalidadeServico::NomesDeTaxa() {
    const std::shared_ptr<IZuviApi> api = FSessao->Api();
    QStringList nomes;
    QString ultimo;
    for (int passo = 0; passo < MaximoNomes; ++passo) {
        std::shared_ptr<IConsulta> q = TConsulta::Em(FSessao->Caminho(CMovimentos));
        q->Onde(QStringLiteral("tipo"), QStringLiteral("=="), QStringLiteral("entrada"));
        q->OrdenarPor(QStringLiteral("categoria"));
        q->Campos({QStringLiteral("categoria")});
        q->Limite(1);
        // After every document of the last name: no document id sorts after U+F8FF.
        if (passo > 0)
            q->Depois(ultimo, QString(QChar(0xF8FF)));
        const std::shared_ptr<IResultado> r = api->Consultar(*q);
        if (r->Quantidade() == 0 || r->Dados(0) == nullptr)
            break;
        const TJson* categoria = JsonValor(*r->Dados(0), QStringLiteral("categoria"));
        if (categoria == nullptr || !categoria->is_string())
            break;
        // The cursor keeps the stored text with its blanks; resuming from the trimmed name could
        // land before the same documents and find them again.
        ultimo = JsonParaTexto(categoria->get<std::string>());
        const QString nome = ultimo.trimmed();
        if (nome.isEmpty() ||
            nome.compare(QLatin1String("mensalidade"), Qt::CaseInsensitive) == 0 ||
            nome.compare(QLatin1String("mensalidades"), Qt::CaseInsensitive) == 0)
            continue;
        // Names that differ only by blanks around them are one name to choose.
        if (!nomes.contains(nome))
            nomes << nome;
    }
    return nomes;
}

// The first call reads, since the cache starts with FLida 0 against FPedida 1. If a receipt raises
// FPedida to 2 while that read runs, the result is stored as 1 and the following call sums again.
TResumoFinanceiro TMensalidadeServico::Resumo() {
    return FResumo.Obter([this] { return Somar(); });
}

void TMensalidadeServico::RenovarResumo() {
    FResumo.Renovar();
}

TResumoFinanceiro TMensalidadeServico::Somar() const {
    TResumoFinanceiro resumo;
    // Taken once, so that a read running past midnight still judges every month against the same
    // day.
    const QString hoje = HojeTexto();
    LerTudo(
        [this] {
            std::shared_ptr<IConsulta> q = TConsulta::Em(FSessao->Caminho(CMensalidades));
            q->Campos({QStringLiteral("status"), QStringLiteral("vencimento"),
                       QStringLiteral("valorPago"), QStringLiteral("saldo")});
            return q;
        },
        [&](const IResultado& AResultado, int AIndice) {
            if (const TJson* d = AResultado.Dados(AIndice))
                resumo.Somar(*d, hoje);
        });
    return resumo;
}
