/*
 * Describes the Gráfica page to the main window: its menu entry, its headings and the module it
 * belongs to, with Criar as a factory that builds the page only when it is called.
 */
#include "designer/uDefinicaoGrafica.h"

#include "designer/uPaginaGrafica.h"

TDefinicaoPagina DefinicaoPaginaGrafica() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("grafica");
    definicao.Caption = QStringLiteral("Gráfica");
    definicao.Icone = TIcone::Paleta;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdGrafica;
    definicao.Titulo = QStringLiteral("Gráfica");
    definicao.Subtitulo =
        QStringLiteral("Carteirinhas, fichas e documentos. São os mesmos modelos do app ZUVI");
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaGrafica(APai, AContexto);
    };
    return definicao;
}
