/*
 * Turns report templates and their data sets into prepared pages of positioned items. Control runs
 * from template page to band to object: a band is measured and rendered into items relative to its
 * own top left, then placed at the current height of the open page, breaking to a new page or
 * splitting when it does not fit. The open page, the current record, the line number and the
 * running height are shared state, so the order of opening, placing and closing matters. A
 * counting pass may come first to learn the page total.
 */
#include "report/uRelatorioMontagem.h"

#include "report/uParalelo.h"
#include "report/uRelatorioExpressao.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Bound on distinct error lines in one result; Erro drops further ones. The list is searched for
// repeats on each error, and the bound keeps that search short.
constexpr int MaximoErros = 200;
// Callers round millimetres to report units in their own way (3.77953 a mm, say); a band
// that overshoots the room by less than this still fits.
constexpr double Tolerancia = 0.5;
// Bands placed in one chain of children, the first included. It ends a chain that loops without
// passing through its first band, such as A, B, C, B, C.
constexpr int MaximoFilhas = 32;

struct TBandaPronta {
    double Altura = 0;
    std::vector<TItemPreparado> Itens; // relative to the band's top left
};

// A runaway template or data set stops the layout with one error line.
struct ELimite {
    // Passo turns this text into an error line; the pages made so far stay in the result.
    QString Mensagem;
};

// Box an item covers, used to decide which piece of a split band it belongs to. A line is widened
// by half its thickness on each side: a horizontal one at y 10 with thickness 2 covers 9 to 11.
QRectF Limites(const TItemPreparado& AItem) {
    if (AItem.Tipo == TTipoItem::Linha) {
        const double m = AItem.Espessura / 2;
        return QRectF(AItem.Linha.p1(), AItem.Linha.p2()).normalized().adjusted(-m, -m, m, m);
    }
    if (AItem.Tipo == TTipoItem::Poligono)
        return AItem.Pontos.boundingRect();
    return AItem.Area;
}

// A memo's text laid out inside its gaps; the same on whatever thread and page.
TTextoDisposto DisporTextoDoMemo(const TMemo& AMemo, const QString& ATexto) {
    // The gap is taken off both sides: a memo 100 wide with FolgaX 2 leaves 96 for the text. The
    // record and the page play no part here, which is what lets DisporMemo reuse a layout.
    return DisporTexto(ParagrafosSimples(ATexto, AMemo.Fonte, AMemo.Alinhamento),
                       AMemo.Area.normalized().width() - 2 * AMemo.FolgaX, AMemo.Quebrar,
                       AMemo.Entrelinha);
}

// Works through one report and is used once, as Montar moves the result out. Passo resets pages,
// errors and records, while FDispostos and FCampos carry over from pass to pass.
class TMontador {
public:
    explicit TMontador(const TEntradaMontagem& AEntrada) : FEntrada(AEntrada) {
        // Names are keyed in lower case, so lookups must lower theirs too. Of two data sets with
        // the same name the later one replaces the earlier.
        for (const auto& conjunto : *FEntrada.Conjuntos)
            if (conjunto)
                FConjuntos.insert(conjunto->Nome().toLower(), conjunto.get());
    }

    TResultadoMontagem Montar() {
        // The first pass counts the pages; a second one is needed only where the total shows.
        const bool dois = FEntrada.DuploPasso || UsaTotal();
        FContando = dois; // the counting pass keeps no items: the next one makes them again
        Antecipar();
        Passo(0);
        FContando = false;
        // The second pass starts over, with the page count of the first as its total.
        if (dois)
            Passo(int(FResultado.Paginas.size()));
        return std::move(FResultado);
    }

private:
    // Hidden objects and memos with expressions off are searched as well; a match there costs no
    // more than an extra pass.
    bool UsaTotal() const {
        for (const auto& pagina : *FEntrada.Paginas)
            for (const auto& banda : pagina->Bandas)
                for (const auto& objeto : banda->Objetos) {
                    if (objeto->Tipo() == TTipoObjeto::Memo &&
                        UsaVariavel(static_cast<const TMemo&>(*objeto).Texto,
                                    QStringLiteral("TotalPages#")))
                        return true;
                    if (objeto->Tipo() == TTipoObjeto::TextoRico)
                        for (const auto& paragrafo :
                             static_cast<const TTextoRico&>(*objeto).Paragrafos)
                            if (UsaVariavel(paragrafo.TextoSimples(),
                                            QStringLiteral("TotalPages#")))
                                return true;
                }
        return false;
    }

