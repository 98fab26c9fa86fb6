#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, gui and e2e; the gui and e2e tests start
# their own Xvfb and window manager). Extra arguments go to ctest, e.g. -L unit; -L faults runs the fault matrix.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
vx_install_missing_packages

build="$VX_ROOT/build"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
vx_build "$build" -DVX_WERROR="$werror"
cd "$build"
# The fault matrix (label faults) is long and mounts file systems: it runs only when asked for by label.
case " $* " in
  *" -L "* | *" --label-regex "*) ctest --output-on-failure -j"$(nproc)" "$@" ;;
  *) ctest --output-on-failure -j"$(nproc)" -LE faults "$@" ;;
esac
