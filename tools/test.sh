#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in three stages:
#   main      the build in build/ and every ctest test (unit, gui and e2e; the gui and e2e tests start their
#             own Xvfb and window manager, the wayland, gnome and plasma tests their own desktop sessions).
#             Extra arguments go to ctest, e.g. -L unit; -L faults runs the fault matrix, which is left out
#             otherwise.
#   sanitize  the unit tests built with ASan and UBSan in build-asan/ (tools/sanitize.sh)
#   fuzz      every fuzz target briefly, and the kept regression inputs (tools/fuzz.sh --ci, build-fuzz/)
# VX_STAGES picks stages, e.g. VX_STAGES=main. A failing stage does not stop the later ones; the
# command fails when any stage failed.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
VX_PACKAGES+=("${VX_GNOME_PACKAGES[@]}" "${VX_PLASMA_PACKAGES[@]}")
vx_install_missing_packages

stages=${VX_STAGES:-main sanitize fuzz}
failed=()

# Runs where a failure is tested with ||, so set -e does not hold inside: every step says so itself.
main_stage() {
  local build="$VX_ROOT/build" werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  vx_build "$build" -DVX_WERROR="$werror" || return 1
  cd "$build" || return 1
  # The fault matrix (label faults) is long and mounts file systems: it runs only when asked for by label.
  case " $* " in
    *" -L "* | *" --label-regex "*) ctest --output-on-failure -j"$(nproc)" "$@" ;;
    *) ctest --output-on-failure -j"$(nproc)" -LE "^faults$" "$@" ;;
  esac
}

for stage in $stages; do
  echo "== stage $stage"
  case $stage in
    main) (main_stage "$@") || failed+=(main) ;;
    sanitize) bash "$VX_ROOT/tools/sanitize.sh" || failed+=(sanitize) ;;
    fuzz) bash "$VX_ROOT/tools/fuzz.sh" --ci || failed+=(fuzz) ;;
    *) echo "unknown stage $stage" >&2; exit 2 ;;
  esac
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "== failed stages: ${failed[*]}" >&2
  exit 1
fi
echo "== all stages passed: $stages"