    // The field memos of the master data bands laid out for every record before the first
    // pass, on several threads: most of a long list's work, and a record's text is laid out
    // the same on whatever page it lands. The data sets are read here; layouts made on other
    // threads come back as plain glyph data and are bound to this thread's fonts.
    void Antecipar() {
        const int nucleos = NucleosRelatorio();
        if (nucleos < 2)
            return;
        RegistrarFontesRelatorio(); // here, before any other thread measures
        std::vector<std::pair<const TMemo*, QString>> celulas;
        for (const auto& pagina : *FEntrada.Paginas)
            for (const auto& banda : pagina->Bandas) {
                IConjuntoDados* conjunto =
                    banda->Tipo == TTipoBanda::Dados && !banda->Conjunto.isEmpty()
                        ? FConjuntos.value(banda->Conjunto.toLower(), nullptr)
                        : nullptr;
                if (!conjunto)
                    continue;
                std::vector<std::pair<const TMemo*, QString>> campos;
                for (const auto& objeto : banda->Objetos) {
                    if (!objeto->Visivel || objeto->Tipo() != TTipoObjeto::Memo)
                        continue;
                    const auto& memo = static_cast<const TMemo&>(*objeto);
                    // Fields of another data set are left out, as their record does not follow
                    // this band's loop. CampoDe also fills FCampos here, before the threads start.
                    if (!memo.Campo.isEmpty() && CampoDe(memo).Conjunto == conjunto)
                        campos.emplace_back(&memo, CampoDe(memo).Campo);
                }
                const int quantidade = conjunto->Quantidade();
                for (int i = 0; i < quantidade; ++i)
                    for (const auto& [memo, campo] : campos) {
                        // The same bound as the cache's. Past it no more texts are read, and the
                        // passes lay out the rest on demand.
                        if (qsizetype(celulas.size()) >= MaximoDispostos)
                            break;
                        celulas.emplace_back(memo, conjunto->Texto(i, campo));
                    }
            }
        // Fewest cells worth a part of their own. With 8 cores and 3000 cells, 3000 / 512 gives 5
        // parts; below 1024 cells there are fewer than two and the work is left to the passes.
        constexpr size_t PorParte = 512;
        const int partes = int(std::min(size_t(nucleos), celulas.size() / PorParte));
        if (partes < 2)
            return;
        // Celula points into celulas, which must not change while these exist.
        struct TAntecipado {
            const std::pair<const TMemo*, QString>* Celula;
            TTextoDisposto Disposto;
            QList<QList<TGlifosSoltos>> Soltos; // by fragment, from another thread
        };
        // One list for each part, so the threads write to separate places and need no lock.
        std::vector<std::vector<TAntecipado>> feitos(static_cast<size_t>(partes));
        EmParalelo(partes, [&](int AParte) {
            // Multiplying before dividing leaves no gap or overlap: 1300 cells in 3 parts give 0
            // to 433, 433 to 866 and 866 to 1300.
            const size_t inicio = celulas.size() * size_t(AParte) / size_t(partes);
            const size_t fim = celulas.size() * size_t(AParte + 1) / size_t(partes);
            // Repeats are skipped within a part. Two parts may still lay out the same cell; the
            // later insert into FDispostos then replaces an equal layout.
            QSet<std::pair<const TMemo*, QString>> vistos;
            std::vector<TAntecipado>& meus = feitos[size_t(AParte)];
            for (size_t k = inicio; k < fim; ++k) {
                if (vistos.contains(celulas[k]))
                    continue;
                vistos.insert(celulas[k]);
                const TMemo& memo = *celulas[k].first;
                TAntecipado feito{&celulas[k], DisporTextoDoMemo(memo, celulas[k].second), {}};
                // Part 0 keeps its glyph runs, which counts on EmParalelo running it on the
                // calling thread. Other parts turn theirs into loose glyph data, one entry in
                // Soltos per fragment, in the same order.
                if (AParte > 0) // this thread's fonts must not leave it
                    for (TFragmentoTexto& fragmento : feito.Disposto.Fragmentos) {
                        feito.Soltos.append(SoltarGlifos(fragmento.Glifos));
                        fragmento.Glifos.clear();
                    }
                meus.push_back(std::move(feito));
            }
        });
        // Back on the calling thread, finished layouts enter the cache. celulas is held to
        // MaximoDispostos, so the cache stays within its bound without a check here.
        TFontesDaLinha fontes;
        for (std::vector<TAntecipado>& parte : feitos)
            for (TAntecipado& feito : parte) {
                // For part 0 Soltos is empty and the layout goes straight to the cache. Elsewhere
                // one failed binding drops the whole layout, so that no text is cached with glyphs
                // missing.
                bool presos = true;
                for (qsizetype f = 0; f < feito.Soltos.size() && presos; ++f) {
                    TFragmentoTexto& fragmento = feito.Disposto.Fragmentos[f];
                    for (const TGlifosSoltos& soltos : feito.Soltos[f]) {
                        QGlyphRun glifos;
                        presos = presos && fontes.Prender(soltos, fragmento.Fonte, glifos);
                        fragmento.Glifos.append(glifos);
                    }
                }
                // A face this thread does not find: the pass lays the text out itself.
                if (presos)
                    FDispostos.insert(*feito.Celula, std::move(feito.Disposto));
            }
    }

    // One full run over the template pages. The result starts empty, so errors met while counting
    // are not listed twice, and FItens counts this pass alone.
    void Passo(int ATotal) {
        FResultado = TResultadoMontagem{};
        FTotal = ATotal;
        FRegistros.clear();
        FItens = 0;
        try {
            for (const auto& pagina : *FEntrada.Paginas)
                Pagina(*pagina);
        } catch (const ELimite& limite) {
            Erro(limite.Mensagem);
        }
        if (ATotal == 0)
            FTotal = int(FResultado.Paginas.size());
    }

    // A memo that fails on a thousand records gives the same line a thousand times; one copy is
    // kept.
    void Erro(const QString& ATexto) {
        if (FResultado.Erros.size() < MaximoErros && !FResultado.Erros.contains(ATexto))
            FResultado.Erros << ATexto;
    }

    void ErrosDe(const QString& AObjeto, const QStringList& AMotivos) {
        for (const QString& motivo : AMotivos)
            Erro(QStringLiteral("\"%1\": %2").arg(AObjeto, motivo));
    }

    // ---- pages --------------------------------------------------------------------------

