#!/usr/bin/env bash
# Installs what is needed, builds Hourvane, its icon reader and its updater
# beside it and the updater's command-file tool, and starts Hourvane.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_BUILD_TESTS=OFF >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the build (cmake reads it itself).
parallel=()
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || parallel=(--parallel "$(nproc)")
cmake --build build "${parallel[@]}" --target Hourvane hv_icon_reader VantaUpdater_ENG vanta_cmdfile
exec ./build/tracker/Hourvane
