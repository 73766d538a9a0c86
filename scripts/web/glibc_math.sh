#!/usr/bin/env bash
# The desktop's maths for the browser build: glibc's float routines that the game and Bullet
# call (sinf, cosf, sincosf, tanf, asinf, acosf, atanf, atan2f and expf) compiled to WebAssembly
# from Debian's source of the glibc the machine runs, so that the node runner and the page get
# the desktop's bits where emscripten's musl gives others. On x86-64 glibc picks builds of sinf,
# cosf, sincosf and expf with fused multiply-adds at run time;
# web/glibc_math/fused_multiply_add.patch gives those files their results (see it). Writes
# DEPS/lib/libglibc_math.a with glibc's licence beside it, and keeps the few sources it needs in
# DEPS/src/glibc-math-VERSION.
#   scripts/web/glibc_math.sh DEPS
set -euo pipefail
cd "$(dirname "$0")/../.."
deps=${1:?glibc_math.sh: into which folder (build/web-deps)?}
shim="$PWD/web/glibc_math"

version=$(dpkg-query -W -f='${Version}' libc6)
kept="$deps/src/glibc-math-$version"
files=(sysdeps/ieee754/flt-32/{s_sinf.c,s_cosf.c,s_sincosf.c,s_sincosf.h,s_tanf.c,k_tanf.c,e_asinf.c,e_acosf.c}
       sysdeps/ieee754/flt-32/{s_atanf.c,e_atan2f.c,e_expf.c,e_exp2f_data.c,math_errf.c,math_config.h}
       sysdeps/x86/fpu/{s_sincosf_data.c,sincosf_poly.h} COPYING.LIB LICENSES)

if [ "$(cat "$kept/.complete" 2>/dev/null)" != "${files[*]}" ]; then
  # The whole source unpacks with Debian's patches applied (a few seconds, 300 MB); only the
  # routines above are kept, as Debian has them.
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
  echo "${files[*]}" >"$kept/.complete"
fi

out="$deps/build/glibc-math"
src="$out/src"
rm -rf "$out"
mkdir -p "$out" "$deps/lib"
cp -r "$kept" "$src"
(cd "$src" && patch -s -p1 <"$shim/fused_multiply_add.patch")

# No contraction of our own: every fused multiply-add is the patch's, the rest is rounded as the
# desktop's SSE2 build rounds it.
# e_expf.c's own public names are glibc's versioned symbols: it is built as kb_glibc_expf.
flags=(-O2 -std=gnu11 -ffp-contract=off -fno-builtin -Wall -Werror -Wno-unused -D__expf=kb_glibc_expf
       -include "$shim/include/glibc_shim.h" -I"$shim/include" -I"$src/sysdeps/x86/fpu"
       -I"$src/sysdeps/ieee754/flt-32" -I"$src")
pids=()
for source in "$src"/sysdeps/ieee754/flt-32/*.c "$src"/sysdeps/x86/fpu/*.c "$shim/wrappers.c"; do
  # The files that x86-64 glibc also builds with -mfma and picks at run time.
  case "$(basename "$source")" in s_sinf.c | s_cosf.c | s_sincosf.c | e_expf.c) fused=1 ;; *) fused=0 ;; esac
  emcc "${flags[@]}" -DKB_FUSED_AS_X86_FMA=$fused -c "$source" -o "$out/$(basename "$source" .c).o" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
rm -f "$deps/lib/libglibc_math.a"
emar rcs "$deps/lib/libglibc_math.a" "$out"/*.o
# The licence goes with the page (cmake/web_libm.cmake copies it there).
rm -rf "$deps/lib/glibc_math_licenses"
mkdir -p "$deps/lib/glibc_math_licenses"
cp "$kept/COPYING.LIB" "$kept/LICENSES" "$deps/lib/glibc_math_licenses/"
echo "web deps: glibc $version maths from $kept"
