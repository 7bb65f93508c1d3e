# A pack that fails leaves no archive behind: a half-written one would look up to date to the
# build that made it.
mkdir tree
printf 'x' >tree/a.txt
mkfifo tree/pipe
quarnel pack -o tree.zolt -C tree .
echo "pack: $?"
ls tree.zolt 2>/dev/null || echo "no archive"
# An archive that would overwrite one of the files to pack is refused before anything is written.
printf 'keep' >self.txt
quarnel pack -o self.txt self.txt
echo "self: $?"
cat self.txt
echo
# A write past the file-size limit (ulimit -f) fails like any other write: reported once, naming
# the file written, status 1, and nothing partial is left (no hidden temporary file either).
mkdir big
head -c 300000 /dev/urandom >big/b.bin
quarnel pack -q -m none -o big.zolt -C big .
mkdir limited
for run in "pack -q -j 1 -o limited/l.zolt -C big ." "pack -q -j 2 -o limited/l.zolt -C big ." \
  "pack -q --launcher linux -o limited/l.run -C big ." "compress -m rle big/b.bin limited/c.rle" \
  "compress -m lzh big/b.bin limited/c.lzh" "extract -q -C limited/x big.zolt"; do
  (ulimit -f 100 && quarnel $run)
  echo "${run%% *} under ulimit -f: $?"
done
find limited -type f
