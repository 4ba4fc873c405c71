/*
 * Keeps JSON documents and binary objects in an SQLite database and answers queries over the
 * documents. LerLote and LerConsulta turn request bodies into checked structures, which Gravar and
 * Consultar then run inside a transaction opened by Escrever or Ler. Each document is stored as
 * text, while the table "valores" holds sortable keys of its indexed fields; Aplicar must update
 * both together, because field filters and orders are answered from the keys alone. Writers take
 * one lock and share a counter in "meta" that numbers the document stamps. A file must have been
 * set up by Criar before a TArmazem can open it.
 */
#include "server/uArmazem.h"

#include "server/uErros.h"
#include "server/uProjecao.h"
#include "server/uRelogio.h"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <set>
#include <variant>

namespace zuvi {

namespace {

std::string Hex(const unsigned char* ABytes, std::size_t ATamanho) {
    // One byte longer than the digits, because sodium_bin2hex also writes a terminating zero,
    // which is then dropped.
    std::string hex(ATamanho * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), ABytes, ATamanho);
    hex.pop_back();
    return hex;
}

} // namespace

std::string AleatorioHex(std::size_t ABytes) {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static runs it once here, before the first random bytes are drawn.
    static const bool iniciado = sodium_init() >= 0;
    if (!iniciado)
        throw ErroInterno();
    std::vector<unsigned char> bytes(ABytes);
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

// An unkeyed BLAKE2b digest of ABytes bytes, returned as twice as many hex digits. The length
// takes part in the hash, so asking for another size gives a different digest and not a longer or
// shorter form of the same one; digests that are to be compared must use the same ABytes.
std::string ResumoHex(const std::string& ATexto, std::size_t ABytes) {
    unsigned char resumo[crypto_generichash_BYTES_MAX];
    if (ABytes == 0 || ABytes > sizeof resumo ||
        crypto_generichash(resumo, ABytes, reinterpret_cast<const unsigned char*>(ATexto.data()),
                           ATexto.size(), nullptr, 0) != 0)
        throw ErroInterno();
    return Hex(resumo, ABytes);
}

// ---------------------------------------------------------------------------------------------
// Request shapes
// ---------------------------------------------------------------------------------------------

namespace {

const std::string KOp = "\xC2\xA7op"; // "§op"

enum class TMarcador { Nenhum, Agora, Remover };

// Tells a marker object from ordinary data. The key must stand alone in its object: {"§op":
// "delete", "x": 1} is refused instead of being stored as data, and so is an operation not known
// here.
TMarcador Marcador(const TJson& AValor) {
    if (!AValor.is_object())
        return TMarcador::Nenhum;
    auto it = AValor.find(KOp);
    if (it == AValor.end())
        return TMarcador::Nenhum;
    if (AValor.size() != 1 || !it->is_string())
        throw ErroArgumento("Marcador \"§op\" malformado.");
    const auto& op = it->get_ref<const std::string&>();
    if (op == "serverTimestamp")
        return TMarcador::Agora;
    if (op == "delete")
        return TMarcador::Remover;
    throw ErroArgumento("Marcador \"§op\" desconhecido: " + op);
}

// Field removal is only meaningful at the top level of a merge or an update.
void ValidarMarcadores(const TJson& AValor) {
    if (Marcador(AValor) == TMarcador::Remover)
        throw ErroArgumento(
            "O marcador de remoção só vale no primeiro nível de uma mescla ou alteração.");
    // Goes down into arrays and objects, so a malformed or unknown marker is found at any depth,
    // by the throw in Marcador.
    if (AValor.is_structured())
        for (const auto& v : AValor)
            ValidarMarcadores(v);
}

// Returns a reference into AObjeto, so the object must outlive the result. A missing key and a
// value that is not a text get the same refusal.
const std::string& Texto(const TJson& AObjeto, const char* AChave, const char* AOnde) {
    auto it = AObjeto.find(AChave);
    if (it == AObjeto.end() || !it->is_string())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser um texto em " + AOnde +
                            ".");
    return it->get_ref<const std::string&>();
}

// Absent and null both mean the default, while a value such as 1 or "true" is refused instead of
// being converted.
bool Logico(const TJson& AObjeto, const char* AChave, bool APadrao) {
    auto it = AObjeto.find(AChave);
    if (it == AObjeto.end() || it->is_null())
        return APadrao;
    if (!it->is_boolean())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser verdadeiro ou falso.");
    return it->get<bool>();
}

const TJson& Lista(const TJson& AObjeto, const char* AChave) {
    // Static, so that the reference returned for an absent or null list stays valid after the
    // call.
    static const TJson vazia = TJson::array();
    auto it = AObjeto.find(AChave);
    if (it == AObjeto.end() || it->is_null())
        return vazia;
    if (!it->is_array())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser uma lista.");
    return *it;
}

} // namespace

// Replaces time markers with AAgora, in place and at any depth. It does not act on removal
// markers: ValidarMarcadores refuses the nested ones beforehand, and Aplicar handles those at the
// top level itself.
void ResolverMarcadores(TJson& AValor, const std::string& AAgora) {
    if (Marcador(AValor) == TMarcador::Agora) {
        AValor = AAgora;
        return;
    }
    if (AValor.is_structured())
        for (auto& v : AValor)
            ResolverMarcadores(v, AAgora);
}

// Checks the form of the entire batch before the database is touched, so a malformed last entry
// stops the batch before its first write.
TLoteDoc LerLote(const TJson& ACorpo) {
    TLoteDoc lote;
    const TJson& escritas = Lista(ACorpo, "escritas");
    const TJson& verificacoes = Lista(ACorpo, "verificacoes");
    if (escritas.size() > MaxEscritas || verificacoes.size() > MaxEscritas)
        throw ErroArgumento("O lote passa de " + std::to_string(MaxEscritas) +
                            " escritas ou verificações.");
    for (const TJson& e : escritas) {
        if (!e.is_object())
            throw ErroArgumento("Cada escrita precisa ser um objeto.");
        const std::string& tipo = Texto(e, "tipo", "uma escrita");
        TEscritaDoc w{TEscritaDoc::Substituir,
                      LerCaminhoDocumento(Texto(e, "caminho", "uma escrita")), nullptr};
        if (tipo == "delete") {
            w.Tipo = TEscritaDoc::Excluir;
        } else if (tipo == "set" || tipo == "update") {
            auto d = e.find("dados");
            if (d == e.end() || !d->is_object())
                throw ErroArgumento("\"dados\" precisa ser um objeto em uma escrita.");
            // "set" replaces the document, "set" with "merge" true merges into it, and "update"
            // alters it whatever "merge" says. The value must still be a boolean or null in an
            // update.
            bool mesclar = Logico(e, "merge", false);
            w.Tipo = tipo == "update" ? TEscritaDoc::Alterar
                     : mesclar        ? TEscritaDoc::Mesclar
                                      : TEscritaDoc::Substituir;
            if (w.Tipo == TEscritaDoc::Substituir) {
                ValidarMarcadores(*d);
            } else {
                // Removal markers are let through here, at the top level only. The other values
                // are checked to their full depth, where a removal is refused.
                for (const auto& v : *d)
                    if (Marcador(v) != TMarcador::Remover)
                        ValidarMarcadores(v);
            }
            w.Dados = *d;
        } else {
            throw ErroArgumento("Tipo de escrita desconhecido: " + tipo);
        }
        lote.Escritas.push_back(std::move(w));
    }
    for (const TJson& v : verificacoes) {
        if (!v.is_object())
            throw ErroArgumento("Cada verificação precisa ser um objeto.");
        // An empty Carimbo means that the document must not exist. Null says so explicitly, which
        // is why a missing "atualizado" is an error and not taken for null.
        TVerificacao c{LerCaminhoDocumento(Texto(v, "caminho", "uma verificação")), std::nullopt};
        auto a = v.find("atualizado");
        if (a == v.end())
            throw ErroArgumento("Falta \"atualizado\" em uma verificação.");
        if (a->is_string())
            c.Carimbo = a->get<std::string>();
        else if (!a->is_null())
            throw ErroArgumento("\"atualizado\" precisa ser um texto ou null.");
        lote.Verificacoes.push_back(std::move(c));
    }
    return lote;
}

