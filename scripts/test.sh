#!/usr/bin/env bash
# Sets up and runs every test: the formatting check, the normal build with CTest (windows offscreen), then the core
# tests again in a second build under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each phase is timed; the times are printed at the end (also after a failure).
timings=()
began=${EPOCHREALTIME/./}
since() {  # NAME START: a line of the report, seconds since START (microseconds)
  local us=$((${EPOCHREALTIME/./} - $2))
  printf '%-16s %5d.%d s' "$1" $((us / 1000000)) $((us / 100000 % 10))
}
phase() {
  local name=$1 start=${EPOCHREALTIME/./} status=0
  shift
  "$@" || status=$?
  timings+=("$(since "$name" "$start")")
  return $status
}
report() {
  echo "test: time per phase"
  printf '  %s\n' "${timings[@]}" "$(since whole "$began")"
}
trap report EXIT

phase "dependencies" scripts/deps.sh
jobs=$(nproc)

# Every C++ file as .clang-format lays it out (clang-format -i FILE mends one), checked when
# clang-format is there.
format_check() {
  local bad
  bad=$(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    xargs -0 -P "$jobs" -n 50 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  [ -z "$bad" ] && return
  echo "test: not formatted as .clang-format says (clang-format -i FILE):"
  printf '  %s\n' $bad
  return 1
}
if command -v clang-format >/dev/null; then
  phase "format" format_check
fi

# Compiled objects are kept by ccache between runs (and between clones: paths are taken
# relative to this folder).
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
phase "build" cmake --build build -j "$jobs"
phase "tests" bash -c "cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $jobs"

# The Debian package, made from this build tree (so it costs no second build) and checked
# unpacked in a temporary root. The check is not repeated while what it would package (the
# installed tree, with modes and links) and the scripts that package and check it are the same as
# at its last pass.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; report' EXIT
package_check() {
  local stamp=build/package-check.passed sum
  # Called under "||" (phase), where set -e does not hold: every failure returns by hand.
  cmake --install build --prefix "$scratch/stage" >/dev/null || return
  sum=$({
    (cd "$scratch/stage" && find . -printf '%m %p %l\n' | sort &&
      find . -type f -print0 | sort -z | xargs -0 sha256sum)
    find packaging tests/package scripts -type f -print0 | sort -z | xargs -0 sha256sum
  } | sha256sum)
  rm -rf "$scratch/stage"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
    echo "package: unchanged since its last check, which passed"
    return
  fi
  rm -f "$stamp"
  tests/package/check_package.sh build || return
  echo "$sum" >"$stamp"
}
phase "package" package_check

# The second build: clang with AddressSanitizer and UBSan, the code the core tests run and the
# fuzz targets (built for fuzzing, the code also carries libFuzzer's coverage counters, which
# cost the tests little), so that one sanitizer build serves both.
asan=build-asan
# A tree configured earlier for another compiler is configured anew.
if [ -f "$asan/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$asan/CMakeCache.txt"; then
  rm -rf "$asan"
fi
# -O1 with line tables only: measured against -O0 -g, it builds no slower and the tests and
# the fuzzer run a third faster; the sanitizers' reports keep their file and line.
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DPXA_FUZZ=ON -DPXA_BUILD_GUI=OFF -DPXA_BUILD_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" >/dev/null
phase "sanitizer build" cmake --build "$asan" -j "$jobs"
# The layout checks look at sources, not at running code: the first run has done them.
phase "sanitizer tests" bash -c "cd $asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest -L core -LE layout --output-on-failure -j $jobs"

# Each fuzz target runs for a few seconds over the stored corpus, the three side by side; new
# inputs go to a scratch folder, never into the stored corpus. A target's output is shown when
# it fails.
fuzz() {
  local target pids=() status=0
  for target in recordset backup lh5; do
    mkdir -p "$scratch/$target"
    ASAN_OPTIONS=detect_leaks=0 "$asan/bin/fuzz_$target" -max_total_time=5 \
      -artifact_prefix="$asan/" "$scratch/$target" "fuzz/corpus/$target" \
      >"$scratch/$target.log" 2>&1 &
    pids+=($!)
  done
  for target in recordset backup lh5; do
    if wait "${pids[0]}"; then
      echo "fuzz_$target: $(grep -o 'Done [0-9]* runs.*' "$scratch/$target.log")"
    else
      status=1
      cat "$scratch/$target.log"
    fi
    pids=("${pids[@]:1}")
  done
  return $status
}
phase "fuzz" fuzz
