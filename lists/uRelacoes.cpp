/*
 * Sorts members into named relations, each a yes-or-no test on a member summary plus an optional
 * order and a support line. The service reads the overdue charges first, then the member
 * documents, and joins both by member id into one compact list held by the cache. Listar and
 * Contar walk that list, rebuild each summary from its packed texts and ask the relation whether
 * it belongs. Folding is done when a summary is made, so the relations compare sex and RGP
 * situation with plain equality. Whoever adds a field has to carry it through Campos, ResumoDe and
 * both halves of TSocios.
 */
#include "lists/uRelacoes.h"

#include "backend/uConsulta.h"
#include "backend/uZuviApi.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const QString Espacos = QStringLiteral("   ");

// The literals passed here are plain ASCII. An empty A equals none of them, so a member without a
// situation is neither "falecido" nor "inadimplente".
bool IgualAscii(const QString& A, const char* B) {
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

// Digits without leading zeros; empty for zero or none.
QString Significativos(const QString& ADigitos) {
    // "007" stops at index 2 and gives "7"; "000" runs to the end and gives an empty text, so zero
    // has length 0 and sorts before every other number.
    qsizetype i = 0;
    while (i < ADigitos.size() && ADigitos[i] == QLatin1Char('0'))
        ++i;
    return ADigitos.mid(i);
}

} // namespace

// --- Reading members -------------------------------------------------------------------------

const QStringList& ChavesDeNascimento() {
    // Built once, on the first call. Campos takes the same list, so the keys asked of the query
    // and the keys read from the document cannot drift apart.
    static const QStringList chaves = {
        QStringLiteral("nascimento"), QStringLiteral("dataNascimento"),
        QStringLiteral("dataDeNascimento"), QStringLiteral("datadenascimento")};
    return chaves;
}

TDate NascimentoDoSocio(const TJson& ADados) {
    return LerData(JsonPrimeiroTexto(ADados, ChavesDeNascimento()));
}

int CompararMatriculas(const QString& A, const QString& B) {
    const QString da = SoDigitos(A), db = SoDigitos(B);
    // Exactly one side has digits here, and that side goes first. When neither has any, both tests
    // are skipped and the texts decide.
    if (da.isEmpty() != db.isEmpty())
        return da.isEmpty() ? 1 : -1;
    if (!da.isEmpty()) {
        // As digit strings: a longer number without leading zeros is the larger one.
        const QString sa = Significativos(da), sb = Significativos(db);
        // Comparing lengths first avoids converting to an integer that could overflow: "99" has
        // two digits and comes before "100" with three, though as text it would come after.
        if (sa.size() != sb.size())
            return sa.size() < sb.size() ? -1 : 1;
        // With equal lengths, character order is number order: "120" before "121".
        if (const int c = QString::compare(sa, sb); c != 0)
            return c;
    }
    // "007" and "7" are the same number, so the raw texts decide and "007" goes first. The result
    // is 0 for texts that differ only in case, so a sort that needs a fixed order has to add its
    // own last key.
    return QString::compare(A, B, Qt::CaseInsensitive);
}

// --- TRelacao --------------------------------------------------------------------------------

TRelacao::TRelacao(QString ATitulo, QString ADescricao, QString APalavras)
    : FTitulo(std::move(ATitulo)), FDescricao(std::move(ADescricao)),
      FPalavras(std::move(APalavras)) {}

// With no preference here, Listar falls through to the folded name and then the id.
int TRelacao::Compara(const TSocioResumo&, const TSocioResumo&) const {
    return 0;
}

QString TRelacao::Apoio(const TSocioResumo&, const TDate&) const {
    return {};
}

bool TRelacao::PorMes() const {
    return false;
}

// Liberadas checks this module for each relation. A relation built on other data overrides it, as
// the financial ones do.
TModulo TRelacao::Modulo() const {
    return TModulo::mdSocios;
}

QString TRelacao::Grupo() const {
    return QStringLiteral("Sócios");
}

bool TRelacao::Vivo(const TSocioResumo& ASocio) {
    return !IgualAscii(ASocio.Situacao, "falecido");
}

// Either sign is enough: a member marked "inadimplente" counts even when no overdue charge was
// found. When the session does not allow the fees module, Ler loads no debts and only the mark
// remains.
bool TRelacao::EmAtraso(const TSocioResumo& ASocio) {
    return ASocio.Vencido.Positivo() || IgualAscii(ASocio.Situacao, "inadimplente");
}

