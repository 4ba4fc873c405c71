/*
 * Holds the rules on what a user may do and the service that reads and stores users. The catalogue
 * of areas is the base: standard permissions, toggling and limiting all work on its read and write
 * keys. A stored record becomes a TUsuario, TAlcance measures it against the session's profile and
 * permissions, and the service sends it back through the API. The four known profiles are kept in
 * lower case and shown by their display names; others stay as stored. The service's own checks
 * throw before anything is sent.
 */
#include "users/uUsuarios.h"

#include "backend/uCodigosErro.h"
#include "backend/uConsulta.h"
#include "backend/uZuviApi.h"
#include "records/uModelos.h"

#include <algorithm>

namespace {

const QString CUsuarios = QStringLiteral("internal_users");

// True for an empty text too, so the length has to be checked apart. Tabs and line breaks count as
// spaces.
bool SemEspacos(const QString& ATexto) {
    return std::none_of(ATexto.begin(), ATexto.end(), [](QChar c) { return c.isSpace(); });
}

// It throws, so the checks that call it need no return and nothing after a failed one runs.
void Recusar(const char* ACodigo, const char* AMensagem) {
    throw EZuviErro(QString::fromLatin1(ACodigo), QString::fromUtf8(AMensagem));
}

} // namespace

// --- Catalogue ---------------------------------------------------------------------------------

QString TAreaPermissao::Ver() const {
    return Chave + QStringLiteral(".ler");
}

QString TAreaPermissao::Alterar() const {
    // An area without an action has no write key, and the empty text tells callers so.
    // "documentos" with "gerar" gives "documentos.gerar".
    return Acao.isEmpty() ? QString() : Chave + QLatin1Char('.') + Acao;
}

QString TAreaPermissao::RotuloVer() const {
    // This area has a read key and no write key, and that one key is labelled as the right to
    // change.
    return Chave == QLatin1String("configuracoes") ? QStringLiteral("Alterar")
                                                   : QStringLiteral("Ver");
}

// Built once, on first use, and returned by reference for the rest of the run. An empty action
// marks an area with no write cell.
const QList<TAreaPermissao>& CatalogoPermissoes() {
    static const QList<TAreaPermissao> areas = [] {
        struct TLinha {
            const char *Titulo, *Chave, *Acao, *Rotulo;
        };
        // The order of the rows is also the order in which PermissoesPadrao lists the keys.
        const TLinha linhas[] = {
            {"Sócios", "representados", "editar", "Editar"},
            {"Mensalidades e taxas", "mensalidades", "editar", "Receber"},
            {"Documentos e Gráfica", "documentos", "gerar", "Emitir"},
            {"Dados da entidade", "configuracoes", "", ""},
            {"Produções", "producoes", "editar", "Editar"},
            {"Benefícios", "beneficios", "editar", "Editar"},
            {"Recursos", "recursos", "editar", "Editar"},
            {"Atendimentos", "atendimentos", "editar", "Editar"},
            {"Painel (app)", "dashboard", "", ""},
            {"Financeiro (app)", "financeiro", "", ""},
            {"Usuários (app)", "usuarios", "editar", "Editar"},
        };
        QList<TAreaPermissao> lista;
        for (const TLinha& l : linhas)
            lista.append({QString::fromUtf8(l.Titulo), QString::fromLatin1(l.Chave),
                          QString::fromLatin1(l.Acao), QString::fromUtf8(l.Rotulo)});
        return lista;
    }();
    return areas;
}

const QStringList& NomesDosPerfis() {
    static const QStringList nomes = {QStringLiteral("Administrador"), QStringLiteral("Gestor"),
                                      QStringLiteral("Operador"), QStringLiteral("Consulta")};
    return nomes;
}

// Knows the four display names in any case. "owner" and "admin" are not among them, though
// PerfilPleno gives both full reach.
bool PerfilConhecido(const QString& APerfil) {
    return NomesDosPerfis().contains(APerfil, Qt::CaseInsensitive);
}

