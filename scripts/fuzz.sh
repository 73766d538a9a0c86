#!/usr/bin/env bash
# Fuzzes the authored-data loader and the replay reader for a while (default 60 s in all, two
# thirds of it on the loader) under ASan + UBSan.
#   scripts/fuzz.sh            the smoke run the test command makes
#   scripts/fuzz.sh 3600 4     an hour on 4 processes
# The corpora grow in build/fuzz/corpus/{loader,replay}, seeded from the shipped assets and
# fuzz/seeds/replay; a finding is written to build/fuzz/findings/ and ends the run with a
# non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
workers="${2:-1}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
top=$(pwd)
findings=$top/build/fuzz/findings
mkdir -p "$findings"
parallel=()
# Several processes share a corpus; each writes its log to build/fuzz/findings/fuzz-<n>.log.
[ "$workers" -gt 1 ] && parallel=(-jobs="$workers" -workers="$workers")
cd "$findings"

# fuzz <target> <seconds> <seed folders...>
fuzz() {
  local target=$1 time=$2
  shift 2
  local corpus=$top/build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== fuzzing the $target for ${time} s on ${workers} process(es) =="
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    "$top/build/fuzz/fuzz/fuzz_$target" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 "${parallel[@]}" "$corpus" "$@"
}

fuzz loader $((seconds * 2 / 3)) -dict="$top/fuzz/loader.dict" "$top/assets/scenes" "$top/assets/templates/blocks" \
  "$top/assets/data" "$top/assets/settings"
fuzz replay $((seconds - seconds * 2 / 3)) "$top/fuzz/seeds/replay"