// --- TAniversariantes ------------------------------------------------------------------------

TAniversariantes::TAniversariantes()
    : TRelacao(QStringLiteral("Aniversariantes do mês"),
               QStringLiteral("Sócios por dia do aniversário"),
               QStringLiteral("aniversariantes aniversario aniversarios nascimento nascidos "
                              "parabens")) {}

// Only the month is compared, so the day and year of AMes play no part, and a birth on 29 February
// is listed under February in every year. An invalid AMes selects nobody.
bool TAniversariantes::Inclui(const TSocioResumo& ASocio, const TDate& AMes) const {
    return ASocio.Nascimento.isValid() && Vivo(ASocio) && AMes.isValid() &&
           ASocio.Nascimento.month() == AMes.month();
}

// Listar sorts only members that passed Inclui, so both dates are valid here. Days 3 and 17 give
// -14; only the sign matters to the caller.
int TAniversariantes::Compara(const TSocioResumo& A, const TSocioResumo& B) const {
    return A.Nascimento.day() - B.Nascimento.day();
}

QString TAniversariantes::Apoio(const TSocioResumo& ASocio, const TDate& AMes) const {
    QString apoio;
    // The age is the one reached in the year of AMes, not today's: born in 1990 and shown for 2025
    // gives "Faz 35 anos". A birth in that same year or later leaves the age out, and the line
    // holds just the phone.
    if (ASocio.Nascimento.isValid() && AMes.isValid() && ASocio.Nascimento.year() < AMes.year()) {
        const int anos = AMes.year() - ASocio.Nascimento.year();
        apoio = QStringLiteral("Faz %1 %2")
                    .arg(anos)
                    .arg(anos == 1 ? QStringLiteral("ano") : QStringLiteral("anos")) +
                Espacos;
    }
    return apoio + ASocio.Celular;
}

bool TAniversariantes::PorMes() const {
    return true;
}

// --- TAposentadoria --------------------------------------------------------------------------

TAposentadoria::TAposentadoria(QString ATitulo, QString APalavras, int AIdade, QStringList ASexos)
    : TRelacao(std::move(ATitulo), QStringLiteral("Sócios com %1 anos ou mais").arg(AIdade),
               std::move(APalavras)),
      FIdade(AIdade), FSexos(std::move(ASexos)) {}

// The match on sex is exact, which works because ResumoDe folds the text and the catalogue lists
// folded words. The cache keeps the birth date rather than the age, so the age is worked out anew
// on each call and a birthday counts without a new read.
bool TAposentadoria::Inclui(const TSocioResumo& ASocio, const TDate&) const {
    return Vivo(ASocio) && FSexos.contains(ASocio.Sexo) &&
           ASocio.Idade(QDate::currentDate()) >= FIdade;
}

QString TAposentadoria::Apoio(const TSocioResumo& ASocio, const TDate&) const {
    return QStringLiteral("%1 anos").arg(ASocio.Idade(QDate::currentDate())) + Espacos +
           ASocio.Celular;
}

// --- Financial relations ---------------------------------------------------------------------

TModulo TFinanceira::Modulo() const {
    // Financial relations need this module as well as the members module, which Liberadas demands
    // before anything else.
    return TModulo::mdMensalidades;
}

QString TFinanceira::Grupo() const {
    return QStringLiteral("Mensalidades");
}

TInadimplentes::TInadimplentes()
    : TFinanceira(QStringLiteral("Inadimplentes"), QStringLiteral("Sócios com mensalidade vencida"),
                  QStringLiteral("inadimplentes devedores devendo atrasados vencidas")) {}

bool TInadimplentes::Inclui(const TSocioResumo& ASocio, const TDate&) const {
    return EmAtraso(ASocio);
}

QString TInadimplentes::Apoio(const TSocioResumo& ASocio, const TDate&) const {
    // A member can be here through the mark alone, with no positive amount; the line then says so
    // instead of showing a zero value. Otherwise it joins the amount and the count of overdue
    // months, with "mês" for 1 and "meses" for other counts.
    const QString debito =
        !ASocio.Vencido.Positivo()
            ? QStringLiteral("Sem débito lançado")
            : QStringLiteral("%1, %2 %3")
                  .arg(FormatarValor(ASocio.Vencido))
                  .arg(ASocio.MesesVencidos)
                  .arg(ASocio.MesesVencidos == 1 ? QStringLiteral("mês") : QStringLiteral("meses"));
    return debito + Espacos + ASocio.Celular;
}

