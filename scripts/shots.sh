#!/usr/bin/env bash
# Screenshots of the tray program under Xvfb with a tray host and a notification daemon:
#   scripts/shots.sh OUT_DIR
# Builds pxa, makes a demo data folder (auto sign-in as 张三), and lets pxa-shots walk through
# the menu and every window once in each skin, writing one PNG per step into a folder per skin
# (OUT_DIR/墨夜黑/window-N22.png, …); OUT_DIR/tray.png shows the tray at start.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/shots.sh OUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pxa pxa-cli pxa-shots pxa_template pxa_share_files

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
build/bin/pxa-cli demo-data "$work/Data" --auto-login 张三 >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

dbus-run-session -- bash -c '
  trayer --edge top --align right --widthtype request --height 28 --tint 0x3d4a5c \
         --transparent true --alpha 0 --SetDockType true >/dev/null 2>&1 &
  dunst >/dev/null 2>&1 &
  sleep 1
  QT_QPA_PLATFORM=xcb build/bin/pxa-shots "$0" --data "$1"
' "$out" "$work/Data"
