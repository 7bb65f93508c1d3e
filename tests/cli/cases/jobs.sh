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
