/*
 * Builds the fixed catalogue of placeholders, answers for their titles and suggested widths, and
 * turns one member document plus the entity's record into the texts that replace them.
 * CamposGrafica feeds both the title lookup and the constructor's reading of the document, so a
 * key added to the catalogue reaches both. The constructor fills FValores in layers, where later
 * steps overwrite or read what earlier ones stored, so their order matters. Preencher then reads
 * that map. Catalogue and title map use keys with braces, FValores uses them without.
 */
#include "designer/uGraficaDados.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Appends three runs: the 52 entries of inicio, a name and age pair for each letter from A to F,
// which makes 12, and the 29 entries of fim, 93 in total. Moving a row moves the entry in the list
// that callers get.
QList<TCampoGrafica> MontarCatalogo() {
    const std::pair<const char*, const char*> inicio[] = {
        {"nome", "Nome completo"},
        {"apelido", "Apelido"},
        {"matricula", "Número de matrícula"},
        {"dataMatricula", "Data de matrícula"},
        {"cpf", "CPF"},
        {"rg", "RG"},
        {"orgaoExpedidor", "Órgão expedidor"},
        {"dataEmissaoRg", "Data de emissão do RG"},
        {"ufEmissaoRg", "UF de emissão do RG"},
        {"dataNasc", "Data de nascimento"},
        {"idade", "Idade"},
        {"sexo", "Sexo"},
        {"racaCor", "Raça/cor"},
        {"estadoCivil", "Estado civil"},
        {"conjuge", "Cônjuge"},
        {"nomeMae", "Nome da mãe"},
        {"nomePai", "Nome do pai"},
        {"naturalidade", "Naturalidade"},
        {"ufNaturalidade", "UF de naturalidade"},
        {"nacionalidade", "Nacionalidade"},
        {"telefone", "Telefone"},
        {"celular", "Celular"},
        {"email", "E-mail"},
        {"cep", "CEP"},
        {"logradouro", "Logradouro"},
        {"endereco", "Endereço (mesmo que logradouro)"},
        {"numero", "Número do endereço"},
        {"complemento", "Complemento"},
        {"bairro", "Bairro"},
        {"cidade", "Cidade"},
        {"uf", "UF"},
        {"enderecoCompleto", "Endereço completo"},
        {"pontoReferencia", "Ponto de referência"},
        {"profissao", "Profissão"},
        {"atividade", "Atividade"},
        {"escolaridade", "Escolaridade"},
        {"pis", "PIS"},
        {"nis", "NIS"},
        {"nit", "NIT"},
        {"cei", "CEI"},
        {"caepf", "CAEPF"},
        {"caf", "CAF"},
        {"ctps", "CTPS"},
        {"serieCtps", "Série da CTPS"},
        {"tituloEleitoral", "Título eleitoral"},
        {"rgp", "RGP"},
        {"primeiroRgp", "Primeiro RGP"},
        {"dataRgp", "Data do RGP"},
        {"status", "Situação do associado"},
        {"coordenador", "Coordenador"},
        {"observacao", "Observações"},
        {"filhos", "Número de filhos"},
    };
    const std::pair<const char*, const char*> fim[] = {
        {"confrontantes", "Confrontantes / vizinhos"},
        {"categoriaTrabalhador", "Categoria de trabalhador"},
        {"formaOcupacao", "Forma de ocupação"},
        {"parentesco", "Parentesco (se componente)"},
        {"proprietarioAtividade", "Proprietário (nome e CPF/CNPJ/CEI)"},
        {"areaArqueacao", "Área total / arqueação bruta"},
        {"descricaoAtividade", "Descrição da atividade (ficha, seção III)"},
        {"destinoProducao", "Produtos e destino da produção (ficha, seção IV)"},
        {"inicioAtividadeRural", "Início da atividade rural"},
        {"regimeEconomia", "Regime de economia"},
        {"condicaoGrupo", "Condição no grupo"},
        {"embarcacao", "Embarcação"},
        {"areaPesca", "Área de pesca"},
        {"rgpLocalPesca", "Local de pesca (RGP)"},
        {"rgpProdutoPesca", "Produto da pesca (RGP)"},
        {"marcaIndividual", "X se regime individual"},
        {"marcaParceria", "X se regime de parceria"},
        {"marcaEconomiaFamiliar", "X se regime de economia familiar"},
        {"marcaTitular", "X se titular do grupo"},
        {"marcaComponente", "X se componente"},
        {"dataEmissao", "Data de emissão"},
        {"dataExtenso", "Data de emissão por extenso"},
        {"validade", "Validade"},
        {"entidade_nome", "Nome da entidade"},
        {"entidade_cnpj", "CNPJ da entidade"},
        {"entidade_endereco", "Endereço da entidade"},
        {"entidade_cidade", "Cidade da entidade"},
        {"entidade_uf", "UF da entidade"},
        {"entidade_presidente", "Presidente da entidade"},
    };
    QList<TCampoGrafica> campos;
    auto incluir = [&campos](const QString& AChave, const QString& ATitulo) {
        campos.append({QStringLiteral("{{") + AChave + QStringLiteral("}}"), ATitulo});
    };
    for (const auto& [chave, titulo] : inicio)
        incluir(QString::fromLatin1(chave), QString::fromUtf8(titulo));
    for (char letra = 'A'; letra <= 'F'; ++letra) {
        incluir(QStringLiteral("filho") + QLatin1Char(letra),
                QStringLiteral("Filho ") + QLatin1Char(letra));
        incluir(QStringLiteral("idade") + QLatin1Char(letra),
                QStringLiteral("Idade ") + QLatin1Char(letra));
    }
    for (const auto& [chave, titulo] : fim)
        incluir(QString::fromLatin1(chave), QString::fromUtf8(titulo));
    return campos;
}

