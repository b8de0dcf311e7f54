#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh <build-dir> [cmake options...] [-- build options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Paths relative to the checkout, and no build folder in the hash, so a fresh clone or a
# second build tree reuses what ccache already holds.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The test programs' precompiled header: ccache may reuse its objects only when told to trust it.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Options up to "--" configure the tree; what follows goes to the build (e.g. --target <name>).
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  configure+=("$1")
  shift
done
if [ $# -gt 0 ]; then shift; fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "$@"
