#include "app/uSessao.h"

QString PermissaoDoModulo(TModulo AModulo) {
    switch (AModulo) {
    case TModulo::mdSocios:
        return QStringLiteral("representados.ler");
    case TModulo::mdEditarSocios:
        return QStringLiteral("representados.editar");
    case TModulo::mdDocumentos:
    case TModulo::mdModelos:
    case TModulo::mdGrafica:
        return QStringLiteral("documentos.gerar");
    case TModulo::mdMensalidades:
        return QStringLiteral("mensalidades.ler");
    case TModulo::mdReceber:
        return QStringLiteral("mensalidades.editar");
    case TModulo::mdEntidade:
        return QStringLiteral("configuracoes.ler");
    case TModulo::mdUsuarios:
        break;
    }
    return {};
}

TSessao::TSessao(const std::shared_ptr<IZuviApi>& AApi, const QString& ACodigo,
                 const QString& AUsuario, const QString& ASenha)
    : FCredencial(AApi->Entrar(ACodigo, AUsuario, ASenha)) {
    // Bound to this login: a task of this session that ends after a logout and a new login
    // fails instead of running with the next user's token.
    FApi = AApi->Vinculada();
    // A tenant without its document still opens the session, with no entity name.
    if (const std::optional<TJson> tenant = FApi->Ler(Caminho(QString())))
        FNomeEntidade =
            JsonPrimeiroTexto(*tenant, {QStringLiteral("name"), QStringLiteral("nome")});
}

TSessao::TSessao(std::shared_ptr<IZuviApi> AApi, TCredencial ACredencial, QString ANomeEntidade)
    : FApi(std::move(AApi)), FCredencial(std::move(ACredencial)),
      FNomeEntidade(std::move(ANomeEntidade)) {}

bool TSessao::DaGestao(const QString& APerfil) {
    static const QStringList gestao = {QStringLiteral("owner"), QStringLiteral("admin"),
                                       QStringLiteral("administrador"), QStringLiteral("gestor")};
    return gestao.contains(APerfil, Qt::CaseInsensitive);
}

QString TSessao::Caminho(const QString& ARelativo) const {
    QString caminho = QStringLiteral("tenants/") + FCredencial.TenantId;
    if (!ARelativo.isEmpty())
        caminho += QLatin1Char('/') + ARelativo;
    return caminho;
}

bool TSessao::Libera(TModulo AModulo) const {
    if (AModulo == TModulo::mdUsuarios)
        return DaGestao(FCredencial.Perfil);
    return FCredencial.Permissoes.contains(PermissaoDoModulo(AModulo), Qt::CaseInsensitive);
}

void TSessao::Encerrar() {
    if (FApi)
        FApi->Sair();
}