// Maps each placeholder, braces included, to its title. It is built from CamposGrafica on the
// first call and kept, so later lookups don't scan the list.
const QHash<QString, QString>& Titulos() {
    static const QHash<QString, QString> titulos = [] {
        QHash<QString, QString> mapa;
        for (const TCampoGrafica& c : CamposGrafica())
            mapa.insert(c.Chave, c.Titulo);
        return mapa;
    }();
    return titulos;
}

const QRegularExpression& Marcador() {
    // Group 0 is the whole placeholder and group 1 the key inside it. At least one character is
    // required, so "{{}}" is no match. Spaces belong to the key, which makes "{{ nome }}" a match
    // without a catalogue entry.
    static const QRegularExpression marcador(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    return marcador;
}

// Keys stored shown as dates when they come straight from the member document.
bool EhData(const QString& AChave) {
    return AChave == QLatin1String("dataMatricula") || AChave == QLatin1String("dataEmissaoRg") ||
           AChave == QLatin1String("dataRgp") || AChave == QLatin1String("inicioAtividadeRural");
}

} // namespace

const QList<TCampoGrafica>& CamposGrafica() {
    static const QList<TCampoGrafica> campos = MontarCatalogo();
    return campos;
}

QString TituloDoCampo(const QString& AChave) {
    return Titulos().value(AChave);
}

// AChave needs its braces, since the table is keyed that way. A key outside the four groups counts
// as 24 characters. "{{nome}}" at 10 points gives 38 * 10 * 0.1905 + 6 = 78.39 mm; "{{uf}}" at 8
// points gives 4 * 8 * 0.1905 + 6 = 12.096, which the lower bound raises to 18.
double LarguraDoCampo(const QString& AChave, double APontos) {
    static const QHash<QString, int> tipicos = [] {
        QHash<QString, int> mapa;
        const std::pair<int, QStringList> grupos[] = {
            {4,
             {"uf", "entidade_uf", "ufEmissaoRg", "ufNaturalidade", "idade", "filhos", "validade",
              "marcaTitular", "marcaComponente"}},
            {16,
             {"cpf", "rg", "matricula", "dataNasc", "dataEmissao", "dataMatricula", "dataRgp",
              "dataEmissaoRg", "cep", "telefone", "celular", "pis", "nis", "nit", "sexo",
              "estadoCivil", "orgaoExpedidor", "entidade_cnpj"}},
            {38,
             {"nome", "nomeMae", "nomePai", "conjuge", "email", "logradouro", "endereco",
              "entidade_nome", "entidade_presidente", "apelido"}},
            {70, {"enderecoCompleto", "entidade_endereco", "observacao", "atividade"}},
        };
        for (const auto& [n, chaves] : grupos)
            for (const QString& chave : chaves)
                mapa.insert(QStringLiteral("{{") + chave + QStringLiteral("}}"), n);
        return mapa;
    }();
    const int n = tipicos.value(AChave, 24);
    return std::max(n * APontos * 0.1905 + 6, 18.0);
}

