#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks what a desktop finds there: both
# programs (the command line one finding its HEIF and AVIF module), a menu entry and an
# AppStream file that validate, the icon, the manual pages and the help pages. Exit 77 (skipped) when a validator is missing.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expect() {
  for path in "$@"; do
    [ -e "$prefix/$path" ] || { echo "missing after install: $path" >&2; exit 1; }
  done
}
expect bin/tarnwell bin/tarnwell-cli \
  share/applications/org.tarnwell.Tarnwell.desktop \
  share/metainfo/org.tarnwell.Tarnwell.metainfo.xml \
  share/icons/hicolor/scalable/apps/tarnwell.svg \
  share/icons/hicolor/48x48/apps/tarnwell.png share/icons/hicolor/256x256/apps/tarnwell.png \
  share/man/man1/tarnwell.1 share/man/man1/tarnwell-cli.1 \
  share/tarnwell/help/index.html

"$prefix/bin/tarnwell" --version | grep -q '^tarnwell [0-9]'
"$prefix/bin/tarnwell-cli" --version >/dev/null
# A one-pixel BMP saved as AVIF: the installed program loads the installed codec module.
printf 'BM:\0\0\0\0\0\0\0006\0\0\0(\0\0\0\1\0\0\0\1\0\0\0\1\0\30\0\0\0\0\0\4\0\0\0' >"$prefix/dot.bmp"
printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\377\0\0\0' >>"$prefix/dot.bmp"
"$prefix/bin/tarnwell-cli" -q rotate-right --set general.saveformat=8 "$prefix/dot.bmp"
ls "$prefix"/lib*/tarnwell/tarnwell-heif-avif.so >/dev/null
expect dot.avif

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
desktop-file-validate "$prefix/share/applications/org.tarnwell.Tarnwell.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.tarnwell.Tarnwell.metainfo.xml" >/dev/null
echo "installed tree is complete and validates"
