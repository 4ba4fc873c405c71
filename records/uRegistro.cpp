/*
 * Turns stored JSON documents into editable texts and typed texts back into JSON values. A form
 * registers its tabs, groups and fields once; a record then looks fields up by key to show, check
 * and convert their values. The loaded document is never edited: texts that differ from what is
 * shown go into a map, with a list beside it for the typing order, and the two must change
 * together. Checking is a separate step that neither Alteracoes nor Resultado runs.
 */
#include "records/uRegistro.h"

#include "records/uModelos.h"
#include "records/uMoeda.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace {

// The value as an integer JSON number when it is whole and fits, else as a double; the
// documents then read 12, not 12.0.
TJson NumeroJson(const QString& AInvariante) {
    // "12" and "12.00" both give the integer 12, since only zeros follow the point; "12.50" gives
    // the double 12.5.
    const qsizetype ponto = AInvariante.indexOf(QLatin1Char('.'));
    bool inteiro = ponto < 0;
    if (!inteiro) {
        inteiro = true;
        for (QChar c : QStringView(AInvariante).mid(ponto + 1))
            if (c != QLatin1Char('0'))
                inteiro = false;
    }
    if (inteiro) {
        bool ok = false;
        const qlonglong n =
            AInvariante.left(ponto < 0 ? AInvariante.size() : ponto).toLongLong(&ok);
        // Whole numbers beyond the 64-bit range fail here and go on to the double below.
        if (ok)
            return TJson(static_cast<std::int64_t>(n));
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(AInvariante, &ok);
    // Null means no number could be made; the tcNumero case of ParaGravar then stores the typed
    // text instead.
    if (!ok || !std::isfinite(d))
        return TJson();
    return TJson(d);
}

} // namespace

