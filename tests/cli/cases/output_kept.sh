# Outputs are written beside their target and renamed at the end: a pack, embed or compress that
# fails or is interrupted leaves an existing file of that name as it was, and no partial file;
# an interrupted extract leaves no partial file either.
. "$CLI_LIB"
mkdir tree
printf 'a' >tree/a.txt
printf 'b' >tree/b.txt
stored_archive arc.zolt 'x.txt=x'
printf 'old output' >old
unprivileged_owns .

# attempt LABEL COMMAND...: runs COMMAND with -o out (an existing file), then says whether out
# is unchanged and which files are left beside it.
attempt() {
  label=$1
  shift
  cp old out
  "$@"
  echo "$label: $?"
  cmp -s old out && echo "  out unchanged"
  ls -A | grep -v -e '^tree$' -e '^arc.zolt$' -e '^old$' -e '^out$' | sed 's/^/  left: /'
}

mkfifo tree/pipe
attempt "special file" quarnel pack -o out -C tree .
rm tree/pipe
attempt "missing path" quarnel pack -o out -C tree a.txt nothing.txt
chmod 000 tree/b.txt
attempt "unreadable file" as_unprivileged quarnel pack -m none -o out -C tree .
chmod 644 tree/b.txt
attempt "bad stub" quarnel pack --launcher linux --stub arc.zolt -o out -C tree .
attempt "embed, not an archive" quarnel embed --target linux --archive old -o out
attempt "compress, missing input" quarnel compress -m lzh missing.bin out

# Ctrl-C while the archive is written: the pack ends by the signal (130 in the shell), the old
# file stays and the temporary one is gone. The background job gets SIGINT's default action
# back (a shell starts background jobs with SIGINT ignored).
mkdir big
head -c 16000000 /dev/urandom >big/noise
for existing in yes no; do
  rm -f out
  [ $existing = yes ] && cp old out
  env --default-signal=INT quarnel pack -o out -C big . &
  pid=$!
  tries=0
  while ! ls -A | grep -q '^\.out\.' && [ $tries -lt 2000 ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
  kill -INT $pid
  wait $pid
  echo "interrupted, existing $existing: $?"
  if [ $existing = yes ]; then cmp -s old out && echo "  out unchanged"; fi
  ls -A | grep -v -e '^tree$' -e '^big$' -e '^arc.zolt$' -e '^old$' -e '^out$' | sed 's/^/  left: /'
done
[ -e out ] || echo "no out"

# Interrupted extract: the file of the entry being expanded goes, and quarnel ends with its
# message and then by the signal that came, whichever of the terminating signals it was.
quarnel pack -q -o big.zolt -C big .
ulimit -c 0  # SIGQUIT's default action dumps core where that is on: the shell would say so
for sig in INT TERM HUP QUIT; do
  rm -rf x
  env --default-signal=INT,QUIT quarnel extract -q -C x big.zolt >/dev/null &
  pid=$!
  tries=0
  while [ ! -e x/noise ] && [ $tries -lt 2000 ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
  kill -$sig $pid
  wait $pid
  echo "extract interrupted by $sig: $?"
  ls -A x | sed 's/^/  left: /'
done
