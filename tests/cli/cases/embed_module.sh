# embed writes a launcher that carries an archive as its "MyArchiv" resource; --module reads it
# back; embedding into a launcher replaces its archive; the launcher still runs.
cp "$QUARNEL" stub
printf 'x' >a.txt
printf 'yy' >b.txt
touch -d '2020-05-06 07:08:10' a.txt b.txt
quarnel pack -o one.zolt -m none a.txt
quarnel pack -o two.zolt -m none b.txt
quarnel embed --stub stub --archive one.zolt -o launcher
echo "embed: $?"
./launcher --version
quarnel list --module launcher
quarnel list launcher
echo "without --module: $?"
quarnel embed --stub launcher --archive two.zolt -o launcher2
quarnel list --module launcher2
quarnel extract --module -C out launcher2
cat out/b.txt
echo
quarnel list --module stub
echo "bare stub: $?"
quarnel list --module a.txt
echo "not a program: $?"
quarnel embed --stub stub --archive a.txt -o bad
echo "not an archive: $?"
# An archive that a launcher would fail on at the customer's is refused like list refuses it:
# cut short, with data after its entries, of a method no reader knows; and so are entries the
# launcher would write outside its folder, that no file can have, that are locked, or whose data
# fails its checksum.
head -c 40 two.zolt >cut.zolt
cat two.zolt a.txt >trailing.zolt
sed 's/NON/XYZ/' two.zolt >method.zolt
. "$CLI_LIB"
stored_archive escape.zolt 'ok.txt=fine' '..\evil.txt=evil' '\tmp\x=evil' 'a\.\b=dot'
{
  archive_header NON 3
  entry_header locked.txt 0 3 3 1000 1
  printf 'abc'
} >locked.zolt
printf 'the quick brown fox jumps over the lazy dog' >c.txt
quarnel pack -q -m rle -o damaged.zolt c.txt
printf 'Z' | dd of=damaged.zolt bs=1 seek=$(($(wc -c <damaged.zolt) - 10)) conv=notrunc 2>/dev/null
for a in cut trailing method escape locked damaged; do
  quarnel embed --stub stub --archive $a.zolt -o bad
  echo "$a: $?"
done
quarnel embed --stub a.txt --archive one.zolt -o bad
echo "not a program: $?"
[ -e bad ] || echo "nothing written"
# A launcher can be its own stub: the archive is replaced in place and it still runs.
quarnel embed --stub launcher --archive two.zolt -o launcher && quarnel embed --stub launcher --archive one.zolt -o launcher
echo "in place: $?"
./launcher --version
quarnel list --module launcher
ls launcher.part 2>/dev/null || echo "no leftovers"
