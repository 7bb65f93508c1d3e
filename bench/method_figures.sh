#!/usr/bin/env bash
# The method per entry: a payload of text beside incompressible files (random bytes from a fixed
# seed and gzip files of them, as installer payloads carry cabinets, images and zip files),
# packed with LZH for every entry (-m lzh) and with pack's own choice (LZH, or RLE where LZH
# does not make an entry smaller). Prints the archive sizes, then the medians of alternating
# rounds of quarnel test and extract of both archives: wall time and CPU time (user + system;
# on a busy machine the CPU time says more about the work than the wall time does).
#
#   bench/method_figures.sh QUARNEL [ROUNDS [MB]]
#
# MB (default 24): the payload's size, a third text and two thirds incompressible.
set -euo pipefail
quarnel=$(realpath "$1")
rounds=${2:-5}
mb=${3:-24}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# random N FILE: N bytes from AES-CTR over zeros with a fixed key: the same on every run.
random() {
  head -c "$1" /dev/zero |
    openssl enc -aes-128-ctr -nosalt -K 00112233445566778899aabbccddeeff \
      -iv "$(printf '%032x' "$3")" >"$2"
}
mkdir -p "$work/payload/data" "$work/payload/docs"
third=$((mb * 1000000 / 3))
n=0
while [ "$(du -sb "$work/payload/docs" | cut -f1)" -lt "$third" ]; do
  n=$((n + 1))
  seq "$n" 3 $((n * 40000)) | sed 's/$/ some words of a text file/' >"$work/payload/docs/t$n.txt"
done
for i in $(seq 1 8); do random $((third / 8)) "$work/payload/data/r$i.bin" "$i"; done
for i in $(seq 1 8); do
  random $((third / 12)) "$work/h" $((100 + i))
  od -An -tx1 "$work/h" | gzip -6 -n | head -c $((third / 8)) >"$work/payload/data/z$i.gz"
done
rm -f "$work/h"
echo "payload: $(find "$work/payload" -type f | wc -l) files, $(du -sb "$work/payload" | cut -f1) bytes"

"$quarnel" pack -q -m lzh -o "$work/lzh.zolt" -C "$work/payload" .
"$quarnel" pack -q -o "$work/auto.zolt" -C "$work/payload" .
for a in lzh auto; do
  printf '%-5s archive %10d bytes, entries: %s\n' "$a" "$(stat -c %s "$work/$a.zolt")" \
    "$("$quarnel" list "$work/$a.zolt" | sed '1d;$d' | awk '{print $1}' | sort | uniq -c |
      awk '{printf "%s%s %s", sep, $1, $2; sep = ", "}')"
done

# timed FILE COMMAND...: appends "wall cpu" of the command.
timed() {
  local out=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$work/t" "$@" >"$work/stdout"
  awk '{print $1, $2 + $3}' "$work/t" >>"$out"
}
for r in $(seq 1 "$rounds"); do
  for a in lzh auto; do
    timed "$work/test.$a" "$quarnel" test -q -j 1 "$work/$a.zolt"
    rm -rf "$work/out"
    timed "$work/extract.$a" "$quarnel" extract -q -j 1 -C "$work/out" "$work/$a.zolt"
  done
done
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
for what in test extract; do
  for a in lzh auto; do
    printf '%-8s %-5s median wall %6.2f s  cpu %6.2f s  (%d rounds)\n' "$what" "$a" \
      "$(cut -d' ' -f1 "$work/$what.$a" | median)" "$(cut -d' ' -f2 "$work/$what.$a" | median)" \
      "$rounds"
  done
done
