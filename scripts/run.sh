#!/usr/bin/env bash
# Installs what is needed, builds Hourvane and its updater beside it, and starts Hourvane.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_BUILD_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target Hourvane VantaUpdater_ENG
exec ./build/tracker/Hourvane
