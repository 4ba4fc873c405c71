#pragma once

// Optimistic transaction: every document a step reads becomes a precondition of the step's one
// commit; when the store answers "aborted" (something changed meanwhile) the whole step runs
// again on fresh data, at most five times in all, after a short random pause that grows with each
// conflict. The step must therefore keep no state of its own between runs.

#include "backend/uJson.h"
#include "backend/uLote.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IZuviApi;
class IResultado;

class TTransacao {
public:
    // Runs APasso until its commit succeeds (a step that queues no write sends nothing).
    // Any error other than EZuviErro "aborted", and the fifth "aborted", reach the caller
    // unchanged.
    static void Executar(const std::shared_ptr<IZuviApi>& AApi,
                         const std::function<void(TTransacao&)>& APasso);

    // Reads the paths not read yet in this attempt (one request) and guards each by its stamp.
    void Ler(const QStringList& ACaminhos);
    // The fields of a document read in this attempt, or nullptr when it does not exist; valid
    // until the attempt ends. A path not read in this attempt throws std::out_of_range.
    const TJson* Dados(const QString& ACaminho) const;
    // Where the step queues its writes.
    ILote& Lote() { return *FLote; }

    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

private:
    explicit TTransacao(std::shared_ptr<IZuviApi> AApi);

    std::shared_ptr<IZuviApi> FApi;
    std::shared_ptr<ILote> FLote;
    std::vector<std::shared_ptr<IResultado>> FRespostas;
    QHash<QString, const TJson*> FDados;
};
