#!/usr/bin/env bash
# Sets up, builds and starts the game: the window, or the headless demo where there is no display.
# A command goes to the game as it is (run.sh screenshot --out shot.png --frames 120); bare
# options go to the headless runner, e.g. --frames 600 --seed 7.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
# Only the game itself: the tests and benchmarks are built by scripts/test.sh and bench/run.
cmake --build --preset release -j "$(nproc)" --target kickback
if [ $# -gt 0 ] && [ "${1#-}" != "$1" ] && [ "$1" != "--help" ]; then
  exec build/release/app/kickback headless "$@"
fi
exec build/release/app/kickback "$@"