namespace {

// Reads one end of the query's range. An absent or null bound leaves Presente false, and Limitar
// then adds no condition. The single value applies to the first order key, or to the id when the
// query has no order; "doc" can add an id to tell apart documents with equal values. The bound
// itself is included unless "incluir" is false.
TLimite LerLimite(const TJson& ACorpo, const char* AChave) {
    TLimite l;
    auto it = ACorpo.find(AChave);
    if (it == ACorpo.end() || it->is_null())
        return l;
    if (!it->is_object())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser um objeto.");
    const TJson& valores = Lista(*it, "valores");
    if (valores.size() != 1)
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa de exatamente um valor.");
    l.Presente = true;
    l.Valor = valores[0];
    auto d = it->find("doc");
    if (d != it->end() && !d->is_null()) {
        if (!d->is_string() || d->get_ref<const std::string&>().empty())
            throw ErroArgumento("\"doc\" precisa ser o id de um documento.");
        l.Doc = d->get<std::string>();
    }
    l.Incluir = Logico(*it, "incluir", true);
    return l;
}

// Refuses oversized lists before any of their entries is read.
void LimitarListas(const TJson& ACorpo) {
    const std::pair<const char*, std::size_t> limites[] = {
        {"filtros", MaxFiltros}, {"ordem", MaxOrdem}, {"campos", MaxCampos}};
    for (const auto& [chave, maximo] : limites)
        if (Lista(ACorpo, chave).size() > maximo)
            throw ErroArgumento(std::string("A consulta passa de ") + std::to_string(maximo) +
                                " itens em \"" + chave + "\".");
}

} // namespace

