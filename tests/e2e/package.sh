#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks what it
# would install: the two programs, the desktop entry, the icons, the man page,
# the control fields, and that apt could install it here.
#   tests/e2e/package.sh build/default
# shellcheck disable=SC2016,SC2034 # checks are eval'ed strings that use the script's variables
set -euo pipefail
# shellcheck source=tests/e2e/lib/checks.sh
source "$(cd "$(dirname "$0")" && pwd)/lib/checks.sh"
build=$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT


echo "== cpack"
if ! (cd "$build" && timeout 600 cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL cpack -G DEB in $build"
  exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/tolvane_*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
  echo "FAIL want one tolvane_*.deb, cpack made: ${debs[*]:-none}"
  exit 1
fi
deb=${debs[0]}
pass "built $(basename "$deb")"

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
check "dpkg-deb -I reads the package" eval 'dpkg-deb -I "$deb" >"$scratch/info"'
check "Package: tolvane" [ "$(field Package)" = tolvane ]
check "Version: $version" [ "$(field Version)" = "$version" ]
check "Architecture: $(dpkg --print-architecture)" [ "$(field Architecture)" = "$(dpkg --print-architecture)" ]
check "Section: utils" [ "$(field Section)" = utils ]
check "Maintainer has a name and an address ($(field Maintainer))" \
  eval '[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]'
check "Description has a summary and a long text" \
  eval '[ -n "$(field Description | head -n 1)" ] && [ "$(field Description | wc -l)" -ge 3 ]'
depends=$(field Depends)
check "Depends come from the linked libraries ($depends)" eval '[[ "$depends" == *"libc6 ("* ]]'

echo "== files"
root=$scratch/root
check "dpkg-deb -x unpacks it" dpkg-deb -x "$deb" "$root"
is_elf() { [ -x "$1" ] && [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }

check "usr/bin/tolvane-tone is a program" is_elf "$root/usr/bin/tolvane-tone"
check "the packaged tolvane-tone runs (--help)" eval '"$root/usr/bin/tolvane-tone" --help >/dev/null'
check "usr/bin/tolvane is a program" is_elf "$root/usr/bin/tolvane"
check "Depends name the Qt widgets library" eval '[[ "$depends" == *libqt6widgets6* ]]'

desktop=$root/usr/share/applications/tolvane.desktop
check "the desktop entry is installed" [ -f "$desktop" ]
check "desktop-file-validate accepts it" desktop-file-validate "$desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "Exec names the installed program" [ "$(entry Exec)" = tolvane ]
check "Icon names the installed icon" [ "$(entry Icon)" = tolvane ]
check "Name=Tolvane, Terminal=false, Categories=Utility;" \
  eval '[ "$(entry Name)" = Tolvane ] && [ "$(entry Terminal)" = false ] && [ "$(entry Categories)" = "Utility;" ]'

for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/tolvane.png
  check "hicolor ${size}x${size} icon" eval '[ "$(identify -format "%m %wx%h" "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ]'
done
svg=$root/usr/share/icons/hicolor/scalable/apps/tolvane.svg
check "hicolor scalable icon" eval 'grep -q "<svg" "$svg"'

shopt -s nullglob
pages=("$root"/usr/share/man/man1/tolvane-tone.1*)
shopt -u nullglob
check "man page of tolvane-tone" [ ${#pages[@]} -eq 1 ]
if [ ${#pages[@]} -eq 1 ]; then
  check "... a man page (.TH)" eval 'zcat -f "${pages[0]}" | grep -c "^\.TH" >/dev/null'
fi

# Whatever else lands in the package is a stray install rule (a library, a
# header, a test program).
stray=$(find "$root" ! -type d -printf '%P\n' |
  awk '!/^usr\/bin\/[^\/]+$/ && !/^usr\/share\/(applications|icons\/hicolor|man|doc)\//')
check "nothing else is installed${stray:+: $stray}" [ -z "$stray" ]
odd=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" || ($1 !~ /^d/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x") {print $1, $2, $6}')
check "files belong to root, 0644 or 0755${odd:+: $odd}" [ -z "$odd" ]

echo "== installable"
if command -v apt-get >/dev/null; then
  check "apt-get could install it with its dependencies" \
    eval 'apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; false; }'
else
  echo "SKIP apt-get is not here"
fi

checks_done "package checks passed"
