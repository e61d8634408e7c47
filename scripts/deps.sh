#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running pxa need; with the argument
# "package" also those that making and checking its Debian package need.
# Idempotent: packages already present are left alone, and the package lists are
# refreshed once, only when something must be installed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite
  qt6-multimedia-dev libqt6svg6 qt6-svg-dev qt6-translations-l10n
  libsodium-dev zlib1g-dev libx11-dev libxkbcommon-dev libxcb1-dev
  # global hotkeys: key codes of X key symbols; the hotkey test presses keys with xdotool
  libxcb-keysyms1-dev xdotool
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils dbus-daemon dbus-x11 fonts-noto-cjk
  gstreamer1.0-plugins-good libfluidsynth-dev timgm6mb-soundfont
  sqlite3 trayer dunst
  python3-vobject poppler-utils
  desktop-file-utils
  # the file-manager test asks xdg-mime which program opens a file type by default
  xdg-utils
  # reminders: a program's parameters are split as a shell would (g_shell_parse_argv)
  libglib2.0-dev
  # the password generator's strength hint
  libzxcvbn-dev
  # the lh5 interoperability test extracts the streams we write with lhasa
  lhasa
  # test.sh compiles through it, so that a run after a small change rebuilds little
  ccache
  # the sanitizer build and the fuzz targets (libFuzzer comes with clang's runtime); the
  # formatting check
  clang libclang-rt-dev clang-format
  # the linker (see CMakeLists.txt)
  lld
  # the installed tree: pxa-cli's manual page is made from its --help, the icons' pictures
  # from their SVG
  help2man librsvg2-bin
)

# Only for making and checking the Debian package (`scripts/deps.sh package`, called by
# scripts/package.sh): dpkg-shlibdeps computes the package's dependencies; the check validates
# the AppStream data, runs lintian and looks at the pictures and manual pages.
if [ "${1:-}" = package ]; then
  PACKAGES+=(dpkg-dev appstream lintian file groff-base)
fi

# One question to dpkg for all of them; a package it does not know is not in its answer.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  sed -n 's/^\([^ :]*\)\(:[^ ]*\)\? install ok installed$/\1/p' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -o DPkg::Lock::Timeout=300 -qq
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}"
