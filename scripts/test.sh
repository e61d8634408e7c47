#!/usr/bin/env bash
# Sets up and runs every test: the normal build with CTest (windows offscreen), then the core
# tests again in a second build under AddressSanitizer and UndefinedBehaviorSanitizer.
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
# unpacked in a temporary root.
phase "package" tests/package/check_package.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPXA_BUILD_GUI=OFF \
  -DPXA_BUILD_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  >/dev/null
phase "sanitizer build" cmake --build build-asan -j "$jobs"
# The layout checks look at sources, not at running code: the first run has done them.
phase "sanitizer tests" bash -c "cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest -L core -LE layout --output-on-failure -j $jobs"

# The fuzz targets need clang with libFuzzer, which deps.sh does not install: built and run
# for a few seconds over the stored corpus when this machine has them, skipped otherwise.
probe=$(mktemp -d)
trap 'rm -rf "$probe"; report' EXIT
if command -v clang++ >/dev/null &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe/probe" 2>/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DPXA_FUZZ=ON -DPXA_BUILD_GUI=OFF -DPXA_BUILD_BENCH=OFF \
    "${launcher[@]}" \
    >/dev/null
  targets=(recordset backup lh5)
  fuzz() {
    cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"
    for target in "${targets[@]}"; do
      # New inputs go to a scratch folder, never into the stored corpus.
      mkdir -p "$probe/$target"
      ASAN_OPTIONS=detect_leaks=0 "build-fuzz/bin/fuzz_$target" -max_total_time=5 \
        -artifact_prefix=build-fuzz/ "$probe/$target" "fuzz/corpus/$target"
    done
  }
  phase "fuzz" fuzz
else
  echo "test: clang++ with libFuzzer not found; the fuzz target is not built (apt-get install clang libclang-rt-14-dev)"
fi
