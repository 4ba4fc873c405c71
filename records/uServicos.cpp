/*
 * Reads and writes members, the entity's settings, receipts and appeals through the API object of
 * the session. Searches return light summaries from an index collection, while loading or opening
 * a member reads the full document by id. Editing starts with Novo or Abrir, which hand out a
 * record; once changed, it goes back to Gravar. A member is saved in a transaction that covers its
 * document and its index entry, whereas settings are merged in a plain batch. A missing member
 * raises an error, but a picture that cannot be read only comes back empty.
 */
#include "records/uServicos.h"

#include "backend/uLote.h"
#include "backend/uTransacao.h"
#include "backend/uZuviApi.h"
#include "records/uGravacaoSocio.h"

#include <QHash>

#include <algorithm>
#include <future>
#include <map>
#include <optional>

namespace {

const QString CConfiguracoes = QStringLiteral("settings/configuracoes");
// Ends in a slash because an id is appended directly; CIndices has none, as it is also queried as
// a collection.
const QString CFichas = QStringLiteral("representados/");
const QString CIndices = QStringLiteral("search_index_representados");

// Decoding is strict: one invalid character gives an empty result instead of damaged bytes.
QByteArray DeBase64(const QByteArray& ATexto) {
    const auto resultado =
        QByteArray::fromBase64Encoding(ATexto, QByteArray::AbortOnBase64DecodingErrors);
    return resultado ? *resultado : QByteArray();
}

[[noreturn]] void SocioNaoEncontrado() {
    throw EZuviErro(CodigoErro::NaoEncontrado, QStringLiteral("Sócio não encontrado."));
}

// A member id is the last segment of its path; anything else never names a member.
void ConferirId(const QString& AId) {
    // The id is joined into a path as it stands, so "a/b" would address something deeper and an
    // empty id would name no document.
    if (AId.isEmpty() || AId.contains(QLatin1Char('/')) || AId == QLatin1String(".") ||
        AId == QLatin1String(".."))
        SocioNaoEncontrado();
}

// The store orders ids by code point, which is the byte order of UTF-8.
bool Depois(const QString& A, const QString& B) {
    // QString compares UTF-16 units, which order some characters differently: U+1F600 starts with
    // 0xD83D and sorts before U+FF21, but in UTF-8 its first byte F0 comes after EF.
    return A.toUtf8() > B.toUtf8();
}

// NomeBusca, Cpf and Id of the last summary also serve Buscar as the cursor for the next page, so
// they must keep matching the fields it sorts by.
TSocioResumo Resumo(const IResultado& AResultado, int AIndice) {
    TSocioResumo r;
    r.Id = AResultado.Id(AIndice);
    const TJson* d = AResultado.Dados(AIndice);
    if (d == nullptr)
        return r;
    r.Nome = JsonTexto(*d, "nome");
    r.NomeBusca = JsonTexto(*d, "nomeBusca");
    r.Cpf = MascararCpf(JsonPrimeiroTexto(*d, {"cpfDigits", "cpf"}));
    r.Matricula = JsonTexto(*d, "matricula");
    r.Situacao = JsonTexto(*d, "statusMatricula");
    r.Rgp = JsonTexto(*d, "rgp");
    r.Cidade = JsonTexto(*d, "cidade");
    return r;
}

// Made for display, with the CPF masked and several dates converted; editing works on the raw
// document from Abrir instead.
TSocio SocioDe(const QString& AId, const TJson& D) {
    TSocio s;
    s.Id = AId;
    s.Nome = JsonTexto(D, "nome");
    s.Apelido = JsonTexto(D, "apelido");
    s.Cpf = MascararCpf(JsonTexto(D, "cpf"));
    s.Rg = JsonTexto(D, "rg");
    s.OrgaoRg = JsonTexto(D, "orgaoEmissorRg");
    s.DataRg = ExibirData(JsonTexto(D, "dataEmissaoRg"));
    s.Matricula = JsonTexto(D, "matricula");
    s.DataMatricula = ExibirData(JsonTexto(D, "dataMatricula"));
    s.Situacao = JsonTexto(D, "statusMatricula");
    s.Nascimento = ExibirData(JsonTexto(D, "nascimento"));
    s.Sexo = JsonTexto(D, "sexo");
    s.EstadoCivil = JsonTexto(D, "estadoCivil");
    s.Naturalidade = JsonTexto(D, "naturalidade");
    s.Nacionalidade = JsonTexto(D, "nacionalidade");
    s.Pai = JsonTexto(D, "pai");
    s.Mae = JsonTexto(D, "mae");
    s.Conjuge = JsonTexto(D, "conjuge");
    s.Cep = JsonTexto(D, "cep");
    s.Endereco = JsonTexto(D, "endereco");
    s.Numero = JsonTexto(D, "numero");
    s.Complemento = JsonTexto(D, "complemento");
    s.Bairro = JsonTexto(D, "bairro");
    s.Cidade = JsonTexto(D, "cidade");
    s.Uf = JsonTexto(D, "uf");
    s.Celular = JsonTexto(D, "celular");
    s.Telefone = JsonTexto(D, "telefone");
    s.Email = JsonTexto(D, "email");
    s.Rgp = JsonTexto(D, "rgp");
    s.DataRgp = ExibirData(JsonTexto(D, "dataRgp"));
    s.Nit = JsonTexto(D, "nit");
    s.Pis = JsonTexto(D, "pis");
    s.Caepf = JsonTexto(D, "caepf");
    s.Cei = JsonTexto(D, "cei");
    s.Titulo = JsonTexto(D, "tituloEleitoral");
    s.UfRg = JsonTexto(D, "ufEmissaoRg");
    s.Ctps = JsonTexto(D, "ctps");
    s.SerieCtps = JsonTexto(D, "serieCtps");
    s.Filhos = JsonTexto(D, "filhos");
    s.Observacao = JsonTexto(D, "observacao");
    return s;
}

QString FotoDe(const TJson& D) {
    return JsonPrimeiroTexto(D, {"fotoPerfil", "fotografia", "foto"});
}

} // namespace

