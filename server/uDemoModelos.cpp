/*
 * Builds the demonstration's two templates, a member card and a registration form, as JSON
 * objects. Each combines the page settings from Pagina with lists of elements from Elemento. Names
 * in double braces are placeholders and stay in the text as they are, since nothing here fills
 * them in. The random source is used only for element ids, taken in the order the elements are
 * added.
 */
#include "server/uDemoModelos.h"

#include <vector>

namespace zuvi::demo {

using std::string;

namespace {

// Positions and sizes are fractions of the page: in both templates x + w and y + h stay within 1.
// A style that is not an object, such as the empty braces given for the logo, becomes an empty
// object, so estilo keeps one type.
TJson Elemento(TSorteio& ARng, const char* ATipo, double x, double y, double w, double h, int z,
               const string& AConteudo, TJson AEstilo, const string& ATitulo = "") {
    return TJson{{"id", "el_" + ARng.Id()},
                 {"tipo", ATipo},
                 {"tituloCampo", ATitulo},
                 {"x", x},
                 {"y", y},
                 {"largura", w},
                 {"altura", h},
                 {"zIndex", z},
                 {"conteudo", AConteudo},
                 {"estilo", AEstilo.is_object() ? AEstilo : TJson::object()}};
}

TJson Pagina(double ALargura, double AAltura, double AMargem, double AEspaco) {
    TJson fundo = {{"fundoImagem", ""},       {"fundoOpacidade", 1},     {"fundoGiro", 0},
                   {"fundoEscala", 1},        {"fundoDeslocX", 0},       {"fundoDeslocY", 0},
                   {"fundoEspelharH", false}, {"fundoEspelharV", false}, {"fundoAjuste", "cobrir"}};
    TJson p = {{"corFundo", "#FFFFFF"}};
    // The background settings go in twice: directly in the page for the front, and under
    // fundoVerso for the back. They are separate copies, which lets Carteirinha give each face its
    // own opacity.
    for (auto it = fundo.begin(); it != fundo.end(); ++it)
        p[it.key()] = it.value();
    p["fundoVerso"] = fundo;
    p["larguraMm"] = ALargura;
    p["alturaMm"] = AAltura;
    p["margemMm"] = AMargem;
    // Only a page with a gap between its faces gets these keys. The card passes 16; the form
    // passes 0, and the keys are then absent, not zero.
    if (AEspaco > 0) {
        p["margemEsquerdaMm"] = 2;
        p["margemDireitaMm"] = 2;
        p["espacamentoFacesMm"] = AEspaco;
    }
    return p;
}

} // namespace

// Front and back are separate lists, each with its own zIndex numbers from 0, written out by hand.
// A new element in the middle means renumbering those after it.
TJson Carteirinha(TSorteio& R, const string& AEntidade, const string& ANome, int AVersao,
                  const string& ACriado, const string& AFundo) {
    TJson branco = {{"color", "#FFFFFF"}, {"fontSize", 5}, {"bold", true}};
    TJson campo = {{"fontSize", 7},
                   {"tituloSuspenso", true},
                   {"tituloFontSize", 4.5},
                   {"borderColor", "#0B4F6C"},
                   {"borderWidth", 0.5},
                   {"borderRadius", 2},
                   {"verticalAlign", "center"}};
    TJson frente = TJson::array();
    // The band covers the top 0.22 of the card and has the lowest zIndex, so the logo and the two
    // heading lines, which end by 0.20, lie over it.
    frente.push_back(Elemento(R, "retangulo", 0, 0, 1, 0.22, 0, "", {{"background", "#0B4F6C"}}));
    frente.push_back(Elemento(R, "logo", 0.02, 0.025, 0.12, 0.17, 1, "{{logo}}", {}));
    frente.push_back(Elemento(R, "texto", 0.16, 0.02, 0.82, 0.1, 2, "{{entidade_nome}}", branco));
    frente.push_back(Elemento(R, "texto", 0.16, 0.12, 0.82, 0.08, 3,
                              "CARTEIRA DE IDENTIFICAÇÃO DO ASSOCIADO",
                              {{"color", "#FFC107"}, {"fontSize", 5.5}, {"bold", true}}));
    frente.push_back(
        Elemento(R, "fotoSocio", 0.03, 0.28, 0.24, 0.56, 4, "{{foto}}",
                 {{"borderColor", "#0B4F6C"}, {"borderWidth", 0.75}, {"borderRadius", 3}}));
    // The fields share a grid with columns at 0.3 and 0.65 and rows 0.18 apart. The name spans
    // both columns: 0.3 + 0.67 and 0.65 + 0.32 both end at 0.97.
    frente.push_back(Elemento(R, "campo", 0.3, 0.27, 0.67, 0.14, 5, "{{nome}}", campo, "Nome"));
    frente.push_back(Elemento(R, "campo", 0.3, 0.45, 0.32, 0.14, 6, "{{cpf}}", campo, "CPF"));
    frente.push_back(
        Elemento(R, "campo", 0.65, 0.45, 0.32, 0.14, 7, "{{matricula}}", campo, "Matrícula"));
    frente.push_back(
        Elemento(R, "campo", 0.3, 0.63, 0.32, 0.14, 8, "{{dataNasc}}", campo, "Nascimento"));
    frente.push_back(Elemento(R, "campo", 0.65, 0.63, 0.32, 0.14, 9, "{{rgp}}", campo, "RGP"));
    // Day and month are fixed text, so the placeholder has to supply the year alone.
    frente.push_back(Elemento(R, "texto", 0.3, 0.82, 0.67, 0.1, 10,
                              "Validade: 31/12/{{validade}}   Situação: {{status}}",
                              {{"fontSize", 5.5}, {"color", "#37474F"}}));

    TJson verso = TJson::array();
    verso.push_back(Elemento(R, "texto", 0.05, 0.05, 0.9, 0.1, 0, "{{entidade_nome}}",
                             {{"fontSize", 6}, {"bold", true}, {"align", "center"}}));
    verso.push_back(Elemento(R, "texto", 0.05, 0.16, 0.9, 0.08, 1,
                             "CNPJ {{entidade_cnpj}} · {{entidade_endereco}} · "
                             "{{entidade_cidade}}/{{entidade_uf}}",
                             {{"fontSize", 4.5}, {"align", "center"}, {"color", "#37474F"}}));
    verso.push_back(Elemento(R, "texto", 0.05, 0.3, 0.6, 0.3, 2,
                             "Filiação: {{nomeMae}}\nNaturalidade: {{naturalidade}}\n"
                             "Endereço: {{enderecoCompleto}}",
                             {{"fontSize", 5}, {"verticalAlign", "top"}, {"lineHeight", 1.2}}));
    // On a card of 95 by 54 mm these fractions give about 20.9 by 20.5 mm, nearly square. A
    // different page shape would need different ones.
    verso.push_back(Elemento(R, "qrcode", 0.72, 0.3, 0.22, 0.38, 3, "{{qrcode}}", {}));
    verso.push_back(Elemento(R, "linha", 0.1, 0.8, 0.5, 0.01, 4, "",
                             {{"borderColor", "#000000"}, {"borderWidth", 0.5}}));
    verso.push_back(Elemento(R, "texto", 0.1, 0.82, 0.5, 0.1, 5,
                             "{{entidade_presidente}} – Presidente",
                             {{"fontSize", 5}, {"align", "center"}}));
    verso.push_back(Elemento(R, "texto", 0.05, 0.92, 0.9, 0.06, 6,
                             "Documento pessoal e intransferível.",
                             {{"fontSize", 4}, {"italic", true}, {"align", "center"}}));

    TJson pagina = Pagina(95, 54, 2, 16);
    // An empty AFundo leaves the defaults from Pagina in place. Otherwise both faces use the same
    // picture, fainter on the back.
    if (!AFundo.empty()) {
        pagina["fundoImagem"] = AFundo;
        pagina["fundoOpacidade"] = 0.35;
        pagina["fundoVerso"]["fundoImagem"] = AFundo;
        pagina["fundoVerso"]["fundoOpacidade"] = 0.2;
    }
    return TJson{{"entidadeId", AEntidade}, {"nome", ANome},
                 {"tipo", "carteirinha"},   {"pagina", pagina},
                 {"criadoEm", ACriado},     {"versao", AVersao},
                 {"atualizadoEm", ACriado}, {"elementosFrente", frente},
                 {"elementosVerso", verso}};
}

TJson Ficha(TSorteio& R, const string& AEntidade, int AVersao, const string& ACriado) {
    TJson campo = {{"fontSize", 10},     {"tituloSuspenso", true},   {"tituloFontSize", 7},
                   {"tituloBold", true}, {"borderColor", "#607D8B"}, {"borderWidth", 0.75},
                   {"borderRadius", 3}};
    TJson f = TJson::array();
    // Goes up with each element, so the order of the calls is the stacking order and an insertion
    // needs no renumbering.
    int z = 0;
    f.push_back(Elemento(R, "logo", 0.05, 0.03, 0.12, 0.08, z++, "{{logo}}", {}));
    f.push_back(Elemento(R, "texto", 0.19, 0.03, 0.62, 0.04, z++, "{{entidade_nome}}",
                         {{"fontSize", 12}, {"bold", true}}));
    f.push_back(Elemento(R, "texto", 0.19, 0.07, 0.62, 0.03, z++,
                         "CNPJ {{entidade_cnpj}} · {{entidade_endereco}} · {{entidade_cidade}}/"
                         "{{entidade_uf}}",
                         {{"fontSize", 8}, {"color", "#455A64"}}));
    f.push_back(Elemento(R, "fotoSocio", 0.8, 0.03, 0.15, 0.13, z++, "{{foto}}",
                         {{"borderColor", "#607D8B"}, {"borderWidth", 0.75}}));
    f.push_back(Elemento(R, "texto", 0.05, 0.13, 0.7, 0.03, z++, "FICHA DE MATRÍCULA",
                         {{"fontSize", 14}, {"bold", true}, {"color", "#0B4F6C"}}));
    struct TLinha {
        const char* chave;
        const char* titulo;
        double x, w;
    };
    // Each inner list is one line of the form. The fields run from 0.05 to 0.95 with 0.02 between
    // neighbours; a new line should keep x + w within that edge.
    const std::vector<std::vector<TLinha>> linhas = {
        {{"nome", "Nome completo", 0.05, 0.6}, {"matricula", "Matrícula", 0.67, 0.28}},
        {{"cpf", "CPF", 0.05, 0.28},
         {"rg", "RG", 0.35, 0.28},
         {"orgaoExpedidor", "Órgão", 0.65, 0.3}},
        {{"dataNasc", "Nascimento", 0.05, 0.28},
         {"sexo", "Sexo", 0.35, 0.28},
         {"estadoCivil", "Estado civil", 0.65, 0.3}},
        {{"nomeMae", "Mãe", 0.05, 0.9}},
        {{"nomePai", "Pai", 0.05, 0.9}},
        {{"enderecoCompleto", "Endereço", 0.05, 0.9}},
        {{"celular", "Celular", 0.05, 0.28}, {"email", "E-mail", 0.35, 0.6}},
        {{"rgp", "RGP", 0.05, 0.28},
         {"dataRgp", "Data do RGP", 0.35, 0.28},
         {"nit", "NIT", 0.65, 0.3}},
        {{"atividade", "Atividade", 0.05, 0.6}, {"dataMatricula", "Data da matrícula", 0.67, 0.28}},
    };
    // Nine lines of 0.055 take y from 0.18 to 0.675. The boxes are 0.045 high, which leaves 0.01
    // between lines.
    double y = 0.18;
    for (const auto& linha : linhas) {
        // The std::string around the opening braces is needed, as two char pointers cannot be
        // joined with a plus sign.
        for (const TLinha& c : linha)
            f.push_back(Elemento(R, "campo", c.x, y, c.w, 0.045, z++, string("{{") + c.chave + "}}",
                                 campo, c.titulo));
        y += 0.055;
    }
    // This text and the declaration are placed from y and move down when a line is added above.
    // The date and signatures have fixed positions and stay where they are.
    f.push_back(Elemento(R, "texto", 0.05, y + 0.01, 0.9, 0.03, z++,
                         "Regime: ( {{marcaIndividual}} ) individual   ( {{marcaParceria}} ) "
                         "parceria   ( {{marcaEconomiaFamiliar}} ) economia familiar",
                         {{"fontSize", 9}}));
    f.push_back(Elemento(R, "texto", 0.05, y + 0.05, 0.9, 0.12, z++,
                         "Declaro, para os devidos fins, que as informações acima são verdadeiras "
                         "e que exerço a atividade de forma artesanal, e peço minha matrícula no "
                         "quadro de associados da {{entidade_nome}}.",
                         {{"fontSize", 10},
                          {"align", "justify"},
                          {"lineHeight", 1.3},
                          {"verticalAlign", "top"},
                          {"firstLineIndent", 18}}));
    f.push_back(Elemento(R, "texto", 0.05, 0.84, 0.9, 0.03, z++,
                         "{{entidade_cidade}}, {{dataExtenso}}.", {{"align", "right"}}));
    // The two signature lines, 0.08 to 0.46 and 0.54 to 0.92, mirror each other about the middle
    // of the page. Each caption repeats its line's x and width to stay centred under it.
    f.push_back(Elemento(R, "linha", 0.08, 0.93, 0.38, 0.002, z++, "",
                         {{"borderColor", "#000000"}, {"borderWidth", 0.75}}));
    f.push_back(Elemento(R, "texto", 0.08, 0.935, 0.38, 0.025, z++, "Assinatura do sócio",
                         {{"fontSize", 8}, {"align", "center"}}));
    f.push_back(Elemento(R, "linha", 0.54, 0.93, 0.38, 0.002, z++, "",
                         {{"borderColor", "#000000"}, {"borderWidth", 0.75}}));
    f.push_back(Elemento(R, "texto", 0.54, 0.935, 0.38, 0.025, z++,
                         "{{entidade_presidente}} – Presidente",
                         {{"fontSize", 8}, {"align", "center"}}));

    // An A4 page with one face: elementosVerso is null here but a list in the card, so code that
    // reads templates must accept both.
    return TJson{{"entidadeId", AEntidade},  {"nome", "Ficha de matrícula"},
                 {"tipo", "fichaMatricula"}, {"pagina", Pagina(210, 297, 10, 0)},
                 {"criadoEm", ACriado},      {"versao", AVersao},
                 {"atualizadoEm", ACriado},  {"elementosFrente", f},
                 {"elementosVerso", nullptr}};
}

} // namespace zuvi::demo
