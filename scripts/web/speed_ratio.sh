#!/usr/bin/env bash
# The same headless play natively and as WebAssembly under node: a level's committed winning taps
# (tests/e2e/data/solutions.json) played by `kickback headless` and by the node runner, each the
# best of several runs. Prints the run loop's time (the runner's "Ran ... in" line: the frames
# alone) and the whole process's, and their ratios web / native. Node runs twice: as it starts
# by default (V8 runs the WebAssembly through its quick baseline compiler first and optimises
# what gets hot while it plays) and with every function optimised before the first frame
# (--no-liftoff --no-wasm-lazy-compilation: a longer start-up, then the optimised code's speed).
#   scripts/web/speed_ratio.sh [--level 5] [--runs 5] [--ci] [--node-runner FILE]
# Needs build/release/app/kickback and build/web-release/kickback_node.js (scripts/web.sh
# --build-only; with --ci, build/web-ci from scripts/web.sh --build-only --ci).
set -euo pipefail
cd "$(dirname "$0")/../.."

level=5
runs=5
kind=release
node_runner=""
while [ $# -gt 0 ]; do
  case "$1" in
    --level) level="${2:?--level needs a number}"; shift 2 ;;
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    --ci) kind=ci; shift ;;
    --node-runner) node_runner="${2:?--node-runner needs a file}"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
# The best run loop and the best whole process of `runs` runs.
best() {
  local name=$1 loop="" whole="" l w
  shift
  for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/data" && mkdir -p "$work/data"
    sqlite3 "$work/data/prefs.sqlite" \
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); INSERT INTO prefs VALUES('UserLevel', $saved);"
    read -r l w < <(timed_run "$@" headless --frames "$frames" --seed "$seed" --data-dir "$work/data" \
        --taps "$taps" --report "$work/report.json")
    grep -q '"multiplier": *[1-9]' "$work/report.json" || { echo "speed_ratio.sh: $name did not win level $level" >&2; exit 1; }
    if [ -z "$loop" ] || awk -v a="$l" -v b="$loop" 'BEGIN { exit !(a < b) }'; then loop=$l; fi
    if [ -z "$whole" ] || awk -v a="$w" -v b="$whole" 'BEGIN { exit !(a < b) }'; then whole=$w; fi
  done
  echo "$loop $whole"
}
read -r native_loop native_whole < <(best desktop "$native")
read -r node_loop node_whole < <(best node node "$node_runner")
read -r eager_loop eager_whole < <(best node node --no-liftoff --no-wasm-lazy-compilation "$node_runner")
echo "level $level, $frames frames, best of $runs runs each:"
awk -v nl="$native_loop" -v nw="$native_whole" 'BEGIN {
  printf "  %-40s run loop %7.3f s, whole process %7.3f s\n", "desktop", nl, nw }'
for row in "node|$node_loop|$node_whole" "node, optimised before the first frame|$eager_loop|$eager_whole"; do
  IFS='|' read -r name l w <<<"$row"
  awk -v name="$name" -v l="$l" -v w="$w" -v nl="$native_loop" -v nw="$native_whole" 'BEGIN {
    printf "  %-40s run loop %7.3f s (%.2f x desktop), whole process %7.3f s (%.2f x)\n", name, l, l / nl, w, w / nw }'
done
