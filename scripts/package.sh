#!/usr/bin/env bash
# Builds the Debian package of pxa:
#   scripts/package.sh [--build-dir DIR] [--out DIR]
# from the build tree (default build/, configured here when it is not yet, and brought up to
# date) with CPack's DEB generator, into OUT (default dist/). The package holds exactly what
# `cmake --install` lays out under /usr; dpkg-shlibdeps names the libraries it depends on.
# Prints the path of the .deb on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
out=dist
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    *) echo "usage: scripts/package.sh [--build-dir DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

scripts/deps.sh package
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$PWD"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"

mkdir -p "$out"
out=$(cd "$out" && pwd)
log=$(cd "$build" && cpack --config CPackConfig.cmake -B "$out")
rm -rf "$out/_CPack_Packages"
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log")
if [ ! -f "$deb" ]; then
  echo "$log" >&2
  echo "package: CPack made no .deb" >&2
  exit 1
fi
echo "$deb"
