#!/usr/bin/env bash
# Runs a command in a private headless GNOME session as Debian 12 ships it: gnome-shell 43 (headless, Wayland,
# one virtual monitor, XWayland), private session and system buses, xdg-desktop-portal 1.16 with GNOME's
# backend, and, unless VX_GNOME_APPINDICATOR=0, the AppIndicator extension (the StatusNotifier host of the top
# bar). Everything ends when the command ends. Usage: with-gnome.sh COMMAND [ARGS...]
#
# The portal sees GNOME's own backends only; VX_GNOME_SECOND_BACKEND=kde adds Plasma's, as on a machine that has
# both desktops installed (xdg-desktop-portal 1.16 then offers Plasma's GlobalShortcuts on GNOME too).
#
# The packages (tools/deps.sh's VX_GNOME_PACKAGES) are installed here when missing. The command sees
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (XWayland), DBUS_SESSION_BUS_ADDRESS, and the tests/gui and
# tests/support folders on PYTHONPATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

workdir=$(mktemp -d /tmp/vx-gnome.XXXXXX)
mkdir -p "$workdir/run" "$workdir/home" "$workdir/logs" "$workdir/portals"
chmod 0700 "$workdir/run"
source "$here/../support/desktop-rig.sh"
packages=("${VX_GNOME_PACKAGES[@]}")
[ "${VX_GNOME_SECOND_BACKEND:-}" != kde ] || packages+=(xdg-desktop-portal-kde)
rig_install "${packages[@]}"

export XDG_RUNTIME_DIR="$workdir/run" HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/home/.config"
export XDG_DATA_HOME="$workdir/home/.local/share" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS
# The frontend reads its backends from this folder (1.16 honours XDG_DESKTOP_PORTAL_DIR).
for portal in gnome gtk gnome-shell ${VX_GNOME_SECOND_BACKEND:-}; do
  [ ! -f "/usr/share/xdg-desktop-portal/portals/$portal.portal" ] ||
    cp "/usr/share/xdg-desktop-portal/portals/$portal.portal" "$workdir/portals/"
done
export XDG_DESKTOP_PORTAL_DIR="$workdir/portals"

# A system bus of the rig's own: the shell asks it for logind (and copes with the answer that nobody is there),
# but cannot start without one.
dbus-daemon --session --nofork --address="unix:path=$workdir/run/system_bus" >"$workdir/logs/system-bus.log" 2>&1 &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$workdir/run/system_bus"
dbus-daemon --session --nofork --address="unix:path=$workdir/run/bus" >"$workdir/logs/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/run/bus"
wait_until 10 "D-Bus" test -S "$workdir/run/bus"

if [ "${VX_GNOME_APPINDICATOR:-1}" = 1 ]; then
  gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
fi

size=${VX_SCREEN:-1280x800}
size=${size%x*}x$(echo "${size#*x}" | cut -dx -f1)
gnome-shell --headless --wayland --virtual-monitor "$size" --unsafe-mode >"$workdir/logs/shell.log" 2>&1 &
pids+=($!)
wait_until 30 "gnome-shell" grep -q "Using public X11 display" "$workdir/logs/shell.log"
export WAYLAND_DISPLAY=wayland-0
export DISPLAY=$(grep -o "Using public X11 display :[0-9]*" "$workdir/logs/shell.log" | grep -o ":[0-9]*$")
export XAUTHORITY=$(ls "$workdir"/run/.mutter-Xwaylandauth.*)
wait_until 30 "XWayland" xprop -root _NET_SUPPORTING_WM_CHECK
shell_up() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion | grep -q "'43"
}
wait_until 30 "the shell's D-Bus interface" shell_up
if [ "${VX_GNOME_APPINDICATOR:-1}" = 1 ]; then
  host_up() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
      --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered |
      grep -q true
  }
  wait_until 30 "the AppIndicator extension" host_up
fi

export NO_AT_BRIDGE=1 DIDUDA_VX_DEBUG=1 PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH="$here/../gui:$here/../support${PYTHONPATH:+:$PYTHONPATH}"
unset GDK_BACKEND
"$@"
