/*
 * Builds the list of documents the office can issue and turns a chosen one, plus a request, into a
 * prepared report. TCatalogo holds the documents; a TDocumento picks the template key and makes
 * the last changes to the loaded template. TEmissor fills three one-record data sets, scans the
 * template for fields they lack, completes these from the request's complements, then adjusts and
 * prepares. The data sets and the list of missing fields are shared state, refilled both by an
 * issue and by a query of missing fields.
 */
#include "documents/uDocumentos.h"

#include "report/uRelatorioLeitor.h"
#include "ui/uImagem.h"

#include <QRegularExpression>
#include <QtDebug>

#include <stdexcept>

namespace {

// Turns a built-in resource name into a repository key, so "RECIBO" becomes "padrao\RECIBO". The
// prefix is what TModeloEditavel later tests to tell the program's templates from the entity's.
QString Padrao(const QString& ANome) {
    return TRepositorioModelos::PrefixoPadrao + ANome;
}

struct TRotulo {
    const char* Chave;
    const char* Rotulo;
};

// The known complement keys, their captions and which data set they complete.
constexpr TRotulo Rotulos[] = {
    {"motivoRecurso", "Motivo do recurso"},
    {"razaoRecurso", "Razões do recurso"},
    {"Titulozona", "Zona do título de eleitor"},
    {"TituloSeccao", "Seção do título de eleitor"},
    {"RG", "RG do presidente, com órgão emissor"},
    {"VIGENCIA", "Período do defeso (ex.: 1 de novembro de 2026 a 31 de outubro de 2027)"},
};

// B is read as Latin-1, which suits the plain ASCII keys used here; an accented key in UTF-8 would
// not match.
bool Igual(const QString& A, const char* B) {
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

const QString ProximoVencimento = QStringLiteral("Próximo Vencimento");

} // namespace

// --- Requirements, templates, complements -----------------------------------------------------

TModeloEditavel::TModeloEditavel(QString AChave, QString ATitulo)
    : Chave(std::move(AChave)), Titulo(std::move(ATitulo)),
      DoPrograma(TRepositorioModelos::DoPrograma(Chave)) {}

// Appends without looking for an earlier pair, so a redefined field stays in Itens() twice. Valor
// depends on this order to find the newest one.
void TComplementos::Definir(const QString& ACampo, const QString& AValor) {
    FItens.append({ACampo, AValor});
}

// Both pairs are added even when empty, and an empty one hides a value defined earlier for the
// same field.
void TComplementos::Definir(const TRecurso& ARecurso) {
    Definir(QStringLiteral("motivoRecurso"), ARecurso.Motivo);
    Definir(QStringLiteral("razaoRecurso"), ARecurso.Razoes);
}

// Walks from the end so that the newest pair wins: after Definir("RG", "1") and Definir("rg",
// "2"), Valor("Rg") gives "2". An empty result may mean either no pair or a pair with an empty
// value; Tratar reports both as missing.
QString TComplementos::Valor(const QString& ACampo) const {
    for (qsizetype i = FItens.size() - 1; i >= 0; --i)
        if (FItens[i].first.compare(ACampo, Qt::CaseInsensitive) == 0)
            return FItens[i].second;
    return {};
}

// Copies repeated pairs too, in their order, so Valor on the copy gives the same answer as on the
// original for these keys.
TComplementos TComplementos::DaEntidade() const {
    TComplementos entidade;
    for (const auto& [campo, valor] : FItens)
        if (ComplementoDaEntidade(campo))
            entidade.Definir(campo, valor);
    return entidade;
}

// The captions are UTF-8 literals with accents, hence fromUtf8. An unknown field is shown under
// its own name, so a template may use fields this table has never heard of.
QString RotuloDoComplemento(const QString& ANome) {
    for (const TRotulo& r : Rotulos)
        if (Igual(ANome, r.Chave))
            return QString::fromUtf8(r.Rotulo);
    return ANome;
}

bool ComplementoLongo(const QString& ANome) {
    return Igual(ANome, "motivoRecurso") || Igual(ANome, "razaoRecurso");
}

// The RG meant here is the one read from the entity's data set. The member's RG is defined by
// PreencherSocio and so is not looked up in the complements.
bool ComplementoDaEntidade(const QString& ANome) {
    return Igual(ANome, "VIGENCIA") || Igual(ANome, "RG");
}

TPedido TPedido::Exemplo(const TEntidade& AEntidade) {
    // Read once, so that the document's date, the receipt's date and the paid month agree even if
    // midnight passes while the request is being built.
    const TDate hoje = QDate::currentDate();
    TPedido pedido;
    pedido.Entidade = AEntidade;
    pedido.Data = hoje;
    // Makes ChavePara of a declaration pick the signed template; to show the other one, its key
    // has to be given to Preparar directly.
    pedido.SabeAssinar = true;
    TSocio& s = pedido.Socio;
    s.Nome = QStringLiteral("SÓCIO DE EXEMPLO DA SILVA");
    s.Cpf = QStringLiteral("000.000.000-00");
    s.Rg = QStringLiteral("0000000");
    s.OrgaoRg = QStringLiteral("SSP");
    s.DataRg = QStringLiteral("01/01/2000");
    s.Matricula = QStringLiteral("0000");
    s.DataMatricula = QStringLiteral("01/01/2010");
    s.Nascimento = QStringLiteral("01/01/1980");
    s.EstadoCivil = QStringLiteral("Casado(a)");
    s.Nacionalidade = QStringLiteral("Brasileiro(a)");
    s.Naturalidade = AEntidade.Cidade;
    s.Cidade = AEntidade.Cidade;
    s.Uf = AEntidade.Uf;
    s.Pai = QStringLiteral("PAI DE EXEMPLO");
    s.Mae = QStringLiteral("MÃE DE EXEMPLO");
    s.Endereco = QStringLiteral("Rua de Exemplo");
    s.Numero = QStringLiteral("00");
    s.Bairro = QStringLiteral("Centro");
    s.Cep = QStringLiteral("00000-000");
    s.Rgp = QStringLiteral("00000000");
    s.Nit = QStringLiteral("000.00000.00-0");
    TRecibo& r = pedido.Recibo;
    r.Numero = QStringLiteral("0");
    r.Data = hoje;
    r.Valor = Currency::DeReais(10);
    r.FormaPagamento = QStringLiteral("Dinheiro");
    r.Meses = {Referencia(hoje.year(), hoje.month())};
    pedido.Testemunhas[0].Nome = QStringLiteral("TESTEMUNHA DE EXEMPLO 1");
    pedido.Testemunhas[1].Nome = QStringLiteral("TESTEMUNHA DE EXEMPLO 2");
    return pedido;
}

// --- Documents -----------------------------------------------------------------------------------

void DefinirMemo(TRelatorio& ARelatorio, const QString& ANome, const QString& ATexto) {
    if (TMemo* memo = ARelatorio.Memo(ANome)) {
        memo->Expressoes = false; // brackets typed by the user print as they are
        // The binding goes too, leaving the given text as the memo's one source of content.
        memo->Campo.clear();
        memo->Texto = ATexto;
    }
}

void PorImagem(TRelatorio& ARelatorio, const QString& ANome, const QByteArray& AImagem) {
    TFigura* figura = ARelatorio.Figura(ANome);
    if (figura && figura->Campo.isEmpty() && figura->Vazia() && !AImagem.isEmpty())
        figura->Carregar(AImagem);
}

TDocumento::TDocumento(QString ATitulo, QString ADescricao)
    : FTitulo(std::move(ATitulo)), FDescricao(std::move(ADescricao)) {}

// Works by object name and runs whatever the document asks for, since a template without these
// objects is simply left alone. Names count from 1 and the array from 0, so Testemunhas[0] fills
// txtNomeTest1, txtRGtest1 and txtCPFtest1. Without witnesses in the request the memos become
// empty, which also removes any sample text the template holds there.
void TDocumento::Ajustar(TRelatorio& ARelatorio, const TPedido& APedido) const {
    for (int i = 0; i < 2; ++i) {
        const TTestemunha& t = APedido.Testemunhas[size_t(i)];
        const QString n = QString::number(i + 1);
        DefinirMemo(ARelatorio, QStringLiteral("txtNomeTest") + n, t.Nome);
        DefinirMemo(ARelatorio, QStringLiteral("txtRGtest") + n, t.Rg);
        DefinirMemo(ARelatorio, QStringLiteral("txtCPFtest") + n, MascararCpf(t.Cpf));
    }
    PorImagem(ARelatorio, QStringLiteral("Foto"), TImagem::ParaPng(APedido.Socio.Foto));
    PorImagem(ARelatorio, QStringLiteral("Logo"), TImagem::ParaPng(APedido.Entidade.Logo));
}

TDeclaracao::TDeclaracao(QString ATitulo, QString ADescricao, const QString& AAssinado,
                         const QString& AARogo)
    : TDocumento(std::move(ATitulo), std::move(ADescricao)), FAssinado(Padrao(AAssinado)),
      FARogo(Padrao(AARogo)) {}

// Exactly one of the two templates is used per issue, whereas Modelos lists both, so that either
// can be reached from the templates page.
QString TDeclaracao::ChavePara(const TPedido& APedido) const {
    return APedido.SabeAssinar ? FAssinado : FARogo;
}

QList<TModeloEditavel> TDeclaracao::Modelos() const {
    return {TModeloEditavel(FAssinado, Titulo() + QStringLiteral(" (assinada)")),
            TModeloEditavel(FARogo, Titulo() + QStringLiteral(" (com testemunhas)"))};
}

QString TProcuracao::ChavePara(const TPedido&) const {
    return Padrao(QStringLiteral("PROCURACAO"));
}

QList<TModeloEditavel> TProcuracao::Modelos() const {
    return {TModeloEditavel(Padrao(QStringLiteral("PROCURACAO")), Titulo())};
}

QString TReciboPagamento::ChavePara(const TPedido&) const {
    return Padrao(QStringLiteral("RECIBO"));
}

// Replaces the base adjustment without calling it, so witness memos and the "Foto" and "Logo"
// pictures are not handled for the built-in receipt. An empty Taxa leaves the due date memos as
// they are.
void TReciboPagamento::Ajustar(TRelatorio& ARelatorio, const TPedido& APedido) const {
    if (!APedido.Recibo.Taxa.isEmpty())
        for (TObjetoRelatorio* objeto : ARelatorio.Objetos())
            if (objeto->Tipo() == TTipoObjeto::Memo) {
                // The cast relies on the Tipo() test just above; an object of another type must
                // not reach it.
                auto* memo = static_cast<TMemo*>(objeto);
                // Trimming lets a memo that starts with blanks or a line break match as well. The
                // text is compared as the template has it, before expressions are evaluated, so
                // "Próximo Vencimento: " followed by a field reference is caught.
                if (memo->Texto.trimmed().startsWith(ProximoVencimento, Qt::CaseInsensitive)) {
                    memo->Texto.clear();
                    memo->Campo.clear();
                }
            }
    const QByteArray logo = TImagem::ParaPng(APedido.Entidade.Logo);
    PorImagem(ARelatorio, QStringLiteral("Picture1"), logo);
    PorImagem(ARelatorio, QStringLiteral("Picture2"), logo);
}

QList<TModeloEditavel> TReciboPagamento::Modelos() const {
    return {TModeloEditavel(Padrao(QStringLiteral("RECIBO")), Titulo())};
}

// Decides the requirements once, from marks in the template's raw text. One that mentions
// frxDB_Recibo asks for a payment, which moves it to the mdMensalidades module and makes Preparar
// use the payment's date. One with txtNomeTest1 asks for witnesses, whose memos the inherited
// Ajustar fills. A template can carry both marks.
TDocumentoProprio::TDocumentoProprio(const QString& AChave, const QString& AConteudo)
    : TDocumento(AChave, QStringLiteral("Modelo da entidade")) {
    if (AConteudo.contains(ConjuntoRecibo, Qt::CaseInsensitive))
        FExige |= TExigencia::exRecibo;
    if (AConteudo.contains(QLatin1String("txtNomeTest1"), Qt::CaseInsensitive))
        FExige |= TExigencia::exTestemunhas;
}

// The title of an entity template is its repository key, so the two cannot be changed separately.
QString TDocumentoProprio::ChavePara(const TPedido&) const {
    return Titulo();
}

TModulo TDocumentoProprio::Modulo() const {
    return FExige.testFlag(TExigencia::exRecibo) ? TModulo::mdMensalidades : TModulo::mdDocumentos;
}

QList<TModeloEditavel> TDocumentoProprio::Modelos() const {
    return {TModeloEditavel(Titulo(), Titulo())};
}

// --- Catalogue -----------------------------------------------------------------------------------

TCatalogo::TCatalogo(std::shared_ptr<TRepositorioModelos> ARepositorio)
    : FRepositorio(std::move(ARepositorio)) {
    Recarregar();
}

// Collects the new list in local variables and replaces the members at the end, so an exception
// that escapes halfway leaves the former list and notes in place. The built-in documents go in
// first, which Indice relies on when titles repeat.
void TCatalogo::Recarregar() {
    std::vector<std::shared_ptr<TDocumento>> itens;
    itens.push_back(std::make_shared<TDeclaracao>(
        QStringLiteral("Filiação"), QStringLiteral("Declaração de filiado"),
        QStringLiteral("FILIACAO"), QStringLiteral("FILIACAO_ROGO")));
    itens.push_back(std::make_shared<TDeclaracao>(
        QStringLiteral("Residência"), QStringLiteral("Declaração de endereço"),
        QStringLiteral("RESIDENCIA"), QStringLiteral("RESIDENCIA_ROGO")));
    itens.push_back(std::make_shared<TReciboPagamento>(QStringLiteral("Recibo"),
                                                       QStringLiteral("Pagamento registrado")));
    itens.push_back(std::make_shared<TProcuracao>(
        QStringLiteral("Procuração"),
        QStringLiteral("Procuração particular para o seguro-defeso")));
    QStringList notas;
    for (const QString& chave : FRepositorio->Proprios()) {
        // The try is inside the loop so that one bad template costs only its own entry; the loop
        // goes on with the next key.
        try {
            const QByteArray bytes = FRepositorio->Bytes(chave);
            LerModeloRelatorio(bytes); // a template the engine cannot read is not offered
            itens.push_back(std::make_shared<TDocumentoProprio>(chave, QString::fromUtf8(bytes)));
        } catch (const EErro& erro) {
            notas << QStringLiteral("O modelo \"%1\" ficou fora da lista: %2")
                         .arg(chave, erro.Mensagem());
            qWarning().noquote() << notas.constLast();
        }
    }
    FItens = std::move(itens);
    FNotas = notas;
}

// The range is tested while the index is still signed. The -1 that Indice returns for an unknown
// title therefore raises here and does not turn into a huge size_t.
std::shared_ptr<TDocumento> TCatalogo::Item(int AIndice) const {
    if (AIndice < 0 || AIndice >= Quantidade())
        throw std::out_of_range("TCatalogo::Item: index out of range");
    return FItens[size_t(AIndice)];
}

// Looks for the class and not the title, so the caption is free to change. An entity template that
// asks for a payment is a TDocumentoProprio and is passed over.
std::shared_ptr<TDocumento> TCatalogo::Recibo() const {
    for (const auto& item : FItens)
        if (std::dynamic_pointer_cast<TReciboPagamento>(item))
            return item;
    return nullptr;
}

// The results are positions in the current list. Recarregar can shift them, so they have to be
// asked for again after a reload.
QList<int> TCatalogo::Visiveis(const std::function<bool(TModulo)>& ALibera) const {
    QList<int> visiveis;
    for (size_t i = 0; i < FItens.size(); ++i)
        if (ALibera(FItens[i]->Modulo()))
            visiveis << int(i);
    return visiveis;
}

// Compares the title exactly, case included, and returns the first match. An entity template named
// "Recibo" would thus give way to the built-in document of that title.
int TCatalogo::Indice(const QString& ATitulo) const {
    for (size_t i = 0; i < FItens.size(); ++i)
        if (FItens[i]->Titulo() == ATitulo)
            return int(i);
    return -1;
}

// --- Data sets -----------------------------------------------------------------------------------

TFonteDados::TFonteDados(QString ANome) : FNome(std::move(ANome)) {}

void TFonteDados::Incluir(const QString& ACampo) {
    // Tem looks in the value maps, not in FCampos, so this has to run before the insert. In the
    // opposite order the field would already seem present and its name would never be listed. The
    // spelling of the first definition is the one kept.
    if (!Tem(ACampo))
        FCampos << ACampo;
}

TFonteDados& TFonteDados::Definir(const QString& ACampo, const QString& AValor) {
    Incluir(ACampo);
    FValores.insert(ACampo.toUpper(), AValor);
    return *this;
}

TFonteDados& TFonteDados::DefinirImagem(const QString& ACampo, const QByteArray& AImagem) {
    Incluir(ACampo);
    FImagens.insert(ACampo.toUpper(), AImagem);
    return *this;
}

bool TFonteDados::Tem(const QString& ACampo) const {
    const QString chave = ACampo.toUpper();
    return FValores.contains(chave) || FImagens.contains(chave);
}

void TFonteDados::Limpar() {
    FCampos.clear();
    FValores.clear();
    FImagens.clear();
}

// Record 0 is the single record; another index gives an empty text, as does an unknown field.
QString TFonteDados::Texto(int ARegistro, const QString& ACampo) const {
    return ARegistro == 0 ? FValores.value(ACampo.toUpper()) : QString();
}

bool TFonteDados::EhFigura(const QString& ACampo) const {
    return FImagens.contains(ACampo.toUpper());
}

QByteArray TFonteDados::Figura(int ARegistro, const QString& ACampo) const {
    return ARegistro == 0 ? FImagens.value(ACampo.toUpper()) : QByteArray();
}

// --- Issuer --------------------------------------------------------------------------------------

namespace {

// Fields are defined even when the member's data is blank, so an empty Apelido prints as nothing
// and is not reported as missing. Some data goes under two names, such as OrgaoRg as OrgaoEmissor
// and RGEmissor, and a template may use either. The age is computed for AData, the document's
// date, and not for today.
void PreencherSocio(TFonteDados& F, const TSocio& S, const TDate& AData) {
    const QByteArray foto = TImagem::ParaPng(S.Foto);
    F.Definir(QStringLiteral("Nome"), S.Nome)
        .Definir(QStringLiteral("Apelido"), S.Apelido)
        .Definir(QStringLiteral("CPF"), S.Cpf)
        .Definir(QStringLiteral("RG"), S.Rg)
        .Definir(QStringLiteral("OrgaoEmissor"), S.OrgaoRg)
        .Definir(QStringLiteral("RGExpedicao"), S.DataRg)
        .Definir(QStringLiteral("Matricula"), S.Matricula)
        .Definir(QStringLiteral("DatadeMatricula"), S.DataMatricula)
        .Definir(QStringLiteral("Nascimento"), S.Nascimento)
        .Definir(QStringLiteral("Sexo"), S.Sexo)
        .Definir(QStringLiteral("EstadoCivil"), S.EstadoCivil)
        .Definir(QStringLiteral("Naturalidade"), S.Naturalidade)
        .Definir(QStringLiteral("NACIONALIDADE"), S.Nacionalidade)
        .Definir(QStringLiteral("Pai"), S.Pai)
        .Definir(QStringLiteral("Mae"), S.Mae)
        .Definir(QStringLiteral("Conjuge"), S.Conjuge)
        .Definir(QStringLiteral("CEP"), S.Cep)
        .Definir(QStringLiteral("Endereco"), S.Endereco)
        .Definir(QStringLiteral("Numero"), S.Numero)
        .Definir(QStringLiteral("Complemento"), S.Complemento)
        .Definir(QStringLiteral("Bairro"), S.Bairro)
        .Definir(QStringLiteral("Cidade"), S.Cidade)
        .Definir(QStringLiteral("UF"), S.Uf)
        .Definir(QStringLiteral("Celular"), S.Celular)
        .Definir(QStringLiteral("Telefone"), S.Telefone)
        .Definir(QStringLiteral("Email"), S.Email)
        .Definir(QStringLiteral("RGP"), S.Rgp)
        .Definir(QStringLiteral("RGPData"), S.DataRgp)
        .Definir(QStringLiteral("NIT"), S.Nit)
        .Definir(QStringLiteral("PIS"), S.Pis)
        .Definir(QStringLiteral("CAEPF"), S.Caepf)
        .Definir(QStringLiteral("CEI"), S.Cei)
        .Definir(QStringLiteral("Titulo"), S.Titulo)
        .Definir(QStringLiteral("RGEmissor"), S.OrgaoRg)
        .Definir(QStringLiteral("Expedicao"), S.DataRg)
        .Definir(QStringLiteral("UFdeEmissaoRG"), S.UfRg)
        .Definir(QStringLiteral("CTPS"), S.Ctps)
        .Definir(QStringLiteral("CTPSserie"), S.SerieCtps)
        .Definir(QStringLiteral("Filhos"), S.Filhos)
        .Definir(QStringLiteral("Obs"), S.Observacao)
        .Definir(QStringLiteral("Idade"), S.Idade(AData))
        .Definir(QStringLiteral("status"), S.Situacao)
        .Definir(QStringLiteral("ID"), S.Matricula)
        .Definir(QStringLiteral("Feminino"), S.MarcaSexo(QLatin1Char('F')))
        .Definir(QStringLiteral("Masculino"), S.MarcaSexo(QLatin1Char('M')))
        .DefinirImagem(QStringLiteral("Foto"), foto)
        .DefinirImagem(QStringLiteral("FotoFicha"), foto);
}

// Names are separate in each data set: CPF here is the president's, while in the member's set it
// is the member's. RG and VIGENCIA are not defined here, which is why a template using them gets
// them from the complements. FRENTE is defined as empty, so it is not reported as missing.
void PreencherEntidade(TFonteDados& F, const TEntidade& E, const TDate& AData) {
    F.Definir(QStringLiteral("NOMEFANTASIA"), E.Nome)
        .Definir(QStringLiteral("CNPJ"), E.Cnpj)
        .Definir(QStringLiteral("REPRESENTANTE"), E.Presidente)
        .Definir(QStringLiteral("CPF"), E.CpfPresidente)
        .Definir(QStringLiteral("ESTADOCIVIL"), E.EstadoCivil)
        .Definir(QStringLiteral("CEP"), E.Cep)
        .Definir(QStringLiteral("ENDERECOENTIDADE"), E.Endereco)
        .Definir(QStringLiteral("BAIRROENTIDADE"), E.Bairro)
        .Definir(QStringLiteral("CIDADE"), E.Cidade)
        .Definir(QStringLiteral("UF"), E.Uf)
        .Definir(QStringLiteral("CONTATOENTIDADE"), E.Fone)
        .Definir(QStringLiteral("EMAIL"), E.Email)
        .Definir(QStringLiteral("DATAEXTENSO"), DataPorExtenso(AData))
        .Definir(QStringLiteral("DATAREGISTRO"), ExibirData(AData))
        .Definir(QStringLiteral("BACIAHIDROGRAFICA"), E.Bacia)
        .Definir(QStringLiteral("ESPECIECAP"), E.Especies)
        .Definir(QStringLiteral("AINICIO"), E.InicioDefeso)
        .Definir(QStringLiteral("ATERMINO"), E.FimDefeso)
        .Definir(QStringLiteral("INI"), E.Norma)
        .Definir(QStringLiteral("DATAINI"), E.Publicacao)
        .Definir(QStringLiteral("FRENTE"), QString())
        .DefinirImagem(QStringLiteral("LOGO"), TImagem::ParaPng(E.Logo));
}

// Runs for documents without a payment too, with whatever the request's receipt holds. These
// fields therefore count as defined in any template. Name and CPF come from the member, not from
// the receipt.
void PreencherRecibo(TFonteDados& F, const TRecibo& R, const TSocio& S) {
    F.Definir(QStringLiteral("Codigo"), R.Numero)
        .Definir(QStringLiteral("Nome"), S.Nome)
        .Definir(QStringLiteral("CPF"), S.Cpf)
        .Definir(QStringLiteral("Valor"), FormatarValor(R.Valor))
        .Definir(QStringLiteral("ValorExtenso"), ValorPorExtenso(R.Valor))
        .Definir(QStringLiteral("doc"), R.FormaPagamento)
        .Definir(QStringLiteral("descricao"), R.Descricao())
        .Definir(QStringLiteral("DataLimite"), R.ProximoVencimento)
        .Definir(QStringLiteral("data"), ExibirData(R.Data));
}

// A field reference as the engine evaluates it: data set, dot, quoted or bare field name.
const QRegularExpression& ReferenciaAvaliada() {
    // Compiled once and shared. A quoted name lands in group 2 and a bare one in group 3:
    // frxDBdsSocios."Nome" fills the former, frxDBdsSocios.Nome the latter. Blanks are accepted
    // around the dot.
    static const QRegularExpression r(
        QStringLiteral(
            R"re((frxDBdsSocios|frxDBParametros|frxDB_Recibo)\s*\.\s*(?:"([^"]*)"|([\p{L}\p{N}_]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    return r;
}

} // namespace

TEmissor::TEmissor(std::shared_ptr<TRepositorioModelos> ARepositorio)
    : FRepositorio(std::move(ARepositorio)), FSocio(std::make_shared<TFonteDados>(ConjuntoSocio)),
      FEntidade(std::make_shared<TFonteDados>(ConjuntoEntidade)),
      FRecibo(std::make_shared<TFonteDados>(ConjuntoRecibo)) {
    // The report and the issuer share these objects. PreencherFontes clears and refills them in
    // place; replacing one with a new object would leave the report reading the old one.
    FRelatorio.AdicionarConjunto(FSocio);
    FRelatorio.AdicionarConjunto(FEntidade);
    FRelatorio.AdicionarConjunto(FRecibo);
}

// Inserts in order while ignoring case, and returns early on a repeated name. With CEI and RG
// listed, Nit passes CEI, stops at RG and goes in between them; "rg" is dropped.
void TEmissor::Faltou(const QString& ACampo) {
    qsizetype i = 0;
    while (i < FFaltantes.size()) {
        const int c = FFaltantes[i].compare(ACampo, Qt::CaseInsensitive);
        if (c == 0)
            return;
        if (c > 0)
            break;
        ++i;
    }
    FFaltantes.insert(i, ACampo);
}

// Handles one field reference. The value is defined even when empty, so a second reference to the
// same field stops at Tem and is not looked up again. A field reaches Faltantes only if no data
// set defined it and the complements gave nothing.
void TEmissor::Tratar(const QString& AConjunto, const QString& ACampo,
                      const TComplementos& AComplementos) {
    const QString campo = ACampo.trimmed();
    if (campo.isEmpty())
        return;
    // A name that is neither the member's nor the entity's set falls to the receipt, so callers
    // must pass one of the three known names.
    TFonteDados& fonte = AConjunto.compare(ConjuntoSocio, Qt::CaseInsensitive) == 0 ? *FSocio
                         : AConjunto.compare(ConjuntoEntidade, Qt::CaseInsensitive) == 0
                             ? *FEntidade
                             : *FRecibo;
    if (fonte.Tem(campo))
        return;
    const QString valor = AComplementos.Valor(campo);
    fonte.Definir(campo, valor);
    if (valor.isEmpty())
        Faltou(campo);
}

// Scans the template as text, before it is loaded, so it works on one the engine rejects. For
// example, frxDBParametros.&#34;VIGENCIA&#34; yields the set frxDBParametros and the field
// VIGENCIA.
void TEmissor::VarrerModelo(const QString& ATexto, const TComplementos& AComplementos) {
    static const QRegularExpression rico(
        QStringLiteral(R"re(PropData="(085269636845646974[0-9A-F]+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression referencia(
        QStringLiteral(
            R"re((frxDBdsSocios|frxDBParametros|frxDB_Recibo)\.(?:&#34;|&quot;|")([^&"]+)(?:&#34;|&quot;|"))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ligado(
        QStringLiteral(
            R"re(DataField="([^"]+)"(?: DataSet="[^"]*")? DataSetName="(frxDBdsSocios|frxDBParametros|frxDB_Recibo)")re"),
        QRegularExpression::CaseInsensitiveOption);

    // Rich text objects keep their text as hexadecimal property data: decoded, the field
    // references inside them can be seen.
    QString busca = ATexto;
    for (auto m = rico.globalMatch(ATexto); m.hasNext();) {
        // An odd number of digits does not make whole bytes, so such a match is skipped. Latin-1
        // gives one character per byte, which keeps the conversion from failing on arbitrary data.
        const QString hex = m.next().captured(1);
        if (hex.size() % 2 == 0)
            busca += QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()));
    }
    for (auto m = referencia.globalMatch(busca); m.hasNext();) {
        const auto achado = m.next();
        // A reference split by rich-text formatting shows RTF syntax here; the loaded
        // object's text, scanned later, has it whole.
        const QString campo = achado.captured(2);
        if (!campo.contains(QLatin1Char('\\')) && !campo.contains(QLatin1Char('{')) &&
            !campo.contains(QLatin1Char('}')))
            Tratar(achado.captured(1), campo, AComplementos);
    }
    for (auto m = ligado.globalMatch(ATexto); m.hasNext();) {
        const auto achado = m.next();
        // Here the field is captured before the data set, so the groups are passed in reverse
        // order.
        Tratar(achado.captured(2), achado.captured(1), AComplementos);
    }
}

// Second pass, over the loaded objects, for references the text scan could not see whole. Fields
// already treated are harmless here, since Tratar leaves a defined field as it is.
void TEmissor::VarrerObjetos(const TRelatorio& ARelatorio, const TComplementos& AComplementos) {
    // Needed before Tratar because a bound object may name some other data set, and Tratar would
    // put its field in the receipt's.
    auto conhecido = [](const QString& AConjunto) {
        return AConjunto.compare(ConjuntoSocio, Qt::CaseInsensitive) == 0 ||
               AConjunto.compare(ConjuntoEntidade, Qt::CaseInsensitive) == 0 ||
               AConjunto.compare(ConjuntoRecibo, Qt::CaseInsensitive) == 0;
    };
    auto expressoes = [&](const QString& ATexto) {
        for (auto m = ReferenciaAvaliada().globalMatch(ATexto); m.hasNext();) {
            const auto achado = m.next();
            const QString campo = achado.hasCaptured(2) ? achado.captured(2) : achado.captured(3);
            Tratar(achado.captured(1), campo, AComplementos);
        }
    };
    for (const TObjetoRelatorio* objeto : ARelatorio.Objetos()) {
        switch (objeto->Tipo()) {
        case TTipoObjeto::Memo: {
            const auto* memo = static_cast<const TMemo*>(objeto);
            // A bound memo is judged by its field alone; its text is scanned only when there is no
            // binding and expressions are on.
            if (!memo->Campo.isEmpty()) {
                if (conhecido(memo->Conjunto))
                    Tratar(memo->Conjunto, memo->Campo, AComplementos);
            } else if (memo->Expressoes) {
                expressoes(memo->Texto);
            }
            break;
        }
        case TTipoObjeto::TextoRico: {
            const auto* rico = static_cast<const TTextoRico*>(objeto);
            if (rico->Expressoes)
                for (const TParagrafoTexto& paragrafo : rico->Paragrafos)
                    expressoes(paragrafo.TextoSimples());
            break;
        }
        case TTipoObjeto::Figura: {
            const auto* figura = static_cast<const TFigura*>(objeto);
            if (!figura->Campo.isEmpty() && conhecido(figura->Conjunto))
                Tratar(figura->Conjunto, figura->Campo, AComplementos);
            break;
        }
        default:
            break;
        }
    }
}

QString TEmissor::PreencherFontes(const QString& AChave, const TPedido& APedido,
                                  TRelatorio& ARelatorio) {
    // Clearing comes first because Tratar adds fields to the data sets. A complement left from the
    // previous member would count as defined, so it would print again and hide a missing value.
    FFaltantes.clear();
    FSocio->Limpar();
    FEntidade->Limpar();
    FRecibo->Limpar();
    // The data sets must be full before the scans, or fields the register does hold would be taken
    // from the complements or listed as missing.
    PreencherSocio(*FSocio, APedido.Socio, APedido.Data);
    PreencherEntidade(*FEntidade, APedido.Entidade, APedido.Data);
    PreencherRecibo(*FRecibo, APedido.Recibo, APedido.Socio);
    // One read: the text scanned is the text loaded.
    const QByteArray bytes = FRepositorio->Bytes(AChave);
    VarrerModelo(QString::fromUtf8(bytes), APedido.Complementos);
    try {
        ARelatorio.CarregarModelo(bytes);
    } catch (const ERelatorio& erro) {
        // Returned and not thrown, so that CamposSemDado can ignore it and keep the fields found
        // so far, while Preparar turns it into an EModelo.
        return erro.Mensagem();
    }
    VarrerObjetos(ARelatorio, APedido.Complementos);
    return {};
}

void TEmissor::Preparar(const TDocumento& ADocumento, const TPedido& APedido) {
    Preparar(ADocumento, ADocumento.ChavePara(APedido), APedido);
}

// The key may differ from what ChavePara would choose, while the document still decides the
// receipt rule, the title and the adjustments.
void TEmissor::Preparar(const TDocumento& ADocumento, const QString& AChave,
                        const TPedido& APedido) {
    // A copy, so the caller's request keeps its own date. The change has to come before the data
    // sets are filled, as the date feeds the age and the written-out date: a payment of 5 March
    // issued on 20 March is dated 5 March throughout.
    TPedido pedido = APedido;
    if (ADocumento.Exige().testFlag(TExigencia::exRecibo) && pedido.Recibo.Data.isValid())
        pedido.Data = pedido.Recibo.Data;
    FRelatorio.Limpar();
    const QString ilegivel = PreencherFontes(AChave, pedido, FRelatorio);
    if (!ilegivel.isEmpty()) // the report is left empty
        throw EModelo(QStringLiteral("Não foi possível montar o documento.\n") + ilegivel);
    FRelatorio.Impressora = QStringLiteral("Default");
    FRelatorio.Nome = ADocumento.Titulo();
    FRelatorio.Data = pedido.Data;
    // Has to follow loading, as it looks objects up by name, and precede FRelatorio.Preparar(),
    // which works from the adjusted template. Text written here is not scanned for field
    // references.
    ADocumento.Ajustar(FRelatorio, pedido);
    if (!FRelatorio.Preparar() || !FRelatorio.Erros().isEmpty()) {
        const QString erros = FRelatorio.Erros().join(QLatin1Char('\n'));
        FRelatorio.Limpar(); // nothing half-made is left to show
        throw EModelo(QStringLiteral("Não foi possível montar o documento.\n") + erros);
    }
}

// The request serves only to choose the template. Its complements are not consulted, so a field
// the user has already filled in is listed again.
QStringList TEmissor::ParaCompletar(const TDocumento& ADocumento, const TPedido& APedido) {
    return CamposSemDado(ADocumento.ChavePara(APedido));
}

QStringList TEmissor::CamposSemDado(const QString& AChave) {
    // A report of its own: the issuer's may still be on show. A template the engine cannot
    // read still lists what its text scan found; preparing it reports the reason.
    TRelatorio relatorio;
    // An empty request has no complements, so each field outside the data sets ends up in the
    // list. The report is only loaded and scanned, never prepared, and so needs no data sets
    // attached.
    PreencherFontes(AChave, TPedido{}, relatorio);
    return FFaltantes;
}