TAdimplentes::TAdimplentes()
    : TFinanceira(QStringLiteral("Adimplentes"),
                  QStringLiteral("Sócios ativos sem mensalidade vencida"),
                  QStringLiteral("adimplentes quites regular")) {}

// An empty situation is taken as active. The EmAtraso test keeps this relation and TInadimplentes
// from sharing a member, but together they do not cover everyone: a "suspenso" member without debt
// is in neither.
bool TAdimplentes::Inclui(const TSocioResumo& ASocio, const TDate&) const {
    return (ASocio.Situacao.isEmpty() || IgualAscii(ASocio.Situacao, "ativo")) && !EmAtraso(ASocio);
}

// --- TRgp ------------------------------------------------------------------------------------

TRgp::TRgp(const QString& ASituacao, QString ADescricao, QString AGravada)
    : TRelacao(QStringLiteral("RGP ") + ASituacao, std::move(ADescricao),
               QStringLiteral("rgp registro pesca ") + ASituacao),
      FSituacao(std::move(AGravada)) {}

// Plain equality with the folded situation from ResumoDe. An empty FSituacao therefore selects
// exactly the members whose situation is empty.
bool TRgp::Inclui(const TSocioResumo& ASocio, const TDate&) const {
    return ASocio.SituacaoRgp == FSituacao;
}

QString TRgp::Apoio(const TSocioResumo& ASocio, const TDate&) const {
    return (ASocio.Rgp.isEmpty() ? QStringLiteral("Sem número de RGP")
                                 : QStringLiteral("RGP ") + ASocio.Rgp) +
           Espacos + ASocio.Celular;
}

QString TRgp::Grupo() const {
    return QStringLiteral("Registro de pesca (RGP)");
}

// --- TRelacoes -------------------------------------------------------------------------------

TRelacoes::TRelacoes() {
    // The order of these calls is the order of the catalogue, which Liberadas keeps and Achar
    // follows when it returns the first match.
    FItens.push_back(std::make_unique<TAniversariantes>());
    // The age in the title is fixed text, while the test and the description use the number passed
    // below; a change of age has to touch both.
    FItens.push_back(std::make_unique<TAposentadoria>(
        QStringLiteral("Mulheres aptas à aposentadoria (55+)"),
        QStringLiteral("aposentadoria aposentar aposentaveis aptas aptos idade mulheres mulher"),
        55,
        QStringList{QStringLiteral("f"), QStringLiteral("feminino"), QStringLiteral("mulher")}));
    FItens.push_back(std::make_unique<TAposentadoria>(
        QStringLiteral("Homens aptos à aposentadoria (60+)"),
        QStringLiteral("aposentadoria aposentar aposentaveis aptas aptos idade homens homem"), 60,
        QStringList{QStringLiteral("m"), QStringLiteral("masculino"), QStringLiteral("homem")}));
    FItens.push_back(std::make_unique<TAdimplentes>());
    FItens.push_back(std::make_unique<TInadimplentes>());
    // One word serves as title ending, description ending and stored value. Since TRgp compares it
    // exactly with a folded text, it must be written in folded form.
    for (const char* situacao : {"ativo", "pendente", "suspenso", "cancelado"}) {
        const QString s = QString::fromLatin1(situacao);
        FItens.push_back(
            std::make_unique<TRgp>(s, QStringLiteral("Sócios com o registro de pesca ") + s, s));
    }
    // Here the title is only a label: the value selected is the empty one, so these are the
    // members for whom none of the three RGP situation keys gave a text.
    FItens.push_back(std::make_unique<TRgp>(QStringLiteral("em análise"),
                                            QStringLiteral("Sócios sem a situação do RGP na ficha"),
                                            QString()));
}

// The pointers returned belong to FItens and are good only while this catalogue lives.
QList<const TRelacao*> TRelacoes::Liberadas(const ISessao& ASessao) const {
    QList<const TRelacao*> liberadas;
    if (!ASessao.Libera(TModulo::mdSocios))
        return liberadas;
    for (const auto& r : FItens)
        if (ASessao.Libera(r->Modulo()))
            liberadas << r.get();
    return liberadas;
}

