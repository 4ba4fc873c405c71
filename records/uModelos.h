#pragma once

// Plain value records handed from the services to pages, documents and the designer, and the
// text routines that show and compare Brazilian data. Every number and date format here is
// pt-BR, written in code: the system locale never changes them.

#include "records/uMoeda.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A calendar date; an invalid (null) QDate stands for "no date".
using TDate = QDate;

// A member's full record. Every field is the text stored under its key.
struct TSocio {
    QString Id;
    QString Nome;          // "nome"
    QString Apelido;       // "apelido"
    QString Cpf;           // "cpf", with the CPF mask
    QString Rg;            // "rg"
    QString OrgaoRg;       // "orgaoEmissorRg"
    QString DataRg;        // "dataEmissaoRg", dd/mm/yyyy
    QString Matricula;     // "matricula"
    QString DataMatricula; // "dataMatricula", dd/mm/yyyy
    QString Situacao;      // "statusMatricula"
    QString Nascimento;    // "nascimento", dd/mm/yyyy
    QString Sexo;          // "sexo"
    QString EstadoCivil;   // "estadoCivil"
    QString Naturalidade;  // "naturalidade"
    QString Nacionalidade; // "nacionalidade"
    QString Pai;           // "pai"
    QString Mae;           // "mae"
    QString Conjuge;       // "conjuge"
    QString Cep;           // "cep"
    QString Endereco;      // "endereco"
    QString Numero;        // "numero"
    QString Complemento;   // "complemento"
    QString Bairro;        // "bairro"
    QString Cidade;        // "cidade"
    QString Uf;            // "uf"
    QString Celular;       // "celular"
    QString Telefone;      // "telefone"
    QString Email;         // "email"
    QString Rgp;           // "rgp"
    QString DataRgp;       // "dataRgp", dd/mm/yyyy
    QString Nit;           // "nit"
    QString Pis;           // "pis"
    QString Caepf;         // "caepf"
    QString Cei;           // "cei"
    QString Titulo;        // "tituloEleitoral"
    QString UfRg;          // "ufEmissaoRg"
    QString Ctps;          // "ctps"
    QString SerieCtps;     // "serieCtps"
    QString Filhos;        // "filhos"
    QString Observacao;    // "observacao"
    QByteArray Foto;       // JPEG, PNG or WebP as stored; empty when absent or not loaded

    // Whole years on AEm as decimal text; empty without a readable birth date or when it is
    // after AEm.
    QString Idade(const TDate& AEm) const;
    // "X" when the trimmed sex begins with ALetra (any case), else "".
    QString MarcaSexo(QChar ALetra) const;
};

// One row of a member list.
struct TSocioResumo {
    QString Id;
    QString Nome;
    QString NomeBusca;
    QString Cpf;
    QString Matricula;
    QString Situacao;
    QString Rgp;
    QString Cidade;
    QString Celular;
    QString Sexo;
    QString SituacaoRgp;
    TDate Nascimento;
    Currency Vencido;
    int MesesVencidos = 0;

    // First letter of the first and of the last word of the name, upper case; "?" for none.
    QString Iniciais() const;
    // IdadeEm(Nascimento, AEm).
    int Idade(const TDate& AEm) const;
};

// One page of a member search.
struct TLoteSocios {
    QList<TSocioResumo> Itens;
    bool TemMais = false;
};

// The entity's data.
struct TEntidade {
    QString Nome;
    QString Cnpj;
    QString Presidente;
    QString CpfPresidente;
    QString EstadoCivil; // the president's
    QString Cep;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString Uf;
    QString Fone;
    QString Email;
    QString Bacia;
    QString Especies;
    QString InicioDefeso;
    QString FimDefeso;
    QString Norma;
    QString Publicacao;
    QByteArray Logo; // empty when none
};

// One payment receipt of a member.
struct TRecibo {
    QString Numero;
    QString FormaPagamento;
    QString ProximoVencimento; // dd/mm/yyyy or mm/yyyy, as shown on the receipt
    QString Taxa;              // a non-monthly fee's name; empty for monthly contributions
    QStringList Meses;         // month references ("yyyy-mm")
    QStringList Recebimentos;  // payment document ids
    TDate Data;
    Currency Valor;

