#!/usr/bin/env bash
# The tool end to end through the desktop's accessibility bus, as a screen
# reader or a line's automation reaches it: a virtual X server, a private
# session bus and the accessibility bus, the real tool on its simulated bench
# (xcb platform, Qt's accessibility bridge on), driven by drive_window.py.
#   run_end_to_end.sh <tavro executable>
# Exits 77 (skipped) only when the accessibility bus does not come up on a
# machine that has everything installed; a missing package is a failure.
set -euo pipefail
tool=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3   # the system's, which has pyatspi

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v dbus-run-session >/dev/null || missing+=(dbus-daemon)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if ((${#missing[@]})); then
  echo "FAIL: missing ${missing[*]} (scripts/setup installs them)" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/tavro-a11y.XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ "${KEEP_SCRATCH:-0}" = 1 ]; then echo "scratch kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

# A copy of the tool in a folder of its own: its settings, reports and
# records land there, never in the build's bin/.
mkdir -p "$scratch/bin" "$scratch/home"
cp "$tool" "$scratch/bin/tavro"
for extra in style office_bridge.py; do
  [ -e "$(dirname "$tool")/$extra" ] && ln -s "$(dirname "$tool")/$extra" "$scratch/bin/$extra"
done

# The X server picks a free display and writes its number when it is ready.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; echo "FAIL: Xvfb ended" >&2; exit 1; }
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "FAIL: Xvfb gave no display in 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export TAVRO_A11Y_SCRATCH="$scratch" TAVRO_A11Y_HERE="$here"

# Inside the private session bus: the accessibility bus first (its launcher
# starts the registry on demand), then the tool, then the driver.
status=0
dbus-run-session -- bash -c '
  set -u
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$TAVRO_A11Y_SCRATCH/bus.log" 2>&1 &
  launcher=$!
  "'"$python"'" "$TAVRO_A11Y_HERE/drive_window.py" --wait-bus || exit $?
  (cd "$TAVRO_A11Y_SCRATCH/bin" && exec ./tavro --simulated-bench --fast) >"$TAVRO_A11Y_SCRATCH/tavro.log" 2>&1 &
  tool=$!
  "'"$python"'" "$TAVRO_A11Y_HERE/drive_window.py"
  verdict=$?
  kill $tool 2>/dev/null; wait $tool 2>/dev/null
  kill $launcher 2>/dev/null; wait $launcher 2>/dev/null
  exit $verdict
' || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  for log in tavro bus xvfb; do
    echo "--- $log.log" >&2
    tail -n 40 "$scratch/$log.log" >&2 2>/dev/null || true
  done
fi
exit "$status"
