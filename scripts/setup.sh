#!/usr/bin/env bash
# Installs the Debian packages Kickback builds against and unpacks the Debian sources it builds
# itself (into build/sources). Safe to run again.
# The packages are listed in scripts/packages.d/*.list (one group per file, '#' starts a comment).
set -euo pipefail
cd "$(dirname "$0")"

packages=()
for list in packages.d/*.list; do
  while read -r line; do
    line="${line%%#*}"
    for p in $line; do packages+=("$p"); done
  done <"$list"
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Bullet's own source, which the optimised builds compile into the game (see CMakeLists.txt).
./debian_source.sh bullet ../build/sources >/dev/null
