#!/usr/bin/env bash
# Sets the machine up, builds, runs every test once (most suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, the end-to-end ones on the optimised program; the fuzz targets
# replay their corpora). Each phase prints when it starts. Fuzzing is a command of its own
# (scripts/fuzz.sh): its clang tree would compile the libraries a third time.
set -euo pipefail
cd "$(dirname "$0")/.."
phase() { echo "== ${SECONDS}s: $*"; }
phase setup
scripts/setup.sh
. scripts/xvfb.sh

# The cases spend most of their time waiting on windows, files, timers and child programs (each
# screen case on an X server of its own), so more of them run at once than there are cores.
# VC_TEST_JOBS overrides.
JOBS=${VC_TEST_JOBS:-$(($(nproc) * 3))}
# Screen cases (a program, its windows and an X server each) take a slot each of the "screen"
# resource: as many at once as there are processors, at least two and at most four (two on two
# processors held; four at once on two beside other work let a wait run out). VC_SCREEN_JOBS
# overrides.
SCREENS=${VC_SCREEN_JOBS:-$(nproc)}
[ "$SCREENS" -ge 2 ] || SCREENS=2
[ -n "${VC_SCREEN_JOBS:-}" ] || [ "$SCREENS" -le 4 ] || SCREENS=4

# Each case runs once. The sanitizer tree builds and runs the programs of these labels: the
# windowless suites, and the window layer and framework, where object lifetimes are decided. The
# plain tree builds and runs the rest: the skin, the skinned controls, the program's windows and
# the end-to-end programs, whose cases draw and wait on the screen and under the sanitizers take
# four to five times their processor time and their screen slots (the real program's
# conversions, more). The programs that measure the allocator, which the sanitizers replace, run
# in the plain tree too (ALLOCATOR in vc_add_test).
# UBSan's findings (vptr, alignment, bounds and the rest) stop the program that has them.
SANITIZED='rtl;gdi;media;shell;foundation;engine;network;fuzz;win;vcl'

# Work that runs beside other work, its output shown once it is waited for. A build beside runs
# at the lowest priority: it takes only what the plain build and the tests leave.
# ctest starts the longest cases first once it knows their times; a fresh tree knows none, and a
# long case started last holds the run up alone at its end. tests/costs holds the times of a cold
# run on two processors (a case it does not name starts after them, as ctest would start it).
seed_costs() {
  mkdir -p "$1/Testing/Temporary"
  [ -e "$1/Testing/Temporary/CTestCostData.txt" ] || cp "tests/costs/$2.txt" "$1/Testing/Temporary/CTestCostData.txt"
}

logs=$(mktemp -d)
declare -A beside=()
screens="$logs/screens.json"
printf '{"version":{"major":1,"minor":0},"local":[{"screen":[{"id":"0","slots":%d}]}]}\n' "$SCREENS" >"$screens"
trap 'for g in "${beside[@]}"; do kill -- "-$g" 2>/dev/null || true; done
      kill "${VC_XVFB_PID:-}" 2>/dev/null || true; rm -rf "$logs"' EXIT
run_beside() {
  local name=$1 niceness=$2
  shift 2
  # A session of its own (to be stopped as a whole) is also a scheduling group of its own where
  # the kernel groups by session: the group takes the niceness too, or a build "beside" would
  # take half the processors from what it is beside.
  setsid -w sh -c 'echo "$0" >/proc/self/autogroup 2>/dev/null; exec nice -n "$0" "$@"' \
    "$niceness" "$@" >"$logs/$name" 2>&1 &
  beside[$name]=$!
}
finish() {
  local name=$1 rc=0
  wait "${beside[$name]}" || rc=$?
  unset "beside[$name]"
  cat "$logs/$name"
  phase "$name ended"
  if [ "$rc" -ne 0 ]; then echo "$name: failed ($rc)"; exit 1; fi
}

# Unoptimised, with line tables only: the sanitizers' checks are compiled into every access, and
# optimising them costs a third more compiling, the tree's largest cost, while its suites spend
# their time in the media libraries and waiting, not in our code; the reports keep their files
# and lines. The end-to-end programs are built and run in the plain tree only. It starts with the
# plain build, which leaves processors idle while it links and configures.
phase "sanitizer build starts beside"
# It builds only its test programs and what they load (vc_tests): not the program, its windows
# and the libraries only they use.
run_beside sanitizer_build 19 scripts/build.sh build-asan -DVC_SANITIZE=ON -DVC_TESTS=ON \
  -DVC_TEST_LABELS="$SANITIZED" -DVC_TEST_E2E=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
  -- --target vc_tests

# Tests are turned on whatever an earlier configure (scripts/run.sh turns them off) left in the cache.
# Each pass builds only what it runs: the benchmarks are built on their own (README).
# The libraries keep their optimisation; their debug information is line tables only (-g1): less
# to compile and a third of the objects to link, and a stack (a hang report, a debugger) still
# names every function, file and line.
phase "plain build"
scripts/build.sh build -DVC_TESTS=ON -DVC_TEST_LABELS= -DVC_TEST_E2E_ONLY_LABELS="$SANITIZED" -DVC_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

# The plain tests run while the sanitizer tree finishes; its tests join them as soon as it is
# built, rather than waiting behind them.
phase "plain tests start"
seed_costs build plain
run_beside plain_tests 0 ctest --test-dir build --output-on-failure --no-tests=error -j"$JOBS" --timeout 900 \
  --resource-spec-file "$screens"

finish sanitizer_build
phase "sanitizer tests"
seed_costs build-asan sanitizer
sanitized_rc=0
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$JOBS" --timeout 1800 \
  --resource-spec-file "$screens" \
  -L "^(${SANITIZED//;/|})$" || sanitized_rc=$?
phase "sanitizer tests ended"
finish plain_tests
if [ "$sanitized_rc" -ne 0 ]; then echo "sanitizer tests: failed ($sanitized_rc)"; exit 1; fi
phase done
