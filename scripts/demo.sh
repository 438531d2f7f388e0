#!/usr/bin/env bash
# Installs what is missing, builds, and runs apphost on the sample application's demo scenario.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target apphost >&2
updates=$(mktemp -d)
trap 'rm -rf "$updates"' EXIT
build/default/apphost --updates "$updates" --update-source examples/app/update-source "$@"
