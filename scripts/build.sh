#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Paths relative to the checkout, and no build folder in the hash, so a fresh clone or a
# second build tree reuses what ccache already holds.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The test programs' precompiled header: ccache may reuse its objects only when told to trust it.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
