#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite in the default and asan presets,
# and the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
for preset in default asan tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    target=()
    [ "$preset" = tsan ] && target=(--target threaded_tests)
    cmake --build --preset "$preset" -j "$jobs" "${target[@]}"
    ctest --preset "$preset" -j "$jobs"
done
