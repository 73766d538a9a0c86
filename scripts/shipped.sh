#!/usr/bin/env bash
# Builds the game as it ships, in build/bench (the bench preset: release, link-time optimisation,
# and the code laid out for how the game plays):
#   1. the train preset (build/train) builds the same game counting its branches and calls;
#   2. it plays every level's committed winning taps once (bench_level_speed replays them), which
#      writes the profile to build/profile;
#   3. the bench preset builds the game and the benchmarks from that profile.
# The profile changes only how the code is laid out, never a result: the shipped game replays the
# committed solutions hash for hash, as the release build does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
quiet_build() {
  local log
  if ! log=$(cmake --build --preset "$1" -j "$jobs" 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
  fi
}

cmake --preset train >/dev/null
quiet_build train
# A fresh profile each time: counts of code since changed would only be set aside.
rm -rf build/profile
if ! training=$(build/train/bench/bench_level_speed 2>&1); then
  printf '%s\n' "$training" >&2
  echo "shipped.sh: the training run failed" >&2
  exit 1
fi

cmake --preset bench >/dev/null
quiet_build bench
echo "shipped.sh: the game is build/bench/app/kickback (trained on every level's winning taps)"
