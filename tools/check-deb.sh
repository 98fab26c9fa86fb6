#!/usr/bin/env bash
# Installs a built Debian package on a clean Debian 12 and starts the program there as a player would, as
# far as its login window with the login page of the demo platform. Run as root with the Debian mirror
# reachable; it is not one of the tests.
#
#   tools/check-deb.sh build/diduda-vx_1.0.1.0-1_amd64.deb [ROOT]
#
# ROOT (default /var/tmp/diduda-vx-bookworm) is made with `debootstrap --variant=minbase bookworm` when it
# holds no system yet and is kept for the next run. The X server runs inside ROOT on DISPLAY_NUMBER (default
# 179), which must be free on this machine too (X servers also listen on an abstract socket). A screenshot
# of that display is written to ROOT/tmp/check-deb.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
root=${2:-/var/tmp/diduda-vx-bookworm}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
display=":${DISPLAY_NUMBER:-179}"
product="《霜鼎》加强版"
entry="applications/kelvo/$product/$product.desktop"

say() { printf '\n== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }
in_root() { chroot "$root" "$@"; }
player_env=(env -i HOME=/home/player USER=player PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$display" NO_AT_BRIDGE=1)
as_player() { chroot --userspec=player:player "$root" "${player_env[@]}" "$@"; }

if [ ! -x "$root/usr/bin/apt-get" ]; then
  say "making a minimal Debian 12 in $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
# An installed Debian 12 takes its security and point-release updates.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Every process that runs inside the root (the program's browser processes too), then the ones started here.
end_processes_in_root() {
  local real proc left
  real=$(realpath "$root")
  for proc in /proc/[0-9]*; do
    if [ "$(readlink "$proc/root" 2>/dev/null)" = "$real" ]; then kill "${proc#/proc/}" 2>/dev/null || true; fi
  done
  for _ in $(seq 50); do
    left=0
    for proc in /proc/[0-9]*; do
      if [ "$(readlink "$proc/root" 2>/dev/null)" = "$real" ]; then left=1; fi
    done
    if [ $left = 0 ]; then return 0; fi
    sleep 0.1
  done
  return 0
}
pids=()
cleanup() {
  set +e
  end_processes_in_root
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for m in dev sys proc; do if mountpoint -q "$root/$m"; then umount -R "$root/$m"; fi; done
}
trap cleanup EXIT
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mountpoint -q "$root/sys" || mount -t sysfs sys "$root/sys"
if ! mountpoint -q "$root/dev"; then
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
fi

say "installing $(basename "$deb") with apt"
cp "$deb" "$root/tmp/"
export DEBIAN_FRONTEND=noninteractive
in_root apt-get update -q
in_root apt-get upgrade -y -q
in_root apt-get install -y -q --reinstall "/tmp/$(basename "$deb")"
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' diduda-vx
missing=$(in_root ldd /usr/bin/diduda-vx | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries missing after the install: $missing"
echo "every library of /usr/bin/diduda-vx is there"
# Tools to look at the run with; not needed by the program.
in_root apt-get install -y -q --no-install-recommends xvfb x11-utils

say "starting the program as a player under Xvfb $display"
in_root id player >/dev/null 2>&1 || in_root useradd --create-home player
in_root rm -rf /home/player/.local /home/player/.config /home/player/Desktop /tmp/Xvfb_screen0
as_player mkdir -p /home/player/Desktop
version=$(dpkg-deb -f "$deb" Version)
# The demo platform on this machine (the root shares its network), offering no newer version.
rm -f "$root/tmp/branding.txt" "$root/tmp/port"
python3 "$here/demo-platform/server.py" --port 0 --quiet --newest-version "${version%-*}" \
  --port-file "$root/tmp/port" --branding-out "$root/tmp/branding.txt" >/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$root/tmp/branding.txt" ] && [ -s "$root/tmp/port" ] && break; sleep 0.1; done
port=$(cat "$root/tmp/port")
chmod 644 "$root/tmp/branding.txt"
chroot "$root" Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -fbdir /tmp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do in_root xprop -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done
# As the packaged menu entry starts it: its Exec line, found on PATH.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/$entry")
chroot --userspec=player:player "$root" "${player_env[@]}" DIDUDA_VX_BRANDING=/tmp/branding.txt DIDUDA_VX_DEBUG=1 \
  $exec_line >"$root/tmp/check-deb.log" 2>&1 &
pids+=($!)

# The program's viewable top-level windows with their WM_CLASS.
windows() {
  # A window may go between the listing and the look at it.
  for w in $(in_root xwininfo -display "$display" -root -children | awk '/^ +0x/ {print $1}'); do
    in_root xwininfo -display "$display" -id "$w" 2>/dev/null | grep IsViewable >/dev/null || continue
    echo "$w $(in_root xprop -display "$display" -id "$w" WM_CLASS 2>/dev/null | sed 's/^WM_CLASS(STRING) = //')"
  done
}
# (grep -q would stop reading early and fail the pipeline under pipefail.)
for _ in $(seq 300); do windows | grep '"diduda-vx"' >/dev/null && break; sleep 0.2; done
windows | grep '"diduda-vx"' >/dev/null || { cat "$root/tmp/check-deb.log"; fail "no window of the program"; }
# The login page is asked for once the login popup's browser runs; give it a moment to paint.
for _ in $(seq 300); do
  curl -s --noproxy "*" "http://127.0.0.1:$port/control/requests" | grep '^/login/' >/dev/null && break
  sleep 0.2
done
sleep 3
echo "windows and their WM_CLASS:"
windows
convert "xwd:$root/tmp/Xvfb_screen0" "$root/tmp/check-deb.png"
echo "screenshot: $root/tmp/check-deb.png"
echo "requests that reached the demo platform:"
curl -s --noproxy "*" "http://127.0.0.1:$port/control/requests" | cut -f 1 | sort | uniq -c

say "what the first start left for the player"
(cd "$root/home/player" && find .local .config Desktop -type f | sort)
player_entry="$root/home/player/.local/share/$entry"
[ -f "$player_entry" ] || fail "no launcher entry at ~/.local/share/$entry"
echo "the player's launcher entry has the packaged entry's desktop file id: $entry"
for e in "$root/usr/share/$entry" "$player_entry" "$root/home/player/.local/share/applications/kelvo/$product/卸载-$product.desktop" \
  "$root/home/player/Desktop/kelvogo$product.desktop"; do
  desktop-file-validate "$e" || fail "desktop-file-validate: $e"
done
echo "desktop-file-validate: all four entries pass"
grep -h '^StartupWMClass=' "$root/usr/share/$entry" "$player_entry"
windows | grep "\"diduda-vx\", \"$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/$entry")\"" >/dev/null ||
  fail "the windows' class is not the entry's StartupWMClass"
end_processes_in_root

say "removing the package"
in_root apt-get remove -y -q diduda-vx >/dev/null
[ ! -e "$root/usr/bin/diduda-vx" ] && [ ! -e "$root/usr/share/$entry" ] || fail "the package left files behind"
[ -x "$root/home/player/.local/share/kelvogo/dorn/diduda-vx" ] || fail "the player's copy went with the package"
echo "the package's files are gone; the player's own copy and entries stay"
echo "OK"