    void Pagina(const TPaginaRelatorio& APagina) {
        FPagina = &APagina;
        FLargura = APagina.LarguraMm * UnidadesPorMm;
        FAltura = APagina.AlturaMm * UnidadesPorMm;
        FX0 = APagina.MargemEsquerda * UnidadesPorMm;
        FY0 = APagina.MargemTopo * UnidadesPorMm;
        FLimite = FAltura - APagina.MargemBase * UnidadesPorMm;
        FLarguraUtil = FLargura - (APagina.MargemEsquerda + APagina.MargemDireita) * UnidadesPorMm;

        std::vector<const TBanda*> bandas;
        for (const auto& banda : APagina.Bandas)
            bandas.push_back(banda.get());
        // Bands print by their position in the template, not by their order in the list; the
        // stable sort keeps list order for bands at the same Topo.
        std::stable_sort(bandas.begin(), bandas.end(),
                         [](const TBanda* a, const TBanda* b) { return a->Topo < b->Topo; });
        auto doTipo = [&](TTipoBanda ATipo) {
            std::vector<const TBanda*> lista;
            for (const TBanda* banda : bandas)
                if (banda->Tipo == ATipo)
                    lista.push_back(banda);
            return lista;
        };
        FCabecalhos = doTipo(TTipoBanda::CabecalhoPagina);
        FRodapes = doTipo(TTipoBanda::RodapePagina);
        // Sum of the footers' template heights, including any that a given page skips. The room
        // must be known while the page fills, long before Fechar renders the footers.
        FAlturaRodape = 0;
        for (const TBanda* rodape : FRodapes)
            FAlturaRodape += rodape->Altura;

        FPrimeiraDaPagina = true;
        const std::vector<const TBanda*> titulos = doTipo(TTipoBanda::Titulo);
        // With the title first, Abrir leaves the header pending and the titles take the top of the
        // page. The header then follows below them, unless a title ran over to a new page, where
        // Quebrar has already placed it.
        const bool tituloAntes = APagina.TituloAntesDoCabecalho && !titulos.empty();
        Abrir(!tituloAntes);
        for (const TBanda* titulo : titulos)
            ComFilhas(*titulo);
        if (FCabecalhoPendente) {
            FCabecalhoPendente = false;
            Cabecalhos();
        }
        for (const TBanda* dados : doTipo(TTipoBanda::Dados))
            Dados(*dados);
        for (const TBanda* sumario : doTipo(TTipoBanda::Sumario))
            ComFilhas(*sumario);
        // Pages are closed even when no band was placed, so a template page yields at least one
        // prepared page.
        Fechar(true);
        FPagina = nullptr;
    }

    void Abrir(bool ACabecalhos = true) {
        // Checked before the page is added, so exactly MaximoPaginasPreparadas pages are allowed.
        if (int(FResultado.Paginas.size()) >= MaximoPaginasPreparadas)
            throw ELimite{
                QStringLiteral("O relatório passou de %1 páginas.").arg(MaximoPaginasPreparadas)};
        TPaginaPreparada pagina;
        pagina.Largura = FLargura;
        pagina.Altura = FAltura;
        pagina.LarguraMm = FPagina->LarguraMm;
        pagina.AlturaMm = FPagina->AlturaMm;
        pagina.Numero = int(FResultado.Paginas.size()) + 1;
        // Pages of one report tend to hold as many items as the one before.
        if (!FResultado.Paginas.empty())
            pagina.Itens.reserve(FResultado.Paginas.back().Itens.size());
        // The page must be in the list before its header is rendered: Contexto takes the page
        // number from the list's size, and Por writes to the last entry.
        FResultado.Paginas.push_back(std::move(pagina));
        FY = FY0;
        // Headers do not set this flag. A page with just its header counts as empty, so a band too
        // tall for it is split instead of being moved on again.
        FTemConteudo = false;
        FTemDados = false;
        FCabecalhoPendente = !ACabecalhos;
        if (ACabecalhos)
            Cabecalhos();
    }

    void Cabecalhos() {
        for (const TBanda* cabecalho : FCabecalhos) {
            // The first page means the first one made from this template page, not the first of
            // the report.
            if (FPrimeiraDaPagina && !cabecalho->NaPrimeiraPagina)
                continue;
            TBandaPronta pronta = Renderizar(*cabecalho);
            Por(pronta, 0, pronta.Altura);
            FY += pronta.Altura;
        }
    }

    void Fechar(bool AUltima) {
        // Footers stack down to the bottom margin: with FLimite 1000 and footers of 30 and 20 they
        // start at 950 and 980. A skipped footer still moves y on, so the others keep their
        // places.
        double y = FLimite - FAlturaRodape;
        for (const TBanda* rodape : FRodapes) {
            const bool pular = (FPrimeiraDaPagina && !rodape->NaPrimeiraPagina) ||
                               (AUltima && !rodape->NaUltimaPagina);
            if (!pular) {
                TBandaPronta pronta = Renderizar(*rodape);
                pronta.Altura = rodape->Altura; // a footer keeps its place at the bottom
                // Por places at FY, so the running height is lent to the footer and then restored.
                const double salvo = FY;
                FY = y;
                // Altura was just set to the template height, so Por takes the footer as whole and
                // does not slice it, even if its content grew.
                Por(pronta, 0, pronta.Altura);
                FY = salvo;
            }
            y += rodape->Altura;
        }
        FPrimeiraDaPagina = false;
    }

    void Quebrar() {
        // Por writes to the last page in the list, so the footers must be placed before Abrir adds
        // the next one.
        Fechar(false);
        Abrir(); // a title running over gets the header on the new page as usual
        FCabecalhoPendente = false;
    }

    double Livre() const { return FLimite - FAlturaRodape - FY; }

    // ---- bands --------------------------------------------------------------------------