QString NormalizarLinhas(const QString& ATexto) {
    if (!ATexto.contains(QLatin1Char('\r')))
        return ATexto;
    QString texto = ATexto;
    // CR LF has to go first: replacing lone CR before it would turn one line break into two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

// --- TCampoRegistro ------------------------------------------------------------------------

TCampoRegistro::TCampoRegistro(QString AAba, QString AGrupo, QString AChave, QString ARotulo,
                               TTipoCampo ATipo)
    : FChave(std::move(AChave)), FRotulo(std::move(ARotulo)), FAba(std::move(AAba)),
      FGrupo(std::move(AGrupo)), FMascara(ATipo == tcData ? MascaraData : QString()), FTipo(ATipo),
      FColunas(ATipo == tcLongo ? 3 : 1) {}

TCampoRegistro& TCampoRegistro::Com(const QString& AMascara) {
    FMascara = AMascara;
    return *this;
}

TCampoRegistro& TCampoRegistro::Entre(const QStringList& AOpcoes) {
    FOpcoes = AOpcoes;
    return *this;
}

TCampoRegistro& TCampoRegistro::Ocupa(int AColunas) {
    FColunas = AColunas;
    return *this;
}

TCampoRegistro& TCampoRegistro::DoFilho(int ANumero) {
    FFilho = ANumero;
    return *this;
}

TCampoRegistro& TCampoRegistro::EmMaiusculas() {
    FMaiusculas = true;
    return *this;
}

QString TCampoRegistro::Exibir(const TJson* AValor) const {
    // Null, objects and arrays read as empty, and so does a secret below. Definir compares with
    // this text, so leaving such a field empty records no change and the stored value stays.
    if (AValor == nullptr || AValor->is_null() || AValor->is_object() || AValor->is_array())
        return {};
    // A stored secret is never shown; typing a new one replaces it.
    if (FTipo == tcSenha)
        return {};
    const QString texto =
        NormalizarLinhas(AValor->is_string() ? JsonParaTexto(AValor->get_ref<const std::string&>())
                                             : JsonParaTexto(AValor->dump()))
            .trimmed();
    switch (FTipo) {
    case tcData:
        return ExibirData(texto);
    case tcNumero:
        if (AValor->is_number())
            return QString(texto).replace(QLatin1Char('.'), QLatin1Char(','));
        return texto;
    case tcValor:
        if (AValor->is_number()) {
            try {
                // An amount that Currency rejects is shown as its plain JSON text, so one odd
                // value does not keep the record from being shown.
                return FormatarDecimal(Currency::DeDouble(AValor->get<double>()), 2, false);
            } catch (const EMoeda&) {
                return texto;
            }
        }
        return texto;
    default:
        if (!FMascara.isEmpty() && MascaraCompleta(texto, FMascara))
            return AplicarMascara(texto, FMascara);
        return texto;
    }
}

// Date, number and money texts that cannot be read are stored as typed, so the input is not lost;
// tcInteiro is the exception.
TJson TCampoRegistro::ParaGravar(const QString& ATexto) const {
    switch (FTipo) {
    case tcData: {
        const TDate data = LerData(ATexto);
        if (data.isValid())
            return TJson(JsonChave(DataParaGravar(data)));
        return TJson(JsonChave(ATexto));
    }
    case tcNumero:
        if (const auto numero = NumeroInvariante(ATexto)) {
            TJson valor = NumeroJson(*numero);
            if (!valor.is_null())
                return valor;
        }
        return TJson(JsonChave(ATexto));
    case tcValor:
        if (const auto valor = Currency::DeTexto(ATexto))
            return NumeroJson(valor->ParaTexto());
        return TJson(JsonChave(ATexto));
    case tcInteiro: {
        bool ok = false;
        const qlonglong n = ATexto.trimmed().toLongLong(&ok);
        // Empty, non-numeric and out-of-range input is stored as 0: "12" gives 12, "2,5" gives 0.
        return TJson(static_cast<std::int64_t>(ok ? n : 0));
    }
    default:
        if (FMaiusculas)
            return TJson(JsonChave(ATexto.toUpper()));
        return TJson(JsonChave(NormalizarLinhas(ATexto)));
    }
}

QString TCampoRegistro::Problema(const QString& ATexto) const {
    if (ATexto.isEmpty())
        return {};
    if (FMascara == MascaraDiaMes) {
        // 2000 is a leap year, so "29/02" passes while "31/04" does not; the length test keeps out
        // a text that already has a year.
        if (ATexto.size() == 5 && LerData(ATexto + QStringLiteral("/2000")).isValid())
            return {};
        return FRotulo + QStringLiteral(": use só dia e mês, no formato dd/mm. Com ano, o REAP "
                                        "da ZUVI não reconhece.");
    }
    if (FMascara == MascaraData) {
        if (LerData(ATexto).isValid())
            return {};
        return FRotulo + QStringLiteral(": use uma data válida, no formato dd/mm/aaaa.");
    }
    if (!FMascara.isEmpty() && FTipo != tcInteiro && !MascaraCompleta(ATexto, FMascara))
        return FRotulo + QStringLiteral(": confira a quantidade de números.");
    return {};
}

// --- TFormulario ---------------------------------------------------------------------------

const TCampoRegistro* TFormulario::Campo(const QString& AChave) const {
    return FPorChave.value(AChave, nullptr);
}

// The current group stays as it was, so fields added before the next NovoGrupo carry the previous
// group name.
void TFormulario::NovaAba(const QString& ANome) {
    FAbas << ANome;
}

void TFormulario::NovoGrupo(const QString& ANome) {
    FGrupo = ANome;
}

TCampoRegistro& TFormulario::NovoCampo(const QString& AChave, const QString& ARotulo,
                                       TTipoCampo ATipo) {
    if (FPorChave.contains(AChave))
        throw std::logic_error("campo repetido no formulário: " + AChave.toStdString());
    // Each field has its own allocation, so the raw pointers in FLista and FPorChave and the
    // returned reference stay valid when FCampos grows.
    FCampos.push_back(std::make_unique<TCampoRegistro>(FAbas.isEmpty() ? QString() : FAbas.last(),
                                                       FGrupo, AChave, ARotulo, ATipo));
    TCampoRegistro* campo = FCampos.back().get();
    FLista << campo;
    FPorChave.insert(AChave, campo);
    return *campo;
}

// --- TRegistro -----------------------------------------------------------------------------

TRegistro::TRegistro(std::shared_ptr<const IFormulario> AFormulario, QString AId, TJson AOriginal,
                     QByteArray AImagem)
    : FId(std::move(AId)), FNovo(AOriginal.is_null()), FFormulario(std::move(AFormulario)),
      FOriginal(AOriginal.is_object() ? std::move(AOriginal) : TJson::object()),
      FImagem(std::move(AImagem)) {}

QString TRegistro::TextoOriginal(const QString& AChave) const {
    if (const TCampoRegistro* campo = FFormulario->Campo(AChave))
        return campo->Exibir(JsonValor(FOriginal, AChave));
    return JsonTexto(FOriginal, AChave);
}

QString TRegistro::Texto(const QString& AChave) const {
    const auto mudanca = FMudancas.constFind(AChave);
    // A cleared field has an entry with an empty text, so it reads as empty and not as the stored
    // value.
    if (mudanca != FMudancas.cend())
        return *mudanca;
    return TextoOriginal(AChave);
}

void TRegistro::Definir(const QString& AChave, const QString& ATexto) {
    const QString texto = NormalizarLinhas(ATexto);
    // Compared as shown, not as stored: with 12.5 in the document, typing "12,5" in a tcNumero
    // field is no change and the stored number keeps its form.
    if (texto == NormalizarLinhas(TextoOriginal(AChave))) {
        FMudancas.remove(AChave);
        FOrdem.removeAll(AChave);
        return;
    }
    if (!FMudancas.contains(AChave))
        FOrdem << AChave;
    FMudancas.insert(AChave, texto);
}

bool TRegistro::Alterou(const QString& AChave) const {
    return FMudancas.contains(AChave);
}

// Looks at the raw document because a stored secret is shown as empty and would otherwise seem
// unfilled.
bool TRegistro::AlterouPreenchido(const QString& AChave) const {
    return Alterou(AChave) && !JsonTexto(FOriginal, AChave).isEmpty();
}

QStringList TRegistro::Problemas() const {
    QStringList problemas;
    for (const TCampoRegistro* campo : FFormulario->Campos()) {
        // Untouched fields are not checked, so an old stored value that breaks a mask raises no
        // message.
        if (!Alterou(campo->Chave()))
            continue;
        const QString problema = campo->Problema(Texto(campo->Chave()));
        if (!problema.isEmpty())
            problemas << problema;
    }
    return problemas;
}

void TRegistro::TrocarImagem(const QByteArray& AJpeg) {
    FImagem = AJpeg;
    const QString chave = FFormulario->Imagem();
    // Without an image key in the catalogue, the new picture stays in FImagem only and does not
    // count as a change.
    if (!chave.isEmpty())
        Definir(chave,
                QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(AJpeg.toBase64()));
}

TJson TRegistro::Alteracoes() const {
    TJson alteracoes = TJson::object();
    // Catalogue keys first, in catalogue order; then other keys in the order they were typed.
    for (const TCampoRegistro* campo : FFormulario->Campos()) {
        // In a new record an untouched secret gets no key at all, unlike the other untouched
        // fields.
        const auto mudanca = FMudancas.constFind(campo->Chave());
        if (mudanca != FMudancas.cend())
            alteracoes[JsonChave(campo->Chave())] = campo->ParaGravar(*mudanca);
        else if (FNovo && campo->Tipo() != tcSenha)
            alteracoes[JsonChave(campo->Chave())] = "";
    }
    // FOrdem also holds catalogue keys, already written above, so they are passed over; the rest
    // have no type and are stored as text.
    for (const QString& chave : FOrdem)
        if (FFormulario->Campo(chave) == nullptr)
            alteracoes[JsonChave(chave)] = JsonChave(FMudancas.value(chave));
    return alteracoes;
}

TJson TRegistro::Resultado() const {
    TJson resultado = FOriginal;
    // Held in a variable because items() only refers to the object it walks; a temporary could be
    // gone before the loop runs.
    const TJson alteracoes = Alteracoes();
    for (const auto& par : alteracoes.items())
        JsonTrocar(resultado, JsonParaTexto(par.key()), par.value());
    return resultado;
}
