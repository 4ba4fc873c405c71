/*
 * Finds the closed-season ordinances of one municipality and flattens them into a list with one
 * entry per period. DaCidade first settles on an IBGE code, from the postal code or else from the
 * tenant's document, then asks the backend with that code and turns each object of the answer into
 * entries through PortariasDe. Having no code and finding no ordinance both end in an EZuviErro,
 * so a returned result holds at least one ordinance.
 */
#include "entity/uDefeso.h"

#include "backend/uZuviApi.h"
#include "records/uModelos.h"

#include <optional>

namespace {

// "city - UF" only when both are known; otherwise the one that is.
QString CidadeComUf(const QString& ACidade, const QString& AUf) {
    if (ACidade.isEmpty() || AUf.isEmpty())
        return ACidade.isEmpty() ? AUf : ACidade;
    return ACidade + QStringLiteral(" - ") + AUf;
}

} // namespace

QString TPortaria::Periodo() const {
    return Inicio + QStringLiteral(" a ") + Fim;
}

QList<TPortaria> PortariasDe(const TJson& AObjeto) {
    TPortaria base;
    base.Ato = JsonTexto(AObjeto, QStringLiteral("atoNormativo"));
    QStringList especies;
    if (const TJson* lista = JsonValor(AObjeto, QStringLiteral("especies"));
        lista != nullptr && lista->is_array())
        for (const TJson& item : *lista)
            if (item.is_string()) {
                const QString nome = JsonParaTexto(item.get_ref<const std::string&>()).trimmed();
                if (!nome.isEmpty())
                    especies << nome;
            }
    // Items that are not strings or are blank were skipped above, so ["tainha", " ", "robalo"]
    // becomes "tainha, robalo". When nothing is left, the single "especie" field stands in.
    base.Especies = especies.join(QStringLiteral(", "));
    if (base.Especies.isEmpty())
        base.Especies = JsonTexto(AObjeto, QStringLiteral("especie"));
    base.Bacia = JsonTexto(AObjeto, QStringLiteral("bacia"));
    base.Ambiente = JsonTexto(AObjeto, QStringLiteral("ambiente"));
    base.Inicio = JsonTexto(AObjeto, QStringLiteral("inicio"));
    base.Fim = JsonTexto(AObjeto, QStringLiteral("fim"));

    QList<TPortaria> portarias;
    const TJson* periodos = JsonValor(AObjeto, QStringLiteral("periodos"));
    // An empty list counts as no list and falls back to the outer dates. A list with elements but
    // no object among them yields nothing, even when outer dates exist.
    if (periodos != nullptr && periodos->is_array() && !periodos->empty()) {
        for (const TJson& periodo : *periodos) {
            if (!periodo.is_object())
                continue;
            // Both dates are overwritten from the period itself, so the outer ones never carry
            // over into it.
            TPortaria p = base;
            p.Inicio = JsonTexto(periodo, QStringLiteral("inicio"));
            p.Fim = JsonTexto(periodo, QStringLiteral("fim"));
            portarias << p;
        }
    } else if (!base.Inicio.isEmpty() && !base.Fim.isEmpty()) {
        portarias << base;
    }
    return portarias;
}

TDefesoServico::TDefesoServico(std::shared_ptr<ISessao> ASessao,
                               std::shared_ptr<IEnderecoServico> AEnderecos)
    : TServico(std::move(ASessao)), FEnderecos(std::move(AEnderecos)) {}

QString TDefesoServico::IbgePadrao() const {
    const std::optional<TJson> tenant = FSessao->Api()->Ler(FSessao->Caminho(QString()));
    return tenant ? SoDigitos(JsonTexto(*tenant, QStringLiteral("municipio_ibge_padrao")))
                  : QString();
}

TDefesoDaCidade TDefesoServico::DaCidade(const QString& ACep) {
    TDefesoDaCidade defeso;
    QString ibge;
    // One digit is enough for the postal code to count as given. From then on the tenant's default
    // is not tried: an address without an IBGE code ends in the error below.
    if (!SoDigitos(ACep).isEmpty()) {
        const TEndereco endereco = FEnderecos->PorCep(ACep);
        ibge = endereco.Ibge;
        defeso.Cidade = CidadeComUf(endereco.Cidade, endereco.Uf);
    } else {
        ibge = IbgePadrao();
    }
    if (ibge.isEmpty())
        throw EZuviErro(CodigoErro::ArgumentoInvalido,
                        QStringLiteral("Preencha o CEP da entidade, na aba Contato e endereço, "
                                       "para saber qual é a cidade."));

    const TJson r = FSessao->Api()->Chamar(QStringLiteral("lookupDefesosByMunicipio"),
                                           TJson{{"codigoIbge", JsonChave(ibge)}});
    if (const TJson* defesos = JsonValor(r, QStringLiteral("defesos"));
        defesos != nullptr && defesos->is_array())
        for (const TJson& item : *defesos) {
            if (!item.is_object())
                continue;
            // Still empty when the tenant's default was used or the address named neither city nor
            // state; the first element that names one fills it.
            if (defeso.Cidade.isEmpty())
                defeso.Cidade = CidadeComUf(JsonTexto(item, QStringLiteral("municipio")),
                                            JsonTexto(item, QStringLiteral("uf")));
            defeso.Portarias << PortariasDe(item);
        }
    // Tests the entries, not the elements: an answer whose elements carry no usable period also
    // counts as not found. The trim drops the space left at the end when no city name is known.
    if (defeso.Portarias.isEmpty())
        throw EZuviErro(
            CodigoErro::NaoEncontrado,
            (QStringLiteral("A lista do MPA não tem portaria de defeso para esta cidade. ") +
             defeso.Cidade)
                .trimmed());
    return defeso;
}
