#!/bin/sh
# The Debian packages that CPack makes from this build (the binaries already built): their
# dependencies, their contents and maintainer scripts, the menu entry, the icons and the service
# unit; extracted into a throwaway root, the program and the server run from there.
#   pacotes.sh BUILD GRAFICA     (GRAFICA: 1 when tarvelim-grafica is built)
set -eu
build=$1
grafica=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falhar() {
    echo "pacotes: $*" >&2
    exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/saida" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    falhar "cpack falhou"
fi
programa=$(ls "$tmp"/saida/tarvelim_*.deb)
servidor=$(ls "$tmp"/saida/zuvi-local_*.deb)

# ---- dependencies ------------------------------------------------------------------------
# Names of the packages in a Depends field, one a line.
nomes() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//'; }
depende() { nomes "$1" | grep -qx "$2"; }
for p in qt6-translations-l10n qt6-image-formats-plugins 'libqt6widgets6.*' 'libqt6gui6.*' \
    'libqt6printsupport6.*' 'libqt6core6.*' 'libcurl4.*' 'libc6'; do
    depende "$programa" "$p" || falhar "tarvelim não depende de $p: $(nomes "$programa" | tr '\n' ' ')"
done
for p in adduser 'libsodium.*' 'libsqlite3.*' 'libcpp-httplib.*'; do
    if depende "$programa" "$p"; then falhar "tarvelim depende de $p"; fi
done
for p in adduser 'libsqlite3-0.*' 'libsodium.*' 'libssl3.*' 'libqt6core6.*'; do
    depende "$servidor" "$p" || falhar "zuvi-local não depende de $p: $(nomes "$servidor" | tr '\n' ' ')"
done
# The HTTP front is header-only (Boost.Beast on Asio): no HTTP library at run time.
for p in 'libqt6gui6.*' 'libqt6widgets6.*' 'qt6-.*' 'libcurl.*' 'libcpp-httplib.*' 'libboost.*'; do
    if depende "$servidor" "$p"; then falhar "zuvi-local depende de $p"; fi
done
[ "$(dpkg-deb -f "$programa" Package)" = tarvelim ] || falhar "nome do pacote do programa"
[ "$(dpkg-deb -f "$servidor" Package)" = zuvi-local ] || falhar "nome do pacote do servidor"

# ---- contents ----------------------------------------------------------------------------
# "owner path" per file, without the directories.
conteudo() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $2, $6 }'; }
conteudo "$programa" >"$tmp/programa.txt"
conteudo "$servidor" >"$tmp/servidor.txt"
if grep -v '^root/root ' "$tmp/programa.txt" "$tmp/servidor.txt"; then
    falhar "arquivos que não são de root"
fi
esperados="./usr/bin/tarvelim ./usr/bin/tarvelim-relatorio ./usr/share/applications/tarvelim.desktop"
[ "$grafica" = 1 ] && esperados="$esperados ./usr/bin/tarvelim-grafica"
for tamanho in 16 22 24 32 48 64 128 256 512; do
    esperados="$esperados ./usr/share/icons/hicolor/${tamanho}x${tamanho}/apps/tarvelim.png"
done
# shellcheck disable=SC2086 # one path a word
printf '%s\n' $esperados | sort >"$tmp/esperado.txt"
cut -d' ' -f2 "$tmp/programa.txt" | sort >"$tmp/obtido.txt"
diff "$tmp/esperado.txt" "$tmp/obtido.txt" >&2 || falhar "conteúdo do pacote tarvelim"
printf '%s\n' ./usr/bin/zuvi-local ./usr/share/zuvi-local/dados/ceps.csv \
    ./usr/share/zuvi-local/dados/defesos.json ./lib/systemd/system/zuvi-local.service \
    ./etc/default/zuvi-local | sort >"$tmp/esperado.txt"
cut -d' ' -f2 "$tmp/servidor.txt" | sort >"$tmp/obtido.txt"
diff "$tmp/esperado.txt" "$tmp/obtido.txt" >&2 || falhar "conteúdo do pacote zuvi-local"

# ---- maintainer scripts ------------------------------------------------------------------
mkdir "$tmp/controle"
dpkg-deb -e "$servidor" "$tmp/controle"
for script in postinst prerm postrm; do
    [ -x "$tmp/controle/$script" ] || falhar "$script ausente ou não executável"
    sh -n "$tmp/controle/$script" || falhar "$script com erro de sintaxe"
done
grep -qx /etc/default/zuvi-local "$tmp/controle/conffiles" || falhar "/etc/default/zuvi-local não é conffile"
grep -q 'adduser --system' "$tmp/controle/postinst" || falhar "postinst não cria o usuário do sistema"

