#!/bin/sh
# Starts (iniciar) or stops (parar) the local backend the server-bound tests talk to.
#   servidor.sh iniciar|parar PROGRAMA RAIZ
# RAIZ/dados is a fresh data folder, RAIZ/url the base URL, RAIZ/pid the process.
set -eu
acao=$1
programa=$2
raiz=$3

# Running and not yet a zombie: the stopped server is reaped by whoever adopted it, which may
# take a while.
vivo() {
    [ -r "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -c1)" != Z ]
}

parar() {
    if [ -f "$raiz/pid" ]; then
        pid=$(cat "$raiz/pid")
        kill "$pid" 2>/dev/null || true
        i=0
        while vivo "$pid"; do
            i=$((i + 1))
            if [ $i -gt 150 ]; then
                kill -9 "$pid" 2>/dev/null || true
                break
            fi
            sleep 0.1
        done
        rm -f "$raiz/pid"
    fi
}

case "$acao" in
iniciar)
    parar
    rm -rf "$raiz/dados" "$raiz/porta" "$raiz/url"
    mkdir -p "$raiz"
    "$programa" init --dados "$raiz/dados" >/dev/null
    "$programa" serve --dados "$raiz/dados" --testes --porta 0 --arquivo-porta "$raiz/porta" \
        </dev/null >"$raiz/servidor.log" 2>&1 &
    echo $! >"$raiz/pid"
    i=0
    while [ ! -s "$raiz/porta" ]; do
        i=$((i + 1))
        if [ $i -gt 200 ] || ! kill -0 "$(cat "$raiz/pid")" 2>/dev/null; then
            cat "$raiz/servidor.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    echo "https://127.0.0.1:$(cat "$raiz/porta")" >"$raiz/url"
    ;;
parar)
    parar
    ;;
*)
    echo "uso: servidor.sh iniciar|parar PROGRAMA RAIZ" >&2
    exit 2
    ;;
esac
