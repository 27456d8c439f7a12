#!/usr/bin/env bash
# Installs what is needed, builds Hourvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_BUILD_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target Hourvane
exec ./build/tracker/Hourvane
