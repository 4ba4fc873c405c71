/*
 * Builds the table of a general list from the members' records. Gerar turns the requested keys
 * into form fields, has LerParte read them a block of columns at a time, sorts the rows, keeps
 * those in the chosen relation and returns the texts ready to print. Rows are joined across the
 * blocks by member id. Passwords are left out both from the fields offered and from those
 * requested.
 */
#include "lists/uListaGeral.h"

#include "backend/uConsulta.h"
#include "backend/uZuviApi.h"

#include <QSet>

#include <algorithm>

QString TTabela::Resumo() const {
    // One row per member, so the count is the number of members; just 1 takes the singular, and 0
    // reads "0 sócios".
    const qsizetype n = Linhas.size();
    return QStringLiteral("%1 %2, em %3")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("sócio") : QStringLiteral("sócios"))
        .arg(ExibirData(Data.date()));
}

TListaGeralServico::TListaGeralServico(std::shared_ptr<ISessao> ASessao,
                                       std::shared_ptr<IRelacaoServico> ARelacoes)
    : TServico(std::move(ASessao)), FFormulario(std::make_shared<TFormularioSocio>()),
      FRelacoes(std::move(ARelacoes)) {}

QList<const TCampoRegistro*> TListaGeralServico::Campos() const {
    QList<const TCampoRegistro*> campos;
    for (const TCampoRegistro* campo : FFormulario->Campos())
        if (campo->Tipo() != tcSenha)
            campos.append(campo);
    return campos;
}

// Read with every block, whatever the user chose, because the sort keys of a row come from them.
// Built once, on the first call.
const QStringList& TListaGeralServico::CamposFixos() {
    static const QStringList campos = [] {
        QStringList c = {QStringLiteral("nome"), QStringLiteral("nomeBusca"),
                         QStringLiteral("matricula")};
        c += ChavesDeNascimento();
        return c;
    }();
    return campos;
}

// Booleans and lists are handled by the stored value, whatever the field's type. List elements go
// through the field's own display one by one, and an empty list gives an empty text. A null AValor
// is passed on to the field.
QString TListaGeralServico::Valor(const TCampoRegistro& ACampo, const TJson* AValor) {
    if (AValor != nullptr && AValor->is_boolean())
        return AValor->get<bool>() ? QStringLiteral("Sim") : QStringLiteral("Não");
    if (AValor != nullptr && AValor->is_array()) {
        QStringList partes;
        for (const TJson& elemento : *AValor)
            partes.append(ACampo.Exibir(&elemento));
        return partes.join(QStringLiteral(", "));
    }
    return ACampo.Exibir(AValor);
}

// Ties on number or birthday fall to the name and then to the id, so members who share a name keep
// the same order from one list to the next.
void TListaGeralServico::Ordenar(QList<TLinha>& ALinhas, TOrdemLista AOrdem) {
    std::stable_sort(ALinhas.begin(), ALinhas.end(), [AOrdem](const TLinha& A, const TLinha& B) {
        if (AOrdem == TOrdemLista::olMatricula) {
            if (const int c = CompararMatriculas(A.Matricula, B.Matricula); c != 0)
                return c < 0;
        } else if (AOrdem == TOrdemLista::olAniversario && A.Aniversario != B.Aniversario) {
            return A.Aniversario < B.Aniversario;
        }
        if (const int c = QString::compare(A.Nome, B.Nome); c != 0)
            return c < 0;
        return QString::compare(A.Id, B.Id) < 0;
    });
}

// Reads one block of columns for all members and fills those positions in each row. AOnde gives a
// member's index in ALinhas, so the rows must not be sorted or removed until the last block is in.
void TListaGeralServico::LerParte(const QList<const TCampoRegistro*>& ACampos, int AInicio,
                                  QList<TLinha>& ALinhas, QHash<QString, int>& AOnde) const {
    const int fim = std::min<int>(AInicio + ColunasPorLeitura, int(ACampos.size()));
    QStringList nomes = CamposFixos();
    // A chosen field may also be a fixed one; it is asked for once.
    for (int c = AInicio; c < fim; ++c)
        if (!nomes.contains(ACampos[c]->Chave()))
            nomes.append(ACampos[c]->Chave());
    const int colunas = int(ACampos.size());
    LerTudo(
        [this, &nomes] {
            std::shared_ptr<IConsulta> q =
                TConsulta::Em(FSessao->Caminho(QStringLiteral("representados")));
            q->Campos(nomes);
            return q;
        },
        [&](const IResultado& AResultado, int AIndice) {
            const TJson* d = AResultado.Dados(AIndice);
            if (d == nullptr)
                return;
            const QString id = AResultado.Id(AIndice);
            auto onde = AOnde.constFind(id);
            if (onde == AOnde.constEnd()) {
                TLinha linha;
                linha.Id = id;
                linha.Nome = FormaDeBusca(JsonPrimeiroTexto(*d, {"nomeBusca", "nome"}));
                linha.Matricula = JsonTexto(*d, "matricula");
                // Month times 100 plus day, so that 7 March is 307 and comes before 25 December,
                // 1225, whatever the year.
                if (const TDate nascimento = NascimentoDoSocio(*d); nascimento.isValid())
                    linha.Aniversario = nascimento.month() * 100 + nascimento.day();
                // Sized for all the columns, not just this block: a member found in one read and
                // absent from another keeps empty texts there.
                linha.Valores.resize(colunas);
                ALinhas.append(std::move(linha));
                onde = AOnde.insert(id, int(ALinhas.size()) - 1);
            }
            TLinha& linha = ALinhas[*onde];
            for (int c = AInicio; c < fim; ++c)
                linha.Valores[c] = Valor(*ACampos[c], JsonValor(*d, ACampos[c]->Chave()));
        });
}

TTabela TListaGeralServico::Gerar(const TPedidoLista& APedido) {
    TTabela tabela;
    tabela.Titulo = APedido.Titulo;
    tabela.Entidade = APedido.Entidade;
    tabela.Data = QDateTime::currentDateTime();
    QList<const TCampoRegistro*> campos;
    for (const QString& chave : APedido.Campos) {
        const TCampoRegistro* campo = FFormulario->Campo(chave);
        if (campo == nullptr || campo->Tipo() == tcSenha)
            continue;
        // Fields and columns are appended together, so position c means the same in campos, in
        // Colunas and in each row's Valores. Unknown keys are skipped.
        campos.append(campo);
        tabela.Colunas.append({campo->Rotulo(), campo->Tipo()});
    }
    if (campos.isEmpty())
        throw EListaGeral(MensagemSemCampos);

    QList<TLinha> linhas;
    QHash<QString, int> onde;
    for (int inicio = 0; inicio < campos.size(); inicio += ColunasPorLeitura)
        LerParte(campos, inicio, linhas, onde);
    // Has to wait for the last block, as sorting makes the indices in onde stale.
    Ordenar(linhas, APedido.Ordem);

    // Ids of those in the relation as of today. The filter below keeps the sorted order, and
    // without a relation all members go in.
    QSet<QString> membros;
    if (APedido.Relacao != nullptr)
        for (const TSocioResumo& socio :
             FRelacoes->Listar(*APedido.Relacao, QDate::currentDate(), QString()))
            membros.insert(socio.Id);
    tabela.Linhas.reserve(linhas.size());
    for (TLinha& linha : linhas)
        if (APedido.Relacao == nullptr || membros.contains(linha.Id))
            tabela.Linhas.append(std::move(linha.Valores));
    if (tabela.Linhas.isEmpty())
        throw EListaGeral(MensagemSemSocios);
    return tabela;
}
