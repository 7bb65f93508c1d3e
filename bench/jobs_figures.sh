#!/usr/bin/env bash
# Scaling of quarnel's -j: pack, test and extract of a many-file tree and compress of one 16 MB
# file, at 1, 2 and all threads (the cores of the CPU affinity). Runs come in rounds, each
# round running every thread count once in turn, so that a busy moment of the machine falls on
# all of them alike; the figures are the medians of the wall times over the rounds and the
# speed-up of each count against -j 1. Also the peak RSS (/usr/bin/time -v) of pack -j 2 of the
# tree. Every archive is compared with the one of -j 1, every extracted tree with the packed one.
#
#   bench/jobs_figures.sh QUARNEL [ROUNDS [TREE_MB]]
#
# The tree: the headers below /usr/include, copied in name order until TREE_MB (default 15)
# megabytes; the 16 MB file: those headers concatenated.
set -euo pipefail
quarnel=$(realpath "$1")
rounds=${2:-5}
tree_mb=${3:-15}
all=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/tree"
limit=$((tree_mb * 1000000))
total=0
n=0
while IFS= read -r f; do
  [ -r "$f" ] || continue
  size=$(stat -c %s "$f")
  n=$((n + 1))
  cp "$f" "$work/tree/$n.h"
  total=$((total + size))
  [ "$total" -lt "$limit" ] || break
done < <(find /usr/include -type f -name '*.h' 2>/dev/null | LC_ALL=C sort)
find /usr/include -type f -name '*.h' 2>/dev/null | LC_ALL=C sort | xargs cat 2>/dev/null |
  head -c 16000000 >"$work/one.bin" || true
echo "tree: $n files, $total bytes; one file: $(stat -c %s "$work/one.bin") bytes; cores: $all"

counts="1 2"
[ "$all" -gt 2 ] && counts="$counts $all"

# wall SECONDS-FILE COMMAND...: runs the command, appends its wall time. The files written
# before are flushed first: their writeback would otherwise take a core in the middle of the
# next run (the extracted tree is 15 MB), and a run on every core would pay for it most.
wall() {
  local out=$1
  shift
  local t0 t1
  sync
  t0=$(date +%s.%N)
  "$@" >"$work/stdout"
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}' >>"$out"
}

"$quarnel" pack -q -j 1 -o "$work/ref.zolt" -C "$work/tree" .
for r in $(seq 1 "$rounds"); do
  for j in $counts; do
    wall "$work/pack.$j" "$quarnel" pack -q -j "$j" -o "$work/p.zolt" -C "$work/tree" .
    cmp -s "$work/p.zolt" "$work/ref.zolt" || { echo "pack -j $j: the archive differs"; exit 1; }
    wall "$work/test.$j" "$quarnel" test -q -j "$j" "$work/ref.zolt"
    rm -rf "$work/out"
    wall "$work/extract.$j" "$quarnel" extract -q -j "$j" -C "$work/out" "$work/ref.zolt"
    diff -r -q "$work/tree" "$work/out" >/dev/null || { echo "extract -j $j: the tree differs"; exit 1; }
    wall "$work/compress.$j" "$quarnel" compress -m lzh -j "$j" "$work/one.bin" "$work/one.lzh"
  done
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
for what in pack test extract compress; do
  base=$(median "$work/$what.1")
  for j in $counts; do
    m=$(median "$work/$what.$j")
    printf '%-8s -j %-3s median %6.2f s  speed-up %.2fx  (%d rounds)\n' "$what" "$j" "$m" \
      "$(awk -v a="$base" -v b="$m" 'BEGIN {print a / b}')" "$rounds"
  done
done
/usr/bin/time -v "$quarnel" pack -q -j 2 -o "$work/p.zolt" -C "$work/tree" . 2>&1 >"$work/stdout" |
  sed -n 's/^\tMaximum resident set size (kbytes): /pack -j 2 peak RSS (KB): /p'
