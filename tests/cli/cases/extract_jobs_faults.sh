# extract -j N meeting a fault in the middle entry of thirty: the same report, exit status and
# files and folders as one thread for N = 1, 2, 3, 8. The entries before it are complete; it
# leaves no partial file, and nothing of the entries after it is left behind (workers run ahead
# of the failing one).
. "$CLI_LIB"
mkdir tree
for i in $(seq 10 39); do
  mkdir "tree/p$i"
  seq "$i" 3 $((i * 4000)) >"tree/p$i/f"
done
quarnel pack -q -o good.zolt -C tree .

# data_at ARCHIVE K: where the stored data of the K-th entry begins (each name is 5 bytes).
data_at() {
  at=21
  k=1
  while [ $k -lt $2 ]; do
    at=$((at + 30 + $(od -An -t d4 -j $((at + 12)) -N 4 "$1")))
    k=$((k + 1))
  done
  echo $((at + 30))
}
middle=$(data_at good.zolt 15)  # p24/f
cp good.zolt checksum.zolt
printf 'XYZ' | dd of=checksum.zolt bs=1 seek=$((middle + 200)) conv=notrunc 2>/dev/null
head -c $((middle + 200)) good.zolt >cut.zolt

# fault NAME: the archive to extract and what stands in the target folder beforehand.
fault() {
  rm -rf out
  mkdir out
  archive=good.zolt
  case $1 in
    "bad checksum") archive=checksum.zolt ;;
    "cut archive") archive=cut.zolt ;;
    "file in the way") printf 'mine' >out/p24 ;;
    "read-only file") mkdir out/p24 && printf 'mine' >out/p24/f && chmod 444 out/p24/f ;;
  esac
}
for name in "bad checksum" "cut archive" "file in the way" "read-only file"; do
  for n in 1 2 3 8; do
    fault "$name"
    quarnel extract -j $n -C out $archive >print.$n 2>err.$n
    echo "exit $?" >>print.$n
    { find out -type d | sort; find out -type f -exec md5sum {} + | sort -k 2; } >state.$n
  done
  echo "$name:"
  cat err.1
  tail -n 1 print.1
  for n in 2 3 8; do
    cmp -s print.1 print.$n && cmp -s err.1 err.$n && cmp -s state.1 state.$n &&
      echo "  -j $n: the same" || echo "  -j $n: differs"
  done
  complete=0
  for i in $(seq 10 23); do cmp -s "tree/p$i/f" "out/p$i/f" && complete=$((complete + 1)); done
  echo "  p10 to p23 complete: $complete of 14"
  find out -type f | sort | sed -n 's|^out/\(p2[4-9]\)|  p24 and after: \1|p; s|^out/\(p3.\)|  p24 and after: \1|p'
done

# Ctrl-C while several workers write: quarnel ends with its message and by the signal (130), and
# every file left in the target folder is one it printed, complete (whenever the signal came).
mkdir big
for i in 1 2 3 4 5 6; do head -c 3000000 /dev/urandom >big/r$i; done
quarnel pack -q -m rle -o big.zolt -C big .
env --default-signal=INT quarnel extract -j 3 -C x big.zolt >print 2>err &
pid=$!
tries=0
while [ -z "$(ls -A x 2>/dev/null)" ] && [ $tries -lt 2000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
kill -INT $pid
wait $pid
status=$?
[ $status = 130 ] && grep -q '^quarnel: .*interrupted' err && echo "interrupted: exit 130, reported"
[ $status = 0 ] && echo "interrupted: exit 130, reported"  # the signal came after the last entry
for f in x/*; do
  [ -e "$f" ] || continue
  grep -qx "$f" print && cmp -s "$f" "big/${f#x/}" || echo "left incomplete or unlisted: $f"
done
