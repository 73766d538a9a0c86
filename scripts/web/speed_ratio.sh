#!/usr/bin/env bash
# The same headless play natively and as WebAssembly under node: a level's committed winning taps
# (tests/e2e/data/solutions.json) played by `kickback headless` and by the node runner, several
# runs each, taken in turns so that a busy machine weighs on all alike. Prints the best and the
# median of the run loop's time (the runner's "Ran ... in" line: the frames alone) and of the
# whole process's, and their ratios web / native. Node runs three ways: as the runner ships
# (web/node_start.js sets how V8 compiles it), with V8's own default (each function compiled
# by the baseline compiler at its first call, hot ones optimised later) and with every function
# optimised before the first frame (a longer start-up, then the optimised code's speed).
#   scripts/web/speed_ratio.sh [--level 5] [--runs 7] [--ci] [--node-runner FILE]
# Needs build/release/app/kickback and build/web-release/kickback_node.js (scripts/web.sh
# --build-only; with --ci, build/web-ci from scripts/web.sh --build-only --ci).
set -euo pipefail
cd "$(dirname "$0")/../.."

level=5
runs=7
kind=release
node_runner=""
while [ $# -gt 0 ]; do
  case "$1" in
    --level) level="${2:?--level needs a number}"; shift 2 ;;
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    --ci) kind=ci; shift ;;
    --node-runner) node_runner="${2:?--node-runner needs a file}"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "speed_ratio.sh: unknown option $1 (see --help)" >&2; exit 64 ;;
  esac
done
for n in "$level" "$runs"; do
  case "$n" in '' | *[!0-9]*) echo "speed_ratio.sh: expected a whole number, not '$n'" >&2; exit 64 ;; esac
done
native=build/release/app/kickback
node_runner="${node_runner:-build/web-$kind/kickback_node.js}"
for needed in "$native" "$node_runner"; do
  [ -f "$needed" ] || { echo "speed_ratio.sh: $needed is missing (see --help for how to build it)" >&2; exit 2; }
done

# The solution as the runner's options: seed, frames, the saved level it starts from and the taps.
read -r seed frames saved taps < <(python3 - "$level" <<'PY'
import json, sys
wanted = int(sys.argv[1])
found = [l for l in json.load(open('tests/e2e/data/solutions.json'))['levels'] if int(l['level']) == wanted]
if not found:
    sys.exit(f"speed_ratio.sh: no committed solution for level {wanted}")
replay = found[0]['replay']
taps, down = [], {}
for e in replay['input']:
    if e['event'] == 'down':
        down[e['finger']] = e
    elif e['event'] == 'up' and e['finger'] in down:
        d = down.pop(e['finger'])
        span = str(d['frame']) if e['frame'] == d['frame'] + 1 else f"{d['frame']}-{e['frame'] - 1}"
        taps.append(f"{span}@{d['x']:g}:{d['y']:g}")
saved = replay.get('launch', {}).get('prefs', {}).get('UserLevel', 1)
print(replay['seed'], replay['frames'], saved, ','.join(taps))
PY
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# "loop whole": seconds of the run loop from "Ran N frames of ...: ... in X s" (or "in X ms"),
# and of the whole process.
timed_run() {
  local started ended line
  started=$(date +%s.%N)
  line=$("$@" | grep -o 'Ran [0-9]* frames.* in [0-9.]* m\{0,1\}s' | tail -n 1)
  ended=$(date +%s.%N)
  echo "$line" | sed 's/.* in \([0-9.]*\) \(m\{0,1\}\)s$/\1 \2/' |
    awk -v whole="$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')" \
      '{ print (($2 == "m") ? $1 / 1000 : $1), whole }'
}
# One run of the level by the program `$2...`, named `$1`: its times appended to $work/$1.
run_once() {
  local name=$1
  shift
  rm -rf "$work/data" && mkdir -p "$work/data"
  sqlite3 "$work/data/prefs.sqlite" \
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); INSERT INTO prefs VALUES('UserLevel', $saved);"
  timed_run "$@" headless --frames "$frames" --seed "$seed" --data-dir "$work/data" \
    --taps "$taps" --report "$work/report.json" >>"$work/$name"
  grep -q '"multiplier": *[1-9]' "$work/report.json" || { echo "speed_ratio.sh: $name did not win level $level" >&2; exit 1; }
}
# "best median" of column $2 (1: run loop, 2: whole process) of the runs named $1.
stats() {
  sort -g -k "$2,$2" "$work/$1" | awk -v c="$2" '{ v[NR] = $c } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m }'
}
for ((i = 0; i < runs; ++i)); do
  run_once desktop "$native"
  run_once node node "$node_runner"
  # Any of these flags on node's command line leaves the runner's own choice aside.
  run_once default node --wasm-lazy-compilation "$node_runner"
  run_once eager node --no-liftoff --no-wasm-lazy-compilation "$node_runner"
done
echo "level $level, $frames frames, $runs runs each (best / median, seconds):"
read -r nlb nlm < <(stats desktop 1)
read -r nwb nwm < <(stats desktop 2)
printf '  %-42s run loop %6.3f / %6.3f              whole process %6.3f / %6.3f\n' desktop "$nlb" "$nlm" "$nwb" "$nwm"
for row in "node|node, as the runner ships" "default|node, V8's default compilation" \
           "eager|node, optimised before the first frame"; do
  IFS='|' read -r name label <<<"$row"
  read -r lb lm < <(stats "$name" 1)
  read -r wb wm < <(stats "$name" 2)
  awk -v label="$label" -v lb="$lb" -v lm="$lm" -v wb="$wb" -v wm="$wm" \
      -v nlb="$nlb" -v nlm="$nlm" -v nwb="$nwb" -v nwm="$nwm" 'BEGIN {
    printf "  %-42s run loop %6.3f / %6.3f (%.2f / %.2f x)  whole process %6.3f / %6.3f (%.2f / %.2f x)\n",
           label, lb, lm, lb / nlb, lm / nlm, wb, wm, wb / nwb, wm / nwm }'
done
