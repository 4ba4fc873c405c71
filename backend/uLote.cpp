/*
 * Collects store writes and version checks as JSON to be sent as one commit. Writes go into one
 * array in call order and preconditions into another, and each call returns the batch so that
 * calls can be chained. Nothing is sent from here: IZuviApi::Gravar receives the batch.
 */
#include "backend/uLote.h"

#include <QUuid>

namespace {

TJson Escrita(const char* ATipo, const QString& ACaminho) {
    TJson escrita = TJson::object();
    escrita["tipo"] = ATipo;
    escrita["caminho"] = JsonChave(ACaminho);
    return escrita;
}

// The key goes through QString so that its first character is stored as UTF-8.
TJson Marcador(const char* AOperacao) {
    TJson marcador = TJson::object();
    marcador[JsonChave(QStringLiteral("\u00a7op"))] = AOperacao;
    return marcador;
}

} // namespace

std::shared_ptr<ILote> TLote::Criar() {
    return std::make_shared<TLote>();
}

TJson TLote::Agora() {
    return Marcador("serverTimestamp");
}

TJson TLote::SemCampo() {
    return Marcador("delete");
}

QString TLote::NovoId() {
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

// Starting as an array makes a batch without writes give "escritas": [] rather than null.
TLote::TLote() : FEscritas(TJson::array()), FVerificacoes(TJson::array()) {}

ILote& TLote::Substituir(const QString& ACaminho, TJson ADados) {
    TJson escrita = Escrita("set", ACaminho);
    escrita["dados"] = std::move(ADados);
    FEscritas.push_back(std::move(escrita));
    return *this;
}

ILote& TLote::Mesclar(const QString& ACaminho, TJson ADados) {
    TJson escrita = Escrita("set", ACaminho);
    escrita["merge"] = true;
    escrita["dados"] = std::move(ADados);
    FEscritas.push_back(std::move(escrita));
    return *this;
}

ILote& TLote::Alterar(const QString& ACaminho, TJson ADados) {
    TJson escrita = Escrita("update", ACaminho);
    escrita["dados"] = std::move(ADados);
    FEscritas.push_back(std::move(escrita));
    return *this;
}

ILote& TLote::Excluir(const QString& ACaminho) {
    FEscritas.push_back(Escrita("delete", ACaminho));
    return *this;
}

ILote& TLote::Exigir(const QString& ACaminho, const QString& AVersao) {
    TJson verificacao = TJson::object();
    verificacao["caminho"] = JsonChave(ACaminho);
    // A document that TTransacao found absent has an empty stamp and arrives here as null, so the
    // commit fails if it is created meanwhile.
    verificacao["atualizado"] = AVersao.isEmpty() ? TJson(nullptr) : TJson(JsonChave(AVersao));
    FVerificacoes.push_back(std::move(verificacao));
    return *this;
}

// Copies the arrays, so the batch can still be extended or serialised again.
TJson TLote::ParaJson() const {
    TJson lote = TJson::object();
    lote["escritas"] = FEscritas;
    if (!FVerificacoes.empty())
        lote["verificacoes"] = FVerificacoes;
    return lote;
}

bool TLote::Vazio() const {
    return FEscritas.empty();
}
