#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a short bounded time from its corpus.
# Without clang it says so and ends. FUZZ_SECONDS sets the time per target (default 6),
# FUZZ_JOBS the build's parallel jobs. --build: build only.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzzing skipped"
  exit 0
fi
SECONDS_EACH="${FUZZ_SECONDS:-6}"
BUILD=build-fuzz
# As scripts/build.sh: paths relative to the checkout, so a fresh clone reuses what ccache holds.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# -O1 with line tables only, as the sanitizer test tree: quicker to build, and the reports keep
# their files and lines.
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVC_FUZZ=ON -DVC_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build "$BUILD" -j"${FUZZ_JOBS:-$(nproc)}" --target vc_fuzz_all
if [ "${1:-}" = --build ]; then exit 0; fi

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ARTIFACTS="$BUILD/fuzz-artifacts"
mkdir -p "$ARTIFACTS"
# Each target runs on one core for its time, as many at once as there are cores; a target that
# fails leaves a mark beside its log.
fuzz_one() {
  local program="$1" name="${1##*/fuzz_}" work
  work="$(mktemp -d)"
  # New inputs go to a scratch folder; the checked-in corpus is only read.
  if ! "$program" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$ARTIFACTS/$name-" "$work" "fuzz/corpus/$name" \
      >"$ARTIFACTS/$name.log" 2>&1; then
    touch "$ARTIFACTS/$name.failed"
  fi
  rm -rf "$work"
}
rm -f "$ARTIFACTS"/*.failed
for program in "$BUILD"/fuzz/fuzz_*; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  echo "fuzz: ${program##*/fuzz_} for ${SECONDS_EACH}s"
  fuzz_one "$program" &
done
wait
failed=()
for program in "$BUILD"/fuzz/fuzz_*; do
  name="${program##*/fuzz_}"
  if [ -e "$ARTIFACTS/$name.failed" ]; then
    failed+=("$name")
    tail -n 40 "$ARTIFACTS/$name.log"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failures in ${failed[*]}; the inputs are in $ARTIFACTS (add them to fuzz/corpus/<target>/ once mended)"
  exit 1
fi
echo "fuzz: every target ran clean"
