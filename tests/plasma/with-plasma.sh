#!/usr/bin/env bash
# Runs a command in a private headless Plasma 5.27 session as Debian 12 ships it: kwin_wayland (virtual
# backend, XWayland, its built-in global shortcuts), kded5 (the StatusNotifier watcher), plasmashell with
# Plasma's desktop layout (the bottom panel with tasks, tray and clock), private session and system buses, and
# xdg-desktop-portal 1.16 with Plasma's backend by D-Bus activation. Everything ends when the command ends.
# Usage: with-plasma.sh COMMAND [ARGS...]
#
# The packages (tools/deps.sh's VX_PLASMA_PACKAGES) are installed here when missing. /usr/bin/kwin_wayland
# carries the file capability cap_sys_resource, which a container may not grant (its start then fails with
# EPERM): the rig runs a copy without it, under the same name. This KWin
# skips its permission checks, so that the tests' own programs get its fake input (kwin_input.py) and its
# screenshots (plasma_driver.py), which a desktop grants only to programs it knows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

workdir=$(mktemp -d /tmp/vx-plasma.XXXXXX)
mkdir -p "$workdir/run" "$workdir/home" "$workdir/logs" "$workdir/bin"
chmod 0700 "$workdir/run"
source "$here/../support/desktop-rig.sh"
rig_install "${VX_PLASMA_PACKAGES[@]}"
cp /usr/bin/kwin_wayland "$workdir/bin/kwin_wayland"

export XDG_RUNTIME_DIR="$workdir/run" HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/home/.config"
export XDG_DATA_HOME="$workdir/home/.local/share" XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true
export KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS

dbus-daemon --session --nofork --address="unix:path=$workdir/run/system_bus" >"$workdir/logs/system-bus.log" 2>&1 &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$workdir/run/system_bus"
dbus-daemon --session --nofork --address="unix:path=$workdir/run/bus" >"$workdir/logs/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/run/bus"
wait_until 10 "D-Bus" test -S "$workdir/run/bus"

# KWin starts the session's programs and hands them its displays; the session script writes them down and
# waits for the end.
size=${VX_SCREEN:-1280x800}
width=${size%%x*}
height=$(echo "${size#*x}" | cut -dx -f1)
cat >"$workdir/session.sh" <<SESSION
#!/bin/bash
echo "\$WAYLAND_DISPLAY \$DISPLAY \${XAUTHORITY:-}" >"$workdir/display"
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP KDE_FULL_SESSION \
  KDE_SESSION_VERSION XDG_SESSION_TYPE
kded5 >"$workdir/logs/kded.log" 2>&1 &
plasmashell >"$workdir/logs/plasmashell.log" 2>&1 &
exec sleep infinity
SESSION
chmod +x "$workdir/session.sh"
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
  "$workdir/bin/kwin_wayland" --virtual --xwayland --width "$width" --height "$height" --socket wayland-vx \
  --exit-with-session "$workdir/session.sh" >"$workdir/logs/kwin.log" 2>&1 &
pids+=($!)
wait_until 40 "kwin_wayland" test -s "$workdir/display"
read -r WAYLAND_DISPLAY DISPLAY XAUTHORITY <"$workdir/display"
export WAYLAND_DISPLAY DISPLAY
if [ -n "$XAUTHORITY" ]; then export XAUTHORITY; else unset XAUTHORITY; fi
host_up() {
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered |
    grep -q true
}
wait_until 60 "kded5's watcher and plasmashell's tray" host_up
panel_up() {  # KWin takes the panel's strip out of the X work area
  xprop -root _NET_WORKAREA | grep -q "= 0, 0, $width, [0-9]" && ! xprop -root _NET_WORKAREA | grep -q ", $height\$"
}
wait_until 30 "plasmashell's panel" panel_up
portal_has() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.GlobalShortcuts version | grep -q uint32
}
wait_until 30 "the desktop portal with Plasma's backend" portal_has

export NO_AT_BRIDGE=1 DIDUDA_VX_DEBUG=1 PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH="$here/../gui:$here/../support${PYTHONPATH:+:$PYTHONPATH}"
unset GDK_BACKEND
"$@"
