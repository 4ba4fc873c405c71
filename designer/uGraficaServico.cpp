/*
 * Moves designs between the backend and the designer as whole JSON documents. Listing reads the
 * entity's collection and the official one and merges them; each item carries its full text and
 * the "atualizadoEm" stamp it was read with, which comes back as the expected version when the
 * design is stored. Changes go out as batches, and a checked store or a new copy turns an aborted
 * commit into a conflict message for the user. No list is kept between calls, so each listing
 * reads both collections again.
 */
#include "designer/uGraficaServico.h"
#include "backend/uCodigosErro.h"

#include "backend/uConsulta.h"
#include "backend/uLote.h"
#include "backend/uZuviApi.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Resolved through FSessao->Caminho wherever it is used, while COficiais goes to LerColecao as it
// stands.
const QString CModelos = QStringLiteral("templates_grafica");
const QString COficiais = QStringLiteral("grafica_oficiais");

// Carries the same code as an aborted commit, so callers recognise a conflict by one code whether
// it was found while reading or while committing.
EZuviErro Conflito(const QString& AMensagem) {
    return EZuviErro(CodigoErro::Abortado, AMensagem);
}

bool Abortado(const EZuviErro& AErro) {
    return AErro.Eh(CodigoErro::Abortado);
}

} // namespace

const QString TGraficaServico::MensagemConflito = QStringLiteral(
    "Este modelo foi alterado ou excluído por outra pessoa depois que você o abriu.");
const QString TGraficaServico::MensagemJaPersonalizado =
    QStringLiteral("Outra pessoa já criou a cópia deste modelo para a entidade.");

TGraficaServico::TGraficaServico(std::shared_ptr<ISessao> ASessao,
                                 std::shared_ptr<IEntidadeServico> AEntidade)
    : TServico(std::move(ASessao)), FEntidade(std::move(AEntidade)) {}

