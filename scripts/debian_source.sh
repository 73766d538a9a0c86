#!/usr/bin/env bash
# Unpacks Debian's source package PACKAGE into FOLDER (once: kept between runs) and prints the
# folder it made, e.g. FOLDER/bullet-3.24+dfsg. The source list is the machine's own binary list
# with its type changed, so the sources come from wherever the packages already do. VERSION asks
# for that version of the source (the one an installed package was built from).
#   scripts/debian_source.sh PACKAGE FOLDER [VERSION]
set -euo pipefail
package=${1:?debian_source.sh: which package?}
folder=${2:?debian_source.sh: into which folder?}
version=${3:-}
mkdir -p "$folder"

add_source_list() {
  local list=/etc/apt/sources.list.d/kickback-src.sources
  [ -f "$list" ] && return
  local from=/etc/apt/sources.list.d/debian.sources
  [ -f "$from" ] || { echo "debian_source.sh: $from is missing; cannot add the Debian source list" >&2; exit 1; }
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  sed 's/^Types: deb$/Types: deb-src/' "$from" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -q
}

found=$(find "$folder" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
if [ -z "$found" ]; then
  add_source_list
  (cd "$folder" && apt-get source -q "$package${version:+=$version}" >&2)
  found=$(find "$folder" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
fi
[ -n "$found" ] || { echo "debian_source.sh: no source of $package in $folder" >&2; exit 1; }
echo "$found"