    void Dados(const TBanda& ABanda) {
        // Without a data set the band repeats Linhas times, with FLinha counting from 1; zero
        // prints nothing.
        if (ABanda.Conjunto.isEmpty()) {
            for (int i = 0; i < ABanda.Linhas; ++i) {
                FLinha = i + 1;
                ComFilhas(ABanda);
            }
            return;
        }
        IConjuntoDados* conjunto = FConjuntos.value(ABanda.Conjunto.toLower(), nullptr);
        if (!conjunto) {
            Erro(QStringLiteral("\"%1\": o conjunto de dados \"%2\" não existe")
                     .arg(ABanda.Nome, ABanda.Conjunto));
            return;
        }
        const int quantidade = conjunto->Quantidade();
        for (int i = 0; i < quantidade; ++i) {
            // Registro reads this while the band and its children are rendered, and also for
            // headers and footers made by a page break in the middle of the loop.
            FRegistros[conjunto] = i;
            FLinha = i + 1;
            ComFilhas(ABanda);
        }
        // Bands after the loop see the first record again, as Registro falls back to 0.
        FRegistros.erase(conjunto);
    }

    // Places a band, then follows its children by name, one at a time, so a page break can fall
    // between them. A null from Banda ends the chain, as does a child that leads back to the first
    // band.
    void ComFilhas(const TBanda& ABanda) {
        const TBanda* banda = &ABanda;
        for (int n = 0; banda && n < MaximoFilhas; ++n) {
            Colocar(*banda);
            banda = banda->Filha.isEmpty() ? nullptr : FPagina->Banda(banda->Filha);
            if (banda == &ABanda)
                break;
        }
    }

    void Colocar(const TBanda& ABanda) {
        TBandaPronta pronta = Renderizar(ABanda);
        // On a page without content a new page would offer no more room, so the height test needs
        // FTemConteudo. NovaPagina waits for a data band on the page, which keeps the first record
        // from leaving an empty page behind. With 100 free, a band of 100.3 stays, thanks to
        // Tolerancia.
        const bool quebrar = (ABanda.NovaPagina && FTemDados) ||
                             (pronta.Altura > Livre() + Tolerancia && FTemConteudo);
        if (quebrar) {
            Quebrar();
            pronta = Renderizar(ABanda); // its page number changed
        }
        FTemConteudo = true;
        if (ABanda.Tipo == TTipoBanda::Dados)
            FTemDados = true;
        if (pronta.Altura <= Livre() + Tolerancia) {
            Por(pronta, 0, pronta.Altura);
            FY += pronta.Altura;
            return;
        }
        // Taller than the room of a whole page: split it, moving any text line that would be
        // cut in two to the next piece.
        double a = 0;
        // Here a is how much of the band is already placed, in band coordinates. The band is not
        // rendered again between pieces; new heights would not match the cuts already made.
        for (;;) {
            const double livre = Livre();
            // Headers and footers fill the page. Going on would add pages without placing
            // anything, so the rest of the band is given up with an error.
            if (livre < 1) {
                Erro(QStringLiteral("\"%1\": a página não tem espaço livre para a banda")
                         .arg(ABanda.Nome));
                return;
            }
            double corte = a + livre;
            if (corte + Tolerancia >= pronta.Altura) {
                Por(pronta, a, pronta.Altura);
                FY += pronta.Altura - a;
                return;
            }
            // Looks for the topmost text line that crosses the cut. With a cut at 100 and lines at
            // 92 to 106 and 95 to 108, the cut becomes 92 and both lines go to the next piece.
            double ajustado = corte;
            for (const TItemPreparado& item : pronta.Itens)
                if (item.Tipo == TTipoItem::Texto && item.Area.top() > a &&
                    item.Area.top() < ajustado && item.Area.bottom() > corte)
                    ajustado = item.Area.top();
            // The cut must move past a or the loop would not advance. If the adjusted cut gains
            // too little, the full one stands and the line stays in this piece.
            if (ajustado > a + 0.5)
                corte = ajustado;
            Por(pronta, a, corte);
            a = corte;
            Quebrar();
            // Abrir cleared the flag, but the rest of this band goes on the new page, so a
            // following band that does not fit must break to another page first.
            FTemConteudo = true;
        }
    }

    // Puts the part [ADe, AAte) of a band at the current position. A band placed whole is not
    // placed again, so its items move to the page instead of being copied.
    void Por(TBandaPronta& APronta, double ADe, double AAte) {
        TPaginaPreparada& pagina = FResultado.Paginas.back();
        const bool inteira = ADe <= 0 && AAte >= APronta.Altura;
        // Wide enough to limit nothing sideways; the slice cuts by height alone, in band
        // coordinates.
        const QRectF fatia(-1e6, ADe, 2e6, AAte - ADe);
        for (TItemPreparado& original : APronta.Itens) {
            if (!inteira) {
                // Text goes with the piece that holds its top and is not clipped to the slice, as
                // Colocar moves the cut above crossing lines where it can. Other items may appear
                // in several pieces, clipped to the slice in each. QRectF::intersects is false for
                // a box without height, so a flat item is tested by its top instead.
                if (original.Tipo == TTipoItem::Texto) {
                    if (original.Area.top() < ADe - 0.01 || original.Area.top() >= AAte)
                        continue;
                } else if (!Limites(original).intersects(fatia) &&
                           !(Limites(original).height() == 0 && Limites(original).top() >= ADe &&
                             Limites(original).top() < AAte)) {
                    continue;
                }
            }
            // Items are counted in the counting pass as well, so a runaway report already stops
            // there. An item that falls in two pieces counts twice.
            if (++FItens > MaximoItensPreparados)
                throw ELimite{QStringLiteral("O relatório passou de %1 objetos impressos.")
                                  .arg(MaximoItensPreparados)};
            if (FContando)
                continue;
            TItemPreparado item = inteira ? std::move(original) : original;
            // The slice is in band coordinates, so it is applied before Deslocar. An item already
            // clipped to its object keeps the overlap of both clips.
            if (!inteira && item.Tipo != TTipoItem::Texto)
                item.Recorte = (item.Recorte.isNull() ? fatia : item.Recorte.intersected(fatia));
            // From band to page coordinates: with FY 40 and a piece starting at 92, an item at 100
            // lands at 48.
            item.Deslocar(FX0, FY - ADe);
            pagina.Itens.push_back(std::move(item));
        }
    }