bool PerfilPleno(const QString& APerfil) {
    const QString p = APerfil.toLower();
    return p == QLatin1String("owner") || p == QLatin1String("admin") ||
           p == QLatin1String("administrador");
}

// Walks the catalogue and collects the keys a profile starts with. Administrador gets all 19;
// gestor 18, without "usuarios.editar"; operador 11, the reads of seven areas and the writes of
// four. Consulta and unknown profiles get just those seven reads.
QStringList PermissoesPadrao(const QString& APerfil) {
    QString p = APerfil.toLower();
    // The backend gives these the administrador's rights; reading them otherwise would take
    // rights away at the next save.
    if (p == QLatin1String("owner") || p == QLatin1String("admin"))
        p = QStringLiteral("administrador");
    const bool gestao = p == QLatin1String("administrador") || p == QLatin1String("gestor");
    static const QStringList soDaGestao = {QStringLiteral("dashboard"),
                                           QStringLiteral("financeiro"), QStringLiteral("usuarios"),
                                           QStringLiteral("configuracoes")};
    static const QStringList doOperador = {
        QStringLiteral("representados"), QStringLiteral("producoes"), QStringLiteral("documentos"),
        QStringLiteral("atendimentos")};
    QStringList lista;
    for (const TAreaPermissao& area : CatalogoPermissoes()) {
        // Outside the management profiles the whole area is left out, its read key included.
        if (!gestao && soDaGestao.contains(area.Chave))
            continue;
        lista << area.Ver();
        if (area.Alterar().isEmpty())
            continue;
        const bool escreve =
            p == QLatin1String("administrador") ||
            (p == QLatin1String("gestor") && area.Chave != QLatin1String("usuarios")) ||
            (p == QLatin1String("operador") && doOperador.contains(area.Chave));
        if (escreve)
            lista << area.Alterar();
    }
    return lista;
}

// --- TUsuario ----------------------------------------------------------------------------------

TUsuario TUsuario::Novo() {
    // The id stays empty, which marks the user as not saved: Gravar then asks for a password and
    // creates instead of updating.
    TUsuario u;
    u.Perfil = QStringLiteral("operador");
    u.Permissoes = PermissoesPadrao(u.Perfil);
    return u;
}

TUsuario TUsuario::Ler(const QString& AId, const TJson& ADados) {
    TUsuario u;
    u.Id = AId;
    u.Nome = JsonPrimeiroTexto(ADados, {"nome", "username"});
    u.Login = JsonTexto(ADados, "username");
    // A profile the program does not know ("owner", "admin", anything else) stays as stored, so
    // a save never turns it into another.
    const QString perfil = JsonTexto(ADados, "perfil");
    u.Perfil = PerfilConhecido(perfil) ? perfil.toLower() : perfil;
    // Kept beside Perfil so that PerfilMudou can later tell whether the profile was changed since
    // it was read.
    u.FPerfilLido = u.Perfil;
    u.Permissoes = JsonTextos(ADados, QStringLiteral("permissoes"));
    // The second field name is tried when the first gives nothing, and then the profile's standard
    // set. An empty stored list is therefore read as the standard set, not as no permissions.
    if (u.Permissoes.isEmpty())
        u.Permissoes = JsonTextos(ADados, QStringLiteral("permissions"));
    if (u.Permissoes.isEmpty())
        u.Permissoes = PermissoesPadrao(u.Perfil);
    const TJson* ativo = JsonValor(ADados, QStringLiteral("ativo"));
    // A user is blocked just when the field is a boolean false; a missing field or one of another
    // type counts as active.
    u.Ativo = !(ativo != nullptr && ativo->is_boolean() && !ativo->get<bool>());
    return u;
}

bool TUsuario::Pode(const QString& APermissao) const {
    return Permissoes.contains(APermissao, Qt::CaseInsensitive);
}

