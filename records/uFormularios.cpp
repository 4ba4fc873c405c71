/*
 * Describes the member form and the entity form as sequences of builder calls that run in each
 * constructor. A field names neither its tab nor its group, so its place in the sequence ties it
 * to the NovaAba and NovoGrupo calls before it. NovoCampo takes the field's key, its Portuguese
 * label and its type, and the chained calls add options, a mask or other traits. Moving a line can
 * therefore move a field to another group, while changing the first text gives it another key. The
 * option lists at the top serve fields that share the same choices.
 */
#include "records/uFormularios.h"

// Used by estadoCivil of the member and ESTADOCIVIL of the entity, so a changed text reaches both
// forms.
QStringList OpcoesEstadoCivil() {
    return {QStringLiteral("Solteiro(a)"),   QStringLiteral("Casado(a)"),
            QStringLiteral("União estável"), QStringLiteral("Divorciado(a)"),
            QStringLiteral("Viúvo(a)"),      QStringLiteral("Separado(a)"),
            QStringLiteral("Não informado")};
}

// "Não" is an answer and "Não informado" is the lack of one; they are separate choices. The list
// serves bolsaFamilia and pronaf.
QStringList OpcoesPrograma() {
    return {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Em análise"),
            QStringLiteral("Não informado")};
}

// Gives 27 codes, in the order of the full state names, which is why AP (Amapá) precedes AM
// (Amazonas). The space that ends the first literal is needed: without it "RR" and "SC" would join
// into one entry. A doubled space would add an empty one.
QStringList OpcoesUf() {
    return QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR "
                          "SC SP SE TO")
        .split(QLatin1Char(' '));
}

// --- Member --------------------------------------------------------------------------------

TFormularioSocio::TFormularioSocio() {
    // Inside a constructor this runs the Montar of this very class, even when an object of a
    // derived class is being built.
    Montar();
}

