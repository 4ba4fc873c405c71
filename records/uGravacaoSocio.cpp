/*
 * Turns the edits held by a record into the two payloads of one member save. The constructor lays
 * the changes over the stored document once, and both payloads take their derived values from that
 * merged result. The document payload starts from the changes alone, while the search payload is
 * rebuilt from the whole result. Both go through Derivados, so their shared search keys agree.
 * Nothing is sent from here: the payloads are only queued in a batch. The record is held by
 * reference, so it must outlive this object.
 */
#include "records/uGravacaoSocio.h"

#include "records/uModelos.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

const QString CStatus = QStringLiteral("statusMatricula");

TJson Json(const QString& ATexto) {
    return TJson(JsonChave(ATexto));
}

} // namespace

// Each pair is the document key and the label stored for it. Labels are compared as text with
// those already stored, so changing one would let the same field appear twice in a pending list.
const QList<std::pair<QString, QString>>& TGravacaoSocio::CamposVigiados() {
    static const QList<std::pair<QString, QString>> campos = {
        {QStringLiteral("nome"), QStringLiteral("nome")},
        {QStringLiteral("endereco"), QStringLiteral("endereço")},
        {QStringLiteral("numero"), QStringLiteral("número")},
        {QStringLiteral("bairro"), QStringLiteral("bairro")},
        {QStringLiteral("cidade"), QStringLiteral("cidade")},
        {QStringLiteral("uf"), QStringLiteral("UF")},
        {QStringLiteral("cep"), QStringLiteral("CEP")},
        {QStringLiteral("estadoCivil"), QStringLiteral("estado civil")},
        {QStringLiteral("celular"), QStringLiteral("celular")},
        {QStringLiteral("email"), QStringLiteral("e-mail")},
    };
    return campos;
}

TGravacaoSocio::TGravacaoSocio(QString ATenantId, const IRegistro& ARegistro)
    : TGravacaoSocio(std::move(ATenantId), ARegistro, ARegistro.Original()) {}

// FResultado is copied from FAtual, which relies on FAtual being declared first. The changes are
// applied only here, but Ficha and Indice query the record again, so it must not be edited between
// construction and the last call.
TGravacaoSocio::TGravacaoSocio(QString ATenantId, const IRegistro& ARegistro, const TJson& AAtual)
    : FTenantId(std::move(ATenantId)), FRegistro(ARegistro),
      FAtual(AAtual.is_object() ? AAtual : TJson::object()), FResultado(FAtual) {
    const TJson alteracoes = FRegistro.Alteracoes();
    for (const auto& [chave, valor] : alteracoes.items())
        JsonTrocar(FResultado, JsonParaTexto(chave), valor);
    // The default goes into the result, not the record. Derivados copies it from there into both
    // payloads, so saving a member without a status also stores "Ativo".
    if (JsonTexto(FResultado, CStatus).isEmpty())
        JsonTrocar(FResultado, CStatus, Json(QStringLiteral("Ativo")));
}

bool TGravacaoSocio::ExisteGravado() const {
    return !FAtual.empty();
}

