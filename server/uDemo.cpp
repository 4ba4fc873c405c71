/*
 * Builds the data of a made-up association from a seed and a reference date: members, settings,
 * appeals, print templates and users, collected in one TDemo. GerarDemo checks the date and hands
 * over to TGerador::Gerar, which runs the steps in a fixed order. They share the member list
 * FSocios, the result FDemo and the random source R. GerarSocios creates the members without their
 * debts or change times, and GravarSocios reads those later, so it runs after the financial steps.
 * The draws are taken from R in program order, so adding or removing one can change the data
 * generated after it.
 */
#include "server/uDemo.h"

#include "records/uFormularios.h"
#include "records/uGravacaoSocio.h"
#include "records/uModelos.h"
#include "server/uAcesso.h"
#include "server/uContas.h"
#include "server/uDemoGerador.h"
#include "server/uDemoImagem.h"
#include "server/uDemoModelos.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

namespace zuvi::demo {

using std::string;

namespace {

// The generator works on UTF-8 std::string; the program's text rules work on QString.
QString Q(const string& ATexto) {
    return QString::fromStdString(ATexto);
}
string Std(const QString& ATexto) {
    return ATexto.toStdString();
}
// Zeros on the left up to four digits.
string Quatro(int AValor) {
    return QString::number(AValor).rightJustified(4, QLatin1Char('0')).toStdString();
}
string Busca(const string& ATexto) {
    return Std(FormaDeBusca(Q(ATexto)));
}
// One form object, built on the first call, is shared by the records of the whole member list.
const std::shared_ptr<const IFormulario>& Formulario() {
    static const std::shared_ptr<const IFormulario> formulario =
        std::make_shared<TFormularioSocio>();
    return formulario;
}

// Check digits of CPF and CNPJ: weighted sums modulo 11.
char DigitoVerificador(const string& ABase, const std::vector<int>& APesos) {
    // APesos needs at least as many weights as ABase has digits. Remainders 0 and 1 give digit 0,
    // others 11 minus the remainder. For 123456789 with weights 10 to 2 the sum is 210, remainder
    // 1, digit 0; with that 0 appended and weights 11 to 2 the sum is 255, remainder 2, digit 9.
    int soma = 0;
    for (std::size_t i = 0; i < ABase.size(); ++i)
        soma += (ABase[i] - '0') * APesos[i];
    int r = soma % 11;
    return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}
string NovoCpf(TSorteio& ARng) {
    string b;
    // Redraws while the nine digits are one digit repeated, since such a number passes the check
    // sums and yet is not accepted as a CPF.
    do
        b = ARng.Digitos(9);
    while (b.find_first_not_of(b[0]) == string::npos);
    std::vector<int> p1 = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    b += DigitoVerificador(b, p1);
    // The second digit is computed over ten digits, the first check digit included, so the two
    // steps cannot be swapped.
    std::vector<int> p2 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    b += DigitoVerificador(b, p2);
    return b;
}
string NovoCnpj(TSorteio& ARng) {
    // Eight random digits and the fixed branch 0001 make the twelve digits the first weight list
    // covers; the second list has thirteen weights because it also covers the first check digit.
    string b = ARng.Digitos(8) + "0001";
    b += DigitoVerificador(b, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    b += DigitoVerificador(b, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return Std(AplicarMascara(Q(b), MascaraCnpj));
}
// PIS/NIT: one check digit, weights 3 2 9 8 7 6 5 4 3 2.
string NovoPis(TSorteio& ARng) {
    string b = "1" + ARng.Digitos(9);
    int soma = 0;
    const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int i = 0; i < 10; ++i)
        soma += (b[i] - '0') * pesos[i];
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, and become 0. For the
    // base 1200000000 the sum is 3 + 4 = 7, so the digit is 4.
    int dv = 11 - soma % 11;
    b += static_cast<char>('0' + (dv >= 10 ? 0 : dv));
    return b;
}
string Celular(TSorteio& ARng) {
    // Eleven digits in total: area code 91, the 9 that starts a mobile number, and eight random
    // ones.
    return Std(AplicarMascara(Q("919" + ARng.Digitos(8)), MascaraFone));
}

// ---------------------------------------------------------------------------------------------
// Name and address lists of the region.
const char* const CNomesF[] = {
    "Maria",    "Ana",       "Antônia", "Francisca",  "Raimunda", "Luíza",    "Conceição",
    "Lúcia",    "Cláudia",   "Márcia",  "Fátima",     "Sônia",    "Vitória",  "Júlia",
    "Patrícia", "Débora",    "Célia",   "Rosângela",  "Benedita", "Tânia",    "Inês",
    "Irene",    "Joana",     "Rita",    "Sebastiana", "Edna",     "Nazaré",   "Glória",
    "Rosilene", "Marlene",   "Jéssica", "Larissa",    "Ângela",   "Luciléia", "Ivanilde",
    "Socorro",  "Valdirene", "Josefa",  "Natália",    "Cristiane"};
const char* const CNomesM[] = {
    "João",     "José",     "Antônio", "Francisco", "Raimundo", "Sebastião", "Benedito", "Luís",
    "Márcio",   "Cláudio",  "Sérgio",  "Fábio",     "Vítor",    "Mário",     "Júlio",    "Rogério",
    "Edivaldo", "Manoel",   "Pedro",   "Paulo",     "Domingos", "Valdemar",  "Ivanildo", "Gilmar",
    "Adão",     "Luciano",  "Jônatas", "Rômulo",    "Otávio",   "Cícero",    "Damião",   "Evandro",
    "Josué",    "Nazareno", "Osvaldo", "Wagner",    "Elias",    "Tiago",     "André",    "Lázaro"};
const char* const CSobrenomes[] = {
    "Silva",    "Santos",   "Souza",     "Oliveira", "Pereira",   "Ferreira",   "Rodrigues",
    "Alves",    "Lima",     "Gonçalves", "Araújo",   "Conceição", "Nascimento", "Assunção",
    "Monteiro", "Brandão",  "Magalhães", "Sousa",    "Cardoso",   "Ribeiro",    "Gomes",
    "Corrêa",   "Pinheiro", "Quaresma",  "Tavares",  "Melo",      "Guimarães",  "Baía",
    "Leão",     "Simões",   "Damasceno", "Mendonça", "Cordeiro",  "Barbosa",    "Moraes",
    "Lobato",   "Pantoja",  "Serrão",    "Brito",    "Castelo",   "Farias",     "Gusmão"};
// Used just for the mother's family name, in the middle of a member's full name; the last name is
// drawn from CSobrenomes.
const char* const CFamiliasCompostas[] = {"da Silva",      "dos Santos", "de Jesus", "da Conceição",
                                          "do Nascimento", "das Neves",  "da Costa", "de Souza",
                                          "do Carmo",      "dos Reis"};
const char* const CApelidosM[] = {"Zé",     "Tonho",    "Chico", "Biné", "Dedé",
                                  "Galego", "Baixinho", "Nego",  "Didi", "Mundico"};
const char* const CApelidosF[] = {"Preta", "Neném", "Loura", "Dona Nena",
                                  "Tita",  "Cota",  "Bia",   "Fafá"};
const char* const CRuas[] = {"Rua Barão do Rio Branco",
                             "Travessa Senador José Pinheiro",
                             "Avenida Nazeazeno Ferreira",
                             "Rua Cônego Miguel",
                             "Travessa Padre Luiz",
                             "Rua Marechal Floriano",
                             "Travessa Quinze de Novembro",
                             "Rua Vinte e Quatro de Outubro",
                             "Travessa Benjamin Constant",
                             "Rua Coronel Antônio Pedro",
                             "Estrada de Ajuruteua",
                             "Rua da Alegria",
                             "Travessa São Benedito",
                             "Rua Santos Dumont",
                             "Passagem São José"};
const char* const CBairros[] = {
    "Centro", "Aldeia",     "Riozinho", "Vila Sinhá", "Perpétuo Socorro", "Cereja",
    "Alegre", "Padre Luiz", "Taíra",    "Morro",      "Samaumapara"};
const char* const CComunidades[] = {
    "Vila do Bonifácio",   "Ajuruteua", "Bacuriteua", "Tamatateua", "Caratateua",
    "Vila dos Pescadores", "Acarajó",   "Castelo",    "Treme",      "Fazendinha"};
// Repeated entries raise a value's share of the draws: Bragança/PA holds three of the nine places.
const char* const CNaturalidades[] = {"Bragança/PA",       "Bragança/PA", "Bragança/PA",
                                      "Augusto Corrêa/PA", "Capanema/PA", "Viseu/PA",
                                      "Tracuateua/PA",     "Belém/PA",    "São Luís/MA"};
// GravarSocios compares the drawn text with "Casado(a)" and "União estável" to decide whether
// there is a spouse, so a change of wording here has to be made there too.
const char* const CEstadosCivis[] = {"Solteiro(a)",   "Casado(a)",     "Casado(a)", "União estável",
                                     "União estável", "Divorciado(a)", "Viúvo(a)",  "Separado(a)"};
const char* const CEmbarcacoes[] = {"Canoa Deus é Fiel",      "Barco Estrela do Mar",
                                    "Canoa São Benedito",     "Barco Nossa Senhora de Nazaré",
                                    "Montaria Boa Esperança", "Canoa Filho de Maria"};

} // namespace

// ---------------------------------------------------------------------------------------------
void TGerador::GerarSocios() {
    // Names and CPFs already handed out; the loops below redraw until insert reports a new one, so
    // neither repeats among the members.
    std::set<string> nomes, cpfs;
    const int quantos = 300;
    for (int i = 0; i < quantos; ++i) {
        TSocioGerado s;
        s.Id = R.Id();
        s.Mulher = R.Chance(48);
        // A clash redraws the whole name, family names included. The sex is chosen outside the
        // loop, so it stays the same through the retries.
        do {
            string nome = s.Mulher ? R.Um(CNomesF) : R.Um(CNomesM);
            if (R.Chance(20))
                nome += string(" ") + (s.Mulher ? R.Um(CNomesF) : R.Um(CNomesM));
            // The mother's family name, then the father's.
            s.FamiliaMae = R.Chance(30) ? R.Um(CFamiliasCompostas) : R.Um(CSobrenomes);
            s.FamiliaPai = R.Um(CSobrenomes);
            s.Nome = nome + " " + s.FamiliaMae + " " + s.FamiliaPai;
        } while (!nomes.insert(s.Nome).second);
        s.Busca = Busca(s.Nome);
        do
            s.CpfDigitos = NovoCpf(R);
        while (!cpfs.insert(s.CpfDigitos).second);
        s.Cpf = Std(MascararCpf(Q(s.CpfDigitos)));
        s.Sexo = s.Mulher ? "Feminino" : "Masculino";

        // Ages 18 to 80; some birthdays fall in the current month and some members are just
        // around the retirement age, so the relations have something to show.
        int idade = R.Entre(19, 80); // 18 to 80 once the birthday is placed
        // The year comes from the age reached at some point this year. With a reference date of 10
        // June 2025 and 19 drawn, the birth year is 2006, and someone born in December 2006 is
        // still 18.
        const int ano = FHoje.year() - idade;
        int mes = R.Entre(1, 12);
        int dia = R.Entre(1, DiasNoMes(ano, mes));
        // Takes 25 of the 300 members. The day is drawn again because the new month may be shorter
        // than the one it was first drawn for.
        if (i % 12 == 5) {
            mes = FHoje.month();
            dia = R.Entre(1, DiasNoMes(ano, mes));
        }
        QDate nasc(ano, mes, dia);
        // Picks 30 members and replaces the birth date drawn above, even one moved to the current
        // month. The 55th or 60th birthday falls between 40 days before and 25 days after the
        // reference date: on 10 June 2025 an offset of 25 gives 5 July, so a woman is born on 5
        // July 1970.
        if (i % 20 == 3 || i % 20 == 13) {
            int alvo = s.Mulher ? 55 : 60;
            QDate aniversario = FHoje.addDays(R.Entre(-40, 25));
            // A 29 February birthday is moved to the 28th whatever the year.
            bool bissexto = aniversario.month() == 2 && aniversario.day() == 29;
            nasc = QDate(aniversario.year() - alvo, aniversario.month(),
                         bissexto ? 28 : aniversario.day());
        }
        s.Nasc = nasc;

        // Years in which the member could have joined, counted from age 16 and capped at 28. Age
        // 18 gives 2 years, so the older registrations below fall 540 to 730 days back; age 50
        // gives the cap, up to 10220 days.
        int desdeAnos = std::min(IdadeEm(nasc, FHoje) - 16, 28);
        if (R.Chance(15))
            s.Matricula = FHoje.addDays(-R.Entre(20, 500));
        else
            s.Matricula = FHoje.addDays(-R.Entre(540, std::max(541, desdeAnos * 365)));

        s.Pescador = !R.Chance(22);
        // The thresholds are cumulative over 1 to 100: 88 numbers mean Ativo, 3 Suspenso, 5
        // Cancelado and the last 4 Falecido.
        int st = R.Entre(1, 100);
        s.Status = st <= 88 ? "Ativo" : st <= 91 ? "Suspenso" : st <= 96 ? "Cancelado" : "Falecido";
        // Drawn before the branch, so fishers and farmers use up the same number of draws here.
        // For fishers the steps are cumulative too: 76 to 80, for instance, means Suspenso.
        int sr = R.Entre(1, 100);
        if (!s.Pescador)
            s.SituacaoRgp = sr <= 70 ? "" : "Não informado";
        else
            s.SituacaoRgp = sr <= 60   ? "Ativo"
                            : sr <= 75 ? "Pendente"
                            : sr <= 80 ? "Suspenso"
                            : sr <= 83 ? "Cancelado"
                            : sr <= 88 ? "Não informado"
                                       : "";
        // An empty number marks a member without a fishing registration; GravarSocios tests for it
        // to blank the related fields.
        s.Rgp = s.Pescador ? "PA" + R.Digitos(9) : "";
        s.Foto = R.Chance(22);
        s.Apelido = R.Chance(30) ? (s.Mulher ? R.Um(CApelidosF) : R.Um(CApelidosM)) : "";
        FSocios.push_back(std::move(s));
    }
    // Registration numbers follow the registration dates, as the office handed them out.
    std::vector<int> ordem(FSocios.size());
    // Positions are sorted instead of the members, so FSocios keeps its order of creation. Members
    // registered on the same day keep that order among themselves, and the numbers run from 1 to
    // 300 without gaps.
    for (std::size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = static_cast<int>(i);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return FSocios[a].Matricula < FSocios[b].Matricula; });
    for (std::size_t k = 0; k < ordem.size(); ++k)
        FSocios[ordem[k]].NumeroMatricula = static_cast<int>(k + 1);
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarSocios() {
    // Repeats weight the draw: Parda fills five of the eleven places, Preta and Branca two each.
    static const char* const racas[] = {"Parda",  "Parda",    "Parda",        "Parda",
                                        "Parda",  "Preta",    "Preta",        "Branca",
                                        "Branca", "Indígena", "Não informado"};
    static const char* const descricoes[] = {
        "Pesca artesanal no estuário do rio Caeté com rede de emalhar, de segunda a sábado.",
        "Cata de caranguejo no manguezal, em grupo familiar, nas marés de lua.",
        "Pesca de linha e espinhel na costa de Ajuruteua, em canoa própria.",
        "Pesca de camarão com matapi nos igarapés da comunidade."};
    static const char* const destinos[] = {
        "Pescada, sardinha e bagre; parte para o sustento, parte vendida na feira.",
        "Caranguejo vendido a atravessadores na estrada e no mercado municipal.",
        "Peixe fresco vendido no porto; o restante salgado para o consumo da família."};
    static const char* const coordenadores[] = {"Raimundo Nonato Pantoja", "Benedita Lobato",
                                                "Sebastião Quaresma", "Maria do Socorro Baía"};
    // Earliest creation time of a member record. Someone who joined before this day keeps the real
    // registration date in Matricula, but the record counts as created on it.
    TMomento migracao{QDate(FHoje.year() - 2, 1, 15), 9, 0, 0, 0};
    std::set<string> matriculas;

    for (TSocioGerado& s : FSocios) {
        s.Criado = s.Matricula < migracao.Dia ? migracao : Momento(s.Matricula);
        s.Criado.Milissegundo = R.Entre(0, 999);
        // Keeps the change time from lying before the creation time, also for members whose change
        // time is still at its initial value.
        if (Antes(s.Alterado, s.Criado))
            s.Alterado = s.Criado;

        s.Bairro = R.Um(CBairros);
        s.Celular = Celular(R);
        bool casado = false;
        string estadoCivil = R.Um(CEstadosCivis);
        // Members under 22 are made single whatever was drawn. This has to come before casado is
        // derived, which decides on the spouse's name and on the kinship written further down.
        if (IdadeEm(s.Nasc, FHoje) < 22)
            estadoCivil = "Solteiro(a)";
        casado = estadoCivil == "Casado(a)" || estadoCivil == "União estável";
        const string sobrenome = s.FamiliaPai;
        // Another family name than the one given, so no one is called "Silva Silva".
        auto outra = [&](const string& AFamilia) {
            string f;
            do
                f = R.Um(CSobrenomes);
            while (f == AFamilia);
            return f;
        };
        // The parents' last names are the member's own two family names: for a member called Ana
        // Lima Souza the mother ends in Lima and the father in Souza.
        s.Mae = string(R.Um(CNomesF)) + " " + outra(s.FamiliaMae) + " " + s.FamiliaMae;
        s.Pai =
            R.Chance(90) ? string(R.Um(CNomesM)) + " " + outra(sobrenome) + " " + sobrenome : "";
        if (casado) {
            string familia = R.Um(CSobrenomes);
            s.Conjuge = string(s.Mulher ? R.Um(CNomesM) : R.Um(CNomesF)) + " " + outra(familia) +
                        " " + familia;
        }
        // The local part joins the search form of the first name and the father's family name. The
        // top-level domain .example is reserved for documentation, so no mail can reach a real
        // mailbox.
        s.Email = R.Chance(18)
                      ? Busca(s.Nome.substr(0, s.Nome.find(' '))) + "." + Busca(sobrenome) +
                            std::to_string(R.Entre(1, 99)) + "@email.example"
                      : "";

        TJson d = TJson::object();
        // Identificação
        d["nome"] = s.Nome;
        d["cpf"] = s.Cpf;
        d["nascimento"] = Iso(s.Nasc);
        d["sexo"] = s.Sexo;
        d["racaCor"] = R.Um(racas);
        d["estadoCivil"] = estadoCivil;
        d["naturalidade"] = R.Um(CNaturalidades);
        d["nacionalidade"] = "Brasileiro";
        d["apelido"] = s.Apelido;
        d["senha"] = "";
        // Matrícula e vínculo
        d["matricula"] = Quatro(s.NumeroMatricula);
        d["dataMatricula"] = Iso(s.Matricula);
        d["statusMatricula"] = s.Status;
        // The text Quilombola is read back below to fill in the name of the community, so this key
        // must be set before that one.
        d["categoriaSocio"] = s.Pescador ? (R.Chance(95) ? "Pescador artesanal" : "Quilombola")
                                         : "Agricultor familiar";
        d["validadeCarteirinha"] = Iso(QDate(FHoje.year() + (R.Chance(60) ? 1 : 0), 12, 31));
        d["coordenador"] = R.Um(coordenadores);
        d["comunidade"] = R.Um(CComunidades);
        // Decides both the role in the family group and the kinship field further down: a titular
        // has no kinship to state.
        bool titular = R.Chance(72);
        d["condicaoGrupo"] = titular ? "Titular" : "Componente";
        // The second draw is made when the first fails, so Individual and Parceria divide what the
        // first one leaves over.
        d["regimeEconomia"] = R.Chance(82)   ? "Regime de economia familiar"
                              : R.Chance(75) ? "Individual"
                                             : "Parceria";
        // Endereço e contato
        d["cep"] = "68600-000";
        d["endereco"] = R.Um(CRuas);
        d["numero"] = R.Chance(8) ? "S/N" : std::to_string(R.Entre(1, 1800));
        d["complemento"] = R.Chance(15) ? (R.Chance(50) ? "Casa" : "Próximo à igreja") : "";
        d["bairro"] = s.Bairro;
        d["cidade"] = "Bragança";
        d["uf"] = "PA";
        d["codigoIbge"] = "1501709";
        d["celular"] = s.Celular;
        d["telefone"] = R.Chance(8) ? "(91) 3425-" + R.Digitos(4) : "";
        d["email"] = s.Email;
        // Without an e-mail address the consent stays blank instead of becoming a no.
        d["autorizaEmailZuvi"] = s.Email.empty() ? "" : (R.Chance(70) ? "Sim" : "Não");
        // Filiação e família
        d["pai"] = s.Pai;
        d["mae"] = s.Mae;
        d["conjuge"] = s.Conjuge;
        // One possible child per year of age above 18, up to six: a member of 20 can have two at
        // most and one of 18 none. The next line lowers the limit to three for some members.
        int maxFilhos = std::clamp(IdadeEm(s.Nasc, FHoje) - 18, 0, 6);
        int filhos = R.Entre(0, std::min(maxFilhos, R.Chance(50) ? 3 : 6));
        d["filhos"] = std::to_string(filhos);
        // Siblings share both family names, so this set of the full names used forces a different
        // first name for each child.
        std::set<string> daFamilia;
        const int idade = IdadeEm(s.Nasc, FHoje);
        // Writes the six lettered slots A to F whatever the number of children; the unused ones
        // get empty text, so their keys exist in the record.
        for (int f = 0; f < 6; ++f) {
            string l(1, static_cast<char>('A' + f));
            if (f < filhos) {
                string filho;
                do
                    filho = string(R.Chance(50) ? R.Um(CNomesF) : R.Um(CNomesM)) + " " +
                            s.FamiliaMae + " " + sobrenome;
                while (!daFamilia.insert(filho).second);
                d["filho" + l] = filho;
                // Puts the parent's age at the birth between 18 and 45: a member of 50 gets
                // children from 5 to 32 years old.
                d["idade" + l] = R.Entre(std::max(0, idade - 45), std::max(0, idade - 18));
            } else {
                d["filho" + l] = "";
                d["idade" + l] = "";
            }
        }
        // Financeiro e observações
        d["debitoAtual"] = ValorJson(s.DebitoAtual);
        d["observacao"] = R.Chance(10) ? "Mora na comunidade desde criança; atualizar RG." : "";
        // Ficha de inscrição (pesca)
        d["pontoReferencia"] = R.Chance(40) ? "Perto da escola da comunidade" : "";
        d["confrontantes"] = R.Chance(30) ? string(R.Um(CNomesM)) + " " + R.Um(CSobrenomes) +
                                                " e " + R.Um(CNomesF) + " " + R.Um(CSobrenomes)
                                          : "";
        d["categoriaTrabalhador"] = "Segurado especial";
        // Settled once, because the occupation, tonnage, way of working, gear and vessel name
        // below must agree on whether there is a boat. Farmers are ruled out before the draw.
        bool barco = s.Pescador && R.Chance(35);
        d["formaOcupacao"] = s.Pescador ? (barco ? "Pescador artesanal com embarcação"
                                                 : "Pescador artesanal sem embarcação")
                                        : (R.Chance(60) ? "Proprietário" : "Posseiro");
        d["parentesco"] = titular ? "" : (casado ? "Cônjuge ou companheiro(a)" : "Filho(a)");
        d["proprietarioAtividade"] = "";
        d["areaArqueacao"] = barco ? "Arqueação bruta 2,5" : "";
        d["descricaoAtividade"] =
            s.Pescador ? R.Um(descricoes) : "Roça de mandioca e feijão em área da família.";
        d["destinoProducao"] =
            s.Pescador ? R.Um(destinos) : "Farinha para o consumo e venda na feira.";
        // Documentos pessoais
        d["rg"] = R.Digitos(7);
        d["orgaoEmissorRg"] = R.Chance(70) ? "PC/PA" : "SSP/PA";
        d["dataEmissaoRg"] = Iso(s.Nasc.addDays(365L * R.Entre(16, 30) + R.Entre(0, 300)));
        d["ufEmissaoRg"] = "PA";
        d["tituloEleitoral"] = R.Digitos(12);
        // Documentos de trabalho
        string pis = NovoPis(R);
        d["pis"] = pis;
        d["dataPis"] = R.Chance(50) ? Iso(s.Nasc.addDays(365L * 18 + R.Entre(0, 900))) : "";
        d["nis"] = pis;
        d["nit"] = pis.substr(0, 3) + "." + pis.substr(3, 5) + "." + pis.substr(8, 2) + "-" +
                   pis.substr(10, 1);
        d["ctps"] = R.Chance(30) ? R.Digitos(7) : "";
        // A series goes with a work card number, so it is blank when no number was drawn on the
        // line above.
        d["serieCtps"] = d["ctps"] == "" ? "" : Quatro(R.Entre(1, 300));
        d["dataCtps"] = "";
        d["cei"] = "";
        d["caepf"] = "";
        // Registro de pesca (RGP)
        QDate dataRgp = s.Matricula.addDays(-R.Entre(30, 2000));
        d["rgp"] = s.Rgp;
        d["primeiroRgp"] = s.Rgp.empty() ? "" : (R.Chance(80) ? s.Rgp : "PA" + R.Digitos(9));
        d["dataRgp"] = s.Rgp.empty() ? "" : Iso(dataRgp);
        d["situacaoRgp"] = s.SituacaoRgp;
        // Ties the three request fields together: date, type and outcome are filled in as a group
        // or left blank as a group, and members without a registration number have no request.
        bool pedido = !s.Rgp.empty() && R.Chance(40);
        d["rgpDataUltimaSolicitacao"] = pedido ? Iso(FHoje.addDays(-R.Entre(10, 400))) : "";
        d["rgpTipoSolicitacao"] = pedido ? (R.Chance(60) ? "Manutenção" : "Recadastramento") : "";
        d["rgpSituacaoSolicitacao"] = pedido ? (R.Chance(60) ? "Deferida" : "Em análise") : "";
        d["rgpCategoria"] = s.Rgp.empty() ? "" : "Pescador profissional artesanal";
        d["rgpFormaAtuacao"] = s.Rgp.empty() ? "" : (barco ? "Embarcado" : "Desembarcado");
        d["rgpLocalPesca"] = s.Rgp.empty() ? "" : "Estuário do rio Caeté";
        d["rgpProdutoPesca"] = s.Rgp.empty() ? "" : "Peixes e crustáceos";
        d["rgpMunicipioPescador"] = s.Rgp.empty() ? "" : "Bragança";
        d["rgpUfPescador"] = s.Rgp.empty() ? "" : "PA";
        // Atividade
        d["inicioAtividadeRural"] = Iso(s.Nasc.addDays(365L * R.Entre(14, 20)));
        d["atividade"] = s.Pescador ? "Pesca artesanal" : "Agricultura familiar";
        d["areaPesca"] = s.Pescador ? "Estuário do rio Caeté e costa de Ajuruteua" : "";
        d["tipoPesca"] = s.Pescador ? (barco ? "Linha e espinhel" : "Rede de emalhar") : "";
        d["embarcacao"] = barco ? R.Um(CEmbarcacoes) : "";
        d["caf"] = s.Pescador ? "" : "PA" + R.Digitos(12);
        d["validadeCaf"] = s.Pescador ? "" : Iso(QDate(FHoje.year() + 1, R.Entre(1, 12), 1));
        d["ricaf"] = "";
        d["condicaoTerra"] = s.Pescador ? "" : "Terra da família";
        d["areaExplorada"] = s.Pescador ? "" : std::to_string(R.Entre(1, 5)) + " hectares";
        d["atividadeProdutiva"] = s.Pescador ? "" : "Mandioca, feijão e milho";
        // Benefícios
        d["condicaoTrabalho"] = R.Chance(92) ? "Saudável" : "Doente";
        d["situacaoBeneficio"] = R.Chance(70)   ? "Sem processo"
                                 : R.Chance(50) ? "Concluído deferido"
                                                : "Enviado";
        d["beneficiosPretendidos"] = s.Pescador ? "Seguro-defeso" : "";
        // Inclusão social
        d["bolsaFamilia"] = R.Chance(45) ? "Sim" : "Não";
        d["pronaf"] = s.Pescador ? "Não informado" : (R.Chance(50) ? "Sim" : "Em análise");
        d["habitacaoSocial"] = "Não";
        d["programasSociais"] = "";
        d["nomeComunidadeQuilombola"] =
            d["categoriaSocio"] == "Quilombola" ? "Comunidade Quilombola do América" : "";
        d["aldeiaComunidade"] = "";
        d["povoEtnia"] = "";
        d["terraIndigena"] = "";
        d["cear"] = "";
        // The path inside the mark has to be the same as that of the picture added at the end of
        // the loop under the same condition.
        d["fotoPerfil"] = s.Foto ? "{{URL:fotos/" + s.Id + ".png}}" : "";
        // Written by the mobile app, read by the designer.
        d["profissao"] = s.Pescador ? (s.Mulher ? "Pescadora artesanal" : "Pescador artesanal")
                                    : (s.Mulher ? "Agricultora familiar" : "Agricultor familiar");

        // Saved as the program saves a member (derived keys and search entry), at the member's
        // own time rather than the store's, then the debit update.
        const TRegistro registro(Formulario(), Q(s.Id), d);
        const TGravacaoSocio gravacao(Q(FTenant), registro);
        const TJson derivados = gravacao.Ficha();
        // Derived values replace those of the same key in d. The assignments after the loop come
        // later on purpose, so that the member's own times, age and debt state win over whatever
        // was derived.
        for (const auto& [chave, valor] : derivados.items())
            JsonTrocar(d, Q(chave), valor);
        d["updatedAt"] = Carimbo(s.Alterado);
        d["idade"] = IdadeEm(s.Nasc, FHoje);
        d["createdAt"] = Carimbo(s.Criado);
        d["debitoVencido"] = ValorJson(s.DebitoVencido);
        // An overdue debt takes precedence over one that is merely open; the member is regular
        // when neither amount is positive.
        d["statusFinanceiro"] = s.DebitoVencido.Positivo() ? "inadimplente"
                                : s.DebitoAtual.Positivo() ? "em_aberto"
                                                           : "regular";

        // The search entry comes from the same save as the record and gets the same change time,
        // so the two documents agree.
        TJson e = gravacao.Indice();
        e["updatedAt"] = Carimbo(s.Alterado);
        if (s.Foto)
            e["fotoPerfil"] = d["fotoPerfil"];

        // d is moved away here, so the search entry must already have copied the photo link from
        // it.
        Documento("representados/" + s.Id, std::move(d));
        Documento("search_index_representados/" + s.Id, std::move(e));
        if (s.Foto)
            FDemo.Objetos.push_back(
                {"fotos/" + s.Id + ".png", "image/png", FotoSocio(R, s.Mulher)});
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarEntidade() {
    // Five days before the earliest creation time GravarSocios gives a member, so the association
    // exists before its first record.
    TMomento fundacao{QDate(FHoje.year() - 2, 1, 10), 9, 12, 0, 0};
    string presidente = "Raimundo Nonato Pantoja";
    // Name and access code are each stored under a Portuguese and an English key; both copies take
    // the same value from FDemo.
    TJson t = {{"nome", FDemo.Nome},
               {"name", FDemo.Nome},
               {"codigoAcesso", FDemo.Codigo},
               {"accessCode", FDemo.Codigo},
               {"municipio_ibge_padrao", "1501709"},
               {"createdAt", Carimbo(fundacao)}};
    Documento("", std::move(t));

    TMomento alterado{FHoje.addDays(-R.Entre(5, 40)), 10, 30, 0, 0};
    // Elements of a braced list are evaluated from left to right, so the CNPJ is drawn from R
    // before the president's CPF.
    TJson c = {{"EMPRESA", "Associação dos Pescadores Artesanais e Agricultores Familiares de "
                           "Bragança"},
               {"CNPJ", NovoCnpj(R)},
               {"ATIVIDADE", "Associação de pescadores artesanais e agricultores familiares"},
               {"FUNDADA", "12/03/1998"},
               {"FONE", "(91) 3425-1187"},
               {"EMAIL", "secretaria@apaf-braganca.example"},
               {"CEP", "68600-000"},
               {"ENDERECOENTIDADE", "Travessa Senador José Pinheiro, 512"},
               {"BAIRRO", "Centro"},
               {"CIDADE", "Bragança"},
               {"UF", "PA"},
               {"PRESIDENTE", presidente},
               {"CPF", Std(MascararCpf(Q(NovoCpf(R))))},
               {"ESTADOCIVIL", "Casado(a)"},
               {"INI", "Portaria Interministerial MPA/MMA (andadas do caranguejo-uçá, 2025)"},
               {"PUBLICACAO", "D.O.U. de 20/12/2024"},
               {"INICIO", "29/01"},
               {"FIM", "03/02"},
               {"BACIA", "Costa Norte"},
               {"ESPECIE", "Caranguejo-uçá (Ucides cordatus)"},
               {"LOGO_URL", "{{URL:configuracoes/logo.png}}"},
               {"updatedAt", Carimbo(alterado)}};
    Documento("settings/configuracoes", std::move(c));
    FDemo.Objetos.push_back({"configuracoes/logo.png", "image/png", Logotipo()});
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarRecursos() {
    static const char* const motivos[] = {
        "Não comprovou o exercício da atividade pesqueira no período do defeso.",
        "RGP com situação pendente na data do requerimento.",
        "Renda de outra fonte informada no CNIS."};
    static const char* const razoes[] = {
        "O sócio pesca no estuário desde 2009, conforme declaração da associação e notas de venda "
        "anexas.",
        "A manutenção do RGP foi pedida dentro do prazo; o protocolo segue anexo.",
        "O vínculo no CNIS é de outra pessoa com nome parecido; segue cópia dos documentos."};
    int feitos = 0;
    for (const TSocioGerado& s : FSocios) {
        // Active fishers qualify, up to eight of them. The draw comes last in the condition, so it
        // is made just for members who passed the other tests and stops once eight are done.
        if (!s.Pescador || s.Status != "Ativo" || feitos >= 8 || !R.Chance(12))
            continue;
        int quantos = feitos == 0 ? 2 : 1; // one member appealed twice; the later one counts
        TMomento quando = Momento(FHoje.addDays(-R.Entre(60, 200)));
        for (int k = 0; k < quantos; ++k) {
            string id = R.Id();
            TJson d = {{"documentType", "recurso_administrativo_seguro_defeso"},
                       {"representadoNome", s.Nome},
                       {"cpf", s.Cpf},
                       {"protocolo", R.Digitos(10)},
                       {"motivoIndeferimentoTexto", R.Um(motivos)},
                       {"razoesRecurso", R.Um(razoes)},
                       {"updatedAt", Carimbo(quando)}};
            Comuns(d, id, s.Id, quando);
            Documento("documentos_emitidos/" + id, std::move(d));
            // The date moves on after each appeal, so a second one is later than the first, and
            // the declaration written after the loop is later than both.
            quando = Momento(quando.Dia.addDays(R.Entre(20, 50)));
        }
        // Other documents issued by the mobile app sit in the same collection.
        string id = R.Id();
        TJson dec = {{"documentType", "declaracao_atividade_pesqueira"},
                     {"representadoNome", s.Nome},
                     {"cpf", s.Cpf},
                     {"updatedAt", Carimbo(quando)}};
        Comuns(dec, id, s.Id, quando);
        Documento("documentos_emitidos/" + id, std::move(dec));
        ++feitos;
    }
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarModelos() {
    string publicado = HoraLocal({FHoje.addDays(-300), 14, 0, 0, 0});
    // The revision is 45 days old, newer than the 200-day-old office copy made further down; that
    // gap is what makes the copy out of date.
    string revisado = HoraLocal({FHoje.addDays(-45), 11, 20, 5, 250});
    FDemo.Oficiais.push_back({"grafica_oficiais/carteirinha_padrao",
                              Carteirinha(R, "", "Carteirinha padrão", 1, publicado, "")});
    FDemo.Oficiais.push_back(
        {"grafica_oficiais/ficha_matricula_padrao", Ficha(R, "", 2, revisado)});

    // The office's own card with a background picture, and its copy of the official form
    // made before the form's last revision.
    string fundo = "grafica/fundos/" + [&] {
        // The digits after the date are a time of day, 09:30:12.481, the same moment given to the
        // template's creation below; change the two together.
        return FHoje.addDays(-120).toString(QStringLiteral("yyyyMMdd")).toStdString() + "093012481";
    }() + "_fundo_carteirinha.png";
    FDemo.Objetos.push_back({fundo, "image/png", FundoCarteirinha()});
    string criado = HoraLocal({FHoje.addDays(-120), 9, 30, 12, 481});
    string idProprio = R.Id();
    FDemo.Documentos.push_back(
        {"templates_grafica/" + idProprio,
         Carteirinha(R, FTenant, "Carteirinha da associação", 1, criado, "{{URL:" + fundo + "}}")});
    // The office's copy is built as version 1 and records version 1 as its base, while the
    // official form above is at version 2, so the data contains a copy that lags behind its
    // original.
    TJson copia = Ficha(R, FTenant, 1, HoraLocal({FHoje.addDays(-200), 16, 2, 44, 10}));
    copia["nome"] = "Ficha de matrícula (associação)";
    copia["baseOficialId"] = "ficha_matricula_padrao";
    copia["baseOficialVersao"] = 1;
    // Carries the same id as the official form but sits in another collection, so the two do not
    // collide.
    FDemo.Documentos.push_back({"templates_grafica/ficha_matricula_padrao", std::move(copia)});
}

// ---------------------------------------------------------------------------------------------
void TGerador::GravarUsuarios() {
    struct TPessoa {
        const char* login;
        const char* nome;
        const char* perfil;
        bool ativo;
    };
    // One active login for each of the four profiles, a second operator with an extra permission,
    // and one inactive user to show that state.
    const TPessoa pessoas[] = {{"admin", "Rosângela Maria Tavares", "administrador", true},
                               {"gestor", "José Raimundo Pantoja", "gestor", true},
                               {"operador", "Ana Lúcia Brandão", "operador", true},
                               {"consulta", "Márcio Cardoso Leão", "consulta", true},
                               {"tesouraria", "Benedita Conceição Baía", "operador", true},
                               {"estagiario", "Vítor Hugo Serrão", "consulta", false}};
    for (const TPessoa& p : pessoas) {
        TUsuarioDemo u;
        u.Login = p.login;
        u.Nome = p.nome;
        u.Perfil = p.perfil;
        // Starts from the defaults of the profile. The insertion below at position 3 needs the
        // operador profile to have at least three of them.
        u.Permissoes = zuvi::PermissoesPadrao(p.perfil);
        // The treasurer is an operator who may also receive fees: an individual choice.
        if (u.Login == "tesouraria")
            u.Permissoes.insert(u.Permissoes.begin() + 3, "mensalidades.editar");
        // Receives neither the seed nor R, so the password takes no part in the sequence of draws.
        u.Senha = zuvi::TContas::GerarSenha();
        u.Ativo = p.ativo;
        FDemo.Usuarios.push_back(std::move(u));
    }
    // Must be one of the logins in the list above.
    FDemo.LoginGestao = "admin";
}

// ---------------------------------------------------------------------------------------------
TDemo TGerador::Gerar() {
    FDemo.Nome = "Associação de Pescadores e Agricultores de Bragança";
    FDemo.Codigo = "DEMO";
    // Set before the steps run, since GravarSocios and GravarModelos put it into what they write.
    FTenant = "demo" + R.Id().substr(0, 16);
    FDemo.TenantId = FTenant;
    // Has to come first: the members it creates are what GravarSocios and GravarRecursos go
    // through.
    GerarSocios();
    GerarMeses();
    GerarTaxas();
    Numerar();
    Estornar();
    GravarLancamentos();
    GravarSocios();
    GravarEntidade();
    GravarRecursos();
    GravarModelos();
    GravarUsuarios();
    // Moves the result out of the generator, and the member list is not cleared either, so Gerar
    // is meant to run once per object.
    return std::move(FDemo);
}

} // namespace zuvi::demo

TDemo GerarDemo(unsigned ASemente, TDataDemo AHoje) {
    const QDate hoje(AHoje.Ano, AHoje.Mes, AHoje.Dia);
    // Rejects impossible dates such as 30 February before the generator does date arithmetic with
    // them.
    if (!hoje.isValid())
        throw std::invalid_argument("data de referência inválida");
    return zuvi::demo::TGerador(ASemente, hoje).Gerar();
}

TDemo GerarDemo(unsigned ASemente) {
    // Takes the current local date, so the same seed gives different dates and ages on another
    // day; the other overload pins the date.
    const QDate hoje = QDate::currentDate();
    return GerarDemo(ASemente, {hoje.year(), hoje.month(), hoje.day()});
}
