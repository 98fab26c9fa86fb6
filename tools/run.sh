#!/usr/bin/env bash
# Installs what is missing, builds, then walks the road against the demo platform: on a desktop (DISPLAY
# set) the launcher opens its windows for the player; without a display a private X server runs a tour
# that drives the whole road and writes a screenshot of every stage. Ctrl+C, or the end of the launcher,
# ends everything this command started.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
vx_install_missing_packages
vx_build "$VX_ROOT/build"

road=("$(command -v python3)" "$VX_ROOT/tools/road.py")
if [ -n "${DISPLAY:-}" ]; then
  exec "${road[@]}" play --build "$VX_ROOT/build"
fi
echo "There is no display: a tour on a private X server drives the road and takes screenshots."
exec "$VX_ROOT/tests/gui/with-display.sh" "${road[@]}" tour --build "$VX_ROOT/build" --out "$VX_ROOT/build/tour"
