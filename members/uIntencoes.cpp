#include "members/uIntencoes.h"

TIntencao TIntencao::Nova(TDestino ADestino, const QString& ATitulo, const QString& ADescricao,
                          const QString& APalavras) {
    TIntencao intencao;
    intencao.Destino = ADestino;
    intencao.Titulo = ATitulo;
    intencao.Descricao = ADescricao;
    for (const QString& palavra : FormaDeBusca(APalavras).split(QLatin1Char(' ')))
        if (palavra.size() >= 3)
            intencao.Palavras << palavra;
    return intencao;
}

TIntencao TIntencao::Ficha() {
    TIntencao intencao;
    intencao.Destino = TDestino::dsFicha;
    return intencao;
}
