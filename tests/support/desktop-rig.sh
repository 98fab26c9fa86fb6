# What the headless desktop rigs (tests/wayland, tests/gnome, tests/plasma) share; sourced after `workdir` is
# made.
#   rig_install PACKAGE...   installs the packages that are missing (tools/deps.sh's installer)
#   pids+=(PID)              processes that end with the rig, last started first
#   wait_until SECONDS WHAT COMMAND...
# On a failed exit the tail of every log in $workdir/logs goes to standard error; $workdir is removed.
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/deps.sh"

rig_install() {
  VX_PACKAGES=("$@")
  vx_install_missing_packages
}

pids=()
rig_cleanup() {
  status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    for log in "$workdir"/logs/*.log; do echo "== $log" >&2; tail -n 30 "$log" >&2; done
  fi
  rm -rf "$workdir"
}
trap rig_cleanup EXIT

wait_until() {  # SECONDS WHAT COMMAND...
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "the rig did not start: $what" >&2; exit 1; }
    sleep 0.1
  done
}