// --- TServico ------------------------------------------------------------------------------

TServico::TServico(std::shared_ptr<ISessao> ASessao) : FSessao(std::move(ASessao)) {}

// Accepts an https address, a data URL or bare base64, and gives empty bytes for other text. Fetch
// errors end here too, so a member or the settings still open without the picture.
QByteArray TServico::LerImagem(const QString& ATexto) const {
    try {
        if (ATexto.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            return FSessao->Api()->Baixar(ATexto);
        if (ATexto.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) {
            const qsizetype virgula = ATexto.indexOf(QLatin1Char(','));
            return virgula < 0 ? QByteArray() : DeBase64(ATexto.mid(virgula + 1).toLatin1());
        }
        // Bare base64 is recognised by these three beginnings alone; other text, such as a file
        // name, is not decoded.
        if (ATexto.startsWith(QLatin1String("/9j/")) || ATexto.startsWith(QLatin1String("iVBOR")) ||
            ATexto.startsWith(QLatin1String("UklGR")))
            return DeBase64(ATexto.toLatin1());
    } catch (...) {
        // A picture that cannot be fetched is shown as none.
    }
    return {};
}

// Walks a whole query page by page. ANovaConsulta must build a fresh query at each call, because
// order, limit and cursor are added to it here. Rows are handed over as pages arrive, so the
// callback has already seen the earlier ones if a later page fails.
void TServico::LerTudo(const TNovaConsulta& ANovaConsulta, const TAoLer& AAoLer) const {
    const std::shared_ptr<IZuviApi> api = FSessao->Api();
    QString cursor;
    bool primeira = true;
    for (;;) {
        std::shared_ptr<IConsulta> q = ANovaConsulta();
        q->OrdenarPor(QStringLiteral("__name__"));
        q->Limite(PaginaLeitura);
        if (!primeira)
            q->Depois(cursor);
        const std::shared_ptr<IResultado> pagina = api->Consultar(*q);
        const int n = pagina->Quantidade();
        for (int i = 0; i < n; ++i)
            AAoLer(*pagina, i);
        // A short page is the last. With pages of 100, 250 rows take three reads, and so do 200,
        // the third being empty. Testing this first also keeps Id(n - 1) from being asked of an
        // empty page.
        if (n < PaginaLeitura)
            return;
        const QString ultimo = pagina->Id(n - 1);
        // A page that does not move the cursor would be read again forever.
        if (!primeira && !Depois(ultimo, cursor))
            throw EZuviErro(CodigoErro::Interno,
                            QStringLiteral("O servidor devolveu a mesma página mais de uma vez; "
                                           "a leitura foi interrompida."));
        cursor = ultimo;
        primeira = false;
    }
}

// --- TSocioServico -------------------------------------------------------------------------

TSocioServico::TSocioServico(std::shared_ptr<ISessao> ASessao)
    : TServico(std::move(ASessao)), FFormulario(std::make_shared<TFormularioSocio>()) {}

std::shared_ptr<IConsulta> TSocioServico::ConsultaBase() const {
    std::shared_ptr<IConsulta> q = TConsulta::Em(FSessao->Caminho(CIndices));
    // These are the keys Resumo reads; one added there has to be added here too.
    q->Campos({QStringLiteral("nome"), QStringLiteral("nomeBusca"), QStringLiteral("cpf"),
               QStringLiteral("cpfDigits"), QStringLiteral("matricula"),
               QStringLiteral("statusMatricula"), QStringLiteral("rgp"), QStringLiteral("cidade")});
    // One row more than a page tells Buscar whether another page follows: if PaginaBusca were 50,
    // a 51st row would set TemMais and then be cut off.
    q->Limite(PaginaBusca + 1);
    return q;
}

// Three or more digits make it a CPF search and letters are then ignored: "Maria 123" looks for
// CPFs starting with 123, "Maria 12" for a name. One word goes to PorPalavra, several words match
// from the start of the name, and an empty text lists members by name.
TLoteSocios TSocioServico::Buscar(const QString& ATexto, const TSocioResumo& AUltimo) {
    const QString nome = FormaDeBusca(ATexto);
    const QString digitos = SoDigitos(ATexto);
    const bool porNome = digitos.size() < 3;
    if (porNome && !nome.isEmpty() && !nome.contains(QLatin1Char(' ')))
        return PorPalavra(nome);

    std::shared_ptr<IConsulta> q = ConsultaBase();
    if (porNome) {
        q->OrdenarPor(QStringLiteral("nomeBusca"));
        if (!nome.isEmpty())
            q->ComecaPor(nome);
        // The cursor follows the sort order, and the id separates equal names; without it,
        // namesakes at a page edge could be skipped.
        if (!AUltimo.Id.isEmpty())
            q->Depois(AUltimo.NomeBusca, AUltimo.Id);
    } else {
        q->OrdenarPor(QStringLiteral("cpfDigits"));
        q->ComecaPor(digitos);
        // The summary holds the masked CPF while the sort field holds digits, so the mask comes
        // off first.
        if (!AUltimo.Id.isEmpty())
            q->Depois(SoDigitos(AUltimo.Cpf), AUltimo.Id);
    }
    const std::shared_ptr<IResultado> r = FSessao->Api()->Consultar(*q);
    TLoteSocios lote;
    for (int i = 0; i < r->Quantidade(); ++i)
        lote.Itens << Resumo(*r, i);
    lote.TemMais = lote.Itens.size() > PaginaBusca;
    if (lote.TemMais)
        lote.Itens.resize(PaginaBusca);
    return lote;
}

// Joins two searches: members whose search name starts with the word, and members whose nomeParts
// has an element equal to it.
TLoteSocios TSocioServico::PorPalavra(const QString& APalavra) {
    const std::shared_ptr<IZuviApi> api = FSessao->Api();
    std::shared_ptr<IConsulta> inicio = ConsultaBase();
    inicio->OrdenarPor(QStringLiteral("nomeBusca"));
    inicio->ComecaPor(APalavra);
    std::shared_ptr<IConsulta> parte = ConsultaBase();
    parte->Onde(QStringLiteral("nomeParts"), QStringLiteral("array-contains"), APalavra);

    // The two queries go out together: the second on a thread of its own (not the task pool,
    // whose threads may all be waiting on searches like this one). The future waits for it
    // however this returns.
    std::future<std::shared_ptr<IResultado>> dePartes =
        std::async(std::launch::async, [&api, &parte] { return api->Consultar(*parte); });
    // If this throws, dePartes is destroyed before api and parte, which its thread uses by
    // reference; it must stay declared after them.
    const std::shared_ptr<IResultado> doInicio = api->Consultar(*inicio);
    // Keyed by id so that a member found by both queries appears once. The get() below waits for
    // the second query and rethrows its error.
    std::map<QString, TSocioResumo> porId;
    for (const std::shared_ptr<IResultado>& r : {doInicio, dePartes.get()}) {
        for (int i = 0; i < r->Quantidade(); ++i) {
            TSocioResumo resumo = Resumo(*r, i);
            porId[resumo.Id] = std::move(resumo);
        }
    }
    TLoteSocios lote;
    for (auto& [id, resumo] : porId)
        lote.Itens << std::move(resumo);
    // The map left the items in id order; they now go by search name, with the id deciding between
    // equal names.
    std::stable_sort(lote.Itens.begin(), lote.Itens.end(),
                     [](const TSocioResumo& A, const TSocioResumo& B) {
                         const int c = QString::compare(A.NomeBusca, B.NomeBusca);
                         return c != 0 ? c < 0 : QString::compare(A.Id, B.Id) < 0;
                     });
    // Two merged queries share no cursor to continue from, so no further page is offered. The list
    // may hold up to twice PaginaBusca + 1 items.
    lote.TemMais = false;
    return lote;
}

// An unusable id fails before any request is sent, with the same error as a member that does not
// exist.
TJson TSocioServico::LerFicha(const QString& AId) const {
    ConferirId(AId);
    std::optional<TJson> ficha = FSessao->Api()->Ler(FSessao->Caminho(CFichas + AId));
    if (!ficha)
        SocioNaoEncontrado();
    return std::move(*ficha);
}

TSocio TSocioServico::Carregar(const QString& AId, bool AComFoto) {
    const TJson ficha = LerFicha(AId);
    TSocio s = SocioDe(AId, ficha);
    if (AComFoto)
        s.Foto = LerImagem(FotoDe(ficha));
    return s;
}

// The null document marks the record as new, which an empty object would not. The id is chosen
// now, so Gravar already has a path to write to.
std::shared_ptr<IRegistro> TSocioServico::Novo() {
    return std::make_shared<TRegistro>(FFormulario, TLote::NovoId(), TJson());
}

std::shared_ptr<IRegistro> TSocioServico::Abrir(const QString& AId) {
    TJson ficha = LerFicha(AId);
    // Has to run before the document is moved into the record below.
    QByteArray imagem = LerImagem(FotoDe(ficha));
    return std::make_shared<TRegistro>(FFormulario, AId, std::move(ficha), std::move(imagem));
}

// Texto covers stored and typed values alike, so clearing a stored name or CPF also blocks saving.
// Problemas is not consulted here; a caller that wants its messages must ask first.
void TSocioServico::Gravar(const IRegistro& ARegistro) {
    if (ARegistro.Texto(QStringLiteral("nome")).isEmpty() ||
        ARegistro.Texto(QStringLiteral("cpf")).isEmpty())
        throw EZuviErro(CodigoErro::ArgumentoInvalido,
                        QStringLiteral("Informe o nome e o CPF para salvar."));
    ConferirId(ARegistro.Id());
    const QString ficha = FSessao->Caminho(CFichas + ARegistro.Id());
    const QString indice = FSessao->Caminho(CIndices + QLatin1Char('/') + ARegistro.Id());
    const QString tenant = FSessao->TenantId();
    TTransacao::Executar(FSessao->Api(), [&](TTransacao& t) {
        t.Ler({ficha});
        const TJson* atual = t.Dados(ficha);
        // Saving the changes alone onto a member removed meanwhile would leave a fragment.
        if (atual == nullptr && !ARegistro.Novo())
            SocioNaoEncontrado();
        // The changes are laid over the document as it was just read, not over the copy loaded
        // when editing began. Where none is stored, a new member starts from an empty object.
        const TGravacaoSocio gravacao(tenant, ARegistro,
                                      atual != nullptr ? *atual : TJson::object());
        gravacao.Escrever(t.Lote(), ficha, indice);
    });
}

// --- TEntidadeServico ----------------------------------------------------------------------

TEntidadeServico::TEntidadeServico(std::shared_ptr<ISessao> ASessao)
    : TServico(std::move(ASessao)), FFormulario(std::make_shared<TFormularioEntidade>()) {}

QByteArray TEntidadeServico::Logo(const TJson& AConfiguracoes) const {
    return LerImagem(
        JsonPrimeiroTexto(AConfiguracoes, {"LOGO_URL", "logoUrl", "logoURL", "logo_url", "logo"}));
}

// Missing settings are no error: the fields keep their defaults and the name comes from the
// session, as it also does when EMPRESA is empty.
TEntidade TEntidadeServico::Carregar() {
    TEntidade e;
    if (const std::optional<TJson> c = FSessao->Api()->Ler(FSessao->Caminho(CConfiguracoes))) {
        e.Nome = JsonTexto(*c, "EMPRESA");
        e.Cnpj = JsonTexto(*c, "CNPJ");
        e.Presidente = JsonTexto(*c, "PRESIDENTE");
        e.CpfPresidente = MascararCpf(JsonTexto(*c, "CPF"));
        e.EstadoCivil = JsonTexto(*c, "ESTADOCIVIL");
        e.Cep = JsonTexto(*c, "CEP");
        e.Endereco = JsonTexto(*c, "ENDERECOENTIDADE");
        e.Bairro = JsonTexto(*c, "BAIRRO");
        e.Cidade = JsonTexto(*c, "CIDADE");
        e.Uf = JsonTexto(*c, "UF");
        e.Fone = JsonTexto(*c, "FONE");
        e.Email = JsonTexto(*c, "EMAIL");
        e.Bacia = JsonTexto(*c, "BACIA");
        e.Especies = JsonTexto(*c, "ESPECIE");
        e.InicioDefeso = JsonTexto(*c, "INICIO");
        e.FimDefeso = JsonTexto(*c, "FIM");
        e.Norma = JsonTexto(*c, "INI");
        e.Publicacao = JsonTexto(*c, "PUBLICACAO");
        e.Logo = Logo(*c);
    }
    if (e.Nome.isEmpty())
        e.Nome = FSessao->NomeEntidade();
    return e;
}

std::shared_ptr<IRegistro> TEntidadeServico::Abrir() {
    std::optional<TJson> c = FSessao->Api()->Ler(FSessao->Caminho(CConfiguracoes));
    // An empty object and not null, so the record does not count as new and Alteracoes leaves
    // untouched keys out instead of writing them as "".
    TJson documento = c ? std::move(*c) : TJson::object();
    QByteArray logo = Logo(documento);
    return std::make_shared<TRegistro>(FFormulario, CConfiguracoes, std::move(documento),
                                       std::move(logo));
}

void TEntidadeServico::Gravar(const IRegistro& ARegistro) {
    // Only the changes are merged, so settings outside them are left alone, even if they were
    // altered meanwhile. updatedAt is written even when nothing changed.
    TJson dados = ARegistro.Alteracoes();
    JsonTrocar(dados, QStringLiteral("updatedAt"), TLote::Agora());
    std::shared_ptr<ILote> lote = TLote::Criar();
    lote->Mesclar(FSessao->Caminho(CConfiguracoes), std::move(dados));
    FSessao->Api()->Gravar(*lote);
}

// Sends the bytes at once to a server function as bare base64, without the data-URL prefix that
// TRegistro::TrocarImagem adds, and apart from the batch in Gravar.
void TEntidadeServico::TrocarLogo(const QByteArray& AImagem) {
    FSessao->Api()->Chamar(QStringLiteral("uploadEntityLogo"),
                           TJson{{"tenantId", JsonChave(FSessao->TenantId())},
                                 {"imageBase64", AImagem.toBase64().toStdString()}});
}

// --- TEnderecoServico ----------------------------------------------------------------------

TEndereco TEnderecoServico::PorCep(const QString& ACep) {
    const TJson r = FSessao->Api()->Chamar(QStringLiteral("lookupTenantCep"),
                                           TJson{{"cep", JsonChave(SoDigitos(ACep))}});
    TEndereco e;
    e.Cep = JsonTexto(r, "cep");
    e.Logradouro = JsonTexto(r, "logradouro");
    e.Bairro = JsonTexto(r, "bairro");
    e.Cidade = JsonTexto(r, "localidade");
    e.Uf = JsonTexto(r, "uf");
    e.Ibge = JsonTexto(r, "ibge");
    return e;
}

// --- TReciboServico ------------------------------------------------------------------------

QList<TRecibo> TReciboServico::DoSocio(const QString& ASocioId) {
    // Payments are grouped into receipts: one receipt may cover several months, each a payment of
    // its own, so amounts, months and payment ids add up per receipt.
    const std::shared_ptr<IZuviApi> api = FSessao->Api();
    std::shared_ptr<IConsulta> q = TConsulta::Em(FSessao->Caminho(QStringLiteral("recebimentos")));
    q->Onde(QStringLiteral("representadoId"), QStringLiteral("=="), ASocioId);
    // The order matters below: a receipt lists its months in it, and its last row decides the next
    // due date when no fee is open.
    q->OrdenarPor(QStringLiteral("referencia"));
    const std::shared_ptr<IResultado> pagamentos = api->Consultar(*q);
    if (pagamentos->Quantidade() == 0)
        return {};

    std::shared_ptr<IConsulta> m = TConsulta::Em(FSessao->Caminho(QStringLiteral("mensalidades")));
    m->Onde(QStringLiteral("representadoId"), QStringLiteral("=="), ASocioId);
    m->Campos({QStringLiteral("status"), QStringLiteral("vencimento")});
    const std::shared_ptr<IResultado> meses = api->Consultar(*m);
    QString vencimento;
    for (int i = 0; i < meses->Quantidade(); ++i) {
        const TJson* d = meses->Dados(i);
        if (d == nullptr)
            continue;
        const QString status = JsonTexto(*d, "status").toLower();
        if (status != QLatin1String("aberta") && status != QLatin1String("parcial") &&
            status != QLatin1String("vencida"))
            continue;
        const QString v = JsonTexto(*d, "vencimento");
        // Dates are compared as text, which finds the earliest when the year comes first:
        // "2024-05-10" is less than "2024-06-10".
        if (!v.isEmpty() && (vencimento.isEmpty() || v < vencimento))
            vencimento = v;
    }
    const QString proximo = ExibirData(vencimento);

    QList<TRecibo> recibos;
    QHash<QString, qsizetype> porChave;
    for (int i = 0; i < pagamentos->Quantidade(); ++i) {
        const TJson* d = pagamentos->Dados(i);
        // Reversed payments add to no receipt, and a receipt made only of them does not appear.
        if (d == nullptr || JsonLogico(*d, QStringLiteral("estornado")))
            continue;
        const QString id = pagamentos->Id(i);
        const QString numero = JsonTexto(*d, "reciboNumero");
        // A payment without a receipt number stands alone under its own id: two payments with
        // number 15 and one without give two receipts.
        const QString chave = numero.isEmpty() ? id : numero;
        auto it = porChave.find(chave);
        // The hash holds positions, not pointers, because appending to recibos may move its items.
        // Date and payment method come from the receipt's first payment.
        if (it == porChave.end()) {
            TRecibo novo;
            novo.Numero = numero;
            novo.Data = LerData(JsonTexto(*d, "dataPagamento"));
            novo.FormaPagamento = JsonTexto(*d, "formaPagamento");
            recibos << novo;
            it = porChave.insert(chave, recibos.size() - 1);
        }
        TRecibo& r = recibos[*it];
        const QString referencia = JsonTexto(*d, "referencia");
        r.Valor += Currency::DeDouble(JsonNumero(*d, QStringLiteral("valorRecebido")));
        r.Meses << referencia;
        r.Recebimentos << id;
        // Overwritten by each row: with no open fee, a receipt for March and April ends up with
        // the reference after April. With one, the member's receipts all show that same due date.
        r.ProximoVencimento =
            proximo.isEmpty() ? ExibirReferencia(ProximaReferencia(referencia)) : proximo;
    }
    // Compared as numbers, so 10 ranks above 9; a missing or non-numeric one counts as 0.
    auto numero = [](const TRecibo& R) {
        bool ok = false;
        const qlonglong n = R.Numero.toLongLong(&ok);
        return ok ? n : 0;
    };
    std::stable_sort(recibos.begin(), recibos.end(), [&](const TRecibo& A, const TRecibo& B) {
        if (A.Data != B.Data)
            return A.Data > B.Data;
        return numero(A) > numero(B);
    });
    return recibos;
}

// --- TRecursoServico -----------------------------------------------------------------------

TRecurso TRecursoServico::Ultimo(const QString& ASocioId) {
    // The query sets no order, so the loop below has to pick the latest document itself.
    std::shared_ptr<IConsulta> q =
        TConsulta::Em(FSessao->Caminho(QStringLiteral("documentos_emitidos")));
    q->Onde(QStringLiteral("representadoId"), QStringLiteral("=="), ASocioId);
    q->Onde(QStringLiteral("documentType"), QStringLiteral("=="),
            QStringLiteral("recurso_administrativo_seguro_defeso"));
    q->Campos({QStringLiteral("motivoIndeferimentoTexto"), QStringLiteral("razoesRecurso"),
               QStringLiteral("updatedAt")});
    const std::shared_ptr<IResultado> r = FSessao->Api()->Consultar(*q);
    TRecurso recurso;
    QString quando;
    bool achou = false;
    for (int i = 0; i < r->Quantidade(); ++i) {
        const TJson* d = r->Dados(i);
        if (d == nullptr)
            continue;
        const QString motivo = JsonTexto(*d, "motivoIndeferimentoTexto");
        const QString razoes = JsonTexto(*d, "razoesRecurso");
        // Skipped so that a newer document without either text does not hide an older one that has
        // it.
        if (motivo.isEmpty() && razoes.isEmpty())
            continue;
        const QString atualizado = JsonTexto(*d, "updatedAt");
        // achou lets the first usable document in even when its updatedAt is empty, since an empty
        // text is not greater than the empty quando. On equal times the row read first stays.
        if (!achou || atualizado > quando) {
            recurso = {motivo, razoes};
            quando = atualizado;
            achou = true;
        }
    }
    return recurso;
}