TDadosGrafica::TDadosGrafica(const TJson& ASocio, const TEntidade& AEntidade, QByteArray AFoto,
                             bool AExemplo, const QDate& AHoje)
    : FFoto(std::move(AFoto)), FLogo(AEntidade.Logo), FExemplo(AExemplo) {
    auto texto = [&ASocio](const char* AChave) { return JsonTexto(ASocio, AChave); };
    auto definir = [this](const char* AChave, const QString& AValor) {
        FValores.insert(QString::fromLatin1(AChave), AValor);
    };

    // First layer: whatever the "campos" object holds goes in under its own key, including keys
    // the catalogue doesn't know. It runs first so that the document's own fields can replace
    // these values.
    if (const TJson* campos = JsonObjeto(ASocio, QStringLiteral("campos")))
        for (auto it = campos->begin(); it != campos->end(); ++it)
            FValores.insert(JsonParaTexto(it.key()), JsonTexto(*campos, JsonParaTexto(it.key())));

    // Second layer: a catalogue key found at the top level of the document replaces the value from
    // "campos", but an empty one leaves it alone.
    for (const TCampoGrafica& campo : CamposGrafica()) {
        // Strips two braces at each end: "{{cpf}}" has 7 characters, so mid(2, 3) gives "cpf".
        const QString chave = campo.Chave.mid(2, campo.Chave.size() - 4);
        const QString valor = JsonTexto(ASocio, chave);
        if (!valor.isEmpty())
            FValores.insert(chave, EhData(chave) ? ExibirData(valor) : valor);
    }

    // From here on definir overwrites even with an empty text. A value from the first two layers
    // survives where the code tests for it first, as it does for atividade and idade.
    definir("cpf", MascararCpf(texto("cpf")));
    definir("orgaoExpedidor", JsonPrimeiroTexto(ASocio, {"orgaoExpedidor", "orgaoEmissorRg"}));
    definir("nomeMae", JsonPrimeiroTexto(ASocio, {"nomeMae", "mae", "filiacaoMae", "filiacao2"}));
    definir("nomePai", JsonPrimeiroTexto(ASocio, {"nomePai", "pai", "filiacaoPai", "filiacao1"}));
    definir("conjuge",
            JsonPrimeiroTexto(ASocio, {"conjuge", "nomeConjuge", "companheiro", "companheira"}));
    definir("logradouro", JsonPrimeiroTexto(ASocio, {"logradouro", "endereco"}));
    // Copies the logradouro settled on the line above, so both placeholders print the same street.
    definir("endereco", Valor(QStringLiteral("logradouro")));
    if (Valor(QStringLiteral("atividade")).isEmpty())
        definir("atividade", texto("atividadeProdutiva"));
    definir("status", QStringLiteral("ATIVO"));

    const QString nascimento = JsonPrimeiroTexto(ASocio, {"nascimento", "dataNascimento"});
    // Stored in display form, and the age below is read back from that very text, so this step has
    // to come first.
    definir("dataNasc", nascimento.isEmpty() ? QString() : ExibirData(nascimento));
    if (Valor(QStringLiteral("idade")).isEmpty()) {
        // By the calendar: the birthday itself already counts the new year.
        const int idade = IdadeEm(LerData(Valor(QStringLiteral("dataNasc"))), AHoje);
        if (idade >= 0)
            definir("idade", QString::number(idade));
    }

    // Runs after logradouro is settled. Empty parts are skipped so that no stray commas appear:
    // "Rua A", "12" and "Centro" give "Rua A, 12, Centro".
    QStringList partes;
    for (const char* chave :
         {"logradouro", "numero", "complemento", "bairro", "cidade", "uf", "cep"})
        if (const QString v = Valor(QString::fromLatin1(chave)); !v.isEmpty())
            partes << v;
    definir("enderecoCompleto", partes.join(QStringLiteral(", ")));

    const struct {
        const char* Marca;
        const char* Fonte;
        const char* Palavra;
    } marcas[] = {
        {"marcaIndividual", "regimeEconomia", "individual"},
        {"marcaParceria", "regimeEconomia", "parceria"},
        {"marcaEconomiaFamiliar", "regimeEconomia", "familiar"},
        {"marcaTitular", "condicaoGrupo", "titular"},
        {"marcaComponente", "condicaoGrupo", "componente"},
    };
    // A substring test decides each mark, so a regimeEconomia whose search form contains
    // "familiar" sets marcaEconomiaFamiliar, and one containing two of the words sets two marks.
    // Without a hit the mark is stored empty, replacing any value the earlier layers gave it.
    for (const auto& m : marcas) {
        const bool tem =
            FormaDeBusca(Valor(QString::fromLatin1(m.Fonte))).contains(QLatin1String(m.Palavra));
        definir(m.Marca, tem ? QStringLiteral("X") : QString());
    }

    definir("entidade_nome", AEntidade.Nome);
    definir("entidade_cnpj", AEntidade.Cnpj);
    QString enderecoEntidade = AEntidade.Endereco;
    // The comma goes in just when both parts exist: "Rua A" and "Centro" give "Rua A, Centro",
    // while "Centro" alone stays as it is.
    if (!enderecoEntidade.isEmpty() && !AEntidade.Bairro.isEmpty())
        enderecoEntidade += QStringLiteral(", ");
    enderecoEntidade += AEntidade.Bairro;
    definir("entidade_endereco", enderecoEntidade);
    definir("entidade_cidade", AEntidade.Cidade);
    definir("entidade_uf", AEntidade.Uf);
    definir("entidade_presidente", AEntidade.Presidente);

    definir("dataEmissao", ExibirData(AHoje));
    definir("dataExtenso", DataPorExtenso(AHoje).toLower());
    definir("validade", QString::number(AHoje.year()).rightJustified(4, QLatin1Char('0')));
}

