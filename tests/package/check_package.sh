#!/usr/bin/env bash
# Builds the Debian package from a build tree that is already built (default build/), unpacks
# it into a temporary root and checks it there as a user's machine would see it: the programs
# run and find their files from their own place, the menu entry and the AppStream data pass
# their validators, the manual pages and the completion work, and lintian finds no error.
#   tests/package/check_package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$(scripts/package.sh --build-dir "$build" --out "$work/out" | tail -n 1)
root=$work/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)

passed=0
failed=0
check() {  # check NAME COMMAND...: passes when COMMAND succeeds
  local name=$1
  shift
  local output
  if output=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok - $name"
  else
    failed=$((failed + 1))
    echo "not ok - $name"
    [ -z "$output" ] || sed 's/^/    /' <<<"$output"
  fi
}
same() {  # same EXPECTED COMMAND...: COMMAND prints EXPECTED (one line) and succeeds
  local expected=$1
  shift
  local got
  got=$("$@") || return
  [ "$got" = "$expected" ] || { echo "expected: $expected"; echo "got:      $got"; return 1; }
}

# The programs run from the unpacked tree, with a home of their own and no data folder named:
# what they need they find beside their bin folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
unset PXA_DATA
mkdir -p "$HOME"
cli=$root/usr/bin/pxa-cli

check "pxa-cli --version" same "pxa-cli $version" "$cli" --version
check "pxa-cli lunar 2024-02-10" same "农历贰零贰肆年(甲辰龙年)正月初一" "$cli" lunar 2024-02-10
check "pxa-cli finds the installed look-up tables" \
  same "卡类型：中国移动  归属地：北京市 北京市" "$cli" lookup mobile 1380013
check "pxa-cli makes a data folder from the installed template" \
  bash -c '"$1" init-data "$2" && "$1" check "$2"' _ "$cli" "$work/Data"

files=(
  usr/bin/pxa usr/bin/pxa-cli usr/bin/pxaclean
  usr/share/pxa/template/data.db usr/share/pxa/template/keys.ini usr/share/pxa/template/Mobile.dat
  usr/share/pxa/pxaHelp.html usr/share/pxa/ATTRIBUTION-lookup.md
  usr/share/applications/pxa.desktop
  usr/share/icons/hicolor/scalable/apps/pxa.svg usr/share/icons/hicolor/scalable/status/pxa-tray.svg
  usr/share/man/man1/pxa.1.gz usr/share/man/man1/pxa-cli.1.gz usr/share/man/man1/pxaclean.1.gz
  usr/share/bash-completion/completions/pxa-cli
  usr/share/doc/pxa/copyright usr/share/doc/pxa/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do files+=("usr/share/icons/hicolor/${size}x$size/apps/pxa.png"); done
for size in 16 22 24 32 48; do files+=("usr/share/icons/hicolor/${size}x$size/status/pxa-tray.png"); done
missing() {
  local f gone=0
  for f in "$@"; do [ -f "$root/$f" ] || { echo "missing: $f"; gone=1; }; done
  [ "$(ls "$root/usr/share/pxa/skin/"*.pxk | wc -l)" -eq 3 ] || { echo "not three skins"; gone=1; }
  return $gone
}
check "the install tree" missing "${files[@]}"
check "icon pictures have their sizes" bash -c '
  for p in "$1"/usr/share/icons/hicolor/*x*/*/*.png; do
    size=${p#"$1"/usr/share/icons/hicolor/}; size=${size%%x*}
    file -b "$p" | grep -q "PNG image data, $size x $size," || { echo "$p: $(file -b "$p")"; exit 1; }
  done' _ "$root"

check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/pxa.desktop"
check "the menu entry starts the installed program with the installed icon" bash -c '
  grep -qx "Exec=pxa" "$1" && grep -qx "Icon=pxa" "$1" && grep -q "^Name\[zh_CN\]=朗禾deve$" "$1"
' _ "$root/usr/share/applications/pxa.desktop"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
# --no-net: the screenshots' web addresses are checked for form, not fetched.
check "appstreamcli validate --strict" appstreamcli validate --strict --no-net "$metainfo"
check "AppStream names the menu entry" grep -q '<launchable type="desktop-id">pxa.desktop</launchable>' "$metainfo"
screenshots() {  # every picture AppStream points at is one of those kept for publishing
  local url name
  for url in $(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo"); do
    name=${url##*/}
    file -b "packaging/screenshots/$name" | grep -q '^PNG image data' || { echo "no $name"; return 1; }
  done
}
check "AppStream's screenshots are in packaging/screenshots" screenshots

manpages() {
  local page out
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    out=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1) || return
    [ -z "$out" ] || { echo "$page: $out"; return 1; }
  done
  # Made from the program's own help: every command of --help is in the page.
  local text command
  text=$(zcat "$root/usr/share/man/man1/pxa-cli.1.gz" | sed 's/\\-/-/g')
  for command in $("$cli" --help | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p' | sort -u); do
    grep -q -- "$command" <<<"$text" || { echo "pxa-cli.1 lacks $command"; return 1; }
  done
}
check "manual pages format without warnings and follow --help" manpages

complete_words() {  # complete_words WORDS...: what the completion offers for the last word
  # shellcheck disable=SC1091
  source "$root/usr/share/bash-completion/completions/pxa-cli"
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _pxa_cli
  echo "${COMPREPLY[*]}"
}
check "bash completion: commands" same "lunar lunar-range" complete_words lu
check "bash completion: a command's words" same "create inspect restore" complete_words backup ""
check "bash completion: a command's options" same "--auto-login" complete_words demo-data DIR --
check "bash completion: folders after --data" \
  same "$work/Data" complete_words reminders --data "$work/Da"

control() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libqt6widgets6' <<<"$depends" && grep -q 'libsodium' <<<"$depends" &&
    grep -q 'qt6-qpa-plugins' <<<"$depends" || { echo "Depends: $depends"; return 1; }
  dpkg-deb -e "$deb" "$work/control"
  local script
  for script in postinst prerm; do
    [ -x "$work/control/$script" ] || { echo "no $script"; return 1; }
  done
  grep -q update-icon-caches "$work/control/postinst" &&
    grep -q update-desktop-database "$work/control/postinst" &&
    grep -q pxaclean "$work/control/prerm"
}
check "dependencies from the binaries, maintainer scripts" control
# No file outside /usr, and every file and folder root's.
check "owners and places" bash -c '
  ! dpkg-deb -c "$1" | awk "{print \$2, \$6}" | grep -v "^root/root \./usr/" | grep -v "^root/root \./$"
' _ "$deb"
check "lintian finds no error" lintian --fail-on error "$deb"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
