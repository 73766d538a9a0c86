#!/usr/bin/env bash
# Fuzzes the authored-data loader for a while (default 60 s) under ASan + UBSan.
#   scripts/fuzz.sh            the smoke run the test command makes
#   scripts/fuzz.sh 3600 4     an hour on 4 processes
# The corpus grows in build/fuzz/corpus/loader, seeded from the shipped assets; a finding is
# written to build/fuzz/findings/ and ends the run with a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
workers="${2:-1}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
top=$(pwd)
corpus=$top/build/fuzz/corpus/loader
findings=$top/build/fuzz/findings
mkdir -p "$corpus" "$findings"
parallel=()
# Several processes share the corpus; each writes its log to build/fuzz/findings/fuzz-<n>.log.
[ "$workers" -gt 1 ] && parallel=(-jobs="$workers" -workers="$workers")
cd "$findings"
echo "== fuzzing the loader for ${seconds} s on ${workers} process(es) =="
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  "$top/build/fuzz/fuzz/fuzz_loader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$top/fuzz/loader.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
  "${parallel[@]}" \
  "$corpus" "$top/assets/scenes" "$top/assets/templates/blocks" "$top/assets/data" "$top/assets/settings"
