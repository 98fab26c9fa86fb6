#!/usr/bin/env bash
# Installs what is missing, builds, and starts the launcher branded for the demo platform.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
vx_install_missing_packages
vx_build "$VX_ROOT/build"

program="$VX_ROOT/build/startup/diduda-vx"
version_hex=$(readelf -n "$program" | sed -n 's/.*description data: //p' | tr -d ' ')
echo "Built $program, version $(python3 -c 'import sys; print(bytes.fromhex(sys.argv[1]).rstrip(b"\0").decode())' "$version_hex")."
echo "Starting it as a player would, from its menu entry (argument \"1\"):"
export DIDUDA_VX_DEBUG="${DIDUDA_VX_DEBUG:-1}"
"$program" 1