    // ---- objects ------------------------------------------------------------------------

    struct TObjetoMedido {
        const TObjetoRelatorio* Objeto;
        QRectF Area;
        double Conteudo = 0; // height the content needs
        TTextoDisposto Texto;
        TAlinhamentoV Vertical = TAlinhamentoV::Topo;
        double FolgaX = 0;
        double FolgaY = 0;
        // Medir leaves this at Nao for pictures, lines and shapes, so in a stretching band they
        // keep their height and are just pushed down.
        TEsticar Esticar = TEsticar::Nao;
        QImage Imagem;
    };

    TContextoExpressao Contexto() {
        TContextoExpressao contexto;
        contexto.Campo = [this](const QString& AConjunto, const QString& ACampo, QString& AErro) {
            return Campo(AConjunto, ACampo, AErro);
        };
        // The open page is the last in the list, so the list's size is its number. Text that shows
        // it goes stale on a page break, hence the second Renderizar in Colocar.
        contexto.Pagina = int(FResultado.Paginas.size());
        contexto.TotalPaginas = FTotal;
        contexto.Linha = FLinha;
        contexto.Data = FEntrada.Data;
        contexto.Hora = FEntrada.Hora;
        return contexto;
    }

    IConjuntoDados* Conjunto(const QString& ANome, QString& AErro) {
        IConjuntoDados* conjunto = FConjuntos.value(ANome.trimmed().toLower(), nullptr);
        if (!conjunto)
            AErro = QStringLiteral("o conjunto de dados \"%1\" não existe").arg(ANome);
        return conjunto;
    }

    // A data set that no band is looping over is read at its first record, so a title can show its
    // fields.
    int Registro(IConjuntoDados* AConjunto) const {
        const auto i = FRegistros.find(AConjunto);
        return i == FRegistros.end() ? 0 : i->second;
    }

    // A data set's field by the names a template gives; Conjunto is null (and Erro says why)
    // when either is missing.
    struct TCampoResolvido {
        IConjuntoDados* Conjunto = nullptr;
        QString Campo;
        QString Erro;
    };
    TCampoResolvido Resolver(const QString& AConjunto, const QString& ACampo) {
        TCampoResolvido resolvido;
        resolvido.Conjunto = Conjunto(AConjunto, resolvido.Erro);
        if (!resolvido.Conjunto)
            return resolvido;
        resolvido.Campo = CampoDoConjunto(*resolvido.Conjunto, ACampo);
        if (resolvido.Campo.isEmpty()) {
            resolvido.Erro = QStringLiteral("o campo \"%1\" não existe no conjunto de dados \"%2\"")
                                 .arg(ACampo, resolvido.Conjunto->Nome());
            resolvido.Conjunto = nullptr;
        }
        return resolvido;
    }

    // The field's text in its data set's current record (empty past the last one).
    QString Valor(const TCampoResolvido& ACampo) const {
        // An empty data set ends here too: record 0 is not below a count of 0.
        const int registro = Registro(ACampo.Conjunto);
        if (registro >= ACampo.Conjunto->Quantidade())
            return {};
        return ACampo.Conjunto->Texto(registro, ACampo.Campo);
    }

    QString Campo(const QString& AConjunto, const QString& ACampo, QString& AErro) {
        const TCampoResolvido campo = Resolver(AConjunto, ACampo);
        if (!campo.Conjunto) {
            AErro = campo.Erro;
            return {};
        }
        return Valor(campo);
    }

    // A memo's field, found once: the data sets and their fields stay as they are while the
    // report is prepared.
    const TCampoResolvido& CampoDe(const TMemo& AMemo) {
        // A failed lookup is kept too, with its reason. The reference points into FCampos, where a
        // later insertion may move entries, so use it before asking for another memo.
        auto i = FCampos.find(&AMemo);
        if (i == FCampos.end())
            i = FCampos.insert(&AMemo, Resolver(AMemo.Conjunto, AMemo.Campo));
        return *i;
    }

    // A memo's text laid out. The second pass lays out the same texts as the first, so the
    // layouts are kept for the whole preparation, up to a bound.
    TTextoDisposto DisporMemo(const TMemo& AMemo, const QString& ATexto) {
        // The memo's address stands for its font, width and wrapping, so the template must stay
        // unchanged and in place while the cache is in use.
        const QPair<const TMemo*, QString> chave(&AMemo, ATexto);
        if (const auto i = FDispostos.constFind(chave); i != FDispostos.constEnd())
            return *i;
        TTextoDisposto disposto = DisporTextoDoMemo(AMemo, ATexto);
        if (FDispostos.size() < MaximoDispostos)
            FDispostos.insert(chave, disposto);
        return disposto;
    }

