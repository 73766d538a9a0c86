#!/usr/bin/env bash
# The page's download size gzip-compressed and the time from navigation to its first drawn frame
# in headless Chromium on a phone's screen (tests/web/page_figures.mjs), for the page in
# build/web as scripts/web.sh built it last (--build-only for the fully optimised one).
#   scripts/web/page_figures.sh [--loads 7]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build/web/index.html ] || { echo "page_figures.sh: build/web is missing (scripts/web.sh --build-only builds it)" >&2; exit 2; }
[ -d tests/web/node_modules ] || (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
exec node tests/web/page_figures.mjs "$@"
