#!/usr/bin/env bash
# Runs a command in a private headless Wayland session: sway (headless backend, XWayland, no input devices but
# the rig's virtual keyboard), a private D-Bus session, waybar as panel and StatusNotifier host, the desktop
# portal's frontend with the rig's GlobalShortcuts backend, and foot as a native Wayland window that can take
# the focus. Everything ends when the command ends. Usage: with-wayland.sh COMMAND [ARGS...]
#
# sway refuses to run as root, so as root the session and the command run as the user $VX_RIG_USER
# (default vxrig), created when missing, who is given the right to enter the folders on the way to the
# current folder and to $VX_RIG_PATHS (colon-separated).
#
# The command sees WAYLAND_DISPLAY, DISPLAY (XWayland), DBUS_SESSION_BUS_ADDRESS, SWAYSOCK, VX_RIG_STATE (a
# folder for the backend's mode and logs), VX_RIG_FOOT_PID, and the tests/gui and tests/wayland folders on
# PYTHONPATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
user=${VX_RIG_USER:-vxrig}

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # Two rigs may start at once on a fresh machine: the second useradd finds the user made.
  id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash --comment "Wayland test rig" "$user" ||
    id "$user" >/dev/null
  as_user=(runuser -u "$user" --)
  # The user must reach the tests, the build and the working folder.
  IFS=: read -r -a paths <<<"$PWD:$here:${VX_RIG_PATHS:-}"
  for path in "${paths[@]}"; do
    [ -n "$path" ] || continue
    dir=$path
    while [ "$dir" != / ] && [ -n "$dir" ]; do
      # Without ACLs on the file system, everyone may enter the folder instead.
      if [ -d "$dir" ] && ! runuser -u "$user" -- test -x "$dir"; then
        setfacl -m "u:$user:x" "$dir" 2>/dev/null || chmod o+x "$dir"
      fi
      dir=$(dirname "$dir")
    done
    if [ -d "$path" ] && ! runuser -u "$user" -- test -r "$path"; then
      setfacl -m "u:$user:rx" "$path" 2>/dev/null || chmod o+rx "$path"
    fi
  done
fi

workdir=$(mktemp -d /tmp/vx-wayland.XXXXXX)
mkdir -p "$workdir/run" "$workdir/state" "$workdir/portals" "$workdir/config" "$workdir/logs"
chmod 0700 "$workdir/run"
[ ${#as_user[@]} -eq 0 ] || chown -R "$user:" "$workdir"
source "$here/../support/desktop-rig.sh"

export XDG_RUNTIME_DIR="$workdir/run" XDG_CONFIG_HOME="$workdir/config" VX_RIG_STATE="$workdir/state"
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland XDG_DESKTOP_PORTAL_DIR="$workdir/portals"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS

# The session bus, as the user.
"${as_user[@]}" dbus-daemon --session --nofork --address="unix:path=$workdir/run/bus" \
  >"$workdir/logs/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/run/bus"
wait_until 10 "D-Bus" test -S "$workdir/run/bus"

# sway, headless, with one output of the X rig's size.
size=${VX_SCREEN:-1280x800}
size=${size%x*}x$(echo "${size#*x}" | cut -dx -f1)
sed -e "s|@SIZE@|$size|g" -e "s|@STATE@|$workdir/state|g" "$here/sway.conf" >"$workdir/sway.conf"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
  "${as_user[@]}" env SWAYSOCK="$workdir/run/sway.sock" sway --config "$workdir/sway.conf" \
  >"$workdir/logs/sway.log" 2>&1 &
pids+=($!)
export SWAYSOCK="$workdir/run/sway.sock"
wait_until 20 "sway" test -s "$workdir/state/display"
export WAYLAND_DISPLAY=$(cut -d' ' -f1 "$workdir/state/display") DISPLAY=$(cut -d' ' -f2 "$workdir/state/display")
# XWayland starts with the first X client; wait until it answers.
wait_until 30 "XWayland" "${as_user[@]}" env DISPLAY="$DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK

# The desktop portal with the rig's shortcuts backend.
cat >"$workdir/portals/vxrig.portal" <<EOF
[portal]
DBusName=org.freedesktop.impl.portal.desktop.vxrig
Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;
UseIn=sway
EOF
"${as_user[@]}" /usr/bin/python3 "$here/shortcuts_backend.py" >"$workdir/logs/backend.log" 2>&1 &
pids+=($!)
wait_until 10 "the shortcuts backend" grep -q ready "$workdir/logs/backend.log"
# The frontend is started by D-Bus activation, with this environment.
portal_has() {
  "${as_user[@]}" gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.GlobalShortcuts version | grep -q uint32
}
wait_until 20 "the desktop portal" portal_has

# waybar: the panel at the top, with a StatusNotifier tray.
mkdir -p "$workdir/config/waybar"
cp "$here/waybar.json" "$workdir/config/waybar/config"
cp "$here/waybar.css" "$workdir/config/waybar/style.css"
if [ "${VX_RIG_PANEL:-1}" = 1 ]; then
  "${as_user[@]}" waybar >"$workdir/logs/waybar.log" 2>&1 &
  pids+=($!)
  echo $! >"$workdir/state/waybar.pid"
  watcher_up() {
    "${as_user[@]}" gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true
  }
  wait_until 20 "waybar" watcher_up
fi

# foot: a native Wayland window for the focus.
"${as_user[@]}" foot --app-id vx-rig-foot --title vx-rig-foot >"$workdir/logs/foot.log" 2>&1 &
pids+=($!)
export VX_RIG_FOOT_PID=$!
foot_up() { swaymsg -t get_tree | grep -q vx-rig-foot; }
wait_until 20 "foot" foot_up

export NO_AT_BRIDGE=1 DIDUDA_VX_DEBUG=1 PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH="$here:$here/../gui${PYTHONPATH:+:$PYTHONPATH}"
unset GDK_BACKEND
"${as_user[@]}" "$@"
