#!/usr/bin/env bash
# The window's service while the live monitor runs, as a line's automation
# or a screen reader meets it, and the monitor's own cost. The real tool on
# a virtual X server with Qt's accessibility bridge on, monitoring an
# independent transmitter (tavro-sim in a process of its own), driven by
# monitor_walk.py through the accessibility bus:
#   walk ratio   a walk of the whole window while monitoring, against the
#                same walk with the link idle (median of the walks; goal <= 2)
#   processor    the tool's share of one core while it monitors untouched
#                (goal < 0.5 %)
# Exits non-zero when either misses its goal.
#   monitor_walk_bench.sh <tavro executable> <tavro-sim executable> [--paced]
# The transmitter answers each request in one piece, as libmodbus's server
# does and much as a USB adapter hands over a reply in a few packets;
# --paced has it send each byte on its own at the line's pace, the worst
# case for the tool (a wake-up per byte).
set -euo pipefail
tool=$(readlink -f "$1")
sim=$(readlink -f "$2")
pace=
[ "${3:-}" = --paced ] && pace=--pace
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3   # the system's, which has pyatspi

for need in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$need" >/dev/null || { echo "missing: $need (scripts/setup installs it)" >&2; exit 2; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "missing: python3-pyatspi" >&2; exit 2; }

scratch=$(mktemp -d /tmp/tavro-walk.XXXXXX)
xvfb_pid=
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The transmitter first: its pseudo-terminal is the tool's COM1.
"$sim" $pace --no-status >"$scratch/sim.out" 2>"$scratch/sim.err" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^COM1=' "$scratch/sim.out" 2>/dev/null && break
  sleep 0.1
done
transmitter=$(sed -n 's/^COM1=//p' "$scratch/sim.out")
[ -n "$transmitter" ] || { cat "$scratch/sim.err" >&2; echo "tavro-sim gave no port" >&2; exit 2; }

mkdir -p "$scratch/bin" "$scratch/home"
cp "$tool" "$scratch/bin/tavro"
for extra in style office_bridge.py; do
  [ -e "$(dirname "$tool")/$extra" ] && ln -s "$(dirname "$tool")/$extra" "$scratch/bin/$extra"
done

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb gave no display" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$scratch/display")"

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export TAVRO_WALK_SCRATCH="$scratch" TAVRO_WALK_HERE="$here" TAVRO_WALK_PORT="$transmitter"
export TAVRO_WALK_PACED="${pace:+1}"
export TAVRO_A11Y_HERE="$here/../../tests/accessibility"

dbus-run-session -- bash -c '
  set -u
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$TAVRO_WALK_SCRATCH/bus.log" 2>&1 &
  launcher=$!
  "'"$python"'" "$TAVRO_A11Y_HERE/drive_window.py" --wait-bus || exit 2
  (cd "$TAVRO_WALK_SCRATCH/bin" && exec ./tavro --port "COM1=$TAVRO_WALK_PORT") >"$TAVRO_WALK_SCRATCH/tavro.log" 2>&1 &
  tool=$!
  "'"$python"'" "$TAVRO_WALK_HERE/monitor_walk.py" "$tool"
  verdict=$?
  kill $tool 2>/dev/null; wait $tool 2>/dev/null
  kill $launcher 2>/dev/null; wait $launcher 2>/dev/null
  exit $verdict
'
