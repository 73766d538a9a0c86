#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite in stages, then prints one summary:
#   style      clang-format's check of every C++ file
#   release    the release build and its tests
#   sanitizer  the ASan + UBSan build and its tests
#   fuzz       a one-minute fuzzing run of the loader and the replay reader (their own clang build)
#   web        the browser build and its test in headless Chromium (scripts/web.sh --test --ci)
# Every stage runs even when one before it failed; the exit code is 0 only when all passed.
#
# Adding a stage: write a function that runs it and returns non-zero on failure, and add
# `run_stage <name> <function>` below. A stage that knows its own counts writes
# "<passed> <failed> <skipped>" to "$stage_counts" (and any notes, one a line, to "$stage_notes");
# otherwise it counts as one check, passed or failed by its exit code.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=$(nproc)
summary_dir=build/test-summary
rm -rf "$summary_dir"
mkdir -p "$summary_dir"

stages=()

# run_stage <name> <function> [arguments...]
run_stage() {
  local name=$1
  shift
  stages+=("$name")
  echo "== $name =="
  stage_counts=$summary_dir/$name.counts
  stage_notes=$summary_dir/$name.notes
  : >"$stage_notes"
  local started=$SECONDS status=pass
  "$@" || status=fail
  [ -s "$stage_counts" ] || echo "0 0 0" >"$stage_counts"
  local passed failed skipped
  read -r passed failed skipped <"$stage_counts"
  if [ "$status" = pass ] && [ $((passed + failed + skipped)) -eq 0 ]; then
    passed=1
  elif [ "$status" = fail ] && [ "$failed" -eq 0 ]; then
    # It failed outside any test it counts (a build that broke, a tool that could not run).
    failed=1
    echo "failed before or outside its tests: see its output above" >>"$stage_notes"
  fi
  echo "$passed $failed $skipped" >"$stage_counts"
  echo "$status $((SECONDS - started))" >"$summary_dir/$name.result"
}

# Counts from ctest's JUnit file: "<passed> <failed> <skipped>", and why tests were skipped.
count_ctest() {
  local junit=$1
  [ -f "$junit" ] || return 0
  local total failed skipped
  total=$(sed -nE "s/^[[:space:]]*tests=\"([0-9]+)\".*/\1/p" "$junit" | head -n 1)
  failed=$(sed -nE "s/^[[:space:]]*failures=\"([0-9]+)\".*/\1/p" "$junit" | head -n 1)
  skipped=$(grep -c "<skipped " "$junit")
  echo "$((total - failed - skipped)) $failed $skipped" >"$stage_counts"
  # GoogleTest writes the reason on the line after "Skipped" in the test's output.
  grep -A1 -E ': Skipped$' "$junit" | grep -vE ': Skipped$|^--$' | sed 's/^[[:space:]]*//' |
    sed -e "s/&apos;/'/g; s/&quot;/\"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g" | sort | uniq -c |
    sed -E 's/^ *([0-9]+) (.*)/\1 skipped: \2/' >>"$stage_notes"
}

style() {
  scripts/format.sh --check
}

# ctest_stage <preset>
ctest_stage() {
  local preset=$1 junit=$PWD/build/$1/junit.xml
  rm -f "$junit"
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs" --output-junit "$junit"
  local status=$?
  count_ctest "$junit"
  return $status
}

# libFuzzer's own output (statistics, the dictionary it learnt) goes to a log; a failure shows
# its end, where the finding is.
fuzz() {
  local log=$summary_dir/fuzz.log status
  scripts/fuzz.sh 60 >"$log" 2>&1
  status=$?
  grep -E '^== |^Done [0-9]+ runs' "$log"
  local done
  done=$(grep -cE '^Done [0-9]+ runs' "$log")
  if [ $status -ne 0 ]; then
    tail -n 60 "$log"
    echo "$done 1 0" >"$stage_counts"
  else
    echo "$done 0 0" >"$stage_counts"
  fi
  echo "the whole fuzzing log: $log" >>"$stage_notes"
  return $status
}

# node's test runner closes with "# pass N", "# fail N" and "# skipped N".
web() {
  local log=$summary_dir/web.log status
  scripts/web.sh --test --ci >"$log" 2>&1
  status=$?
  grep -E '^ *(not )?ok [0-9]+ - |^# (pass|fail|skipped) ' "$log"
  local passed failed skipped
  passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$log" | tail -n 1)
  failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$log" | tail -n 1)
  skipped=$(sed -nE 's/^# skipped ([0-9]+)$/\1/p' "$log" | tail -n 1)
  [ $status -ne 0 ] && tail -n 60 "$log"
  echo "${passed:-0} ${failed:-0} ${skipped:-0}" >"$stage_counts"
  echo "the whole log of the browser build and test: $log" >>"$stage_notes"
  return $status
}

run_stage style style
run_stage release ctest_stage release
run_stage sanitizer ctest_stage asan
run_stage fuzz fuzz
run_stage web web

# ---- the summary ----
duration() {
  local s=$1
  if [ "$s" -ge 60 ]; then printf '%dm %02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

echo
echo "== summary =="
printf '%-10s %-6s %7s %7s %8s %9s\n' stage result passed failed skipped time
all_passed=0 all_failed=0 exit_code=0
for name in "${stages[@]}"; do
  read -r status seconds <"$summary_dir/$name.result"
  read -r passed failed skipped <"$summary_dir/$name.counts"
  printf '%-10s %-6s %7d %7d %8d %9s\n' "$name" "$status" "$passed" "$failed" "$skipped" "$(duration "$seconds")"
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failed))
  [ "$status" = pass ] || exit_code=1
done
for name in "${stages[@]}"; do
  while read -r note; do echo "$name: $note"; done <"$summary_dir/$name.notes"
done
echo "$all_passed passed, $all_failed failed"
exit $exit_code
