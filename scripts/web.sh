#!/usr/bin/env bash
# The game for a phone's browser: installs what the build needs, builds the libraries from their
# Debian sources (once, into build/web-deps), builds the page into build/web/ (index.html,
# index.js, index.wasm and the assets packed in index.data) and the headless runner for node
# (build/web-<kind>/kickback_node.js), then serves the page on 127.0.0.1.
#   scripts/web.sh [--port N]     build fully optimised and serve (default port 8080)
#   scripts/web.sh --build-only   build, do not serve
#   scripts/web.sh --test         build and run the browser tests (tests/web/*_test.mjs)
#   scripts/web.sh --ci           with --test: the quicker build CI uses
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=1
run_test=0
kind=release
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) serve=0; shift ;;
    --test) run_test=1; serve=0; shift ;;
    --ci) kind=ci; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
case "$port" in '' | *[!0-9]*) echo "web.sh: --port wants a number, not '$port'" >&2; exit 2 ;; esac

scripts/setup.sh
export NODE_PATH=/usr/share/nodejs
scripts/web/deps.sh

# The CI build is optimised less: it links in a fraction of the time and plays the same.
if [ "$kind" = ci ]; then build_type=RelWithDebInfo; flags="-O1 -g0"; else build_type=Release; flags="-O3"; fi
build="build/web-$kind"
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "-DCMAKE_CXX_FLAGS_${build_type^^}=$flags" \
  "-DCMAKE_C_FLAGS_${build_type^^}=$flags" -DKB_BUILD_TESTS=OFF -DKB_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kickback_web kickback_web_page kickback_node

if [ "$run_test" = 1 ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  # One file at a time: each drives its own browser, and the pacing tests want the cores.
  # The cross-build replay plays the committed solutions with this build's node runner.
  export KICKBACK_NODE_RUNNER="$PWD/$build/kickback_node.js"
  exec node --test --test-concurrency=1 tests/web/*_test.mjs
fi
[ "$serve" = 1 ] && exec python3 scripts/web/serve.py --port "$port"
echo "Built build/web/ and $build/kickback_node.js"