// Builds the query that Consultar runs and refuses whatever the index tables cannot answer: other
// operators, descending order, an empty field name. The limits on the lists come first, so an
// oversized request costs little.
TConsultaDoc LerConsulta(const TJson& ACorpo) {
    LimitarListas(ACorpo);
    TConsultaDoc c{LerCaminhoColecao(Texto(ACorpo, "caminho", "uma consulta")),
                   {},
                   {},
                   {},
                   {},
                   std::nullopt,
                   std::nullopt};
    for (const TJson& f : Lista(ACorpo, "filtros")) {
        if (!f.is_object())
            throw ErroArgumento("Cada filtro precisa ser um objeto.");
        TFiltro filtro;
        filtro.Campo = Texto(f, "campo", "um filtro");
        const std::string& op = Texto(f, "op", "um filtro");
        if (op == "array-contains")
            filtro.Contem = true;
        else if (op != "==")
            throw ErroArgumento("Operador de filtro não suportado: " + op);
        auto v = f.find("valor");
        if (v == f.end())
            throw ErroArgumento("Falta \"valor\" em um filtro.");
        if (filtro.Campo.empty())
            throw ErroArgumento("\"campo\" vazio em um filtro.");
        filtro.Valor = *v;
        c.Filtros.push_back(std::move(filtro));
    }
    for (const TJson& o : Lista(ACorpo, "ordem")) {
        if (!o.is_object())
            throw ErroArgumento("Cada ordem precisa ser um objeto.");
        const std::string& campo = Texto(o, "campo", "uma ordem");
        if (campo.empty())
            throw ErroArgumento("\"campo\" vazio em uma ordem.");
        if (Logico(o, "desc", false))
            throw ErroArgumento("Ordem decrescente não é suportada.");
        // The id already closes every ORDER BY that SqlDaConsulta writes, so it is not kept as a
        // key. The order nome, __name__, data comes out as just nome.
        if (campo == "__name__")
            break; // the id is unique: later keys change nothing
        c.Ordem.push_back(campo);
    }
    c.Inicio = LerLimite(ACorpo, "inicio");
    c.Fim = LerLimite(ACorpo, "fim");
    if (auto l = ACorpo.find("limite"); l != ACorpo.end() && !l->is_null()) {
        // An unsigned number too large for 64 signed bits turns negative in the conversion, so
        // this test refuses it as well.
        if (!l->is_number_integer() || l->get<std::int64_t>() < 0)
            throw ErroArgumento("\"limite\" precisa ser um inteiro não negativo.");
        c.Limite = l->get<std::int64_t>();
    }
    // Null or absent means whole documents. An empty list is different: Campos is then set, with
    // no names in it, and the data is still projected.
    if (auto l = ACorpo.find("campos"); l != ACorpo.end() && !l->is_null()) {
        std::vector<std::string> campos;
        for (const TJson& n : Lista(ACorpo, "campos")) {
            if (!n.is_string())
                throw ErroArgumento("\"campos\" precisa ser uma lista de textos.");
            campos.push_back(n.get<std::string>());
        }
        c.Campos = std::move(campos);
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Schema
// ---------------------------------------------------------------------------------------------

namespace {

// Written by Criar and compared by the constructor, which refuses a file that carries another
// number. It must change together with any change to the schema below that existing files do not
// have.
constexpr int KVersao = 1;

// The column order in the key of "valores" matters: with collection, field and value fixed, its
// rows come out by id, and with only collection and field fixed they come out by value and then
// id. Those are the two walks the queries rely on. The index valores_doc finds the entries of one
// document, both to clear them when it is rewritten and to reach its further order keys.
// "documentos" is unique by collection and id as well as by path.
const char* KEsquema = R"SQL(
CREATE TABLE meta(chave TEXT PRIMARY KEY, valor TEXT NOT NULL);
CREATE TABLE documentos(
  caminho TEXT PRIMARY KEY,
  tenant TEXT NOT NULL,
  colecao TEXT NOT NULL,
  id TEXT NOT NULL,
  dados TEXT NOT NULL,
  carimbo TEXT NOT NULL);
CREATE UNIQUE INDEX documentos_colecao ON documentos(colecao, id);
CREATE INDEX documentos_tenant ON documentos(tenant);
CREATE TABLE indices(colecao TEXT NOT NULL, campo TEXT NOT NULL, PRIMARY KEY(colecao, campo))
  WITHOUT ROWID;
CREATE TABLE valores(colecao TEXT NOT NULL, campo TEXT NOT NULL, valor BLOB NOT NULL,
  id TEXT NOT NULL, PRIMARY KEY(colecao, campo, valor, id)) WITHOUT ROWID;
CREATE INDEX valores_doc ON valores(colecao, id, campo);
CREATE TABLE tenants(id TEXT PRIMARY KEY, codigo TEXT NOT NULL, codigo_busca TEXT NOT NULL UNIQUE,
  nome TEXT NOT NULL);
CREATE TABLE usuarios(id TEXT PRIMARY KEY, tenant TEXT NOT NULL, login TEXT NOT NULL,
  login_busca TEXT NOT NULL, nome TEXT NOT NULL, perfil TEXT NOT NULL, permissoes TEXT,
  ativo INTEGER NOT NULL, senha TEXT NOT NULL, UNIQUE(tenant, login_busca));
CREATE TABLE fichas(hash TEXT PRIMARY KEY, tipo TEXT NOT NULL, usuario TEXT NOT NULL,
  tenant TEXT NOT NULL, sessao TEXT, expira INTEGER NOT NULL);
CREATE INDEX fichas_usuario ON fichas(usuario);
CREATE INDEX fichas_sessao ON fichas(sessao);
CREATE INDEX fichas_expira ON fichas(expira);
CREATE TABLE objetos(caminho TEXT PRIMARY KEY, tenant TEXT NOT NULL, tipo TEXT NOT NULL,
  bytes BLOB NOT NULL, chave TEXT NOT NULL UNIQUE, carimbo TEXT NOT NULL);
)SQL";

} // namespace

void TArmazem::Criar(const std::string& AArquivo) {
    TBanco banco(AArquivo, true);
    // Tables, version and counter are confirmed together, so an error on the way never reaches
    // Confirmar with half a schema.
    TTransacaoBanco t(banco, true);
    banco.Executar(KEsquema);
    TComando(banco, "INSERT INTO meta(chave, valor) VALUES('versao', ?), ('sequencia', '0')")
        .Texto(1, std::to_string(KVersao))
        .Executar();
    t.Confirmar();
}

// Opening proves that the file can be read and has the expected version. Without the version row
// the text stays empty and fails the same comparison as a wrong version. A read error is thrown
// again with its code kept and a clearer message.
TArmazem::TArmazem(const std::string& AArquivo) : FConexoes(AArquivo) {
    auto banco = FConexoes.Obter();
    std::string versao;
    try {
        TComando c(*banco, "SELECT valor FROM meta WHERE chave = 'versao'");
        if (c.Passo())
            versao = c.Texto(0);
    } catch (const EBanco& e) {
        throw EBanco(e.Codigo(),
                     "o banco de dados não pode ser lido (" + std::string(e.what()) + ")");
    }
    if (versao != std::to_string(KVersao))
        throw EBanco(SQLITE_MISMATCH, "o banco de dados não é desta versão do servidor");
}

// Runs AAcao as one write transaction, one writer at a time in this object. An exception from
// AAcao passes over Confirmar, so whatever must hold together, such as a document and its index
// entries, belongs in a single call.
void TArmazem::Escrever(const std::function<void(TBanco&)>& AAcao) {
    std::lock_guard trava(FEscrita);
    auto banco = FConexoes.Obter();
    TTransacaoBanco t(*banco, true);
    AAcao(*banco);
    t.Confirmar();
}

// Takes no write lock. The transaction gives the statements of AAcao one view of the data, which
// matters where a row is looked up first and its bytes are read afterwards.
void TArmazem::Ler(const std::function<void(TBanco&)>& AAcao) {
    auto banco = FConexoes.Obter();
    TTransacaoBanco t(*banco, false);
    AAcao(*banco);
    t.Confirmar();
}

void TArmazem::Esvaziar() {
    // "meta" is left alone: the version must stay for the file to open again, and the counter goes
    // on, so the numbers in old stamps are not given out again.
    Escrever([](TBanco& b) {
        for (const char* tabela :
             {"documentos", "indices", "valores", "tenants", "usuarios", "fichas", "objetos"})
            b.Executar(std::string("DELETE FROM ") + tabela);
    });
}

// ---------------------------------------------------------------------------------------------
// Index tables
// ---------------------------------------------------------------------------------------------

namespace {

// "=campo" indexes the whole value, "*campo" each element of an array.
std::string CampoValor(const std::string& ACampo) {
    return "=" + ACampo;
}
std::string CampoElemento(const std::string& ACampo) {
    return "*" + ACampo;
}

std::vector<std::string> CamposIndexados(TBanco& ABanco, const std::string& AColecao) {
    std::vector<std::string> r;
    TComando c(ABanco, "SELECT campo FROM indices WHERE colecao = ?");
    c.Texto(1, AColecao);
    while (c.Passo())
        r.push_back(c.Texto(0));
    return r;
}

// The fields the program queries, per collection below a tenant ("=": value, "*": element).
// They are indexed from a collection's first write; other fields only on demand.
const std::vector<std::string>& IndicesDoPrograma(const std::string& AColecao) {
    static const std::map<std::string, std::vector<std::string>> fixos = {
        {"mensalidades", {"=representadoId", "=status"}},
        {"movimentos_caixa", {"=representadoId", "=tipo", "=data", "=categoria"}},
        {"recebimentos", {"=mensalidadeId", "=representadoId", "=referencia"}},
        {"search_index_representados", {"=nomeBusca", "=cpfDigits", "*nomeParts"}},
        {"documentos_emitidos", {"=representadoId", "=documentType"}},
    };
    static const std::vector<std::string> nenhum;
    // "tenants/{T}/{colecao}"
    std::size_t a = AColecao.find('/'), b = a == std::string::npos ? a : AColecao.find('/', a + 1);
    if (AColecao.compare(0, a, "tenants") != 0 || b == std::string::npos ||
        AColecao.find('/', b + 1) != std::string::npos)
        return nenhum;
    auto it = fixos.find(AColecao.substr(b + 1));
    return it == fixos.end() ? nenhum : it->second;
}

bool DoPrograma(const std::string& AColecao, const std::string& ACampo) {
    const auto& fixos = IndicesDoPrograma(AColecao);
    return std::find(fixos.begin(), fixos.end(), ACampo) != fixos.end();
}

void IndexarCampo(TBanco& ABanco, const std::string& AColecao, const std::string& AId,
                  const TJson& ADados, const std::string& ACampo) {
    const std::string nome = ACampo.substr(1);
    auto it = ADados.find(nome);
    // A document without the field gets no entry, so it matches no filter on that field and is
    // missing from queries ordered by it.
    if (it == ADados.end())
        return;
    // OR IGNORE is for arrays that repeat an element: ["ana", "ana"] would otherwise insert the
    // same key twice and fail.
    TComando c(ABanco,
               "INSERT OR IGNORE INTO valores(colecao, campo, valor, id) VALUES(?, ?, ?, ?)");
    auto inserir = [&](const TJson& AValor) {
        c.Texto(1, AColecao).Texto(2, ACampo).Blob(3, ChaveOrdenavel(AValor)).Texto(4, AId);
        c.Executar();
        // The statement is reset so that it can be bound and run again for the next element.
        c.Reiniciar();
    };
    if (ACampo[0] == '=') {
        inserir(*it);
    } else if (it->is_array()) {
        for (const auto& e : *it)
            inserir(e);
    }
}

// Brings one document's entries up to date by clearing them all and inserting them anew; a null
// ADados only clears. ACampos must therefore be the collection's full list of index fields, or the
// entries of the fields left out would be lost. ANovo skips the clearing and is right only when
// the document did not exist.
void Indexar(TBanco& ABanco, const std::string& AColecao, const std::string& AId,
             const TJson* ADados, const std::vector<std::string>& ACampos, bool ANovo) {
    if (ACampos.empty())
        return;
    if (!ANovo)
        TComando(ABanco, "DELETE FROM valores WHERE colecao = ? AND id = ?")
            .Texto(1, AColecao)
            .Texto(2, AId)
            .Executar();
    if (!ADados)
        return;
    for (const auto& campo : ACampos)
        IndexarCampo(ABanco, AColecao, AId, *ADados, campo);
}

} // namespace

namespace {

// Inside a write transaction: adds the missing index fields and indexes the collection's
// documents for them. Returns every index field of the collection.
std::vector<std::string> GarantirIndices(TBanco& ABanco, const std::string& AColecao,
                                         const std::vector<std::string>& ACampos) {
    auto existentes = CamposIndexados(ABanco, AColecao);
    std::set<std::string> ja(existentes.begin(), existentes.end());
    std::vector<std::string> novos;
    // The set also drops a field named twice in ACampos, as when a query both filters and orders
    // by it, so it is registered once.
    for (const auto& c : ACampos)
        if (ja.insert(c).second)
            novos.push_back(c);
    if (novos.empty())
        return existentes;
    for (const auto& c : novos)
        TComando(ABanco, "INSERT INTO indices(colecao, campo) VALUES(?, ?)")
            .Texto(1, AColecao)
            .Texto(2, c)
            .Executar();
    // Documents already stored get entries for the new fields only; their entries for the older
    // fields are already there.
    TComando docs(ABanco, "SELECT id, dados FROM documentos WHERE colecao = ?");
    docs.Texto(1, AColecao);
    while (docs.Passo()) {
        std::string id = docs.Texto(0);
        TJson dados = TJson::parse(docs.Texto(1));
        for (const auto& c : novos)
            IndexarCampo(ABanco, AColecao, id, dados, c);
    }
    existentes.insert(existentes.end(), novos.begin(), novos.end());
    return existentes;
}

// Fields outside the program's indexes get one only for a caller who may write the
// collection, and at most MaxIndicesExtras per collection.
void AutorizarIndices(TBanco& ABanco, const std::string& AColecao,
                      const std::vector<std::string>& ACampos, bool AIndexar) {
    auto existentes = CamposIndexados(ABanco, AColecao);
    std::set<std::string> ja(existentes.begin(), existentes.end());
    std::size_t extras = 0;
    for (const auto& c : existentes)
        extras += DoPrograma(AColecao, c) ? 0 : 1;
    for (const auto& c : ACampos) {
        if (!ja.insert(c).second)
            continue;
        if (!AIndexar)
            throw ErroPrecondicao("A consulta usa um campo sem índice: " + c.substr(1) + ".");
        if (++extras > MaxIndicesExtras)
            throw ErroPrecondicao("A coleção já tem índices demais para consultar o campo " +
                                  c.substr(1) + ".");
    }
}

} // namespace

// Consultar takes the program's fields as indexed without looking, so documents stored before such
// a field was added to the list would be missing from its answers. This builds what is lacking for
// the stored collections, and leaves alone those that are complete.
void TArmazem::PrepararIndices() {
    Escrever([](TBanco& b) {
        std::vector<std::string> colecoes;
        {
            TComando c(b, "SELECT DISTINCT colecao FROM documentos");
            while (c.Passo())
                colecoes.push_back(c.Texto(0));
        }
        for (const auto& colecao : colecoes)
            if (!IndicesDoPrograma(colecao).empty())
                GarantirIndices(b, colecao, IndicesDoPrograma(colecao));
    });
}

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------

namespace {

void EntradaDoc(std::string& ASaida, const std::string& ACaminho, const std::string* ADados,
                const std::string* ACarimbo) {
    ASaida += "{\"caminho\":";
    ASaida += TJson(ACaminho).dump();
    ASaida += ",\"dados\":";
    // The stored text is already JSON and is copied in without parsing. A null pointer stands for
    // a document that does not exist.
    ASaida += ADados ? *ADados : "null";
    ASaida += ",\"atualizado\":";
    ASaida += ACarimbo ? TJson(*ACarimbo).dump() : "null";
    ASaida += '}';
}

// A JSON string: paths and stamps are plain ASCII, written as they are; anything else as the
// library writes it.
void TextoJson(std::string& ASaida, std::string_view ATexto) {
    const bool simples = std::all_of(ATexto.begin(), ATexto.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (!simples) {
        ASaida += TJson(ATexto).dump();
        return;
    }
    ASaida += '"';
    ASaida.append(ATexto);
    ASaida += '"';
}

// The entry of a query's row (path, data, stamp), its data projected to ACampos when given.
void EntradaConsulta(std::string& ASaida, const TComando& ALinha,
                     const std::vector<std::string>* ACampos) {
    ASaida += "{\"caminho\":";
    TextoJson(ASaida, ALinha.Visto(0));
    ASaida += ",\"dados\":";
    const std::string_view dados = ALinha.Visto(1);
    if (!ACampos)
        ASaida.append(dados);
    else if (!ProjetarTexto(dados, *ACampos, ASaida))
        ASaida += ProjetarJson(std::string(dados), *ACampos);
    ASaida += ",\"atualizado\":";
    TextoJson(ASaida, ALinha.Visto(2));
    ASaida += '}';
}

} // namespace

// Works on the caller's connection, so inside Aplicar it sees what earlier writes of the same
// batch have already changed.
std::optional<TJson> TArmazem::Documento(TBanco& ABanco, const std::string& ACaminho) {
    TComando c(ABanco, "SELECT dados FROM documentos WHERE caminho = ?");
    c.Texto(1, ACaminho);
    if (!c.Passo())
        return std::nullopt;
    return TJson::parse(c.Texto(0));
}

namespace {

[[noreturn]] void RespostaGrande() {
    throw ErroGrande("A resposta passa de " + std::to_string(MaxResposta >> 20) +
                     " MiB. Peça menos documentos de cada vez.");
}

} // namespace

// Answers in the order of the request, repeats included, with null data for a path that has no
// document. The reading is done inside the transaction, and the text is put together after it has
// ended.
std::string TArmazem::LerDocumentos(const std::vector<TCaminho>& ACaminhos) {
    // A path asked for again is read once; its entry still counts toward the answer's size.
    struct TLido {
        bool Existe = false;
        std::string Dados, Carimbo;
    };
    std::map<std::string, TLido> lidos;
    std::size_t tamanho = 0;
    Ler([&](TBanco& b) {
        TComando c(b, "SELECT dados, carimbo FROM documentos WHERE caminho = ?");
        for (const auto& caminho : ACaminhos) {
            // Makes the entry with Existe false, which simply stays so when no row is found.
            auto [it, novo] = lidos.try_emplace(caminho.Texto);
            if (!novo)
                continue;
            c.Texto(1, caminho.Texto);
            if (c.Passo()) {
                it->second = {true, c.Texto(0), c.Texto(1)};
                // Even the different documents alone may be too much to hold.
                tamanho += it->second.Dados.size();
                if (tamanho > MaxResposta)
                    RespostaGrande();
            }
            c.Reiniciar();
        }
    });
    // Counted afresh, this time for each path in the request: one document of 1 MiB asked for ten
    // times was read once but weighs ten times here. The 64 covers the key names, quotes and
    // punctuation of an entry, about 40 characters.
    tamanho = 0;
    for (const auto& caminho : ACaminhos) {
        const TLido& l = lidos.at(caminho.Texto);
        tamanho += caminho.Texto.size() + l.Dados.size() + l.Carimbo.size() + 64;
        if (tamanho > MaxResposta)
            RespostaGrande();
    }
    std::string saida = "{\"docs\":[";
    saida.reserve(tamanho + 16);
    bool primeiro = true;
    for (const auto& caminho : ACaminhos) {
        if (!primeiro)
            saida += ',';
        primeiro = false;
        const TLido& l = lidos.at(caminho.Texto);
        if (l.Existe)
            EntradaDoc(saida, caminho.Texto, &l.Dados, &l.Carimbo);
        else
            EntradaDoc(saida, caminho.Texto, nullptr, nullptr);
    }
    saida += "]}";
    return saida;
}

namespace {

// A generated statement and its parameters.
struct TSql {
    std::string Texto;
    // The type of an entry decides how it is bound, and the pair marks a blob. SQLite never finds
    // a text equal to a blob, so an index key bound as text would match nothing. Entries must be
    // added in the order of the question marks in Texto, because Ligar numbers them by position.
    std::vector<std::variant<std::string, std::int64_t, std::pair<std::string, bool>>> Params;
    TSql& operator<<(const std::string& ATexto) {
        Texto += ATexto;
        return *this;
    }
    void TextoP(const std::string& AValor) { Params.emplace_back(AValor); }
    void BlobP(const std::string& AValor) { Params.emplace_back(std::make_pair(AValor, true)); }
    void InteiroP(std::int64_t AValor) { Params.emplace_back(AValor); }
    void Ligar(TComando& AComando) const {
        for (std::size_t i = 0; i < Params.size(); ++i) {
            int n = static_cast<int>(i + 1);
            if (auto* t = std::get_if<std::string>(&Params[i]))
                AComando.Texto(n, *t);
            else if (auto* k = std::get_if<std::int64_t>(&Params[i]))
                AComando.Inteiro(n, *k);
            else
                AComando.Blob(n, std::get<std::pair<std::string, bool>>(Params[i]).first);
        }
    }
};

// A bound on (value, id): AValor is the column of the order key (or empty when ordering by id).
void Limitar(TSql& ASql, const TLimite& ALimite, bool AInicio, const std::string& AValor,
             const std::string& AId) {
    if (!ALimite.Presente)
        return;
    std::string op = AInicio ? (ALimite.Incluir ? ">=" : ">") : (ALimite.Incluir ? "<=" : "<");
    if (AValor.empty()) {
        // Ordered by id: the bound's value is an id.
        if (!ALimite.Valor.is_string()) {
            // Ids are texts; another kind of value lies before or after every id.
            bool antes = ChaveOrdenavel(ALimite.Valor) < ChaveOrdenavel(TJson(""));
            // A start before all ids, or an end after them, excludes nothing and adds no
            // condition. A start after them or an end before them leaves no document, which "AND
            // 0" expresses.
            if (AInicio != antes)
                ASql << " AND 0";
            return;
        }
        ASql << " AND " << AId << " " << op << " ?";
        ASql.TextoP(ALimite.Valor.get<std::string>());
        return;
    }
    if (ALimite.Doc) {
        // Compares value and id as a pair. With an exclusive start at ("ana", "7"), the row
        // ("ana", "8") and the row ("bia", "1") pass while ("ana", "7") does not, so a next page
        // can begin in the middle of equal values.
        ASql << " AND (" << AValor << ", " << AId << ") " << op << " (?, ?)";
        ASql.BlobP(ChaveOrdenavel(ALimite.Valor));
        ASql.TextoP(*ALimite.Doc);
    } else {
        // Without an id, the documents that share the bound's value all fall on the same side of
        // it.
        ASql << " AND " << AValor << " " << op << " ?";
        ASql.BlobP(ChaveOrdenavel(ALimite.Valor));
    }
}

std::string IndiceDoFiltro(const TFiltro& AFiltro) {
    return AFiltro.Contem ? CampoElemento(AFiltro.Campo) : CampoValor(AFiltro.Campo);
}

// The index fields a query reads.
std::vector<std::string> CamposDaConsulta(const TConsultaDoc& AConsulta) {
    std::vector<std::string> campos;
    for (const auto& f : AConsulta.Filtros)
        if (!(f.Campo == "__name__" && !f.Contem))
            campos.push_back(IndiceDoFiltro(f));
    for (const auto& o : AConsulta.Ordem)
        campos.push_back(CampoValor(o));
    return campos;
}

bool Indexados(TBanco& ABanco, const std::string& AColecao,
               const std::vector<std::string>& ACampos) {
    auto indexados = CamposIndexados(ABanco, AColecao);
    std::set<std::string> ja(indexados.begin(), indexados.end());
    return std::all_of(ACampos.begin(), ACampos.end(),
                       [&](const std::string& c) { return ja.count(c) > 0; });
}

// Equality filters that the index can answer, and those on the id, which are plain SQL.
struct TFiltrosDaConsulta {
    std::vector<const TFiltro*> Indexados;
    std::vector<const TFiltro*> PorNome;

    explicit TFiltrosDaConsulta(const TConsultaDoc& AConsulta) {
        for (const auto& f : AConsulta.Filtros)
            (f.Campo == "__name__" && !f.Contem ? PorNome : Indexados).push_back(&f);
    }
};

// The filter whose index drives the query: the smallest equality set, unless the query is
// ordered and even that set is large (then walking the order index is cheaper). Null: none.
const TFiltro* FiltroGuia(TBanco& ABanco, const TConsultaDoc& AConsulta,
                          const std::vector<const TFiltro*>& AFiltros) {
    // One filter and no order: it drives the query whatever its size.
    if (AFiltros.size() == 1 && AConsulta.Ordem.empty())
        return AFiltros.front();
    // With no filters the loop does not run and this stays null, so the query walks the order
    // index or the collection itself.
    const TFiltro* guia = nullptr;
    std::int64_t menor = -1;
    for (const TFiltro* f : AFiltros) {
        // Counting stops at 5001, which is enough to know that a set is larger than 5000 without
        // walking all of it. With sets of 12 and 3000 entries the first one drives; in an ordered
        // query whose smallest count is 5001 none does, and the filters are tested row by row.
        TComando c(ABanco, "SELECT count(*) FROM (SELECT 1 FROM valores WHERE colecao = ? "
                           "AND campo = ? AND valor = ? LIMIT 5001)");
        c.Texto(1, AConsulta.Colecao.Texto)
            .Texto(2, IndiceDoFiltro(*f))
            .Blob(3, ChaveOrdenavel(f->Valor));
        c.Passo();
        std::int64_t n = c.Inteiro(0);
        if (menor < 0 || n < menor) {
            menor = n;
            guia = f;
        }
    }
    if (!AConsulta.Ordem.empty() && menor > 5000)
        return nullptr;
    return guia;
}

// Whether the answer is sorted after a filter's index is read: the sort then carries ids, and
// only the documents that make the answer are read.
bool OrdenaDepois(const TConsultaDoc& AConsulta, const TFiltro* AGuia) {
    return AGuia && !AConsulta.Ordem.empty();
}

// The head of the statement: the rows of the answer (path, data, stamp), or only their ids.
std::string Selecao(const std::string& AId, bool ALinhas) {
    return ALinhas ? "SELECT d.caminho, d.dados, d.carimbo FROM " : "SELECT " + AId + " FROM ";
}

// Each document's row joined after the index walk that found it.
std::string JuntarDocumento(bool ALinhas) {
    // In SQLite a CROSS JOIN keeps the tables in the order written, so the index is walked first
    // and the document is looked up from it, never the other way round.
    return ALinhas ? " CROSS JOIN documentos d" : "";
}
std::string LigarDocumento(const std::string& AIndice, bool ALinhas) {
    return ALinhas ? " AND d.colecao = " + AIndice + ".colecao AND d.id = " + AIndice + ".id"
                   : "";
}

// The statement that lists the answer in order: its rows (ALinhas) or its ids.
TSql SqlDaConsulta(const TConsultaDoc& AConsulta, const TFiltrosDaConsulta& AFiltros,
                   const TFiltro* AGuia, bool ALinhas) {
    const std::string& colecao = AConsulta.Colecao.Texto;
    TSql sql;
    std::string id, valor;
    if (AConsulta.Ordem.empty()) {
        if (AGuia) {
            // With collection, field and value all fixed, the index gives its rows already sorted
            // by id, which is the order asked for.
            sql << Selecao("g.id", ALinhas) << "valores g" << JuntarDocumento(ALinhas)
                << " WHERE g.colecao = ? AND g.campo = ? AND g.valor = ?"
                << LigarDocumento("g", ALinhas);
            sql.TextoP(colecao);
            sql.TextoP(IndiceDoFiltro(*AGuia));
            sql.BlobP(ChaveOrdenavel(AGuia->Valor));
            id = "g.id";
        } else {
            sql << Selecao("d.id", ALinhas) << "documentos d WHERE d.colecao = ?";
            sql.TextoP(colecao);
            id = "d.id";
        }
    } else {
        sql << Selecao("o0.id", ALinhas);
        // The guide comes first in the join, so its small set is walked and the order value is
        // looked up for each of its ids. The rows then have to be sorted.
        if (AGuia)
            sql << "valores g CROSS JOIN ";
        sql << "valores o0";
        // Each order key is a further join on the same id, so a document that lacks any of the
        // order fields is left out of the answer.
        for (std::size_t k = 1; k < AConsulta.Ordem.size(); ++k)
            sql << " CROSS JOIN valores o" << std::to_string(k);
        sql << JuntarDocumento(ALinhas) << " WHERE o0.colecao = ? AND o0.campo = ?"
            << LigarDocumento("o0", ALinhas);
        sql.TextoP(colecao);
        sql.TextoP(CampoValor(AConsulta.Ordem[0]));
        if (AGuia) {
            sql << " AND g.colecao = ? AND g.campo = ? AND g.valor = ? AND o0.id = g.id";
            sql.TextoP(colecao);
            sql.TextoP(IndiceDoFiltro(*AGuia));
            sql.BlobP(ChaveOrdenavel(AGuia->Valor));
        }
        for (std::size_t k = 1; k < AConsulta.Ordem.size(); ++k) {
            std::string o = "o" + std::to_string(k);
            sql << " AND " << o << ".colecao = ? AND " << o << ".campo = ? AND " << o
                << ".id = o0.id";
            sql.TextoP(colecao);
            sql.TextoP(CampoValor(AConsulta.Ordem[k]));
        }
        id = "o0.id";
        valor = "o0.valor";
    }
    for (const TFiltro* f : AFiltros.Indexados) {
        // The guide's condition is already in the join; the remaining filters are tested for each
        // candidate by a lookup in the index.
        if (f == AGuia)
            continue;
        sql << " AND EXISTS(SELECT 1 FROM valores v WHERE v.colecao = ? AND v.campo = ? "
               "AND v.valor = ? AND v.id = "
            << id << ")";
        sql.TextoP(colecao);
        sql.TextoP(IndiceDoFiltro(*f));
        sql.BlobP(ChaveOrdenavel(f->Valor));
    }
    for (const TFiltro* f : AFiltros.PorNome) {
        if (!f->Valor.is_string()) {
            // Ids are texts, so an equality with any other kind of value can match nothing.
            sql << " AND 0";
            continue;
        }
        sql << " AND " << id << " = ?";
        sql.TextoP(f->Valor.get<std::string>());
    }
    Limitar(sql, AConsulta.Inicio, true, valor, id);
    Limitar(sql, AConsulta.Fim, false, valor, id);
    sql << " ORDER BY ";
    for (std::size_t k = 0; k < AConsulta.Ordem.size(); ++k)
        sql << "o" << std::to_string(k) << ".valor, ";
    // The id ends the order and is unique within the collection, so documents with equal values
    // come out in the same sequence each time, as paging needs.
    sql << id;
    if (AConsulta.Limite) {
        sql << " LIMIT ?";
        sql.InteiroP(*AConsulta.Limite);
    }
    return sql;
}

// Runs the statement and appends the entries of the documents it lists, projected when the
// query names fields: its rows as they come (ALinhas), or each id's row looked up.
void LerResposta(TBanco& ABanco, const TConsultaDoc& AConsulta, const TSql& ASql,
                 bool ALinhas, std::string& ASaida) {
    const std::vector<std::string>* campos = AConsulta.Campos ? &*AConsulta.Campos : nullptr;
    bool primeiro = true;
    auto entrada = [&](const TComando& ALinha) {
        if (!primeiro)
            ASaida += ',';
        primeiro = false;
        EntradaConsulta(ASaida, ALinha, campos);
        // Checked after each entry, so an oversized answer stops early instead of being built in
        // full.
        if (ASaida.size() > MaxResposta)
            RespostaGrande();
    };
    TComando c(ABanco, ASql.Texto);
    ASql.Ligar(c);
    if (ALinhas) {
        while (c.Passo())
            entrada(c);
        return;
    }
    std::vector<std::string> ids;
    while (c.Passo())
        ids.push_back(c.Texto(0));
    // By now the sort and the limit are done. With a limit of 20 over 3000 matches, only 20
    // documents are read here, in the order of the ids.
    for (const auto& i : ids) {
        TComando linha(ABanco, "SELECT caminho, dados, carimbo FROM documentos WHERE "
                               "colecao = ? AND id = ?");
        linha.Texto(1, AConsulta.Colecao.Texto).Texto(2, i);
        if (linha.Passo())
            entrada(linha);
    }
}

} // namespace

std::string TArmazem::Consultar(const TConsultaDoc& AConsulta, bool AIndexar) {
    const std::string& colecao = AConsulta.Colecao.Texto;
    // The program's own fields are indexed from every collection's first write.
    std::vector<std::string> campos = CamposDaConsulta(AConsulta);
    // What remains are the fields that may need an index made on demand. For the others the check
    // is skipped, and a collection without documents simply gives an empty list.
    std::erase_if(campos, [&](const std::string& c) { return DoPrograma(colecao, c); });

    std::string saida;
    auto responder = [&](TBanco& b) {
        // Assigned and not appended, so the text starts afresh wherever the answer is made.
        saida = "{\"docs\":[";
        const TFiltrosDaConsulta filtros(AConsulta);
        const TFiltro* guia = FiltroGuia(b, AConsulta, filtros.Indexados);
        const bool linhas = !OrdenaDepois(AConsulta, guia);
        LerResposta(b, AConsulta, SqlDaConsulta(AConsulta, filtros, guia, linhas), linhas, saida);
        saida += "]}";
    };
    bool faltou = false;
    // Tries with a read transaction first, which is enough once the indexes exist. The check and
    // the answer share it, so the indexes found are those the query uses.
    Ler([&](TBanco& b) {
        faltou = !Indexados(b, colecao, campos);
        if (!faltou)
            responder(b);
    });
    if (faltou) {
        // New indexes and the answer in one transaction: a query that fails leaves none.
        Escrever([&](TBanco& b) {
            // Both calls read the list of indexes again, since another request may have added some
            // after the read above ended.
            AutorizarIndices(b, colecao, campos, AIndexar);
            GarantirIndices(b, colecao, campos);
            responder(b);
        });
    }
    return saida;
}

// ---------------------------------------------------------------------------------------------
// Writes
// ---------------------------------------------------------------------------------------------

void TArmazem::Gravar(const TLoteDoc& ALote) {
    Escrever([&](TBanco& b) { Aplicar(b, ALote, AgoraMs()); });
}

// Expects the caller to have opened a write transaction on ABanco. The checks all run before the
// first write, and the writes are then applied in order, so a later one sees the effect of an
// earlier one on the same document.
void TArmazem::Aplicar(TBanco& ABanco, const TLoteDoc& ALote, std::int64_t AAgora) {
    for (const auto& v : ALote.Verificacoes) {
        TComando c(ABanco, "SELECT carimbo FROM documentos WHERE caminho = ?");
        c.Texto(1, v.Caminho.Texto);
        bool existe = c.Passo();
        // Three cases conflict: the document exists and none was expected, it is missing and a
        // stamp was given, or the stamps differ.
        if (existe != v.Carimbo.has_value() || (existe && c.Texto(0) != *v.Carimbo))
            throw ErroConflito();
    }
    // A batch with checks only ends here and leaves the counter unchanged.
    if (ALote.Escritas.empty())
        return;

    std::int64_t sequencia;
    {
        TComando c(ABanco, "SELECT valor FROM meta WHERE chave = 'sequencia'");
        if (!c.Passo())
            throw ErroInterno();
        sequencia = std::stoll(c.Texto(0));
    }
    const std::string agora = TextoUtc(AAgora);
    // Keeps the index fields of each collection for the length of the batch, so they are read once
    // however many documents it writes. References into a std::map stay valid when others are
    // inserted, so the lambda may return one.
    std::map<std::string, std::vector<std::string>> indexados;
    auto camposDe = [&](const std::string& AColecao) -> const std::vector<std::string>& {
        auto it = indexados.find(AColecao);
        if (it == indexados.end())
            it = indexados
                     .emplace(AColecao,
                              GarantirIndices(ABanco, AColecao, IndicesDoPrograma(AColecao)))
                     .first;
        return it->second;
    };

    for (const auto& e : ALote.Escritas) {
        const std::string colecao = e.Caminho.Colecao();
        const std::string& id = e.Caminho.Id();
        if (e.Tipo == TEscritaDoc::Excluir) {
            TComando(ABanco, "DELETE FROM documentos WHERE caminho = ?")
                .Texto(1, e.Caminho.Texto)
                .Executar();
            // Deleting a document that does not exist is no error; there are then no index entries
            // to clear.
            if (sqlite3_changes(ABanco.Bruto()) > 0)
                Indexar(ABanco, colecao, id, nullptr, camposDe(colecao), false);
            continue;
        }
        std::optional<TJson> atual;
        TJson novo;
        if (e.Tipo == TEscritaDoc::Substituir) {
            // A replacement needs the old document only to know whether it existed, and so whether
            // old index entries must be cleared.
            atual = Documento(ABanco, e.Caminho.Texto);
            novo = e.Dados;
            ResolverMarcadores(novo, agora);
        } else {
            atual = Documento(ABanco, e.Caminho.Texto);
            if (!atual && e.Tipo == TEscritaDoc::Alterar)
                throw ErroNaoEncontrado("Documento não encontrado: " + e.Caminho.Texto);
            // This is the limit that goes with the debit exception of ExigirEscrita: such a write
            // may change a document but not create one.
            if (!atual && e.SoExistente)
                throw ErroPermissao();
            // The merge works on the top level only: {"a": {"x": 1}} merged with {"a": {"y": 2}}
            // gives {"a": {"y": 2}}. Removing a field that is not there does nothing.
            novo = atual ? *atual : TJson::object();
            for (auto it = e.Dados.begin(); it != e.Dados.end(); ++it) {
                if (Marcador(it.value()) == TMarcador::Remover) {
                    novo.erase(it.key());
                    continue;
                }
                TJson valor = it.value();
                ResolverMarcadores(valor, agora);
                novo[it.key()] = std::move(valor);
            }
        }
        // The writes of a batch share the same time, and the counter tells them apart: one ends in
        // "#41" and the next in "#42". The checks of a later batch compare this text as a whole.
        std::string carimbo = agora + "#" + std::to_string(++sequencia);
        TComando(ABanco, "INSERT INTO documentos(caminho, tenant, colecao, id, dados, carimbo) "
                         "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(caminho) DO UPDATE SET "
                         "dados = excluded.dados, carimbo = excluded.carimbo")
            .Texto(1, e.Caminho.Texto)
            .Texto(2, e.Caminho.Tenant())
            .Texto(3, colecao)
            .Texto(4, id)
            .Texto(5, novo.dump())
            .Texto(6, carimbo)
            .Executar();
        Indexar(ABanco, colecao, id, &novo, camposDe(colecao), !atual.has_value());
    }
    // Saved once, after the last write and in the same transaction, so the counter and the stamps
    // that used it are confirmed together.
    TComando(ABanco, "UPDATE meta SET valor = ? WHERE chave = 'sequencia'")
        .Texto(1, std::to_string(sequencia))
        .Executar();
}

// ---------------------------------------------------------------------------------------------
// Storage objects
// ---------------------------------------------------------------------------------------------

std::string TArmazem::GuardarObjeto(TBanco& ABanco, const TCaminho& ACaminho,
                                    const std::string& ATipo, const std::string& ABytes) {
    // An object written again at the same path keeps its key, so a key handed out earlier leads to
    // the new content. Only a new path gets a random key, 64 hex digits long.
    std::string chave;
    {
        TComando c(ABanco, "SELECT chave FROM objetos WHERE caminho = ?");
        c.Texto(1, ACaminho.Texto);
        if (c.Passo())
            chave = c.Texto(0);
    }
    if (chave.empty())
        chave = AleatorioHex(32);
    TComando(ABanco, "INSERT INTO objetos(caminho, tenant, tipo, bytes, chave, carimbo) "
                     "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(caminho) DO UPDATE SET "
                     "tipo = excluded.tipo, bytes = excluded.bytes, carimbo = excluded.carimbo")
        .Texto(1, ACaminho.Texto)
        .Texto(2, ACaminho.Tenant())
        .Texto(3, ATipo)
        .Blob(4, ABytes)
        .Texto(5, chave)
        .Texto(6, TextoUtc(AgoraMs()))
        .Executar();
    return chave;
}

std::optional<std::string> TArmazem::ChaveDoObjeto(const std::string& ACaminho) {
    std::optional<std::string> r;
    Ler([&](TBanco& b) {
        TComando c(b, "SELECT chave FROM objetos WHERE caminho = ?");
        c.Texto(1, ACaminho);
        if (c.Passo())
            r = c.Texto(0);
    });
    return r;
}

// Loads the whole object into memory. InfoDoObjeto and TrechoDoObjeto serve a caller that wants it
// in pieces.
std::optional<TArmazem::TObjeto> TArmazem::ObjetoPorChave(const std::string& AChave) {
    std::optional<TObjeto> r;
    Ler([&](TBanco& b) {
        TComando c(b, "SELECT tipo, bytes FROM objetos WHERE chave = ?");
        c.Texto(1, AChave);
        if (c.Passo())
            r = TObjeto{c.Texto(0), c.Blob(1)};
    });
    return r;
}

namespace {

// Reads a piece of the object's bytes in place, without loading the whole value.
bool LerPedaco(TBanco& ABanco, std::int64_t ALinha, std::size_t AInicio, std::string& ASaida) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(ABanco.Bruto(), "main", "objetos", "bytes", ALinha, 0, &blob) !=
        SQLITE_OK) {
        // SQLite leaves the handle null when the open fails, and closing a null handle does
        // nothing.
        sqlite3_blob_close(blob);
        return false;
    }
    // The range is tested against the stored size before the read, so a piece that runs past the
    // end gives false and not a shorter text.
    bool ok = static_cast<std::size_t>(sqlite3_blob_bytes(blob)) >= AInicio + ASaida.size() &&
              sqlite3_blob_read(blob, ASaida.data(), static_cast<int>(ASaida.size()),
                                static_cast<int>(AInicio)) == SQLITE_OK;
    sqlite3_blob_close(blob);
    return ok;
}

} // namespace

