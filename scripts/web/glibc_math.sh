#!/usr/bin/env bash
# The desktop's trigonometry for the browser build: glibc's float routines that the game and
# Bullet call (sinf, cosf, sincosf, tanf, asinf, acosf, atanf, atan2f) compiled to WebAssembly
# from Debian's source of the glibc the machine runs, so that the node runner and the page get the
# desktop's bits where emscripten's musl gives others. On x86-64 glibc picks a build of sinf, cosf
# and sincosf with fused multiply-adds at run time; web/glibc_math/fused_multiply_add.patch writes
# those out (see it). Writes DEPS/lib/libglibc_math.a and keeps the few sources it needs (with
# glibc's licence) in DEPS/src/glibc-math-VERSION.
#   scripts/web/glibc_math.sh DEPS
set -euo pipefail
cd "$(dirname "$0")/../.."
deps=${1:?glibc_math.sh: into which folder (build/web-deps)?}
shim="$PWD/web/glibc_math"

version=$(dpkg-query -W -f='${Version}' libc6)
kept="$deps/src/glibc-math-$version"
files=(sysdeps/ieee754/flt-32/{s_sinf.c,s_cosf.c,s_sincosf.c,s_sincosf.h,s_tanf.c,k_tanf.c,e_asinf.c,e_acosf.c}
       sysdeps/ieee754/flt-32/{s_atanf.c,e_atan2f.c,math_errf.c,math_config.h}
       sysdeps/x86/fpu/{s_sincosf_data.c,sincosf_poly.h} COPYING.LIB LICENSES)

if [ ! -f "$kept/.patched" ]; then
  # The whole source unpacks with Debian's patches applied (a few seconds, 300 MB); only the
  # routines above are kept.
  unpack=$(mktemp -d "$deps/src/glibc-unpack.XXXXXX")
  trap 'rm -rf "$unpack"' EXIT
  if ! tree=$(scripts/debian_source.sh glibc "$unpack" "$version"); then
    echo "glibc_math.sh: no source of glibc $version (the installed libc6); taking the newest one" >&2
    tree=$(scripts/debian_source.sh glibc "$unpack")
  fi
  rm -rf "$kept"
  mkdir -p "$kept"
  (cd "$tree" && cp --parents "${files[@]}" "$kept/")
  rm -rf "$unpack"
  (cd "$kept" && patch -s -p1 <"$shim/fused_multiply_add.patch")
  touch "$kept/.patched"
fi

out="$deps/build/glibc-math"
rm -rf "$out"
mkdir -p "$out" "$deps/lib"
# No contraction of our own: every fused multiply-add is the patch's, the rest is rounded as the
# desktop's SSE2 build rounds it.
flags=(-O2 -std=gnu11 -ffp-contract=off -fno-builtin -Wall -Werror -Wno-unused -include "$shim/include/glibc_shim.h"
       -I"$shim/include" -I"$kept/sysdeps/x86/fpu" -I"$kept/sysdeps/ieee754/flt-32" -I"$kept")
pids=()
for source in "$kept"/sysdeps/ieee754/flt-32/*.c "$kept"/sysdeps/x86/fpu/*.c "$shim/wrappers.c"; do
  emcc "${flags[@]}" -c "$source" -o "$out/$(basename "$source" .c).o" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
rm -f "$deps/lib/libglibc_math.a"
emar rcs "$deps/lib/libglibc_math.a" "$out"/*.o
echo "web deps: glibc $version maths from $kept"
