/*
 * Builds the list of actions a session may take, ranks it against typed text and pulls a person's
 * name out of that text. Ordenar normalises the text with FormaDeBusca, asks Catalogo for the
 * permitted intents and sorts them by Pontuar. NomeNaBusca later reuses Casa, the keyword rule
 * behind the score, to remove the words that named the action. Scoring compares search forms on
 * both sides, while the name functions return the text with its original case and accents.
 */
#include "members/uIntencoes.h"

#include "lists/uRelacoes.h"

#include <QRegularExpression>

namespace {

// Query words shorter than this neither match keywords nor count as words of a name.
constexpr int PalavraMinima = 3;

// Skipping empty parts matters: an empty word is a prefix of every keyword, so Casa would accept
// it.
QStringList Dividir(const QString& AFormaDeBusca) {
    return AFormaDeBusca.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The keyword rule: one begins with the other.
bool Casa(const QString& APalavra, const QStringList& AChaves) {
    // Both directions count, so the unfinished "mensal" finds "mensalidade" and the plural "taxas"
    // finds "taxa". Callers pass words of at least PalavraMinima letters, which keeps fragments
    // such as "a" from matching widely.
    for (const QString& chave : AChaves)
        if (chave.startsWith(APalavra) || APalavra.startsWith(chave))
            return true;
    return false;
}

} // namespace

TIntencao TIntencao::Nova(TDestino ADestino, const QString& ATitulo, const QString& ADescricao,
                          const QString& APalavras) {
    TIntencao intencao;
    intencao.Destino = ADestino;
    intencao.Titulo = ATitulo;
    intencao.Descricao = ADescricao;
    // Keywords get the same normalisation as the query, since Casa compares them character by
    // character. Repeated words may stay in the list: Casa answers yes or no, so they add no
    // score.
    for (const QString& palavra : Dividir(FormaDeBusca(APalavras)))
        if (palavra.size() >= PalavraMinima)
            intencao.Palavras << palavra;
    return intencao;
}

// Has no title or keywords because it is not part of the catalogue; the chosen member travels
// beside it in TAoEscolherIntencao.
TIntencao TIntencao::Ficha() {
    TIntencao intencao;
    intencao.Destino = TDestino::dsFicha;
    return intencao;
}

// ---- TIntencoes ------------------------------------------------------------------------------

TIntencoes::TIntencoes(std::shared_ptr<const ISessao> ASessao, TFonteDocumentos ADocumentos,
                       std::shared_ptr<const TRelacoes> ARelacoes)
    : FSessao(std::move(ASessao)), FDocumentos(std::move(ADocumentos)),
      FRelacoes(std::move(ARelacoes)) {}

// The order of the entries is meaningful: it is what an empty search shows and what breaks ties in
// Ordenar. FSessao is dereferenced unchecked, so it must not be null.
QList<TIntencao> TIntencoes::Catalogo() const {
    using enum TDestino;
    using enum TModulo;
    const ISessao& sessao = *FSessao;
    QList<TIntencao> itens;
    // The permission test sits here, so an entry added through incluir can't skip it. Entries
    // appended directly to itens must do their own check.
    auto incluir = [&](TModulo AModulo, TDestino ADestino, const QString& ATitulo,
                       const QString& ADescricao, const QString& APalavras) {
        if (sessao.Libera(AModulo))
            itens << TIntencao::Nova(ADestino, ATitulo, ADescricao, APalavras);
    };

    incluir(mdEditarSocios, dsNovoSocio, QStringLiteral("Novo sócio"),
            QStringLiteral("Cadastrar sócio da entidade"),
            QStringLiteral("novo nova cadastrar cadastro incluir socio associado cooperado "
                           "matricula pescador"));
    incluir(mdSocios, dsSocios, QStringLiteral("Lista de sócios"),
            QStringLiteral("Ver todos e buscar por nome ou CPF"),
            QStringLiteral("lista socios associados cooperados representados todos consultar "
                           "ficha"));
    incluir(mdEditarSocios, dsEditarSocio, QStringLiteral("Editar cadastro"),
            QStringLiteral("Corrigir os dados de um sócio"),
            QStringLiteral("editar alterar corrigir atualizar mudar cadastro endereco telefone "
                           "foto"));
    // A null FRelacoes simply contributes no entries. Liberadas receives the session, so these
    // entries don't go through incluir.
    if (FRelacoes)
        for (const TRelacao* relacao : FRelacoes->Liberadas(sessao))
            itens << TIntencao::Nova(dsRelacao, relacao->Titulo(), relacao->Descricao(),
                                     relacao->Palavras());
    incluir(mdSocios, dsLista, QStringLiteral("Lista geral de sócios"),
            QStringLiteral("Escolher os campos e gerar em PDF ou Excel"),
            QStringLiteral("lista geral relatorio relacao imprimir exportar pdf excel planilha "
                           "campos colunas"));
    incluir(mdMensalidades, dsMensalidades, QStringLiteral("Mensalidades"),
            QStringLiteral("Receber mês, vários meses ou o ano"),
            QStringLiteral("mensalidade receber pagar pagamento recebimento contribuicao social "
                           "anuidade ano meses debito atraso estornar"));
    incluir(mdMensalidades, dsTaxas, QStringLiteral("Taxas do sócio"),
            QStringLiteral("Receber taxa que não é mensalidade"),
            QStringLiteral("taxa receber pagar pagamento sindical manutencao contribuicao"));
    // Two permissions apply: mdDocumentos opens the group, then each document's own Modulo must be
    // free as well. Title and description join the keywords, so a document is found by its own
    // words and by general ones such as "emitir".
    if (FDocumentos && sessao.Libera(mdDocumentos))
        for (const TDocumentoBuscavel& documento : FDocumentos())
            if (sessao.Libera(documento.Modulo))
                itens << TIntencao::Nova(dsDocumento, documento.Titulo,
                                         QStringLiteral("Emitir: ") + documento.Descricao,
                                         documento.Titulo + QLatin1Char(' ') + documento.Descricao +
                                             QStringLiteral(" documento documentos emitir "
                                                            "imprimir gerar"));
    incluir(mdEntidade, dsDefeso, QStringLiteral("Defeso da cidade"),
            QStringLiteral("Portaria, período e espécies da entidade"),
            QStringLiteral("seguro defeso piracema periodo municipio cidade norma portaria "
                           "especie"));
    incluir(mdGrafica, dsGrafica, QStringLiteral("Gráfica"),
            QStringLiteral("Carteirinhas, fichas e documentos"),
            QStringLiteral("grafica carteirinha carteira ficha modelo desenho editar"));
    incluir(mdModelos, dsModelos, QStringLiteral("Modelos"),
            QStringLiteral("Arquivos FastReport da entidade"),
            QStringLiteral("modelos modelo fastreport fr3 arquivo trocar importar"));
    incluir(mdEntidade, dsEntidade, QStringLiteral("Dados da entidade"),
            QStringLiteral("Identificação, contato e gestão"),
            QStringLiteral("entidade colonia sindicato associacao cnpj presidente logo endereco "
                           "contato configurar"));
    incluir(mdUsuarios, dsUsuarios, QStringLiteral("Usuários e permissões"),
            QStringLiteral("Quem entra no sistema e o que pode fazer"),
            QStringLiteral("usuario usuarios permissao permissoes acesso senha login perfil "
                           "operador gestor administrador equipe bloquear"));
    // Added without a permission test, so even a session with no modules gets a non-empty
    // catalogue.
    itens << TIntencao::Nova(dsInicio, QStringLiteral("Início"),
                             QStringLiteral("Atalhos do programa"),
                             QStringLiteral("inicio painel resumo atalhos"));
    return itens;
}

// The points add up. For "taxa", the entry "Taxas do sócio" gets 40 for the keyword, 45 for the
// title's start, 25 for the title containing it and 12 for the description: 122. AConsulta must
// not be empty, because an empty string starts and is contained in every text and would score
// everywhere.
int TIntencoes::Pontuar(const TIntencao& AIntencao, const QString& AConsulta) {
    int pontos = 0;
    for (const QString& palavra : Dividir(AConsulta))
        if (palavra.size() >= PalavraMinima && Casa(palavra, AIntencao.Palavras))
            pontos += 40;
    const QString titulo = FormaDeBusca(AIntencao.Titulo);
    // An exact title also passes the next two tests, so it earns 80 + 45 + 25 = 150 before
    // keywords.
    if (titulo == AConsulta)
        pontos += 80;
    if (titulo.startsWith(AConsulta))
        pontos += 45;
    if (titulo.contains(AConsulta))
        pontos += 25;
    if (FormaDeBusca(AIntencao.Descricao).contains(AConsulta))
        pontos += 12;
    return pontos;
}

QList<TIntencao> TIntencoes::Ordenar(const QString& ATexto) const {
    const QString consulta = FormaDeBusca(ATexto);
    // Must stay alive and unchanged until the end: pontuadas holds pointers into this list, which
    // spares copying intents while sorting.
    const QList<TIntencao> catalogo = Catalogo();
    // Returns before scoring, since an empty query would give points to every intent.
    if (consulta.isEmpty())
        return catalogo;
    struct TPontuada {
        int Pontos;
        const TIntencao* Intencao;
    };
    QList<TPontuada> pontuadas;
    for (const TIntencao& intencao : catalogo)
        if (const int pontos = Pontuar(intencao, consulta); pontos > 0)
            pontuadas << TPontuada{pontos, &intencao};
    // The stable sort is what keeps catalogue order among equal scores; a plain sort could shuffle
    // them.
    std::stable_sort(pontuadas.begin(), pontuadas.end(),
                     [](const TPontuada& A, const TPontuada& B) { return A.Pontos > B.Pontos; });
    QList<TIntencao> ordem;
    ordem.reserve(pontuadas.size());
    for (const TPontuada& p : pontuadas)
        ordem << *p.Intencao;
    return ordem;
}

// ---- Reading a typed text --------------------------------------------------------------------

bool ParecePessoa(const QString& ATexto) {
    // Tested before the command words, so a text with three digits counts as a person even if it
    // also says "novo".
    if (SoDigitos(ATexto).size() >= 3)
        return true;
    const QString texto = FormaDeBusca(ATexto);
    static const QStringList comandos = {
        QStringLiteral("criar"),     QStringLiteral("novo"),      QStringLiteral("nova"),
        QStringLiteral("cadastrar"), QStringLiteral("registrar"), QStringLiteral("mensalidade"),
        QStringLiteral("producao"),  QStringLiteral("documento"), QStringLiteral("beneficio"),
        QStringLiteral("defesa"),    QStringLiteral("recurso"),   QStringLiteral("configurar"),
        QStringLiteral("revisar")};
    // Looks inside words rather than at whole ones, so "documentos" is caught through "documento".
    for (const QString& comando : comandos)
        if (texto.contains(comando))
            return false;
    // Plain a to z is enough because the text is already in search form. Any other character left
    // in a word rules the whole text out.
    static const QRegularExpression letras(QStringLiteral("^[a-z]+$"));
    int palavras = 0;
    for (const QString& palavra : Dividir(texto)) {
        // Single letters, such as the "e" between surnames, are neither counted nor checked.
        if (palavra.size() < 2)
            continue;
        if (!letras.match(palavra).hasMatch())
            return false;
        ++palavras;
    }
    // "Maria da Silva" counts three words and passes; four or more do not. A lone word needs a
    // text longer than three characters, so "Joao" passes and "Ana" does not. No words at all
    // gives false.
    if (palavras == 2 || palavras == 3)
        return true;
    return palavras == 1 && texto.size() > 3;
}

QString TirarComandos(const QString& ATexto) {
    // Word boundaries by Unicode letters, so an accented letter next to a command word keeps
    // the word whole.
    static const QRegularExpression comandos(
        QStringLiteral("\\b(criar|novo|nova|cadastrar|cadastro|registrar|incluir|pessoas?|"
                       "documentos?|processos?|atividades?)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression brancos(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString texto = ATexto;
    texto.remove(comandos);
    // Runs after the removal, which leaves a blank on each side of the gap: "Maria novo Silva"
    // becomes "Maria Silva".
    texto.replace(brancos, QStringLiteral(" "));
    return texto.trimmed();
}

// For the fees entry "Taxas do sócio", "taxa da Ana de Souza para" loses "taxa" as a keyword, then
// "da" and "para" at the ends, and leaves "Ana de Souza".
QString NomeNaBusca(const QString& ATexto, const TIntencao& AIntencao) {
    static const QStringList ligacoes = {
        QStringLiteral("a"),   QStringLiteral("o"),   QStringLiteral("as"),   QStringLiteral("os"),
        QStringLiteral("e"),   QStringLiteral("de"),  QStringLiteral("da"),   QStringLiteral("do"),
        QStringLiteral("das"), QStringLiteral("dos"), QStringLiteral("em"),   QStringLiteral("no"),
        QStringLiteral("na"),  QStringLiteral("ao"),  QStringLiteral("para"), QStringLiteral("pra"),
        QStringLiteral("pro"), QStringLiteral("um"),  QStringLiteral("uma")};
    const QStringList titulo = Dividir(FormaDeBusca(AIntencao.Titulo));
    QStringList resto;
    for (const QString& palavra :
         TirarComandos(ATexto).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the comparison uses the search form; the word kept in resto is the one typed. Title
        // words are tested too because some, such as "socio" in "Taxas do sócio", are not among
        // the keywords.
        const QString busca = FormaDeBusca(palavra);
        // Short words are never the intent's: "da" in "Maria da Silva" stays.
        const bool daIntencao = busca.size() >= PalavraMinima &&
                                (titulo.contains(busca) || Casa(busca, AIntencao.Palavras));
        if (!daIntencao)
            resto << palavra;
    }
    // Linking words go only from the two ends, so those inside a name survive. The isEmpty test
    // must come first: constFirst needs a non-empty list, and a text made only of linking words
    // empties it.
    while (!resto.isEmpty() && ligacoes.contains(FormaDeBusca(resto.constFirst())))
        resto.removeFirst();
    while (!resto.isEmpty() && ligacoes.contains(FormaDeBusca(resto.constLast())))
        resto.removeLast();
    return resto.join(QLatin1Char(' '));
}
