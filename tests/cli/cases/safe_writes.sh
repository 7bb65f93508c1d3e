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