const TRelacao* TRelacoes::Achar(const QString& ATitulo) const {
    // Letter case of ASCII letters only: "Ú" and "ú" stay different.
    const QByteArray procurado = ATitulo.toUtf8().toLower();
    for (const auto& r : FItens)
        if (r->Titulo().toUtf8().toLower() == procurado)
            return r.get();
    return nullptr;
}

// --- The cached summaries --------------------------------------------------------------------

// One block of UTF-8 text per member instead of eleven strings: a tenant of 100,000 members
// then costs well under 400 bytes per member. Summaries are made whole when used.
class TRelacaoServico::TSocios {
public:
    void Acrescentar(const TSocioResumo& AResumo) {
        // The order of these ten texts is the storage layout: Resumo reads them back by position,
        // t[0] for Id up to t[9] for SituacaoRgp. A new text needs a larger KTextos and the same
        // place in both methods.
        const std::array<QByteArray, KTextos> partes = {
            AResumo.Id.toUtf8(),         AResumo.Nome.toUtf8(),      AResumo.NomeBusca.toUtf8(),
            AResumo.Cpf.toUtf8(),        AResumo.Matricula.toUtf8(), AResumo.Situacao.toUtf8(),
            AResumo.Rgp.toUtf8(),        AResumo.Celular.toUtf8(),   AResumo.Sexo.toUtf8(),
            AResumo.SituacaoRgp.toUtf8()};
        TItem item;
        qsizetype total = 0;
        for (const QByteArray& p : partes)
            total += p.size();
        // The bytes can start unset because the loop below writes all of them: total is the sum of
        // the very sizes it copies.
        item.Textos = QByteArray(total, Qt::Uninitialized);
        quint32 fim = 0;
        for (std::size_t k = 0; k < KTextos; ++k) {
            // Texts lie end to end without separators. Id "ab" and Nome "Ana" are stored as
            // "abAna" with Fim 2 and 5; an empty text repeats the end before it.
            std::memcpy(item.Textos.data() + fim, partes[k].constData(),
                        static_cast<std::size_t>(partes[k].size()));
            fim += static_cast<quint32>(partes[k].size());
            item.Fim[k] = fim;
        }
        item.Nascimento = AResumo.Nascimento;
        item.Vencido = AResumo.Vencido;
        item.Meses = AResumo.MesesVencidos;
        FItens.push_back(std::move(item));
    }
    // Growing a vector leaves spare capacity, which would cost memory for as long as the list is
    // cached. Ler calls this once, after the last member.
    void Fechar() { FItens.shrink_to_fit(); }

    int Quantidade() const { return static_cast<int>(FItens.size()); }

    // There is no range check: AIndice must be from 0 to Quantidade() - 1. Each call decodes all
    // ten texts, so callers take one summary per member and reuse it.
    TSocioResumo Resumo(int AIndice) const {
        const TItem& item = FItens[static_cast<std::size_t>(AIndice)];
        std::array<QString, KTextos> t;
        quint32 inicio = 0;
        for (std::size_t k = 0; k < KTextos; ++k) {
            // Each text runs from the end of the one before to its own end: with ends 2 and 5, the
            // second takes 3 bytes from offset 2. Ends count UTF-8 bytes, not characters, so
            // accented letters must not be counted as one.
            t[k] = QString::fromUtf8(item.Textos.constData() + inicio,
                                     static_cast<qsizetype>(item.Fim[k] - inicio));
            inicio = item.Fim[k];
        }
        TSocioResumo r;
        r.Id = std::move(t[0]);
        r.Nome = std::move(t[1]);
        r.NomeBusca = std::move(t[2]);
        r.Cpf = std::move(t[3]);
        r.Matricula = std::move(t[4]);
        r.Situacao = std::move(t[5]);
        r.Rgp = std::move(t[6]);
        r.Celular = std::move(t[7]);
        r.Sexo = std::move(t[8]);
        r.SituacaoRgp = std::move(t[9]);
        r.Nascimento = item.Nascimento;
        r.Vencido = item.Vencido;
        r.MesesVencidos = item.Meses;
        return r;
    }

private:
    static constexpr std::size_t KTextos = 10;
    struct TItem {
        QByteArray Textos;
        // The 32-bit ends limit the texts of one member to less than 4 GiB together.
        std::array<quint32, KTextos> Fim{}; // end of each text in Textos
        TDate Nascimento;
        Currency Vencido;
        int Meses = 0;
    };
    std::vector<TItem> FItens;
};

