#!/usr/bin/env bash
# Decode speed of the Windows launcher's LZH decoder under Wine, as the launcher is compiled
# (i686, -Os, link-time optimisation, no exceptions), with the hot files (the decoder and the
# model) once at -Os and once at -O2, in paired, alternating rounds.
#
#   bench/win32_decode_speed.sh QUARNEL(Linux) INPUT [PAIRS]
#
# INPUT is compressed with `QUARNEL compress -m lzh`; each program decodes the stream 5 x 8 times
# per run and prints the median CPU time of a decode; the script prints every pair and the medians.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
quarnel=$(realpath "$1")
input=$(realpath "$2")
pairs=${3:-5}
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -w 2>/dev/null; rm -rf "$work"' EXIT
cxx=i686-w64-mingw32-g++-win32
flags=(-std=c++20 -Os -ffunction-sections -fdata-sections -flto -fno-exceptions -fno-rtti
       -fno-asynchronous-unwind-tables -I"$here")
sources=(codecs/frame.cpp codecs/rle.cpp platform/stream.cpp platform/fault.cpp
         platform/win32/process.cpp)
hot=(codecs/lzh_decoder.cpp codecs/lzh_model.cpp)
for variant in Os O2; do
  objs=()
  for s in "${sources[@]}" "${hot[@]}" bench/win32_decode_speed.cpp; do
    extra=()
    [[ $variant == O2 && " ${hot[*]} " == *" $s "* ]] && extra=(-O2)
    o="$work/$variant-$(basename "$s" .cpp).o"
    $cxx "${flags[@]}" "${extra[@]}" -c "$here/$s" -o "$o"
    objs+=("$o")
  done
  $cxx -static -Os -flto -fno-exceptions -fno-rtti -Wl,--gc-sections -s "${objs[@]}" \
    -o "$work/decode-$variant.exe"
done
"$quarnel" compress -m lzh "$input" "$work/stream.lzh"
size=$(stat -c %s "$input")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
for i in $(seq 1 "$pairs"); do
  for variant in Os O2; do
    printf '%s %s\n' "$variant" "$(wine "$work/decode-$variant.exe" "$work/stream.lzh" "$size" 5)"
  done
done | tee "$work/runs.txt"
for variant in Os O2; do
  grep "^$variant " "$work/runs.txt" | sed 's/.*median \([0-9.]*\) s.*/\1/' | sort -n |
    awk -v v="$variant" -v n="$size" '{t[NR] = $1} END {m = t[int((NR + 1) / 2)];
      printf "%s: median %.3f s per decode, %.1f MB/s\n", v, m, n / m / 1e6}'
done
