#!/usr/bin/env bash
# Sets up, builds and starts pxa on the default data folder (made from the template on the
# first run). Arguments are passed to pxa, e.g. scripts/run.sh --data /path/to/Data
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; starting pxa under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/pxa "$@"
fi
exec build/bin/pxa "$@"