// Goes through the ordinary constructor, so the sample gets the same masking, date and address
// steps as a real member. Keys that end up without a value show their titles, because the fourth
// argument marks the object as an example.
std::shared_ptr<IDadosGrafica> TDadosGrafica::Exemplo(const TEntidade& AEntidade,
                                                      const QDate& AHoje) {
    const TJson socio = {{"nome", "NOME COMPLETO DO ASSOCIADO"},
                         {"matricula", "000123"},
                         {"cpf", "00000000000"},
                         {"rg", "00.000.000-0"},
                         {"orgaoExpedidor", "SSP"},
                         {"nascimento", "01/01/1980"},
                         {"dataMatricula", "01/01/2010"},
                         {"nit", "000.00000.00-0"},
                         {"sexo", "Masculino"},
                         {"uf", JsonChave(AEntidade.Uf)},
                         {"cidade", JsonChave(AEntidade.Cidade)},
                         {"cep", "00000-000"},
                         {"celular", "(00) 90000-0000"},
                         {"rgp", "00000000000"}};
    return std::make_shared<TDadosGrafica>(socio, AEntidade, QByteArray(), true, AHoje);
}

// One pass from left to right. For "Nome: {{nome}}!" the match covers positions 6 to 14, so "Nome:
// " is copied, the value follows, and "!" comes from the tail. Inserted values aren't scanned
// again, so braces inside a value print as they are.
QString TDadosGrafica::Preencher(const QString& ATexto) const {
    if (!ATexto.contains(QLatin1String("{{")))
        return ATexto;
    QString saida;
    qsizetype depois = 0;
    QRegularExpressionMatchIterator it = Marcador().globalMatch(ATexto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        saida += QStringView(ATexto).mid(depois, m.capturedStart() - depois);
        const QString titulo = TituloDoCampo(m.captured(0));
        const QString valor = FValores.value(m.captured(1));
        // The catalogue decides first: a key outside it stays as written even when "campos"
        // supplied a value for it. A known key with an empty value shows its title in example data
        // and vanishes otherwise.
        if (titulo.isEmpty())
            saida += m.captured(0);
        else if (valor.isEmpty() && FExemplo)
            saida += titulo;
        else
            saida += valor;
        depois = m.capturedEnd();
    }
    saida += QStringView(ATexto).mid(depois);
    return saida;
}
