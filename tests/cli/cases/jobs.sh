# -j N: pack codes entries on N threads and writes the same archive, byte for byte, for every N
# and every method, with an entry too large to be held in memory in the middle of the small ones.
mkdir -p tree/a tree/z
for i in $(seq 1 12); do seq "$i" 7 $((i * 900)) >"tree/a/n$i.txt"; done
seq 1 420000 >tree/m_large.txt
for i in $(seq 1 9); do printf 'entry %s\n' "$i" >"tree/z/e$i.txt"; done
: >tree/z/empty
for method in lzh rle none; do
  quarnel pack -q -j 1 -m $method -o one.zolt -C tree .
  for n in 2 3 8; do
    quarnel pack -q -j $n -m $method -o n.zolt -C tree .
    cmp -s one.zolt n.zolt && echo "$method -j $n: same archive" || echo "$method -j $n: differs"
  done
done
quarnel pack -q --best -j 1 -o one.zolt -C tree a z
quarnel pack -q --best -j 3 -o n.zolt -C tree a z
cmp -s one.zolt n.zolt && echo "--best -j 3: same archive"
for bad in 0 -1 x 257; do
  quarnel pack -j "$bad" -o bad.zolt -C tree . 2>&1 | head -n 1
done
[ -e bad.zolt ] || echo "no archive from a bad -j"

# test and extract with -j N: a damaged entry in the middle is reported as with one thread (the
# same output, messages and exit status); extract leaves the entries before it complete.
mkdir parts
for i in 1 2 3 4 5; do seq "$i" 3 $((i * 2000)) >"parts/e$i.txt"; done
quarnel pack -q -m rle -o damaged.zolt -C parts .
# The data of e3.txt: after the archive header (21 bytes), two entries (25-byte header, 6-byte
# name, stored data) and its own header and name.
at=21
for i in 1 2; do at=$((at + 31 + $(od -An -t d4 -j $((at + 12)) -N 4 damaged.zolt))); done
printf 'XYZ' | dd of=damaged.zolt bs=1 seek=$((at + 31 + 40)) conv=notrunc 2>/dev/null
for command in test extract; do
  for n in 1 2 3 8; do
    rm -rf out
    if [ $command = test ]; then set -- damaged.zolt; else set -- -C out damaged.zolt; fi
    quarnel $command -q -j $n "$@" >out.$n 2>err.$n
    echo $? >>out.$n
    [ $command = test ] || ls out >>out.$n
  done
  cat out.1 err.1
  for n in 2 3 8; do
    cmp -s out.1 out.$n && cmp -s err.1 err.$n && echo "$command -j $n: the same report"
  done
done
cmp -s parts/e2.txt out/e2.txt && echo "e2.txt complete"