# ---- extracted into a throwaway root -----------------------------------------------------
raiz="$tmp/raiz"
dpkg -x "$programa" "$raiz"
dpkg -x "$servidor" "$raiz"
limpo() { env -i PATH=/usr/bin:/bin "$@"; } # no display, no home, no locale
versao=$(dpkg-deb -f "$programa" Version)
versao=${versao%-*}
[ "$(limpo "$raiz/usr/bin/tarvelim" --version)" = "tarvelim $versao" ] || falhar "tarvelim --version"
[ "$(limpo "$raiz/usr/bin/tarvelim-relatorio" --version)" = "tarvelim-relatorio $versao" ] ||
    falhar "tarvelim-relatorio --version"
if [ "$grafica" = 1 ]; then
    [ "$(limpo "$raiz/usr/bin/tarvelim-grafica" --version)" = "tarvelim-grafica $versao" ] ||
        falhar "tarvelim-grafica --version"
fi
[ "$(limpo "$raiz/usr/bin/zuvi-local" --versao)" = "zuvi-local $versao" ] || falhar "zuvi-local --versao"
limpo "$raiz/usr/bin/zuvi-local" --help >"$tmp/ajuda.txt" || falhar "zuvi-local --help"
for comando in init tenant usuario serve copia restaurar; do
    grep -q "^  $comando " "$tmp/ajuda.txt" || falhar "zuvi-local --help não lista $comando"
    limpo "$raiz/usr/bin/zuvi-local" "$comando" --help >/dev/null || falhar "zuvi-local $comando --help"
done

# The server finds its public data files under the extracted share/ and serves.
zuvi="$raiz/usr/bin/zuvi-local"
limpo "$zuvi" init --dados "$tmp/dados" >/dev/null || falhar "zuvi-local init"
env -i PATH=/usr/bin:/bin "$zuvi" serve --dados "$tmp/dados" --porta 0 --arquivo-porta "$tmp/porta" \
    </dev/null >"$tmp/servidor.log" 2>&1 &
pid=$!
i=0
while [ ! -s "$tmp/porta" ]; do
    i=$((i + 1))
    if [ $i -gt 400 ] || ! kill -0 "$pid" 2>/dev/null; then
        cat "$tmp/servidor.log" >&2
        kill "$pid" 2>/dev/null || true
        falhar "zuvi-local serve não abriu a porta"
    fi
    sleep 0.05
done
limpo "$zuvi" copia --dados "$tmp/dados" --arquivo "$tmp/copia" >/dev/null || falhar "zuvi-local copia"
kill -TERM "$pid"
wait "$pid" || falhar "zuvi-local serve não terminou bem"
limpo "$zuvi" restaurar --dados "$tmp/restaurada" --arquivo "$tmp/copia" >/dev/null ||
    falhar "zuvi-local restaurar"

# ---- menu entry, icons, service unit -----------------------------------------------------
entrada="$raiz/usr/share/applications/tarvelim.desktop"
desktop-file-validate "$entrada" || falhar "tarvelim.desktop não é válido"
grep -qx 'Exec=tarvelim' "$entrada" || falhar "Exec de tarvelim.desktop"
grep -qx 'Icon=tarvelim' "$entrada" || falhar "Icon de tarvelim.desktop"
for tamanho in 16 22 24 32 48 64 128 256 512; do
    png="$raiz/usr/share/icons/hicolor/${tamanho}x${tamanho}/apps/tarvelim.png"
    # Width and height from the PNG header (bytes 16 to 23, big-endian).
    medidas=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [ "$medidas" = "${tamanho}x${tamanho}" ] || falhar "ícone de $tamanho mede $medidas"
done

unidade="$raiz/lib/systemd/system/zuvi-local.service"
grep -qx 'User=zuvi-local' "$unidade" || falhar "o serviço não roda como zuvi-local"
grep -q '^ExecStart=/usr/bin/zuvi-local serve --dados /var/lib/zuvi-local' "$unidade" ||
    falhar "ExecStart do serviço"
if command -v systemd-analyze >/dev/null 2>&1; then
    mkdir "$tmp/unidade"
    sed "s|/usr/bin/zuvi-local|$zuvi|" "$unidade" >"$tmp/unidade/zuvi-local.service"
    systemd-analyze verify "$tmp/unidade/zuvi-local.service" >"$tmp/verify.txt" 2>&1 || true
    if [ -s "$tmp/verify.txt" ]; then
        cat "$tmp/verify.txt" >&2
        falhar "systemd-analyze verify"
    fi
fi
echo "pacotes: $(basename "$programa") $(basename "$servidor") conferem"
