#!/usr/bin/env bash
# Sets a fresh Debian machine up, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DVC_TESTS=OFF
exec build/bin/videoconverter "$@"