// Gives type, stamp, size and the first bytes, at most 64, without reading the rest. The rowid is
// fetched because SQLite opens a blob by row and not by key. An unknown key, or a failed read of
// those bytes, gives an empty result.
std::optional<TArmazem::TInfoObjeto> TArmazem::InfoDoObjeto(const std::string& AChave) {
    std::optional<TInfoObjeto> r;
    Ler([&](TBanco& b) {
        TComando c(b, "SELECT rowid, tipo, carimbo, length(bytes) FROM objetos WHERE chave = ?");
        c.Texto(1, AChave);
        if (!c.Passo())
            return;
        TInfoObjeto info{c.Texto(1), c.Texto(2), {}, static_cast<std::size_t>(c.Inteiro(3))};
        info.Comeco.resize(std::min<std::size_t>(64, info.Tamanho));
        if (LerPedaco(b, c.Inteiro(0), 0, info.Comeco))
            r = std::move(info);
    });
    return r;
}

// Each piece is read in a transaction of its own, so the object may be replaced between two
// pieces. AInfo, taken from InfoDoObjeto before the first piece, ties them together: if the stamp
// or the size no longer matches, the result is empty, and pieces of two contents are not joined.
std::optional<std::string> TArmazem::TrechoDoObjeto(const std::string& AChave,
                                                    const TInfoObjeto& AInfo, std::size_t AInicio,
                                                    std::size_t ATamanho) {
    std::optional<std::string> r;
    Ler([&](TBanco& b) {
        TComando c(b, "SELECT rowid, carimbo, length(bytes) FROM objetos WHERE chave = ?");
        c.Texto(1, AChave);
        if (!c.Passo() || c.Texto(1) != AInfo.Carimbo ||
            static_cast<std::size_t>(c.Inteiro(2)) != AInfo.Tamanho)
            return;
        std::string pedaco(ATamanho, '\0');
        if (LerPedaco(b, c.Inteiro(0), AInicio, pedaco))
            r = std::move(pedaco);
    });
    return r;
}

} // namespace zuvi
