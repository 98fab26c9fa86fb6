#!/usr/bin/env bash
# The fault matrix: runs the launcher against the demo platform under faults of the network, the disk,
# the settings file and the processes, each from a fresh home, on a private X display. Writes report.md
# and one screenshot per scenario into the output folder; exits non-zero when a scenario fails its checks.
# Usage: tools/faults.sh [--build DIR] [--out DIR] [--keep] [SCENARIO...]   (--list names them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/tests/gui/with-display.sh" python3 "$root/tools/faults/faults.py" "$@"
