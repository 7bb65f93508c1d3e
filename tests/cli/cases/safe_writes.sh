# extract never writes through what stands at an output path: a link there (to a file outside,
# dangling, to a read-only file) or a FIFO is replaced by the entry's file, and what a link
# pointed to stays as it was. A folder of the path that is a link leading outside the target
# folder refuses that entry (the others are written, exit 1); a folder link inside it is used.
. "$CLI_LIB"
stored_archive a.zolt 'x.txt=new' 'sub\y.txt=why'
printf 'outside' >outside.txt
printf 'ro' >ro.txt
chmod 444 ro.txt
for what in "link to a file:ln -s ../outside.txt out/x.txt" \
  "dangling link:ln -s nowhere out/x.txt" \
  "link to a read-only file:ln -s ../ro.txt out/x.txt" \
  "FIFO:mkfifo out/x.txt"; do
  rm -rf out && mkdir out
  sh -c "${what#*:}"
  timeout 10 quarnel extract -C out a.zolt >/dev/null
  echo "${what%%:*}: $? $(stat -c %F out/x.txt) $(cat out/x.txt)"
done
echo "outside.txt: $(cat outside.txt), ro.txt: $(cat ro.txt)"
rm -rf out elsewhere && mkdir out elsewhere
ln -s ../elsewhere out/sub
quarnel extract -C out a.zolt
echo "folder link outside: $?"
ls elsewhere | wc -l
rm -rf out && mkdir -p out/real
ln -s real out/sub
quarnel extract -C out a.zolt
echo "folder link inside: $? $(cat out/real/y.txt)"
# An entry whose output would be the archive being read (or the launcher it is read from) is
# refused: creating it would empty the archive under the reader. The rest is written.
mkdir -p self/sub
printf 'one' >self/app.zolt
printf 'two' >self/sub/b.txt
quarnel pack -q -o self.zolt -C self .
cp self.zolt self/app.zolt
cp self.zolt kept.zolt
for j in 1 2; do
  rm -f self/sub/b.txt
  quarnel extract -q -j $j -C self self/app.zolt >/dev/null
  echo "own archive -j $j: $? $(cmp -s self/app.zolt kept.zolt && echo intact) $(cat self/sub/b.txt)"
done
mkdir launch inner && printf 'x' >inner/setup.run && printf 'y' >inner/c.txt
quarnel pack -q --launcher linux -o launch/setup.run -C inner .
cp launch/setup.run launch.kept
quarnel extract -q --module -C launch launch/setup.run >/dev/null
echo "own launcher: $? $(cmp -s launch/setup.run launch.kept && echo intact) $(cat launch/c.txt)"
# The same through a hard link to the archive under an entry's name in the target folder.
mkdir linked
printf 'one' >linked/other.txt
quarnel pack -q -o linked.zolt -C linked .
rm linked/other.txt && ln linked.zolt linked/other.txt
cp linked.zolt linked.kept
quarnel extract -q -C linked linked.zolt >/dev/null
echo "hard link: $? $(cmp -s linked.zolt linked.kept && echo intact)"