// Flips one key of the area and keeps the rule that a write key comes with its read key.
void TUsuario::Alternar(const TAreaPermissao& AArea, bool AAlterar) {
    auto trocar = [this](const QString& AChave) {
        if (AChave.isEmpty())
            return;
        const qsizetype i = Permissoes.indexOf(AChave);
        if (i >= 0)
            Permissoes.removeAt(i);
        else
            Permissoes.append(AChave);
    };
    const QString ver = AArea.Ver();
    const QString alterar = AArea.Alterar();
    if (AAlterar) {
        trocar(alterar);
        // Ticking write with neither key present adds both; clearing write leaves the read key in
        // place.
        if (!alterar.isEmpty() && Permissoes.contains(alterar) && !Permissoes.contains(ver))
            Permissoes.append(ver);
    } else {
        trocar(ver);
        // Clearing read takes the write key along: "documentos.ler" and "documentos.gerar" both
        // go.
        if (!Permissoes.contains(ver) && !alterar.isEmpty())
            Permissoes.removeOne(alterar);
    }
}

// The whole list is replaced, individual choices included. The profile as read is kept, so
// choosing it again makes PerfilMudou false.
void TUsuario::TrocarPerfil(const QString& APerfil) {
    Perfil = APerfil.toLower();
    Permissoes = PermissoesPadrao(Perfil);
}

// The order of the permissions does not count, since toggling a key off and on moves it to the
// end. The id is not compared.
bool TUsuario::Igual(const TUsuario& AOutro) const {
    if (Nome != AOutro.Nome || Login != AOutro.Login || Perfil != AOutro.Perfil ||
        Ativo != AOutro.Ativo || Permissoes.size() != AOutro.Permissoes.size())
        return false;
    return std::all_of(Permissoes.begin(), Permissoes.end(),
                       [&](const QString& p) { return AOutro.Permissoes.contains(p); });
}

QString TUsuario::NomeDoPerfil() const {
    // Comparing with the lower-case name is enough, because Novo, Ler and TrocarPerfil store known
    // profiles that way.
    for (const QString& nome : NomesDosPerfis())
        if (nome.toLower() == Perfil)
            return nome;
    return {};
}

QString TUsuario::PerfilExibido() const {
    const QString nome = NomeDoPerfil();
    // A profile without a display name, such as "owner", is shown as stored.
    return nome.isEmpty() ? Perfil : nome;
}

bool TUsuario::PerfilMudou() const {
    // A new user has no stored profile to keep, so its profile counts as changed and is sent.
    return Id.isEmpty() || Perfil.compare(FPerfilLido, Qt::CaseInsensitive) != 0;
}

// --- TAlcance ----------------------------------------------------------------------------------

TAlcance::TAlcance(QString APerfil, QStringList APermissoes, QString AUsuarioId)
    : FPerfil(std::move(APerfil)), FPermissoes(std::move(APermissoes)),
      FUsuarioId(std::move(AUsuarioId)), FPleno(PerfilPleno(FPerfil)) {}

// Copies the session's values, so the reach does not follow later changes in the session.
TAlcance TAlcance::DaSessao(const ISessao& ASessao) {
    return TAlcance(ASessao.Perfil(), ASessao.Permissoes(), ASessao.UsuarioId());
}

QStringList TAlcance::PerfisOferecidos() const {
    QStringList nomes;
    for (const QString& nome : NomesDosPerfis())
        if (PodeDarPerfil(nome))
            nomes << nome;
    return nomes;
}

// Even full reach does not hand out a profile outside the four, such as "owner". Without full
// reach the management profiles are refused as well.
bool TAlcance::PodeDarPerfil(const QString& APerfil) const {
    if (!PerfilConhecido(APerfil))
        return false;
    return FPleno || !TSessao::DaGestao(APerfil);
}

bool TAlcance::PodeDar(const QString& APermissao) const {
    return FPleno || FPermissoes.contains(APermissao, Qt::CaseInsensitive);
}

