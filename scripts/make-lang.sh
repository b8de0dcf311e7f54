#!/usr/bin/env bash
# Rewrites the "Forms" node of data/Languages/ENU.dat from the program's built-in forms (what
# "videoconverter -MakeLangRes" writes); the rest of the file stays as it is.
# Usage: scripts/make-lang.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"${JOBS:-3}" --target videoconverter langforms
"$dir/tools/langforms" "$dir/bin/videoconverter" data/Languages/ENU.dat
git --no-pager diff --stat -- data/Languages/ENU.dat || true
