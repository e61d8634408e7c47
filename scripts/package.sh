#!/usr/bin/env bash
# Builds the Debian package of pxa with CPack's DEB generator:
#   scripts/package.sh [--build-dir DIR] [--out DIR]
# The package holds exactly what `cmake --install` lays out under /usr; dpkg-shlibdeps names
# the libraries it depends on. It goes to OUT (default dist/); the last line printed is its path.
#
# Without --build-dir the programs are built for the package in build-deb/, with Debian's
# hardening flags (dpkg-buildflags), and only what is installed is built. With --build-dir the
# given tree is packaged as it was configured (the test uses the normal build/ tree, which
# test.sh has just built, so it costs no second build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=
out=dist
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    *) echo "usage: scripts/package.sh [--build-dir DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

scripts/deps.sh package

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ -n "$build" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  fi
else
  build=build-deb
  # CMake reads CXXFLAGS and LDFLAGS from the environment; the preprocessor's flags
  # (_FORTIFY_SOURCE) go with the compiler's.
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CPPFLAGS $CXXFLAGS" CFLAGS="$CPPFLAGS $CFLAGS"
  # Installing (CPack) builds only what is installed, not the tests.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXA_BUILD_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >/dev/null
fi
# What the install rules take from the build tree.
cmake --build "$build" -j "$(nproc)" --target \
  pxa pxa-cli pxaclean pxa_template pxa_share_files pxa_install_files pxa_icons

mkdir -p "$out"
out=$(cd "$out" && pwd)
log=$(cd "$build" && cpack --config CPackConfig.cmake -B "$out" 2>&1)
rm -rf "$out/_CPack_Packages"
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log")
if [ ! -f "$deb" ]; then
  echo "$log" >&2
  echo "package: CPack made no .deb" >&2
  exit 1
fi
echo "$deb"
