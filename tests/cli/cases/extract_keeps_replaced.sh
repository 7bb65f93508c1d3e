# An entry's file replaces a file of its name only once the entry is whole: an entry that fails
# (here its checksum) or is interrupted leaves the file or link that stood there as it was, and
# nothing beside it; a whole entry replaces it.
. "$CLI_LIB"
mkdir tmp  # the temporary folder of the runs as an ordinary user
unprivileged_owns tmp
mkdir src
printf 'one' >src/1.txt
printf 'the quick brown fox jumps over the lazy dog, the quick brown fox' >src/z.txt
quarnel pack -q -m rle -o good.zolt -C src .
cp good.zolt bad.zolt
printf 'Z' | dd of=bad.zolt bs=1 seek=$(($(wc -c <bad.zolt) - 10)) conv=notrunc 2>/dev/null
printf 'outside' >outside.txt

# show: what stands in x, and what z.txt is or points to.
show() {
  ls -A x | sed 's/^/  /'
  echo "  1.txt: $(cat x/1.txt)"
  if [ -L x/z.txt ]; then echo "  z.txt -> $(readlink x/z.txt)"; else echo "  z.txt: $(cat x/z.txt)"; fi
  echo "  outside.txt: $(cat outside.txt)"
}

for archive in bad good; do
  for j in 1 2; do
    for old in file link; do
      rm -rf x
      mkdir x
      printf 'old one' >x/1.txt
      if [ $old = file ]; then printf 'old z' >x/z.txt; else ln -s ../outside.txt x/z.txt; fi
      quarnel extract -q -j $j -C x $archive.zolt >/dev/null 2>err
      echo "$archive archive, -j $j, a $old there before: $?"
      sed 's/^/  /' err
      show
    done
  done
done

# A whole entry takes the permissions and the owner of the file it replaces, as a file emptied in
# place keeps them: a private file stays private, a user's file stays the user's (when root
# extracts; else the owner is the one extracting either way). A set-user-ID bit is not passed on
# to what the archive brings.
for j in 1 2; do
  for mode in 600 4755; do
    rm -rf x
    mkdir x
    printf 'old one' >x/1.txt
    printf 'old z' >x/z.txt
    chmod $mode x/z.txt
    unprivileged_owns x/z.txt
    owner_before=$(stat -c %u x/z.txt)
    quarnel extract -q -j $j -C x good.zolt >/dev/null
    status=$?
    owner=same
    [ "$(stat -c %u x/z.txt)" = "$owner_before" ] || owner=changed
    echo "z.txt of mode $mode replaced, -j $j: $status $(stat -c %a x/z.txt), owner $owner; $(ls -A x | tr '\n' ' ')"
  done
done

# A user replacing a file of another owner in the user's own folder: the file is written in place
# (a new file would be the user's), so its owner stays.
rm -rf x
mkdir x
printf 'old one' >x/1.txt
printf 'old z' >x/z.txt
chmod 666 x/z.txt
unprivileged_owns x x/1.txt
chown 0:0 x/z.txt 2>/dev/null
owner_before=$(stat -c %u x/z.txt)
TMPDIR=$PWD/tmp as_unprivileged quarnel extract -q -C x good.zolt >/dev/null
status=$?
owner=same
[ "$(stat -c %u x/z.txt)" = "$owner_before" ] || owner=changed
echo "another owner's z.txt replaced: $status, owner $owner, $(cat x/z.txt | head -c 9)"

# Where a file cannot be moved aside (a folder the user may not write to, files the user may), a
# copy in the temporary folder keeps its bytes while the entry is written over it in place: a
# whole entry replaces it, a failed one gives its bytes back into it (another hard link of it
# sees them too). Nothing is left in the temporary folder. Where no copy can be made either (no
# temporary folder), the entry is not written and the file stays as it is.
for run in "bad tmp" "good tmp" "bad missing" "good missing"; do
  set -- $run
  rm -rf x zlink
  mkdir x
  printf 'old one' >x/1.txt
  printf 'old z' >x/z.txt
  ln x/z.txt zlink
  unprivileged_owns x/1.txt x/z.txt
  TMPDIR=$PWD/$2 as_unprivileged quarnel extract -q -j 1 -C x $1.zolt >/dev/null 2>err
  echo "$1 archive, folder not writable, temporary folder $2: $?"
  sed 's/^/  /' err
  echo "  1.txt: $(cat x/1.txt); z.txt: $(cat x/z.txt); its other link: $(cat zlink)"
  echo "  left in the temporary folder: $(ls -A tmp | wc -l)"
done
rm zlink

# Ctrl-C while a large entry is written over an older file: the older file stays.
mkdir big
head -c 16000000 /dev/urandom >big/noise
quarnel pack -q -o big.zolt -C big .
rm -rf x
mkdir x
printf 'old noise' >x/noise
env --default-signal=INT quarnel extract -q -C x big.zolt >/dev/null 2>err &
pid=$!
tries=0
while ! ls -A x | grep -q '^\.noise\.' && [ $tries -lt 2000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
kill -INT $pid
wait $pid
echo "interrupted over an older file: $?"
cat err
ls -A x | sed 's/^/  /'
echo "  noise: $(cat x/noise)"