// --- TRelacaoServico -------------------------------------------------------------------------

TRelacaoServico::TRelacaoServico(
    std::shared_ptr<ISessao> ASessao,
    TLeituraGuardada<std::shared_ptr<const TSocios>>::TRelogio ARelogio)
    : TServico(std::move(ASessao)), FLeitura(std::move(ARelogio)) {}

TRelacaoServico::~TRelacaoServico() = default;

const QStringList& TRelacaoServico::Campos() {
    // Ler asks the query for just these fields, so a key that ResumoDe starts to read has to be
    // added here too.
    static const QStringList campos = [] {
        QStringList c = {QStringLiteral("nome"),      QStringLiteral("nomeBusca"),
                         QStringLiteral("cpf"),       QStringLiteral("cpfDigits"),
                         QStringLiteral("matricula"), QStringLiteral("statusMatricula"),
                         QStringLiteral("celular"),   QStringLiteral("telefone")};
        c << ChavesDeNascimento();
        c << QStringList{QStringLiteral("sexo"),        QStringLiteral("genero"),
                         QStringLiteral("rgp"),         QStringLiteral("statusRgp"),
                         QStringLiteral("situacaoRgp"), QStringLiteral("rgpStatus")};
        return c;
    }();
    return campos;
}

TSocioResumo TRelacaoServico::ResumoDe(const QString& AId, const TJson& ADados) {
    TSocioResumo r;
    r.Id = AId;
    r.Nome = JsonTexto(ADados, "nome");
    // Folded again even when the stored search name is used, so it has the same form as the typed
    // text Listar looks for.
    r.NomeBusca = FormaDeBusca(JsonPrimeiroTexto(ADados, {"nomeBusca", "nome"}));
    // Listar takes the digits back out of this text for its CPF search.
    r.Cpf = MascararCpf(JsonPrimeiroTexto(ADados, {"cpfDigits", "cpf"}));
    r.Matricula = JsonTexto(ADados, "matricula");
    r.Situacao = JsonTexto(ADados, "statusMatricula");
    r.Celular = JsonPrimeiroTexto(ADados, {"celular", "telefone"});
    r.Nascimento = NascimentoDoSocio(ADados);
    // Folding here is what lets TAposentadoria look the value up in its list with an exact match.
    r.Sexo =
        FormaDeBusca(JsonTextoPresente(ADados, {QStringLiteral("sexo"), QStringLiteral("genero")}));
    r.Rgp = JsonTexto(ADados, "rgp");
    r.SituacaoRgp = FormaDeBusca(
        JsonTextoPresente(ADados, {QStringLiteral("statusRgp"), QStringLiteral("situacaoRgp"),
                                   QStringLiteral("rgpStatus")}));
    return r;
}

// The caller shares ownership, so a list in use stays alive even if the cache lets go of it
// meanwhile. It is const, so several readers can hold the same one.
std::shared_ptr<const TRelacaoServico::TSocios> TRelacaoServico::Socios() {
    return FLeitura.Obter([this] { return Ler(); });
}

std::shared_ptr<const TRelacaoServico::TSocios> TRelacaoServico::Ler() const {
    // Debts come before members because a summary is packed as soon as its document arrives and
    // TSocios offers no way to change it later. Without the fees module the table is empty and no
    // summary gets an overdue amount.
    const QHash<QString, TDebito> debitos =
        FSessao->Libera(TModulo::mdMensalidades) ? LerDebitos() : QHash<QString, TDebito>();
    auto socios = std::make_shared<TSocios>();
    LerTudo(
        [this] {
            std::shared_ptr<IConsulta> q =
                TConsulta::Em(FSessao->Caminho(QStringLiteral("representados")));
            q->Campos(Campos());
            return q;
        },
        [&](const IResultado& AResultado, int AIndice) {
            const TJson* d = AResultado.Dados(AIndice);
            if (d == nullptr)
                return;
            TSocioResumo r = ResumoDe(AResultado.Id(AIndice), *d);
            // A member without overdue charges keeps the defaults of the summary. A debt whose id
            // matches no member read here is dropped.
            if (const auto it = debitos.constFind(r.Id); it != debitos.constEnd()) {
                r.Vencido = it->Valor;
                r.MesesVencidos = it->Meses;
            }
            socios->Acrescentar(r);
        });
    socios->Fechar();
    return socios;
}

