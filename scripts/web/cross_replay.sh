#!/usr/bin/env bash
# Replays recorded on the desktop, played by the node build of the headless runner: for each
# committed solution (tests/e2e/data/solutions.json) the frame at which the node build's state
# hash first parts from the desktop's recording, or "none". The desktop binary replays each one
# too (it always must).
#   scripts/web/cross_replay.sh [--levels 1,5,9] [--ci] [--trace] [--libm] [--count N]
#     --levels   which levels (default: all the solutions)
#     --ci       the node runner of the quicker CI build (build/web-ci) instead of build/web-release
#     --trace    for each level that parts: both builds trace the state up to that frame
#                (replay --trace) and the first object and value that differ are shown
#     --libm     also compare the C libraries' maths functions over the same arguments
#                (scripts/web/libm_probe.cpp built with g++ and em++): the desktop's glibc with
#                the browser build's (glibc's routines ahead of musl), with musl alone, and with
#                itself when it may not choose its FMA builds; over sampled arguments and over
#                every distinct one the desktop's replays of these levels pass (caught with
#                scripts/web/libm_args.c loaded into the desktop game)
#     --count    with --libm: arguments per function (default 200000)
# Needs build/release/app/kickback (cmake --preset release && cmake --build --preset release) and
# the node runner (scripts/web.sh --build-only, with --ci for build/web-ci).
set -euo pipefail
cd "$(dirname "$0")/../.."

levels=""
kind=release
trace=0
libm=0
count=200000
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels="${2:?--levels needs a list}"; shift 2 ;;
    --ci) kind=ci; shift ;;
    --trace) trace=1; shift ;;
    --libm) libm=1; shift ;;
    --count) count="${2:?--count needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "cross_replay.sh: unknown option $1 (see --help)" >&2; exit 64 ;;
  esac
done
case "$count" in '' | *[!0-9]*) echo "cross_replay.sh: --count wants a number, not '$count'" >&2; exit 64 ;; esac
case "$levels" in *[!0-9,]*) echo "cross_replay.sh: --levels wants numbers like 1,5,9, not '$levels'" >&2; exit 64 ;; esac

native=build/release/app/kickback
node_runner="build/web-$kind/kickback_node.js"
for needed in "$native" "$node_runner"; do
  [ -f "$needed" ] || { echo "cross_replay.sh: $needed is missing (see --help for how to build it)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One replay file per level, as the solutions hold them.
python3 - "$work" "$levels" <<'PY'
import json, sys
work, wanted = sys.argv[1], {int(n) for n in sys.argv[2].split(',') if n}
for level in json.load(open('tests/e2e/data/solutions.json'))['levels']:
    if not wanted or int(level['level']) in wanted:
        json.dump(level['replay'], open(f"{work}/level{int(level['level']):02d}.json", 'w'))
PY

# The result line of `replay`: "none" when every hash matches, else the frame it parts at.
parted_at() {
  local line
  line=$("$@" 2>&1 | tr '\r' '\n' | grep -o 'Replayed.*' | tail -n 1 || true)
  case "$line" in
    *"every hash matches"*) echo none ;;
    *"parted from the recording at frame "*) echo "$line" | sed 's/.*at frame \([0-9]*\).*/\1/' ;;
    *) echo "error: ${line:-no result}" ;;
  esac
}

printf '%-6s %7s %10s %16s\n' level frames desktop "node parts at"
for file in "$work"/level*.json; do
  level=$(basename "$file" .json | sed 's/level0*//')
  frames=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["frames"])' "$file")
  desktop=$(parted_at "$native" replay "$file")
  node_at=$(parted_at node "$node_runner" replay "$file")
  printf '%-6s %7s %10s %16s\n' "$level" "$frames" "$desktop" "$node_at"
  if [ "$trace" = 1 ] && [ "$node_at" != none ] && [ "${node_at#error}" = "$node_at" ]; then
    "$native" replay "$file" --trace "$work/native.txt" --trace-frames "$node_at" >/dev/null 2>&1 || true
    node "$node_runner" replay "$file" --trace "$work/node.txt" --trace-frames "$node_at" >/dev/null 2>&1 || true
    python3 - "$work/native.txt" "$work/node.txt" <<'PY'
import sys
frame = '?'
with open(sys.argv[1]) as a, open(sys.argv[2]) as b:
    for ours, theirs in zip(a, b):
        if ours.startswith('frame '): frame = ours.split()[1]
        if ours != theirs:
            print(f"         first difference after frame {frame}:\n           desktop {ours.strip()[:160]}\n"
                  f"           node    {theirs.strip()[:160]}")
            break
    else:
        print('         the traces do not differ')
PY
  fi
done

if [ "$libm" = 1 ]; then
  export NODE_PATH=/usr/share/nodejs
  glibc_math=build/web-deps/lib/libglibc_math.a
  [ -f "$glibc_math" ] || { echo "cross_replay.sh: $glibc_math is missing (scripts/web/deps.sh builds it)" >&2; exit 2; }
  g++ -O2 -std=c++20 scripts/web/libm_probe.cpp -o "$work/probe"
  gcc -O2 -shared -fPIC scripts/web/libm_args.c -o "$work/libm_args.so" -ldl
  web_flags=(-O2 -std=c++20 -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1)
  em++ "${web_flags[@]}" scripts/web/libm_probe.cpp -Wl,--whole-archive "$glibc_math" -Wl,--no-whole-archive \
    -o "$work/probe_web.js"
  em++ "${web_flags[@]}" scripts/web/libm_probe.cpp -o "$work/probe_musl.js"
  # Each writes its results and says whether its sincosf gives what its sinf and cosf give.
  echo
  echo "desktop:   $("$work/probe" "$work/desktop.bin" "$count")"
  echo "no FMA:    $(GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$work/probe" "$work/no_fma.bin" "$count")"
  echo "browser:   $(node "$work/probe_web.js" "$work/web.bin" "$count")"
  node "$work/probe_musl.js" "$work/musl.bin" "$count" >/dev/null
  echo "results whose bits differ from the desktop's over the same $count arguments per function:"
  echo "  the browser build:       $("$work/probe" --compare "$work/desktop.bin" "$work/web.bin")"
  echo "  emscripten's musl alone: $("$work/probe" --compare "$work/desktop.bin" "$work/musl.bin")"
  echo "  the desktop without FMA: $("$work/probe" --compare "$work/desktop.bin" "$work/no_fma.bin")"
  echo "(sin and atan2, in double, are not called by the game or Bullet; the browser keeps musl's)"

  for file in "$work"/level*.json; do
    KB_LIBM_ARGS="$work/args_all.txt" LD_PRELOAD="$work/libm_args.so" "$native" replay "$file" >/dev/null 2>&1
  done
  sort -u "$work/args_all.txt" >"$work/args.txt"
  "$work/probe" --given "$work/args.txt" "$work/given_desktop.bin"
  node "$work/probe_web.js" --given "$work/args.txt" "$work/given_web.bin"
  node "$work/probe_musl.js" --given "$work/args.txt" "$work/given_musl.bin"
  echo
  echo "the $(wc -l <"$work/args.txt") distinct arguments the desktop's replays pass:" \
    "$(cut -d' ' -f1 "$work/args.txt" | sort | uniq -c | awk '{printf "%s%s %s", n++ ? ", " : "", $2, $1}')"
  echo "results whose bits differ from the desktop's for those:"
  echo "  the browser build:       $("$work/probe" --compare "$work/given_desktop.bin" "$work/given_web.bin")"
  echo "  emscripten's musl alone: $("$work/probe" --compare "$work/given_desktop.bin" "$work/given_musl.bin")"
fi
