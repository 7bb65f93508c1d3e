# An entry that fails (here its checksum) leaves nothing of it behind: neither its file nor the
# folders made for it. Folders that were there before stay, and so do the entries before it.
mkdir -p src/d/e/f
printf 'one' >src/1.txt
printf 'three' >src/3.txt
printf 'the quick brown fox jumps over the lazy dog' >src/d/e/f/2.txt
quarnel pack -q -m rle -o a.zolt -C src .
printf 'Z' | dd of=a.zolt bs=1 seek=$(($(wc -c <a.zolt) - 10)) conv=notrunc 2>/dev/null
for j in 1 2; do
  for before in "" d d/e; do
    rm -rf x
    mkdir x
    [ -n "$before" ] && mkdir -p "x/$before"
    quarnel extract -q -j $j -C x a.zolt >/dev/null 2>err
    echo "-j $j, ${before:-nothing} there before: $?"
    sed 's/^/  /' err
    (cd x && find . | LC_ALL=C sort | sed 's/^/  /')
  done
done
