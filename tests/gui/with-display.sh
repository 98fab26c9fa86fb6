#!/usr/bin/env bash
# Runs a command on a private X display: Xvfb on a free display number, openbox as window manager and a
# private D-Bus session, all ended when the command ends. Usage: with-display.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
workdir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# Another server may take the number Xvfb picked at the same moment: try again.
start_xvfb() {
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "${VX_SCREEN:-1280x800x24}" -wr -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  number=""
  for _ in $(seq 1 100); do
    read -r -t 0.1 -u "$displayfd" number && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
  done
  exec {displayfd}<&-
  [ -n "$number" ]
}
for attempt in 1 2 3 4 5; do
  start_xvfb && break
  kill "$xvfb_pid" 2>/dev/null || true
  sleep 0.$((RANDOM % 9 + 1))
done
[ -n "$number" ] || { echo "Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
pids+=("$xvfb_pid")
export DISPLAY=":$number"

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --config-file "$here/openbox-rc.xml" >"$workdir/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# On request, an XEmbed tray docked at the top that takes 24 pixels of the screen, so the work area
# differs from the screen.
if [ "${VX_TRAY:-0}" = 1 ]; then
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true --SetPartialStrut true \
    --transparent false --tint 0x203040 >"$workdir/trayer.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, 24,' && break
    sleep 0.05
  done
fi

# An X11 session, also when the developer's own desktop is a Wayland one.
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 DIDUDA_VX_DEBUG=1
"$@"