// Decides whether the logged-in user may change an account at all; which keys may be given is up
// to PodeDar.
bool TAlcance::Alcanca(const TUsuario& AUsuario) const {
    // The test for an empty id keeps a user not saved yet from being taken for the logged-in one.
    const bool proprio = !AUsuario.Id.isEmpty() && AUsuario.Id == FUsuarioId;
    // Full reach covers all accounts except an owner's, which just that owner may change.
    if (FPleno)
        return proprio || AUsuario.Perfil.compare(QLatin1String("owner"), Qt::CaseInsensitive) != 0;
    // One's own account must still have the session's profile; another's must be outside
    // management. In both cases a single permission the session lacks is enough to refuse: without
    // "recursos.editar" one cannot alter a user who holds it.
    const bool perfil = proprio ? AUsuario.Perfil.compare(FPerfil, Qt::CaseInsensitive) == 0
                                : !TSessao::DaGestao(AUsuario.Perfil);
    return perfil && std::all_of(AUsuario.Permissoes.begin(), AUsuario.Permissoes.end(),
                                 [this](const QString& p) { return PodeDar(p); });
}

void TAlcance::Limitar(TUsuario& AUsuario) const {
    if (FPleno)
        return;
    // The removal goes first because it can part a pair: if the session may give "recursos.editar"
    // but not "recursos.ler", the read key goes here and the loop below then drops the write key.
    AUsuario.Permissoes.removeIf([this](const QString& p) { return !PodeDar(p); });
    // A write key does not stay without its read key.
    for (const TAreaPermissao& area : CatalogoPermissoes())
        if (!area.Alterar().isEmpty() && AUsuario.Pode(area.Alterar()) &&
            !AUsuario.Pode(area.Ver()))
            AUsuario.Permissoes.removeOne(area.Alterar());
}

// --- TUsuarioServico ---------------------------------------------------------------------------

QList<TUsuario> TUsuarioServico::Listar() {
    QList<TUsuario> usuarios;
    const QString caminho = FSessao->Caminho(CUsuarios);
    LerTudo(
        [caminho] {
            std::shared_ptr<IConsulta> q = TConsulta::Em(caminho);
            // These are the fields that TUsuario::Ler reads; one added there must be asked for
            // here as well, or it will seem to be missing.
            q->Campos({QStringLiteral("nome"), QStringLiteral("username"), QStringLiteral("perfil"),
                       QStringLiteral("permissoes"), QStringLiteral("permissions"),
                       QStringLiteral("ativo")});
            return q;
        },
        [&usuarios](const IResultado& AResultado, int AIndice) {
            // A result without data still gives a user with its id, read from an empty object: no
            // name, active, and with the standard permissions of an unknown profile.
            const TJson* dados = AResultado.Dados(AIndice);
            usuarios.append(
                TUsuario::Ler(AResultado.Id(AIndice), dados ? *dados : TJson::object()));
        });
    // Sorted by the search form of the name; users whose forms are equal keep the order in which
    // they were read.
    std::stable_sort(usuarios.begin(), usuarios.end(), [](const TUsuario& A, const TUsuario& B) {
        return FormaDeBusca(A.Nome).compare(FormaDeBusca(B.Nome)) < 0;
    });
    return usuarios;
}

// Stops the logged-in user from blocking their own account or leaving management by it. Other
// accounts and new users pass straight through.
void TUsuarioServico::ProtegerASiMesmo(const TUsuario& AUsuario) const {
    if (AUsuario.Id.isEmpty() || AUsuario.Id != FSessao->UsuarioId())
        return;
    if (!AUsuario.Ativo || !TSessao::DaGestao(AUsuario.Perfil))
        Recusar(CodigoErro::PrecondicaoFalhou,
                "Este é o seu usuário. Para bloqueá-lo ou tirar dele a gestão, peça a outro "
                "administrador ou gestor.");
}