    TObjetoMedido Medir(const TObjetoRelatorio& AObjeto) {
        TObjetoMedido medido;
        medido.Objeto = &AObjeto;
        medido.Area = AObjeto.Area.normalized();
        medido.Conteudo = medido.Area.height();
        switch (AObjeto.Tipo()) {
        case TTipoObjeto::Memo: {
            const auto& memo = static_cast<const TMemo&>(AObjeto);
            QString texto;
            QStringList motivos;
            // A field takes precedence over the memo's own text. If it cannot be resolved, the
            // reason is reported and the text stays empty, but the memo is still laid out and
            // keeps its place.
            if (!memo.Campo.isEmpty()) {
                const TCampoResolvido& campo = CampoDe(memo);
                if (campo.Conjunto)
                    texto = Valor(campo);
                else
                    motivos << campo.Erro;
            } else if (memo.Expressoes) {
                texto = AvaliarTexto(memo.Texto, memo.Abre, memo.Fecha, Contexto(), motivos);
            } else {
                texto = memo.Texto;
            }
            ErrosDe(memo.Nome, motivos);
            medido.FolgaX = memo.FolgaX;
            medido.FolgaY = memo.FolgaY;
            medido.Vertical = memo.AlinhamentoV;
            medido.Esticar = memo.Esticar;
            medido.Texto = DisporMemo(memo, texto);
            // Text 30 high with FolgaY 2 needs 34; Renderizar uses this for stretching.
            medido.Conteudo = medido.Texto.Altura + 2 * memo.FolgaY;
            break;
        }
        case TTipoObjeto::TextoRico: {
            const auto& rico = static_cast<const TTextoRico&>(AObjeto);
            // Evaluated on a copy, so the template keeps its expressions for the next record and
            // pass.
            QList<TParagrafoTexto> paragrafos = rico.Paragrafos;
            if (rico.Expressoes) {
                QStringList motivos;
                const TContextoExpressao contexto = Contexto();
                for (TParagrafoTexto& paragrafo : paragrafos)
                    paragrafo.Trechos = AvaliarTrechos(paragrafo.Trechos, QStringLiteral("["),
                                                       QStringLiteral("]"), contexto, motivos);
                ErrosDe(rico.Nome, motivos);
            }
            medido.FolgaX = rico.FolgaX;
            medido.FolgaY = rico.FolgaY;
            medido.Esticar = rico.Esticar;
            medido.Texto = DisporTexto(paragrafos, medido.Area.width() - 2 * rico.FolgaX, true, 0);
            medido.Conteudo = medido.Texto.Altura + 2 * rico.FolgaY;
            break;
        }
        case TTipoObjeto::Figura: {
            const auto& figura = static_cast<const TFigura&>(AObjeto);
            medido.Imagem = figura.Imagem();
            if (!figura.Campo.isEmpty()) {
                QString erro;
                IConjuntoDados* conjunto = Conjunto(figura.Conjunto, erro);
                QString campo;
                if (conjunto) {
                    campo = CampoDoConjunto(*conjunto, figura.Campo);
                    if (campo.isEmpty())
                        erro =
                            QStringLiteral("o campo \"%1\" não existe no conjunto de dados \"%2\"")
                                .arg(figura.Campo, conjunto->Nome());
                }
                // With a bad data set or field name the template's own picture stays and an error
                // is added. With a valid field, a record that has no loadable picture clears it,
                // so the template's picture does not stand in for missing data.
                if (!erro.isEmpty()) {
                    ErrosDe(figura.Nome, {erro});
                } else {
                    TFigura carregada;
                    const int registro = Registro(conjunto);
                    if (registro < conjunto->Quantidade() &&
                        carregada.Carregar(conjunto->Figura(registro, campo)))
                        medido.Imagem = carregada.Imagem();
                    else
                        medido.Imagem = QImage();
                }
            }
            break;
        }
        case TTipoObjeto::Linha:
        case TTipoObjeto::Forma:
            break;
        }
        return medido;
    }

