#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, ASan and UBSan) in build-fuzz/ and runs them.
#   tools/fuzz.sh [SECONDS] [TARGET...]   each target (default: all) for SECONDS (default 60) seconds
#   tools/fuzz.sh --ci                    about a minute in all, as the test command runs it
# Every run first replays fuzz/regressions/<target>/. A finding (crash, sanitizer report, broken property,
# time-out, leak) fails the run; its input is copied into fuzz/regressions/<target>/, to be fixed and
# committed with the fix. Inputs that reach new code collect in build-fuzz/corpus/<target>/.
# VX_JOBS limits the build's parallel jobs.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
vx_install_missing_packages

seconds=60
if [ "${1:-}" = "--ci" ]; then
  seconds=ci
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

build="$VX_ROOT/build-fuzz"
fuzz="$VX_ROOT/fuzz"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$VX_ROOT" -B "$build" -G Ninja -DVX_FUZZ=ON -DVX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
fi
cmake --build "$build" --target vx_fuzzers ${VX_JOBS:+-j"$VX_JOBS"}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$fuzz"/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
# The brief run shares one minute among the targets.
[ "$seconds" = ci ] && seconds=$(( (60 + ${#targets[@]} - 1) / ${#targets[@]} ))

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
rows=()
for target in "${targets[@]}"; do
  program="$build/fuzz/fuzz_$target"
  [ -x "$program" ] || { echo "no fuzz target $target" >&2; exit 2; }
  findings="$build/findings/$target"
  logs="$build/logs"
  mkdir -p "$build/corpus/$target" "$findings" "$logs" "$fuzz/regressions/$target"
  found=0

  # The inputs that failed before must all pass now.
  regressions=("$fuzz/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$program" -runs=1 "${regressions[@]}" > "$logs/$target.regressions.log" 2>&1; then
      echo "== $target: a regression input fails again, see $logs/$target.regressions.log" >&2
      tail -30 "$logs/$target.regressions.log" >&2
      found=$((found + 1))
    fi
  fi

  rm -f "$findings"/*
  status=0
  nice -n 10 "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$build/corpus/$target" "$fuzz/corpus/$target" \
    > "$logs/$target.log" 2>&1 || status=$?
  for artifact in "$findings"/*; do
    [ -e "$artifact" ] || continue
    cp "$artifact" "$fuzz/regressions/$target/"
    echo "== $target: finding $(basename "$artifact") kept in fuzz/regressions/$target/" >&2
    found=$((found + 1))
  done
  if [ "$status" -ne 0 ]; then
    [ "$found" -gt 0 ] || found=1
    echo "== $target: the fuzzer ended with status $status, see $logs/$target.log" >&2
    grep -m1 -B2 -A25 -E "ERROR: |property does not hold|runtime error" "$logs/$target.log" >&2 || tail -30 "$logs/$target.log" >&2
  fi
  [ "$found" -eq 0 ] || failed=1

  execs=$(grep -oP 'stat::number_of_executed_units:\s+\K[0-9]+' "$logs/$target.log" | tail -1 || true)
  rate=$(grep -oP 'stat::average_exec_per_sec:\s+\K[0-9]+' "$logs/$target.log" | tail -1 || true)
  cov=$(grep -oP ' cov: \K[0-9]+' "$logs/$target.log" | tail -1 || true)
  features=$(grep -oP ' ft: \K[0-9]+' "$logs/$target.log" | tail -1 || true)
  rows+=("$(printf '%-16s %12s %9s %9s %9s %9s' "$target" "${execs:--}" "${rate:--}" "${cov:--}" "${features:--}" "$found")")
done

echo
printf '%-16s %12s %9s %9s %9s %9s\n' target executions exec/s coverage features findings
printf '%s\n' "${rows[@]}"
echo "(coverage: edges reached; each target ran ${seconds} s; logs in build-fuzz/logs/)"
exit "$failed"
