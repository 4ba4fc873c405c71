#include "backend/uTransacao.h"

#include "backend/uZuviApi.h"

#include <QRandomGenerator>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr int MaximoTentativas = 5;
// Upper bound of the pause after the first conflict; it doubles after each further one.
constexpr int PausaInicialMs = 400;

// Clients that conflicted would meet again if they all retried at once: a pause drawn at random
// from zero to a bound spreads them out, and the bound grows so that under heavy contention
// they give way to each other. Measured with eight clients taking receipt numbers in a tight loop
// on one counter: with first bounds of 10 to 200 ms some operations still conflicted five times in
// a row; from 400 ms on none did.
void Pausar(int ATentativa) {
    const int teto = PausaInicialMs << (ATentativa - 1);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(QRandomGenerator::global()->bounded(teto + 1)));
}

} // namespace

TTransacao::TTransacao(std::shared_ptr<IZuviApi> AApi)
    : FApi(std::move(AApi)), FLote(TLote::Criar()) {}

void TTransacao::Executar(const std::shared_ptr<IZuviApi>& AApi,
                          const std::function<void(TTransacao&)>& APasso) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            TTransacao transacao(AApi);
            APasso(transacao);
            if (!transacao.FLote->Vazio())
                AApi->Gravar(*transacao.FLote);
            return;
        } catch (const EZuviErro& e) {
            if (!e.Eh(CodigoErro::Abortado) || tentativa >= MaximoTentativas)
                throw;
        }
        Pausar(tentativa);
    }
}

void TTransacao::Ler(const QStringList& ACaminhos) {
    QStringList novos;
    for (const QString& caminho : ACaminhos) {
        if (!FDados.contains(caminho)) {
            FDados.insert(caminho, nullptr);
            novos.append(caminho);
        }
    }
    if (novos.isEmpty())
        return;
    auto resultado = FApi->LerTodos(novos);
    FRespostas.push_back(resultado);
    // Entries match paths by position; a short answer would guard the wrong documents.
    if (resultado->Quantidade() != novos.size())
        throw EZuviErro(CodigoErro::Interno,
                        QStringLiteral("O servidor não respondeu como esperado (código 200). "
                                       "Tente novamente."));
    for (int i = 0; i < novos.size(); ++i) {
        FDados.insert(novos[i], resultado->Dados(i));
        FLote->Exigir(novos[i], resultado->Versao(i));
    }
}

const TJson* TTransacao::Dados(const QString& ACaminho) const {
    const auto it = FDados.constFind(ACaminho);
    if (it == FDados.constEnd())
        throw std::out_of_range("TTransacao: documento não lido nesta tentativa");
    return it.value();
}