    // Measures, grows and positions the objects without placing anything on the page, so the
    // caller may discard the outcome and render again. Hidden objects are dropped first and
    // neither push others down nor stretch the band.
    TBandaPronta Renderizar(const TBanda& ABanda) {
        std::vector<TObjetoMedido> medidos;
        for (const auto& objeto : ABanda.Objetos)
            if (objeto->Visivel)
                medidos.push_back(Medir(*objeto));

        const double altura0 = ABanda.Altura;
        // Heights first, then the objects below a grown one move down by its growth.
        std::vector<double> alturas(medidos.size());
        for (size_t i = 0; i < medidos.size(); ++i) {
            const TObjetoMedido& m = medidos[i];
            double h = m.Area.height();
            // Altura follows the content both ways and may shrink the object; Maxima keeps at
            // least its own height. Neither applies unless the band itself stretches.
            if (ABanda.Esticar && m.Esticar == TEsticar::Altura)
                h = m.Conteudo;
            else if (ABanda.Esticar && m.Esticar == TEsticar::Maxima)
                h = std::max(h, m.Conteudo);
            alturas[i] = h;
        }
        std::vector<size_t> ordem(medidos.size());
        for (size_t i = 0; i < ordem.size(); ++i)
            ordem[i] = i;
        // Top to bottom, so an object above has its final position before those below ask for its
        // growth.
        std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
            if (medidos[a].Area.top() != medidos[b].Area.top())
                return medidos[a].Area.top() < medidos[b].Area.top();
            return medidos[a].Area.bottom() < medidos[b].Area.bottom();
        });
        std::vector<double> topos(medidos.size());
        std::vector<bool> feito(medidos.size(), false);
        // The band keeps at least its template height and grows when stretching carries an object
        // past it.
        double fundo = altura0;
        for (size_t k = 0; k < ordem.size(); ++k) {
            const size_t i = ordem[k];
            double deslocamento = 0;
            // An object counts as above when its original bottom is not below this one's top,
            // wherever it lies sideways. If one at 0 to 20 grows to 35, one at top 25 moves down
            // 15 to 40 and hands the shift on to those below it. The largest shift wins, and
            // starting from 0 means that an object that shrank pulls nothing up.
            if (ABanda.Esticar)
                for (size_t q = 0; q < k; ++q) {
                    const size_t p = ordem[q];
                    if (feito[p] && medidos[p].Area.bottom() <= medidos[i].Area.top() + 0.01)
                        deslocamento = std::max(deslocamento,
                                                topos[p] + alturas[p] - medidos[p].Area.bottom());
                }
            topos[i] = medidos[i].Area.top() + deslocamento;
            feito[i] = true;
            if (ABanda.Esticar)
                fundo = std::max(fundo, topos[i] + alturas[i]);
        }
        TBandaPronta pronta;
        pronta.Altura = fundo;
        // Back to template order, so items enter the page in the order the template lists its
        // objects.
        for (size_t i = 0; i < medidos.size(); ++i) {
            // Needs the band's final bottom, so it comes after the loop above. In a band 60 high,
            // an object at 10 with height 20 becomes 50 high.
            if (ABanda.Esticar && medidos[i].Esticar == TEsticar::Maxima)
                alturas[i] = std::max(alturas[i], fundo - topos[i]);
            QRectF area = medidos[i].Area;
            area.moveTop(topos[i]);
            area.setHeight(alturas[i]);
            Gerar(medidos[i], area, pronta.Itens);
        }
        return pronta;
    }

    static void Molduras(const TObjetoRelatorio& AObjeto, const QRectF& AArea,
                         std::vector<TItemPreparado>& AItens) {
        const TMoldura& m = AObjeto.Moldura;
        // Each side becomes a line item of its own, so in a split band a vertical side is clipped
        // at the cut while a horizontal one goes with the piece it lies in.
        if (!m.Algum() || m.Largura <= 0)
            return;
        auto lado = [&](const QPointF& a, const QPointF& b) {
            TItemPreparado item;
            item.Tipo = TTipoItem::Linha;
            item.Objeto = AObjeto.Nome;
            item.Linha = QLineF(a, b);
            item.Area = QRectF(a, b).normalized();
            item.Cor = m.Cor;
            item.Espessura = m.Largura;
            item.Estilo = m.Estilo;
            AItens.push_back(std::move(item));
        };
        if (m.Topo)
            lado(AArea.topLeft(), AArea.topRight());
        if (m.Base)
            lado(AArea.bottomLeft(), AArea.bottomRight());
        if (m.Esquerda)
            lado(AArea.topLeft(), AArea.bottomLeft());
        if (m.Direita)
            lado(AArea.topRight(), AArea.bottomRight());
    }

    static void Fundo(const TObjetoRelatorio& AObjeto, const QRectF& AArea,
                      std::vector<TItemPreparado>& AItens) {
        if (AObjeto.Fundo.alpha() == 0)
            return;
        TItemPreparado item;
        item.Tipo = TTipoItem::Caixa;
        item.Objeto = AObjeto.Nome;
        item.Area = AArea;
        item.Fundo = AObjeto.Fundo;
        AItens.push_back(std::move(item));
    }

    static void Textos(const TObjetoMedido& AMedido, const QRectF& AArea,
                       std::vector<TItemPreparado>& AItens) {
        // Centre alignment leaves the gap out: text 20 high in an area from 0 to 50 starts at 15.
        // Base measures up from the bottom, less the gap.
        double topo = AArea.top() + AMedido.FolgaY;
        if (AMedido.Vertical == TAlinhamentoV::Centro)
            topo = AArea.top() + (AArea.height() - AMedido.Texto.Altura) / 2;
        else if (AMedido.Vertical == TAlinhamentoV::Base)
            topo = AArea.bottom() - AMedido.FolgaY - AMedido.Texto.Altura;
        const double esquerda = AArea.left() + AMedido.FolgaX;
        for (const TFragmentoTexto& fragmento : AMedido.Texto.Fragmentos) {
            TItemPreparado item;
            item.Tipo = TTipoItem::Texto;
            item.Objeto = AMedido.Objeto->Nome;
            item.Texto = fragmento.Texto;
            item.Fonte = fragmento.Fonte;
            item.Glifos = fragmento.Glifos;
            // Base is the baseline and the area is built around it: with topo 10, a fragment
            // baseline of 12, ascent 9 and descent 3, the line sits at 22 and spans 13 to 25. Page
            // splits are decided by this area.
            item.Base = topo + fragmento.Base.y();
            item.Area = QRectF(esquerda + fragmento.Base.x(), item.Base - fragmento.Ascendente,
                               fragmento.Largura, fragmento.Ascendente + fragmento.Descendente);
            // Text is clipped to its object unless it fits anyway.
            if (!AArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(item.Area))
                item.Recorte = AArea;
            AItens.push_back(std::move(item));
        }
    }

    void Gerar(const TObjetoMedido& AMedido, const QRectF& AArea,
               std::vector<TItemPreparado>& AItens) {
        const TObjetoRelatorio& objeto = *AMedido.Objeto;
        switch (objeto.Tipo()) {
        case TTipoObjeto::Memo:
        case TTipoObjeto::TextoRico:
            Fundo(objeto, AArea, AItens);
            Textos(AMedido, AArea, AItens);
            Molduras(objeto, AArea, AItens);
            break;
        case TTipoObjeto::Figura: {
            Fundo(objeto, AArea, AItens);
            const auto& figura = static_cast<const TFigura&>(objeto);
            if (!AMedido.Imagem.isNull() && AArea.width() > 0 && AArea.height() > 0) {
                const QSizeF tamanho = AMedido.Imagem.size();
                QRectF destino = AArea;
                // Unstretched, the picture takes one report unit per pixel from the top left of
                // its area.
                if (!figura.Esticada) {
                    destino.setSize(tamanho);
                } else if (figura.ManterProporcao) {
                    // The smaller ratio keeps the whole picture inside: 200 by 100 in a square of
                    // 100 scales by 0.5 to 100 by 50.
                    const double escala = std::min(AArea.width() / tamanho.width(),
                                                   AArea.height() / tamanho.height());
                    destino.setSize(tamanho * escala);
                }
                if (figura.Centralizar)
                    destino.moveCenter(AArea.center());
                TItemPreparado item;
                item.Tipo = TTipoItem::Figura;
                item.Objeto = objeto.Nome;
                item.Area = destino;
                item.Imagem = AMedido.Imagem;
                if (!AArea.contains(destino))
                    item.Recorte = AArea;
                AItens.push_back(std::move(item));
            }
            Molduras(objeto, AArea, AItens);
            break;
        }
        case TTipoObjeto::Linha: {
            const auto& linha = static_cast<const TLinhaRelatorio&>(objeto);
            // The stored geometry may run up or left (negative sizes); keep its direction.
            const QRectF o = objeto.Area;
            // AArea is normalized and has lost the direction, so just its vertical shift is taken:
            // an original top of 30 now at 45 gives dy 15.
            const double dy = AArea.top() - o.normalized().top();
            QLineF reta(o.left(), o.top() + dy, o.left() + o.width(), o.top() + o.height() + dy);
            // Mirrors the line within its box: (0, 0) to (100, 20) becomes (0, 20) to (100, 0).
            if (linha.Invertida)
                reta = QLineF(reta.x1(), reta.y2(), reta.x2(), reta.y1());
            TItemPreparado item;
            item.Tipo = TTipoItem::Linha;
            item.Objeto = objeto.Nome;
            item.Linha = reta;
            item.Area = QRectF(reta.p1(), reta.p2()).normalized();
            // The line uses the frame's pen whether or not a frame side is switched on.
            item.Cor = objeto.Moldura.Cor;
            item.Espessura = objeto.Moldura.Largura;
            item.Estilo = objeto.Moldura.Estilo;
            AItens.push_back(std::move(item));
            break;
        }
        case TTipoObjeto::Forma: {
            const auto& forma = static_cast<const TForma&>(objeto);
            TItemPreparado item;
            item.Objeto = objeto.Nome;
            item.Area = AArea;
            item.Fundo = objeto.Fundo;
            // With no frame side on, the shape loses its outline but keeps its fill.
            item.Cor = objeto.Moldura.Algum() ? objeto.Moldura.Cor : QColor(Qt::transparent);
            item.Espessura = objeto.Moldura.Largura;
            item.Estilo = objeto.Moldura.Estilo;
            switch (forma.Forma) {
            case TTipoForma::Retangulo:
                item.Tipo = TTipoItem::Caixa;
                break;
            case TTipoForma::RetanguloArredondado:
                item.Tipo = TTipoItem::Caixa;
                item.Raio = forma.Raio;
                break;
            case TTipoForma::Elipse:
                item.Tipo = TTipoItem::Elipse;
                break;
            case TTipoForma::Triangulo:
                item.Tipo = TTipoItem::Poligono;
                item.Pontos << QPointF(AArea.center().x(), AArea.top()) << AArea.bottomRight()
                            << AArea.bottomLeft();
                break;
            case TTipoForma::Losango:
                item.Tipo = TTipoItem::Poligono;
                item.Pontos << QPointF(AArea.center().x(), AArea.top())
                            << QPointF(AArea.right(), AArea.center().y())
                            << QPointF(AArea.center().x(), AArea.bottom())
                            << QPointF(AArea.left(), AArea.center().y());
                break;
            case TTipoForma::Diagonal1:
                item.Tipo = TTipoItem::Linha;
                item.Linha = QLineF(AArea.bottomLeft(), AArea.topRight());
                break;
            case TTipoForma::Diagonal2:
                item.Tipo = TTipoItem::Linha;
                item.Linha = QLineF(AArea.topLeft(), AArea.bottomRight());
                break;
            }
            // A diagonal is nothing but its stroke, so the transparent colour chosen above for an
            // unframed shape would make it vanish.
            if (item.Tipo == TTipoItem::Linha)
                item.Cor = objeto.Moldura.Cor;
            AItens.push_back(std::move(item));
            break;
        }
        }
    }

    // Held by reference, so the input must outlive this object.
    const TEntradaMontagem& FEntrada;
    QHash<QString, IConjuntoDados*> FConjuntos;
    std::map<IConjuntoDados*, int> FRegistros;
    static constexpr qsizetype MaximoDispostos = 200000;
    QHash<QPair<const TMemo*, QString>, TTextoDisposto> FDispostos;
    QHash<const TMemo*, TCampoResolvido> FCampos;
    TResultadoMontagem FResultado;
    // Page total from the counting pass; 0 while the first pass runs.
    int FTotal = 0;
    int FLinha = 1;
    qsizetype FItens = 0;
    // While set, Por counts items but stores none; heights and page breaks work as usual.
    bool FContando = false;
    const TPaginaRelatorio* FPagina = nullptr;
    std::vector<const TBanda*> FCabecalhos;
    std::vector<const TBanda*> FRodapes;
    double FAlturaRodape = 0;
    double FLargura = 0, FAltura = 0, FX0 = 0, FY0 = 0, FLimite = 0, FLarguraUtil = 0;
    // Next free y on the open page, measured from the page's top edge, not from the margin.
    double FY = 0;
    bool FTemConteudo = false;
    bool FTemDados = false;
    bool FPrimeiraDaPagina = true;
    // The open page still owes its header because the title goes first.
    bool FCabecalhoPendente = false;
};

} // namespace

TResultadoMontagem MontarRelatorio(const TEntradaMontagem& AEntrada) {
    // A fresh TMontador for the call, so no state passes from one report to the next.
    return TMontador(AEntrada).Montar();
}
