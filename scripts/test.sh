#!/usr/bin/env bash
# Sets the machine up, builds, runs every test, then runs the suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/xvfb.sh

# Tests are turned on whatever an earlier configure (scripts/run.sh turns them off) left in the cache.
# Each pass builds only what it runs: the benchmarks are built on their own (README).
# The libraries keep their optimisation; their debug information is line tables only (-g1): less
# to compile and a third of the objects to link, and a stack (a hang report, a debugger) still
# names every function, file and line.
scripts/build.sh build -DVC_TESTS=ON -DVC_TEST_LABELS= -DVC_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

# The sanitizer tree builds only the test programs it runs: the windowless suites, the window
# layer, framework, skinned controls and the program's windows (on the private display), where
# object lifetimes are decided. The libraries are built whatever the labels, so the interface
# labels add only their test programs.
# UBSan's findings (vptr, alignment, bounds and the rest) stop the program that has them.
SANITIZED='rtl;gdi;media;shell;foundation;engine;network;fuzz;skin;win;vcl;controls;workspace'

# A build that runs beside the tests at the lowest priority: the tests spend much of their time
# waiting on windows, files and timers, and the build takes only what they leave. Its output is
# shown once it is waited for.
logs=$(mktemp -d)
declare -A beside=()
trap 'for g in "${beside[@]}"; do kill -- "-$g" 2>/dev/null || true; done
      kill "${VC_XVFB_PID:-}" 2>/dev/null || true; rm -rf "$logs"' EXIT
beside_tests() {
  local name=$1
  shift
  setsid -w nice -n 19 "$@" >"$logs/$name" 2>&1 &
  beside[$name]=$!
}
finish() {
  local name=$1 rc=0
  wait "${beside[$name]}" || rc=$?
  unset "beside[$name]"
  cat "$logs/$name"
  if [ "$rc" -ne 0 ]; then echo "$name: failed ($rc)"; exit 1; fi
}

# -O1 with line tables only: a third quicker to build than -O2 -g, and the reports keep their
# files and lines.
# The end-to-end programs are built and run in the plain tree only.
beside_tests sanitizer_build scripts/build.sh build-asan -DVC_SANITIZE=ON -DVC_TESTS=ON \
  -DVC_TEST_LABELS="$SANITIZED" -DVC_TEST_E2E=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"

ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)" --timeout 900

finish sanitizer_build
# The fuzz targets (clang, a tree of their own) build beside the sanitizer tests.
beside_tests fuzz_build scripts/fuzz.sh --build
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$(nproc)" --timeout 1800 \
  -L "^(${SANITIZED//;/|})$"
finish fuzz_build

# A short libFuzzer run of every fuzz target under the sanitizers (skipped without clang).
scripts/fuzz.sh
