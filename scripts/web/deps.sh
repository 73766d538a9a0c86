#!/usr/bin/env bash
# Builds the libraries the browser build links from their Debian source packages: Bullet, SQLite
# and glibc's trigonometry compiled to WebAssembly, with the header-only libraries beside them, into
# build/web-deps (kept between runs; a library is built again only when its stamp is missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
deps="$PWD/build/web-deps"
mkdir -p "$deps/src" "$deps/include" "$deps/lib"
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)

# Unpacks Debian's source of $1 into build/web-deps/src and prints its folder.
source_of() {
  scripts/debian_source.sh "$1" "$deps/src"
}

build_bullet() {
  [ -f "$deps/lib/libbullet.stamp" ] && return
  local src
  src=$(source_of bullet)/src
  echo "web deps: Bullet from $src"
  local out="$deps/build/bullet"
  mkdir -p "$out"
  local pids=()
  for unit in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    em++ -O2 -fno-math-errno -std=c++17 -w -I"$src" -c "$src/$unit.cpp" -o "$out/$unit.o" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  rm -f "$deps/lib/libbullet.a"
  emar rcs "$deps/lib/libbullet.a" "$out"/*.o
  rm -rf "$deps/include/bullet"
  mkdir -p "$deps/include/bullet"
  (cd "$src" && find . -name '*.h' -exec cp --parents {} "$deps/include/bullet/" \;)
  touch "$deps/lib/libbullet.stamp"
}

build_sqlite() {
  [ -f "$deps/lib/libsqlite3.stamp" ] && return
  local src
  src=$(source_of sqlite3)
  echo "web deps: SQLite from $src"
  local out="$deps/build/sqlite"
  mkdir -p "$out"
  # The amalgamation (one sqlite3.c) is made by the source's own Tcl script.
  (cd "$out" && [ -f sqlite3.c ] || { "$src/configure" -q >/dev/null && make -s sqlite3.c >/dev/null; })
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -w \
    -c "$out/sqlite3.c" -o "$out/sqlite3.o"
  rm -f "$deps/lib/libsqlite3.a"
  emar rcs "$deps/lib/libsqlite3.a" "$out/sqlite3.o"
  cp "$out/sqlite3.h" "$deps/include/"
  touch "$deps/lib/libsqlite3.stamp"
}

# Header-only libraries from the installed Debian packages, and xxHash compiled from its header.
copy_headers() {
  [ -f "$deps/include/headers.stamp" ] && return
  for dir in nlohmann CLI stb; do
    rm -rf "${deps:?}/include/$dir"
    cp -r "/usr/include/$dir" "$deps/include/"
  done
  cp /usr/include/xxhash.h "$deps/include/"
  printf '#define XXH_STATIC_LINKING_ONLY\n#define XXH_IMPLEMENTATION\n#include "xxhash.h"\n' >"$deps/build/xxhash.c"
  emcc -O2 -I"$deps/include" -c "$deps/build/xxhash.c" -o "$deps/build/xxhash.o"
  emar rcs "$deps/lib/libxxhash.a" "$deps/build/xxhash.o"
  touch "$deps/include/headers.stamp"
}

# Built again whenever its script, patch or shims change.
build_glibc_math() {
  local stamp="$deps/lib/libglibc_math.stamp" sum
  sum=$(cat scripts/web/glibc_math.sh web/glibc_math/*.patch web/glibc_math/*.c web/glibc_math/include/*.h | sha256sum)
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ] && return
  scripts/web/glibc_math.sh "$deps"
  echo "$sum" >"$stamp"
}

mkdir -p "$deps/build"
build_bullet &
bullet=$!
build_glibc_math &
glibc_math=$!
build_sqlite
copy_headers
wait "$bullet"
wait "$glibc_math"
echo "web deps: ready in $deps"
