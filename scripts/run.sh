#!/usr/bin/env bash
# Sets up, builds and starts the game. Arguments go to the game, e.g. --frames 600 --seed 7.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/app/kickback headless "$@"