QHash<QString, TRelacaoServico::TDebito> TRelacaoServico::LerDebitos() const {
    QHash<QString, TDebito> debitos;
    // Taken once, so the three queries judge lateness by the same day even if midnight passes
    // between them.
    const QString hoje = HojeTexto();
    // One query per status, all adding to the same table. Charges with another status are not
    // fetched.
    for (const char* status : {"aberta", "parcial", "vencida"}) {
        LerTudo(
            [this, status] {
                std::shared_ptr<IConsulta> q =
                    TConsulta::Em(FSessao->Caminho(QStringLiteral("mensalidades")));
                q->Onde(QStringLiteral("status"), QStringLiteral("=="),
                        QString::fromLatin1(status));
                q->Campos({QStringLiteral("representadoId"), QStringLiteral("referencia"),
                           QStringLiteral("status"), QStringLiteral("vencimento"),
                           QStringLiteral("valor"), QStringLiteral("saldo")});
                return q;
            },
            [&](const IResultado& AResultado, int AIndice) {
                const TJson* d = AResultado.Dados(AIndice);
                if (d == nullptr)
                    return;
                const TMes mes = TMes::Ler(*d);
                // The status does not settle it: an "aberta" charge that TMes does not find
                // overdue today is left out.
                if (!mes.Atrasado(hoje))
                    return;
                // The index creates the member's entry at the first overdue charge and finds it
                // again later. What is summed is the open balance: balances of 30 and 20 give a
                // Valor of 50 and 2 Meses.
                TDebito& debito = debitos[JsonTexto(*d, "representadoId")];
                debito.Valor += mes.Saldo;
                ++debito.Meses;
            });
    }
    return debitos;
}

QList<TSocioResumo> TRelacaoServico::Listar(const TRelacao& ARelacao, const TDate& AMes,
                                            const QString& ATexto) {
    const QString busca = FormaDeBusca(ATexto);
    const QString digitos = SoDigitos(ATexto);
    // Three digits switch the whole search to CPF and any letters are then ignored: "ana 123"
    // looks for CPFs starting with 123, while "12" is still looked for in the names.
    const bool porCpf = digitos.size() >= 3;
    const std::shared_ptr<const TSocios> socios = Socios();
    QList<TSocioResumo> lista;
    for (int i = 0; i < socios->Quantidade(); ++i) {
        TSocioResumo s = socios->Resumo(i);
        if (!ARelacao.Inclui(s, AMes))
            continue;
        // An empty search passes everyone the relation includes.
        const bool passa = porCpf ? SoDigitos(s.Cpf).startsWith(digitos)
                                  : busca.isEmpty() || s.NomeBusca.contains(busca);
        if (passa)
            lista << std::move(s);
    }
    // Each key decides only when the ones before it tie, and equal members yield false, as the
    // sort requires. The id comes last so that two people with the same name keep the same order
    // from one call to the next.
    std::stable_sort(lista.begin(), lista.end(),
                     [&ARelacao](const TSocioResumo& A, const TSocioResumo& B) {
                         if (const int c = ARelacao.Compara(A, B); c != 0)
                             return c < 0;
                         if (const int c = QString::compare(A.NomeBusca, B.NomeBusca); c != 0)
                             return c < 0;
                         return QString::compare(A.Id, B.Id) < 0;
                     });
    return lista;
}

// One pass over the members serves all relations, so each summary is unpacked once however many
// are counted. The result has the same positions as ARelacoes.
QList<int> TRelacaoServico::Contar(const QList<const TRelacao*>& ARelacoes, const TDate& AMes) {
    QList<int> contagens(ARelacoes.size(), 0);
    const std::shared_ptr<const TSocios> socios = Socios();
    for (int i = 0; i < socios->Quantidade(); ++i) {
        const TSocioResumo s = socios->Resumo(i);
        // The null test must come first, since it guards the call through the pointer.
        for (qsizetype k = 0; k < ARelacoes.size(); ++k)
            if (ARelacoes[k] == nullptr || ARelacoes[k]->Inclui(s, AMes))
                ++contagens[k];
    }
    return contagens;
}

void TRelacaoServico::Renovar() {
    FLeitura.Renovar();
}