    // The fee name, or "mensalidade(s) de " + the months in words.
    QString Descricao() const;
};

// Result of a postal-code lookup.
struct TEndereco {
    QString Cep;
    QString Logradouro;
    QString Bairro;
    QString Cidade;
    QString Uf;
    QString Ibge;
};

// The member's last administrative appeal of closed-season insurance.
struct TRecurso {
    QString Motivo;
    QString Razoes;
};

// A witness on a document.
struct TTestemunha {
    QString Nome;
    QString Rg;
    QString Cpf;
};

// --- Text routines -------------------------------------------------------------------------

QString SoDigitos(const QString& ATexto);
// 123.456.789-01 when the text has exactly 11 digits; otherwise the text unchanged.
QString MascararCpf(const QString& ATexto);
// Trimmed, lower case, the Portuguese accents folded, runs of blanks reduced to one.
QString FormaDeBusca(const QString& ATexto);

// yyyy-mm-dd (anything after the 10th character ignored, "§ts:" prefix dropped) or exactly
// dd/mm/yyyy; an invalid date when unreadable or not a real calendar date.
TDate LerData(const QString& ATexto);
// The date as dd/mm/yyyy, or the text unchanged when it is not a date.
QString ExibirData(const QString& ATexto);
QString ExibirData(const TDate& AData);
// The date as stored in documents: yyyy-mm-dd; empty for no date.
QString DataParaGravar(const TDate& AData);
// "5 de Março de 2025"; empty for no date.
QString DataPorExtenso(const TDate& AData);
// Whole years; -1 when ANascimento is no date or after AEm.
int IdadeEm(const TDate& ANascimento, const TDate& AEm);

// Month names, 1 to 12: "janeiro"…, or "Janeiro"… with AMaiuscula; empty outside 1..12.
QString NomeDoMes(int AMes, bool AMaiuscula = false);

// Month references "yyyy-mm".
QString Referencia(int AAno, int AMes);
bool ReferenciaValida(const QString& ARef);
int AnoDaReferencia(const QString& ARef);
int MesDaReferencia(const QString& ARef);
// The next month; empty for an invalid reference.
QString ProximaReferencia(const QString& ARef);
// mm/yyyy for a yyyy-mm text; otherwise unchanged.
QString ExibirReferencia(const QString& ARef);
// "janeiro a abril de 2025", "novembro e dezembro de 2024 e janeiro de 2025"; references are
// expected in ascending order.
QString MesesPorExtenso(const QStringList& ARefs);
// "a", "a e b", "a, b e c"; empty for none.
QString JuntarComE(const QStringList& ATextos);

// 0..999 in words ("cento e vinte e um"); 0 gives "".
QString CentenaPorExtenso(int AValor);
// A whole number in words, up to the int64 range ("dois bilhões e trezentos milhões"); 0 gives
// "", a negative number is prefixed with "menos ".
QString NumeroPorExtenso(std::int64_t AValor);
// An amount of reais in words, sign ignored; "zero real" for zero.
QString ValorPorExtenso(Currency AValor);

// "R$ 1.234,56" (cents rounded half-even; "-R$ 1,00" when negative).
QString FormatarValor(Currency AValor);
// pt-BR decimal text with ACasas decimals (0 to 4, rounded half-even), "." between thousands
// only when AMilhares: FormatarDecimal(1234.5) is "1234,50".
QString FormatarDecimal(Currency AValor, int ACasas = 2, bool AMilhares = false);

// Digit masks: each "0" takes one digit, other characters are written as they are,
// alternatives are separated by "|".
QString AplicarMascara(const QString& ATexto, const QString& AMascaras);
// Whether the text (digits and the usual mask characters only) has exactly as many digits as
// one of the alternatives.
bool MascaraCompleta(const QString& ATexto, const QString& AMascaras);