// Member keys are written in camel case, while the entity form uses capitals. "cpf" here and "CPF"
// there are different fields of different records, so code that handles both must keep the letter
// case.
void TFormularioSocio::Montar() {
    NovaAba(QStringLiteral("Matrícula"));

    NovoGrupo(QStringLiteral("Identificação"));
    NovoCampo(QStringLiteral("nome"), QStringLiteral("Nome completo"), tcTexto).Ocupa(2);
    // Document numbers are text, not tcNumero: a CPF may begin with zero, and a number would lose
    // it.
    NovoCampo(QStringLiteral("cpf"), QStringLiteral("CPF"), tcTexto).Com(MascaraCpf);
    NovoCampo(QStringLiteral("nascimento"), QStringLiteral("Data de nascimento"), tcData);
    // The options are plain texts without a separate code, so rewording one changes the choice
    // itself and not just its caption.
    NovoCampo(QStringLiteral("sexo"), QStringLiteral("Sexo"), tcOpcao)
        .Entre({QStringLiteral("Feminino"), QStringLiteral("Masculino"), QStringLiteral("Outro"),
                QStringLiteral("Não informado")});
    NovoCampo(QStringLiteral("racaCor"), QStringLiteral("Raça/cor"), tcOpcao)
        .Entre({QStringLiteral("Branca"), QStringLiteral("Preta"), QStringLiteral("Parda"),
                QStringLiteral("Amarela"), QStringLiteral("Indígena"),
                QStringLiteral("Não informado")});
    NovoCampo(QStringLiteral("estadoCivil"), QStringLiteral("Estado civil"), tcOpcao)
        .Entre(OpcoesEstadoCivil());
    NovoCampo(QStringLiteral("naturalidade"), QStringLiteral("Naturalidade"), tcTexto);
    NovoCampo(QStringLiteral("nacionalidade"), QStringLiteral("Nacionalidade"), tcOpcao)
        .Entre({QStringLiteral("Brasileiro"), QStringLiteral("Estrangeiro")});
    NovoCampo(QStringLiteral("apelido"), QStringLiteral("Apelido"), tcTexto);
    // The only tcSenha field of the two forms.
    NovoCampo(QStringLiteral("senha"), QStringLiteral("Senha"), tcSenha);

    NovoGrupo(QStringLiteral("Matrícula e vínculo"));
    NovoCampo(QStringLiteral("matricula"), QStringLiteral("Matrícula"), tcTexto);
    NovoCampo(QStringLiteral("dataMatricula"), QStringLiteral("Data da matrícula"), tcData);
    // Unlike most lists of this form, this one has no "Não informado": the choices are five
    // definite states.
    NovoCampo(QStringLiteral("statusMatricula"), QStringLiteral("Status da matrícula"), tcOpcao)
        .Entre({QStringLiteral("Ativo"), QStringLiteral("Inadimplente"), QStringLiteral("Suspenso"),
                QStringLiteral("Cancelado"), QStringLiteral("Falecido")});
    // "Indígena" is also a choice of racaCor. The two fields are independent, and nothing here
    // fills one from the other.
    NovoCampo(QStringLiteral("categoriaSocio"), QStringLiteral("Categoria do sócio"), tcOpcao)
        .Entre({QStringLiteral("Pescador artesanal"), QStringLiteral("Agricultor familiar"),
                QStringLiteral("Quilombola"), QStringLiteral("Indígena"),
                QStringLiteral("Representatividade mista"), QStringLiteral("Não informado")});
    NovoCampo(QStringLiteral("validadeCarteirinha"), QStringLiteral("Validade da carteirinha"),
              tcData);
    NovoCampo(QStringLiteral("coordenador"), QStringLiteral("Coordenador"), tcTexto);
    NovoCampo(QStringLiteral("comunidade"), QStringLiteral("Comunidade/localidade"), tcTexto);
    NovoCampo(QStringLiteral("condicaoGrupo"), QStringLiteral("Condição no grupo"), tcTexto);
    NovoCampo(QStringLiteral("regimeEconomia"), QStringLiteral("Regime de economia"), tcTexto);

    NovoGrupo(QStringLiteral("Endereço e contato"));
    // Text for the same reason as the CPF: postal codes in São Paulo begin with zero.
    NovoCampo(QStringLiteral("cep"), QStringLiteral("CEP"), tcTexto).Com(MascaraCep);
    NovoCampo(QStringLiteral("endereco"), QStringLiteral("Endereço"), tcTexto).Ocupa(2);
    NovoCampo(QStringLiteral("numero"), QStringLiteral("Número"), tcTexto);
    NovoCampo(QStringLiteral("complemento"), QStringLiteral("Complemento"), tcTexto);
    NovoCampo(QStringLiteral("bairro"), QStringLiteral("Bairro"), tcTexto);
    NovoCampo(QStringLiteral("cidade"), QStringLiteral("Cidade"), tcTexto);
    // Free text, whereas ufEmissaoRg takes its choices from OpcoesUf. Code that compares the two
    // cannot count on this one being one of the 27 codes.
    NovoCampo(QStringLiteral("uf"), QStringLiteral("UF"), tcTexto);
    NovoCampo(QStringLiteral("codigoIbge"), QStringLiteral("Código IBGE do município"), tcTexto);
    // MascaraFone serves this field, telefone and the entity's FONE, so it has to suit mobile and
    // fixed numbers alike.
    NovoCampo(QStringLiteral("celular"), QStringLiteral("Celular"), tcTexto).Com(MascaraFone);
    NovoCampo(QStringLiteral("telefone"), QStringLiteral("Telefone"), tcTexto).Com(MascaraFone);
    NovoCampo(QStringLiteral("email"), QStringLiteral("E-mail"), tcTexto);
    // Consent has two answers and no neutral one, unlike the lists from OpcoesPrograma.
    NovoCampo(QStringLiteral("autorizaEmailZuvi"),
              QStringLiteral("Autoriza receber e-mails da ZUVI"), tcOpcao)
        .Entre({QStringLiteral("Sim"), QStringLiteral("Não")});

    NovoGrupo(QStringLiteral("Filiação e família"));
    NovoCampo(QStringLiteral("pai"), QStringLiteral("Pai"), tcTexto);
    NovoCampo(QStringLiteral("mae"), QStringLiteral("Mãe"), tcTexto);
    NovoCampo(QStringLiteral("conjuge"), QStringLiteral("Cônjuge"), tcTexto);
    // The choices are texts, so the count must be converted before it is compared with a number.
    // The highest one, 6, matches the loop below: room for a seventh child needs both the list and
    // the loop changed.
    NovoCampo(QStringLiteral("filhos"), QStringLiteral("Número de filhos"), tcOpcao)
        .Entre({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    // Adds twelve fields, a name and an age for each of six children, from filhoA and idadeA to
    // filhoF and idadeF. All six pairs are created whatever filhos holds.
    for (int n = 1; n <= 6; ++n) {
        // Turns the child's number into a letter: "A" has the code 65, so child 3 gives 65 + 3 - 1
        // = 67, which is "C". The letter goes into both the key and the label.
        const QString letra = QChar(QLatin1Char('A').unicode() + n - 1);
        // The name and the age receive the same number through DoFilho, which marks them as
        // belonging to one child.
        NovoCampo(QStringLiteral("filho") + letra, QStringLiteral("Filho ") + letra, tcTexto)
            .DoFilho(n)
            .Ocupa(2);
        // The ages are the only tcNumero fields of the two forms.
        NovoCampo(QStringLiteral("idade") + letra, QStringLiteral("Idade ") + letra, tcNumero)
            .DoFilho(n);
    }

    NovoGrupo(QStringLiteral("Financeiro e observações"));
    // The only tcValor field of the two forms.
    NovoCampo(QStringLiteral("debitoAtual"), QStringLiteral("Débito atual"), tcValor);
    NovoCampo(QStringLiteral("observacao"), QStringLiteral("Observações"), tcLongo);

    // Still part of the "Matrícula" tab: the next tab starts after this group.
    NovoGrupo(QStringLiteral("Ficha de inscrição (pesca)"));
    NovoCampo(QStringLiteral("pontoReferencia"), QStringLiteral("Ponto de referência"), tcTexto);
    NovoCampo(QStringLiteral("confrontantes"), QStringLiteral("Confrontantes / vizinhos"), tcTexto)
        .Ocupa(2);
    // Not to be confused with categoriaSocio: that one is the kind of member, this one the kind of
    // worker, and their choices do not overlap.
    NovoCampo(QStringLiteral("categoriaTrabalhador"), QStringLiteral("Categoria de trabalhador"),
              tcOpcao)
        .Entre({QStringLiteral("Segurado especial"), QStringLiteral("Contribuinte individual"),
                QStringLiteral("Empregado")});
    // One list covers fishers, with or without a boat, and the ways of holding land, so a member
    // who fits both can state just one here.
    NovoCampo(QStringLiteral("formaOcupacao"), QStringLiteral("Forma de ocupação"), tcOpcao)
        .Entre({QStringLiteral("Pescador artesanal sem embarcação"),
                QStringLiteral("Pescador artesanal com embarcação"), QStringLiteral("Proprietário"),
                QStringLiteral("Posseiro"), QStringLiteral("Meeiro"),
                QStringLiteral("Arrendatário"), QStringLiteral("Comodatário"),
                QStringLiteral("Parceiro")});
    NovoCampo(QStringLiteral("parentesco"), QStringLiteral("Parentesco no grupo familiar"), tcOpcao)
        .Entre({QStringLiteral("Cônjuge ou companheiro(a)"), QStringLiteral("Filho(a)"),
                QStringLiteral("Pai ou mãe"), QStringLiteral("Irmão(ã)"), QStringLiteral("Outro")});
    // Name and number share one text. No single fixed mask would fit, as a CPF has 11 digits, a
    // CEI 12 and a CNPJ 14.
    NovoCampo(QStringLiteral("proprietarioAtividade"),
              QStringLiteral("Proprietário (nome e CPF/CNPJ/CEI)"), tcTexto)
        .Ocupa(2);
    // Holds either a land area or a vessel's tonnage, so a reader of the value has to take the
    // unit from the text.
    NovoCampo(QStringLiteral("areaArqueacao"), QStringLiteral("Área total / arqueação bruta"),
              tcTexto);
    NovoCampo(QStringLiteral("descricaoAtividade"),
              QStringLiteral("Descrição da atividade (como, onde, frequência, apetrechos)"),
              tcLongo);
    NovoCampo(QStringLiteral("destinoProducao"),
              QStringLiteral("Produtos e destino da produção (espécies, venda, sustento)"),
              tcLongo);

    // From here on, groups belong to the second tab; a field meant for "Matrícula" has to be added
    // above this line.
    NovaAba(QStringLiteral("Registro"));

    NovoGrupo(QStringLiteral("Documentos pessoais"));
    // Free text because an RG has no single national format and may end in a letter.
    NovoCampo(QStringLiteral("rg"), QStringLiteral("RG"), tcTexto);
    NovoCampo(QStringLiteral("orgaoEmissorRg"), QStringLiteral("Órgão emissor"), tcTexto);
    NovoCampo(QStringLiteral("dataEmissaoRg"), QStringLiteral("Data de emissão do RG"), tcData);
    // The state that issued the document, which may differ from the state of the address in uf.
    NovoCampo(QStringLiteral("ufEmissaoRg"), QStringLiteral("UF de emissão do RG"), tcOpcao)
        .Entre(OpcoesUf());
    NovoCampo(QStringLiteral("tituloEleitoral"), QStringLiteral("Título eleitoral"), tcTexto);

    NovoGrupo(QStringLiteral("Documentos de trabalho"));
    NovoCampo(QStringLiteral("pis"), QStringLiteral("PIS"), tcTexto);
    NovoCampo(QStringLiteral("dataPis"), QStringLiteral("Data do PIS"), tcData);
    // The one mask written in place instead of taken from a named constant: eleven positions
    // without separators, as many as a NIS has digits.
    NovoCampo(QStringLiteral("nis"), QStringLiteral("NIS (Nº de Identificação Social)"), tcTexto)
        .Com(QStringLiteral("00000000000"));
    NovoCampo(QStringLiteral("nit"), QStringLiteral("NIT"), tcTexto);
    NovoCampo(QStringLiteral("ctps"), QStringLiteral("CTPS"), tcTexto);
    NovoCampo(QStringLiteral("serieCtps"), QStringLiteral("Série da CTPS"), tcTexto);
    NovoCampo(QStringLiteral("dataCtps"), QStringLiteral("Data da CTPS"), tcData);
    NovoCampo(QStringLiteral("cei"), QStringLiteral("CEI"), tcTexto);
    NovoCampo(QStringLiteral("caepf"), QStringLiteral("CAEPF"), tcTexto);

    NovoGrupo(QStringLiteral("Registro de pesca (RGP)"));
    NovoCampo(QStringLiteral("rgp"), QStringLiteral("RGP atual"), tcTexto);
    NovoCampo(QStringLiteral("primeiroRgp"), QStringLiteral("Primeiro RGP"), tcTexto);
    NovoCampo(QStringLiteral("dataRgp"), QStringLiteral("Data do RGP"), tcData);
    // The state of the registration itself. The outcome of the latest request is
    // rgpSituacaoSolicitacao, a free text, and the two can differ, for example when an active
    // registration has a pending request.
    NovoCampo(QStringLiteral("situacaoRgp"), QStringLiteral("Situação do RGP"), tcOpcao)
        .Entre({QStringLiteral("Ativo"), QStringLiteral("Pendente"), QStringLiteral("Suspenso"),
                QStringLiteral("Cancelado"), QStringLiteral("Não informado")});
    NovoCampo(QStringLiteral("rgpDataUltimaSolicitacao"),
              QStringLiteral("Data da última solicitação"), tcData);
    NovoCampo(QStringLiteral("rgpTipoSolicitacao"), QStringLiteral("Tipo da última solicitação"),
              tcTexto);
    NovoCampo(QStringLiteral("rgpSituacaoSolicitacao"),
              QStringLiteral("Situação da última solicitação"), tcTexto);
    NovoCampo(QStringLiteral("rgpCategoria"), QStringLiteral("Categoria"), tcTexto);
    NovoCampo(QStringLiteral("rgpFormaAtuacao"), QStringLiteral("Forma de atuação"), tcTexto);
    NovoCampo(QStringLiteral("rgpLocalPesca"), QStringLiteral("Local de pesca"), tcTexto);
    NovoCampo(QStringLiteral("rgpProdutoPesca"), QStringLiteral("Produto da pesca"), tcTexto);
    // Separate from cidade and uf of the address: nothing here copies one into the other, so both
    // may need changing when a member moves.
    NovoCampo(QStringLiteral("rgpMunicipioPescador"), QStringLiteral("Município do pescador"),
              tcTexto);
    NovoCampo(QStringLiteral("rgpUfPescador"), QStringLiteral("UF do pescador"), tcTexto);

    NovaAba(QStringLiteral("Atividade"));

    // Tab, group and one field share the label "Atividade", so they cannot be told apart by label;
    // the field is known by its key, atividade.
    NovoGrupo(QStringLiteral("Atividade"));
    NovoCampo(QStringLiteral("inicioAtividadeRural"), QStringLiteral("Início da atividade rural"),
              tcData);
    NovoCampo(QStringLiteral("atividade"), QStringLiteral("Atividade"), tcLongo);

    NovoGrupo(QStringLiteral("Pesca"));
    NovoCampo(QStringLiteral("areaPesca"), QStringLiteral("Área de pesca"), tcTexto);
    NovoCampo(QStringLiteral("tipoPesca"), QStringLiteral("Tipo de pesca"), tcTexto);
    NovoCampo(QStringLiteral("embarcacao"), QStringLiteral("Embarcação"), tcTexto);

    NovoGrupo(QStringLiteral("Agricultura familiar"));
    NovoCampo(QStringLiteral("caf"), QStringLiteral("CAF"), tcTexto);
    // A second expiry date, independent of validadeCarteirinha.
    NovoCampo(QStringLiteral("validadeCaf"), QStringLiteral("Validade do CAF"), tcData);
    NovoCampo(QStringLiteral("ricaf"), QStringLiteral("RICAF"), tcTexto);
    NovoCampo(QStringLiteral("condicaoTerra"), QStringLiteral("Condição da terra"), tcTexto);
    NovoCampo(QStringLiteral("areaExplorada"), QStringLiteral("Área explorada"), tcTexto);
    NovoCampo(QStringLiteral("atividadeProdutiva"), QStringLiteral("Atividade produtiva"), tcTexto);

    NovaAba(QStringLiteral("Benefícios"));

    NovoGrupo(QStringLiteral("Situação previdenciária"));
    NovoCampo(QStringLiteral("condicaoTrabalho"), QStringLiteral("Condição de trabalho"), tcOpcao)
        .Entre({QStringLiteral("Saudável"), QStringLiteral("Doente"), QStringLiteral("Gestante"),
                QStringLiteral("Recluso"), QStringLiteral("Inapto temporariamente"),
                QStringLiteral("Não informado")});
    // The choices follow the course of a request, from none at all to its result, which is split
    // into granted and denied. "Sem processo" takes the place of a "Não informado".
    NovoCampo(QStringLiteral("situacaoBeneficio"), QStringLiteral("Situação de benefício"), tcOpcao)
        .Entre({QStringLiteral("Sem processo"), QStringLiteral("Preparado"),
                QStringLiteral("Enviado"), QStringLiteral("Pendência"), QStringLiteral("Exigência"),
                QStringLiteral("Concluído deferido"), QStringLiteral("Concluído indeferido")});
    NovoCampo(QStringLiteral("beneficiosPretendidos"),
              QStringLiteral("Direitos e benefícios pretendidos"), tcLongo);

    NovaAba(QStringLiteral("Inclusão social"));

    NovoGrupo(QStringLiteral("Programas sociais"));
    NovoCampo(QStringLiteral("bolsaFamilia"), QStringLiteral("Bolsa Família"), tcOpcao)
        .Entre(OpcoesPrograma());
    NovoCampo(QStringLiteral("pronaf"), QStringLiteral("PRONAF"), tcOpcao).Entre(OpcoesPrograma());
    // Has a list of its own because the "Sim" of OpcoesPrograma is divided here into "Rural" and
    // "Urbana". A test for "Sim" that works for pronaf finds nothing in this field.
    NovoCampo(QStringLiteral("habitacaoSocial"), QStringLiteral("Habitação rural ou urbana"),
              tcOpcao)
        .Entre({QStringLiteral("Rural"), QStringLiteral("Urbana"), QStringLiteral("Não"),
                QStringLiteral("Em análise"), QStringLiteral("Não informado")});
    // Free text for programmes of interest, while the three fields above record the standing in a
    // named programme.
    NovoCampo(QStringLiteral("programasSociais"), QStringLiteral("Programas sociais de interesse"),
              tcLongo);

    // This group and the next are added for every member; no condition here ties them to
    // categoriaSocio.
    NovoGrupo(QStringLiteral("Quilombola"));
    NovoCampo(QStringLiteral("nomeComunidadeQuilombola"), QStringLiteral("Comunidade quilombola"),
              tcTexto)
        .Ocupa(2);

    NovoGrupo(QStringLiteral("Indígena"));
    NovoCampo(QStringLiteral("aldeiaComunidade"), QStringLiteral("Aldeia/comunidade"), tcTexto);
    NovoCampo(QStringLiteral("povoEtnia"), QStringLiteral("Povo/etnia"), tcTexto);
    NovoCampo(QStringLiteral("terraIndigena"), QStringLiteral("Terra indígena"), tcTexto);
    NovoCampo(QStringLiteral("cear"), QStringLiteral("CEAR"), tcTexto);
}

// --- Entity --------------------------------------------------------------------------------

TFormularioEntidade::TFormularioEntidade() {
    Montar();
}

// The keys are in capitals and some are shorter or broader than their labels, so the label is the
// better guide to what a field holds.
void TFormularioEntidade::Montar() {
    NovaAba(QStringLiteral("Identificação"));
    NovoGrupo(QStringLiteral("Entidade"));
    NovoCampo(QStringLiteral("EMPRESA"), QStringLiteral("Nome da entidade"), tcTexto).Ocupa(2);
    NovoCampo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), tcTexto).Com(MascaraCnpj);
    NovoCampo(QStringLiteral("ATIVIDADE"), QStringLiteral("Atividade"), tcTexto);
    // Shown masked and checked as a date, but stored as typed.
    NovoCampo(QStringLiteral("FUNDADA"), QStringLiteral("Data de fundação"), tcTexto)
        .Com(MascaraData);

    NovaAba(QStringLiteral("Contato e endereço"));
    NovoGrupo(QStringLiteral("Contato"));
    NovoCampo(QStringLiteral("FONE"), QStringLiteral("Telefone"), tcTexto).Com(MascaraFone);
    NovoCampo(QStringLiteral("EMAIL"), QStringLiteral("E-mail"), tcTexto).Ocupa(2);
    NovoGrupo(QStringLiteral("Endereço"));
    NovoCampo(QStringLiteral("CEP"), QStringLiteral("CEP"), tcTexto).Com(MascaraCep);
    NovoCampo(QStringLiteral("ENDERECOENTIDADE"), QStringLiteral("Logradouro"), tcTexto).Ocupa(2);
    NovoCampo(QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), tcTexto);
    NovoCampo(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), tcTexto);
    NovoCampo(QStringLiteral("UF"), QStringLiteral("UF"), tcTexto).EmMaiusculas();

    NovaAba(QStringLiteral("Gestão"));
    NovoGrupo(QStringLiteral("Presidente"));
    NovoCampo(QStringLiteral("PRESIDENTE"), QStringLiteral("Presidente"), tcTexto).Ocupa(2);
    // The president's CPF, although the key does not say so; the entity's own number is CNPJ.
    NovoCampo(QStringLiteral("CPF"), QStringLiteral("CPF do presidente"), tcTexto).Com(MascaraCpf);
    // Also describes the president, as does every field of this group.
    NovoCampo(QStringLiteral("ESTADOCIVIL"), QStringLiteral("Estado civil"), tcOpcao)
        .Entre(OpcoesEstadoCivil());

    NovaAba(QStringLiteral("Defeso"));
    NovoGrupo(QStringLiteral("Defeso da cidade"));
    // INI holds the legal act that sets the closed season, not its beginning: the start is INICIO,
    // two fields below.
    NovoCampo(QStringLiteral("INI"), QStringLiteral("Portaria / instrução normativa"), tcTexto)
        .Ocupa(2);
    NovoCampo(QStringLiteral("PUBLICACAO"), QStringLiteral("Publicação (D.O.)"), tcTexto);
    // Day and month without a year, hence masked text and not tcData. A season may cross the year
    // end: from 15/11 to 15/03, FIM falls in the following year, so comparing both within one year
    // would put the end before the start.
    NovoCampo(QStringLiteral("INICIO"), QStringLiteral("Início do defeso (dia/mês)"), tcTexto)
        .Com(MascaraDiaMes);
    NovoCampo(QStringLiteral("FIM"), QStringLiteral("Fim do defeso (dia/mês)"), tcTexto)
        .Com(MascaraDiaMes);
    NovoCampo(QStringLiteral("BACIA"), QStringLiteral("Bacia"), tcTexto);
    // Several species share this one long text; there is no entry for each.
    NovoCampo(QStringLiteral("ESPECIE"), QStringLiteral("Espécies"), tcLongo);
}