// Reads from the merged result instead of the changes, so the keys come out complete even when the
// user edited only one unrelated field.
void TGravacaoSocio::Derivados(TJson& ADestino) const {
    const QString nomeBusca = FormaDeBusca(JsonTexto(FResultado, "nome"));
    TJson partes = TJson::array();
    // One-letter words are left out of the word list but stay in nomeBusca: "Ana e Silva" gives
    // the parts "ana" and "silva".
    for (const QString& parte : nomeBusca.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (parte.size() > 1)
            partes.push_back(JsonChave(parte));
    JsonTrocar(ADestino, QStringLiteral("nomeBusca"), Json(nomeBusca));
    JsonTrocar(ADestino, QStringLiteral("nomeParts"), std::move(partes));
    JsonTrocar(ADestino, QStringLiteral("cpfDigits"),
               Json(SoDigitos(JsonTexto(FResultado, "cpf"))));
    JsonTrocar(ADestino, QStringLiteral("rgpBusca"),
               Json(FormaDeBusca(JsonTexto(FResultado, "rgp"))));
    JsonTrocar(ADestino, CStatus, Json(JsonTexto(FResultado, CStatus)));
    JsonTrocar(ADestino, QStringLiteral("tenantId"), Json(FTenantId));
    JsonTrocar(ADestino, QStringLiteral("updatedAt"), TLote::Agora());
}

// Starts from the changes alone, so the merge leaves untouched fields as they are stored.
TJson TGravacaoSocio::Ficha() const {
    TJson d = FRegistro.Alteracoes();
    Derivados(d);
    JsonTrocar(d, QStringLiteral("tenantScoped"), true);
    // The age is rewritten only together with the birth date. A cleared, unreadable or future date
    // gives -1, stored as an empty string so that the old age does not remain.
    if (FRegistro.Alterou(QStringLiteral("nascimento"))) {
        const int idade =
            IdadeEm(LerData(JsonTexto(FResultado, "nascimento")), QDate::currentDate());
        JsonTrocar(d, QStringLiteral("idade"), idade < 0 ? TJson("") : TJson(idade));
    }
    if (FRegistro.Novo()) {
        // A record still marked new whose document exists was saved before: keep its birth.
        if (!ExisteGravado())
            JsonTrocar(d, QStringLiteral("createdAt"), TLote::Agora());
        return d;
    }

    // A watched field counts when a value it held is being replaced: the one the user saw, or
    // one another client stored meanwhile.
    QStringList novos;
    for (const auto& [chave, nome] : CamposVigiados())
        if (FRegistro.AlterouPreenchido(chave) ||
            (FRegistro.Alterou(chave) && !JsonTexto(FAtual, chave).isEmpty()))
            novos << nome;
    // The key is absent from the payload in this case, so the merge keeps any pending list already
    // stored.
    if (novos.isEmpty())
        return d;

    // The stored names come first and its start time is kept; this save only adds to them. With
    // "endereço" already pending, changing the address and the CEP yields "endereço", "CEP" and
    // the old "desde".
    QStringList campos;
    TJson desde;
    if (const TJson* pendencia = JsonObjeto(FAtual, QStringLiteral("pendenciaOrgaos"))) {
        if (const TJson* lista = JsonValor(*pendencia, QStringLiteral("campos"));
            lista != nullptr && lista->is_array())
            for (const TJson& item : *lista)
                if (item.is_string())
                    campos << JsonParaTexto(item.get_ref<const std::string&>());
        if (const TJson* valor = JsonValor(*pendencia, QStringLiteral("desde")))
            desde = *valor;
    }
    for (const QString& nome : novos)
        if (!campos.contains(nome))
            campos << nome;
    // Null means that no earlier start was found, so the pending period starts now, in UTC.
    if (desde.is_null())
        desde = Json(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    TJson lista = TJson::array();
    for (const QString& nome : campos)
        lista.push_back(JsonChave(nome));
    JsonTrocar(d, QStringLiteral("pendenciaOrgaos"),
               TJson{{"campos", std::move(lista)}, {"desde", std::move(desde)}});
    return d;
}

TJson TGravacaoSocio::Indice() const {
    const TJson& R = FResultado;
    TJson e = TJson::object();
    // Empty values are written too; otherwise a field the user cleared would keep its old text in
    // the merged entry.
    auto por = [&e](const char* AChave, const QString& AValor) { e[AChave] = JsonChave(AValor); };
    // Writes the text as shown and its search form side by side: "bairro" holds "São José" and
    // "bairroBusca" holds "sao jose".
    auto comBusca = [&](const char* AChave, const QString& AValor) {
        por(AChave, AValor);
        e[std::string(AChave) + "Busca"] = JsonChave(FormaDeBusca(AValor));
    };

    por("representadoId", FRegistro.Id());
    // Must run before the next lines, which read nomeBusca and cpfDigits back out of the entry.
    Derivados(e);
    const QString nomeBusca = JsonTexto(e, QStringLiteral("nomeBusca"));
    // FormaDeBusca leaves single spaces and none at the start, so the text before the first space
    // is the first word. A name without a space is taken whole.
    const qsizetype branco = nomeBusca.indexOf(QLatin1Char(' '));
    por("nomePrimeiro", branco < 0 ? nomeBusca : nomeBusca.left(branco));
    por("cpfPrefix3", JsonTexto(e, QStringLiteral("cpfDigits")).left(3));
    por("nome", JsonTexto(R, "nome"));
    por("cpf", JsonTexto(R, "cpf"));
    por("rgp", JsonTexto(R, "rgp"));
    // The member lists show these two; the search reads them from here.
    por("matricula", JsonTexto(R, "matricula"));
    // Where several keys are offered for one value, the entry's own key name is listed first.
    por("statusRgp", JsonPrimeiroTexto(R, {"statusRgp", "situacaoRgp", "rgpStatus"}));
    por("condicaoTrabalho",
        JsonPrimeiroTexto(R, {"condicaoTrabalho", "condicaotrabalho", "estadoSaude"}));
    comBusca("nomePai", JsonPrimeiroTexto(R, {"nomePai", "pai", "filiacao1"}));
    comBusca("nomeMae", JsonPrimeiroTexto(R, {"nomeMae", "mae", "filiacao2"}));
    comBusca("conjuge",
             JsonPrimeiroTexto(R, {"conjuge", "nomeConjuge", "companheiro", "companheira"}));
    comBusca("apelido", JsonPrimeiroTexto(R, {"apelido", "alcunha"}));
    comBusca("municipio", JsonPrimeiroTexto(R, {"municipio", "cidade", "localidade"}));
    por("cidade", JsonTexto(R, "cidade"));
    comBusca("bairro", JsonTexto(R, "bairro"));
    comBusca("profissao", JsonPrimeiroTexto(R, {"profissao", "ocupacao", "funcao"}));
    // Kept in a local so that the digits come from the same number that is shown.
    const QString celular = JsonPrimeiroTexto(R, {"celular", "telefone", "fone"});
    por("celular", celular);
    por("celularDigits", SoDigitos(celular));
    // The locale is named explicitly, so the result does not follow the machine's language
    // settings.
    por("email", QLocale(QLocale::Portuguese, QLocale::Brazil).toLower(JsonTexto(R, "email")));
    // The picture is the exception to the full rebuild: it is sent only when changed, and
    // otherwise the merge keeps the stored one. The source key comes from the form, the target key
    // is fixed.
    const QString imagem = FRegistro.Formulario()->Imagem();
    if (FRegistro.Alterou(imagem))
        por("fotoPerfil", JsonTexto(R, imagem));
    return e;
}

void TGravacaoSocio::Escrever(ILote& ALote, const QString& ACaminhoFicha,
                              const QString& ACaminhoIndice) const {
    ALote.Mesclar(ACaminhoFicha, Ficha());
    ALote.Mesclar(ACaminhoIndice, Indice());
}

std::shared_ptr<ILote> TGravacaoSocio::Lote(const QString& ACaminhoFicha,
                                            const QString& ACaminhoIndice) const {
    std::shared_ptr<ILote> lote = TLote::Criar();
    Escrever(*lote, ACaminhoFicha, ACaminhoIndice);
    return lote;
}