QList<TItemGrafica> TGraficaServico::LerColecao(const QString& ACaminho) const {
    const std::shared_ptr<IResultado> r = FSessao->Api()->Consultar(*TConsulta::Em(ACaminho));
    QList<TItemGrafica> itens;
    for (int i = 0; i < r->Quantidade(); ++i) {
        const TJson* dados = r->Dados(i);
        // An entry without data is left out, so the list can be shorter than the result.
        if (dados == nullptr)
            continue;
        TItemGrafica item;
        item.Id = r->Id(i);
        item.Conteudo = JsonParaTexto(dados->dump());
        item.Gravado = JsonTexto(*dados, "atualizadoEm");
        item.Personalizado = !JsonTexto(*dados, "baseOficialId").isEmpty();
        const TModeloGrafico modelo(item.Id, item.Conteudo);
        item.Nome = modelo.Nome();
        item.Tipo = modelo.Tipo();
        item.TemVerso = modelo.TemVerso();
        itens.append(item);
    }
    // Equal names fall back to the id, which keeps their order the same from one listing to the
    // next.
    std::sort(itens.begin(), itens.end(), [](const TItemGrafica& A, const TItemGrafica& B) {
        const int c = FormaDeBusca(A.Nome).compare(FormaDeBusca(B.Nome), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : A.Id < B.Id;
    });
    return itens;
}

QList<TItemGrafica> TGraficaServico::Listar() {
    const QList<TItemGrafica> proprios = LerColecao(FSessao->Caminho(CModelos));
    const QList<TItemGrafica> oficiais = LerColecao(COficiais);
    std::map<QString, double> versoes;
    for (const TItemGrafica& o : oficiais)
        versoes[o.Id] = TModeloGrafico(o.Id, o.Conteudo).Raiz().Numero(QStringLiteral("versao"));

    QList<TItemGrafica> lista;
    std::set<QString> substituidos;
    for (TItemGrafica item : proprios) {
        // Skipping it adds nothing to substituidos, so this item does not hide the official design
        // of the same id.
        if (!item.Personalizado && versoes.count(item.Id) != 0)
            continue; // shares an official id without being its copy
        if (item.Personalizado) {
            const TModeloGrafico modelo(item.Id, item.Conteudo);
            const QString base = modelo.Raiz().Texto(QStringLiteral("baseOficialId"));
            substituidos.insert(base);
            const auto v = versoes.find(base);
            // A copy based on version 3 is flagged once the official design reaches 4, but not
            // while it is still at 3. A base that is no longer among the official designs is not
            // flagged.
            item.PadraoMudou =
                v != versoes.end() &&
                v->second > modelo.Raiz().Numero(QStringLiteral("baseOficialVersao"));
        }
        lista.append(item);
    }
    for (TItemGrafica item : oficiais) {
        if (substituidos.count(item.Id) != 0)
            continue;
        item.Padrao = true;
        lista.append(item);
    }
    return lista;
}

QList<QPair<QString, QByteArray>> TGraficaServico::Imagens(const QStringList& AEnderecos) {
    QList<QPair<QString, QByteArray>> pares;
    // A repeated address is fetched again and gets its own pair, so the result lines up with
    // AEnderecos by index.
    for (const QString& endereco : AEnderecos)
        pares.append({endereco, LerImagem(endereco)});
    return pares;
}

std::shared_ptr<IDadosGrafica> TGraficaServico::Exemplo() {
    return TDadosGrafica::Exemplo(FEntidade->Carregar());
}

std::shared_ptr<IDadosGrafica> TGraficaServico::DoSocio(const QString& ASocioId) {
    const std::optional<TJson> socio =
        FSessao->Api()->Ler(FSessao->Caminho(QStringLiteral("representados/") + ASocioId));
    if (!socio)
        throw EZuviErro(CodigoErro::NaoEncontrado, QStringLiteral("Sócio não encontrado."));
    const TEntidade entidade = FEntidade->Carregar();
    // The order of the keys is the order of preference. When none gives an address, the data gets
    // empty bytes and no image is fetched.
    const QString foto =
        JsonPrimeiroTexto(*socio, {"fotoPerfil", "fotografia", "foto", "fotoPerfilUrl", "fotoUrl"});
    return std::make_shared<TDadosGrafica>(*socio, entidade,
                                           foto.isEmpty() ? QByteArray() : LerImagem(foto), false);
}

void TGraficaServico::Gravar(const QString& AId, const QString& AConteudo, const QString& AGravado,
                             bool ASobrepor) {
    TJson documento = JsonLerObjeto(AConteudo.toUtf8());
    if (!documento.is_object())
        throw EZuviErro(CodigoErro::ArgumentoInvalido,
                        QStringLiteral("O conteúdo do modelo não é um documento válido."));
    InteirosComoInteiros(documento);
    const std::shared_ptr<IZuviApi> api = FSessao->Api();
    const QString caminho = FSessao->Caminho(CModelos + QLatin1Char('/') + AId);
    std::shared_ptr<ILote> lote = TLote::Criar();
    lote->Substituir(caminho, std::move(documento));
    if (!ASobrepor) {
        // The version read is the commit's precondition: a save that lands between this read
        // and the commit makes the commit fail instead of being overwritten.
        const std::shared_ptr<IResultado> lido = api->LerTodos({caminho});
        const TJson* atual = lido->Quantidade() > 0 ? lido->Dados(0) : nullptr;
        // Catches a change or deletion made before this read; the required version below covers
        // the time from here to the commit. Both checks are needed to span the whole editing
        // session.
        if (atual == nullptr || JsonTexto(*atual, "atualizadoEm") != AGravado.trimmed())
            throw Conflito(MensagemConflito);
        lote->Exigir(caminho, lido->Versao(0));
    }
    try {
        api->Gravar(*lote);
    } catch (const EZuviErro& erro) {
        // With ASobrepor the batch carries no precondition of its own, so an abort there is passed
        // on unchanged rather than shown as an edit conflict.
        if (!ASobrepor && Abortado(erro))
            throw Conflito(MensagemConflito);
        throw;
    }
}

void TGraficaServico::Personalizar(const TItemGrafica& AItem) {
    TModeloGrafico modelo(AItem.Id, AItem.Conteudo);
    TAtributos raiz = modelo.Raiz();
    // Read before "versao" is reset below. Copying an official design at version 4 gives
    // "baseOficialVersao" 4 and "versao" 1, and Listar later compares that 4 with the official
    // version.
    const double versao = raiz.Numero(QStringLiteral("versao"));
    const QString agora = TModeloGrafico::Agora();
    raiz.Definir(QStringLiteral("entidadeId"), FSessao->TenantId());
    raiz.Definir(QStringLiteral("baseOficialId"), AItem.Id);
    raiz.Definir(QStringLiteral("baseOficialVersao"), versao);
    raiz.Definir(QStringLiteral("versao"), 1);
    raiz.Definir(QStringLiteral("criadoEm"), agora);
    raiz.Definir(QStringLiteral("atualizadoEm"), agora);

    TJson documento = JsonLerObjeto(modelo.Json().toUtf8());
    const QString caminho = FSessao->Caminho(CModelos + QLatin1Char('/') + AItem.Id);
    std::shared_ptr<ILote> lote = TLote::Criar();
    lote->Substituir(caminho, std::move(documento));
    // The condition is on the copy's own path, in the same batch as the write, so an abort is
    // reported as someone else having made the copy.
    lote->Exigir(caminho, QString());
    try {
        FSessao->Api()->Gravar(*lote);
    } catch (const EZuviErro& erro) {
        if (Abortado(erro))
            throw Conflito(MensagemJaPersonalizado);
        throw;
    }
}

// Deletes without a version check, whatever was saved meanwhile. Removing an entity's copy brings
// the official design back in the next Listar, because only stored copies hide it.
void TGraficaServico::Excluir(const QString& AId) {
    std::shared_ptr<ILote> lote = TLote::Criar();
    lote->Excluir(FSessao->Caminho(CModelos + QLatin1Char('/') + AId));
    FSessao->Api()->Gravar(*lote);
}

QString TGraficaServico::NomeDeArquivo(const QString& ANome) {
    // Made here: the service runs on any worker thread.
    const QRegularExpression proibido(QStringLiteral("[^a-zA-Z0-9._-]"));
    // Replaces in a copy because QString::replace changes its object. "João 1.png" becomes
    // "Jo_o_1.png".
    return QString(ANome).replace(proibido, QStringLiteral("_"));
}

QString TGraficaServico::TipoDeImagem(const QByteArray& AImagem) {
    // The size test comes first so that short or empty input is never indexed. The casts matter
    // where char is signed: byte FF would read as -1 and not equal 0xFF.
    const bool jpeg =
        AImagem.size() > 2 && quint8(AImagem[0]) == 0xFF && quint8(AImagem[1]) == 0xD8;
    return jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
}

QString TGraficaServico::EnviarImagem(const QByteArray& AImagem, const QString& ANome,
                                      bool AFundo) {
    const QString pasta =
        AFundo ? QStringLiteral("grafica/fundos/") : QStringLiteral("grafica/imagens/");
    // The local time down to the millisecond goes before the name, so pictures uploaded under the
    // same name at different moments get different paths.
    const QString caminho =
        FSessao->Caminho(pasta) +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
        QLatin1Char('_') + NomeDeArquivo(ANome);
    return FSessao->Api()->Enviar(caminho, AImagem, TipoDeImagem(AImagem));
}
