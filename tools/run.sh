#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo platform and then the launcher, branded for it.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
vx_install_missing_packages
vx_build "$VX_ROOT/build"

program="$VX_ROOT/build/startup/diduda-vx"
version_hex=$(readelf -n "$program" | sed -n 's/.*description data: //p' | tr -d ' ')
version=$(python3 -c 'import sys; print(bytes.fromhex(sys.argv[1]).rstrip(b"\0").decode())' "$version_hex")
echo "Built $program, version $version."

# The demo platform on the port the built-in branding names; it offers this very version, so the
# launcher finds itself up to date.
state=$(mktemp -d)
platform_pid=""
cleanup() {
  [ -n "$platform_pid" ] && kill "$platform_pid" 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT INT TERM
python3 "$VX_ROOT/tools/demo-platform/server.py" --port 47810 --port-file "$state/port" --quiet \
  --newest-version "$version" --offers "$VX_ROOT/build/tools/demo-platform/offers" &
platform_pid=$!
for _ in $(seq 1 100); do [ -s "$state/port" ] && break; sleep 0.05; done
[ -s "$state/port" ] || { echo "The demo platform did not start (is port 47810 taken?)." >&2; exit 1; }
echo "The demo platform runs on http://127.0.0.1:47810 (any account and password log in)."

if [ -z "${DISPLAY:-}" ]; then
  echo "There is no display (DISPLAY is empty): the launcher needs one to show its windows." >&2
  echo "Run this command from a desktop session, or under Xvfb: xvfb-run -a bash tools/run.sh" >&2
  exit 1
fi
echo "Starting the launcher as a player would, from its menu entry (argument \"1\"):"
export DIDUDA_VX_DEBUG="${DIDUDA_VX_DEBUG:-1}" SSL_CERT_FILE="$VX_ROOT/build/pki/trust.pem"
"$program" 1
