#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Sourced by run.sh and test.sh; works as root and, through sudo, as another user.
set -euo pipefail

VX_PACKAGES=(
  build-essential cmake ninja-build pkg-config binutils
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libx11-dev libxcb1-dev libcurl4-openssl-dev libssl-dev
  libxcb-res0-dev libminizip-dev zlib1g-dev libgtest-dev libgmock-dev
  librsvg2-bin fonts-wqy-microhei python3 desktop-file-utils openssl curl
  xvfb xauth openbox trayer xdotool imagemagick x11-utils x11-xserver-utils x11-xkb-utils dbus dbus-x11 python3-gi
  gir1.2-dbusmenu-gtk3-0.4
  pulseaudio pulseaudio-utils gstreamer1.0-plugins-base gstreamer1.0-plugins-good bubblewrap xdg-dbus-proxy
  sway xwayland waybar foot grim xdg-desktop-portal python3-dbus libxkbcommon0 acl
  clang libclang-rt-14-dev llvm
)
# The desktop rigs' (tests/gnome, tests/plasma): test.sh installs them with the rest; a rig run by itself
# installs its own when missing.
VX_GNOME_PACKAGES=(gnome-shell xdg-desktop-portal xdg-desktop-portal-gnome gnome-shell-extension-appindicator dbus-x11)
VX_PLASMA_PACKAGES=(
  kwin-wayland plasma-workspace plasma-desktop xdg-desktop-portal-kde kded5 qtwayland5 xdg-utils xdg-desktop-portal
  dbus-x11
)

vx_install_missing_packages() {
  local missing=()
  for package in "${VX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# Configures (once) and builds the tree in $1 with the extra CMake arguments that follow.
vx_build() {
  local build=$1
  shift
  [ -f "$build/build.ninja" ] || cmake -S "$VX_ROOT" -B "$build" -G Ninja "$@"
  cmake --build "$build"
}

VX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