// Checks everything it can before building the request, so a refusal sends nothing. Returns the
// user's id from the answer, which the page needs to open a user just created.
QString TUsuarioServico::Gravar(const TUsuario& AUsuario, const QString& ASenha) {
    if (AUsuario.Nome.size() < 3)
        Recusar(CodigoErro::ArgumentoInvalido, "Informe o nome completo do usuário.");
    if (AUsuario.Login.size() < 3 || !SemEspacos(AUsuario.Login))
        Recusar(CodigoErro::ArgumentoInvalido,
                "O login precisa de 3 caracteres ou mais, sem espaço.");
    // For an existing user an empty password means no change, and the field is then left out of
    // the request below.
    if (AUsuario.Id.isEmpty() && ASenha.isEmpty())
        Recusar(CodigoErro::ArgumentoInvalido, "Informe a senha do usuário novo.");
    // Refused instead of trimmed, so the stored password is not silently different from the one
    // typed.
    if (ASenha != ASenha.trimmed())
        Recusar(CodigoErro::ArgumentoInvalido, "A senha não pode começar nem terminar com espaço.");
    // An empty list could not be kept anyway: Ler would read it back as the profile's standard
    // permissions.
    if (AUsuario.Permissoes.isEmpty())
        Recusar(CodigoErro::ArgumentoInvalido,
                "Marque ao menos uma permissão. Para impedir a entrada, use Bloquear.");
    ProtegerASiMesmo(AUsuario);

    TJson pedido = TJson::object();
    pedido["nome"] = JsonChave(AUsuario.Nome);
    pedido["username"] = JsonChave(AUsuario.Login);
    // An unchanged profile is left out, so saving a name does not rewrite a stored profile such as
    // "owner".
    if (AUsuario.PerfilMudou())
        pedido["perfil"] = JsonChave(AUsuario.Perfil);
    TJson permissoes = TJson::array();
    for (const QString& p : AUsuario.Permissoes)
        permissoes.push_back(JsonChave(p));
    pedido["permissoes"] = std::move(permissoes);
    pedido["ativo"] = AUsuario.Ativo;
    if (!ASenha.isEmpty())
        pedido["password"] = JsonChave(ASenha);
    // The id goes along just for an existing user; the same test picks the create or the update
    // call below.
    if (!AUsuario.Id.isEmpty())
        pedido["userId"] = JsonChave(AUsuario.Id);
    pedido["tenantId"] = JsonChave(FSessao->TenantId());
    const TJson resposta =
        FSessao->Api()->Chamar(AUsuario.Id.isEmpty() ? QStringLiteral("createTenantInternalUser")
                                                     : QStringLiteral("updateTenantInternalUser"),
                               std::move(pedido));
    return JsonTexto(resposta, "userId");
}

void TUsuarioServico::Ativar(const TUsuario& AUsuario, bool AAtivo) {
    // The copy carries the state asked for, so the check judges the account as it would become,
    // not as it is now.
    TUsuario copia = AUsuario;
    copia.Ativo = AAtivo;
    ProtegerASiMesmo(copia);
    // Just the id, the new state and the entity are sent; name, profile and permissions are not
    // part of this request.
    TJson pedido = TJson::object();
    pedido["userId"] = JsonChave(AUsuario.Id);
    pedido["ativo"] = AAtivo;
    pedido["tenantId"] = JsonChave(FSessao->TenantId());
    FSessao->Api()->Chamar(QStringLiteral("updateTenantInternalUser"), std::move(pedido));
}

QString TUsuarioServico::CodigoDaEntidade() {
    const std::optional<TJson> tenant = FSessao->Api()->Ler(FSessao->Caminho(QString()));
    // Without a record the code is empty, and the page then hides its label and copy button.
    if (!tenant)
        return {};
    // Takes the code from the first of the two fields that has one and puts it in upper case.
    return JsonPrimeiroTexto(*tenant, {"accessCode", "codigoAcesso"}).toUpper();
}
