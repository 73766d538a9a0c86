#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a release build, then the sanitizer build, then
# a one-minute fuzzing run of the loader (its own small clang build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== style =="
scripts/format.sh --check
jobs=$(nproc)
for preset in release asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz =="
scripts/fuzz.sh 60
