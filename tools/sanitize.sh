#!/usr/bin/env bash
# The unit tests built with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, in a tree of
# their own (build-asan/). Any report fails the run. Extra arguments go to ctest, e.g. -R Ini.
# VX_JOBS limits the build's parallel jobs (default: ninja's choice).
set -euo pipefail
source "$(dirname "$0")/deps.sh"
vx_install_missing_packages

build="$VX_ROOT/build-asan"
# Every program of the tree runs with these, the ones run during the build (test discovery, signing) too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$VX_ROOT/tools/lsan.supp:print_suppressions=0"

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
[ -f "$build/build.ninja" ] || cmake -S "$VX_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVX_SANITIZE=address,undefined -DVX_WERROR="$werror"
cmake --build "$build" ${VX_JOBS:+-j"$VX_JOBS"}
cd "$build"
ctest -L unit --output-on-failure -j"$(nproc)" "$@"
