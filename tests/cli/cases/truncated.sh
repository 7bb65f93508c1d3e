# Damaged archives are reported, not half-listed: list, test and extract do what they can, then
# say what is wrong and end with exit 1. The archive: 4 stored entries of 34 bytes each (25-byte
# header, 5-byte name, 4 bytes of data) after the 21-byte archive header, 157 bytes in all.
for f in a b c d; do printf '%s%s%s%s' $f $f $f $f >$f.txt; done
touch -d '2001-02-03 04:05:06' ?.txt
quarnel pack -o whole.zolt -m none a.txt b.txt c.txt d.txt
# cut NAME LENGTH: the archive cut to its first LENGTH bytes.
cut_to() { head -c $2 whole.zolt >$1.zolt; }
# flip NAME OFFSET VALUE: the archive with one byte changed.
flip() {
  cp whole.zolt $1.zolt
  printf "\\$(printf %03o $3)" | dd of=$1.zolt bs=1 seek=$2 conv=notrunc 2>/dev/null
}
cut_to in-first-header 30
cut_to in-second-header 65
cut_to in-second-name 82
cut_to in-second-data 87
cut_to last-byte-missing 156
flip stored-size-grown 67 127      # second entry's StoredSize 4 -> 127
flip expanded-size-grown 29 64     # first entry's ExpandedSize 4 -> 64: TotalSize reached at once
flip name-length-grown 89 48       # third entry's NameLength 5 -> 48
# Compressed data cut short fails its checksum as well: it is reported once, as a cut.
quarnel pack -o lzh.zolt -m lzh a.txt b.txt c.txt d.txt
head -c $(($(wc -c <lzh.zolt) - 3)) lzh.zolt >lzh-data-cut.zolt
for a in whole in-first-header in-second-header in-second-name in-second-data last-byte-missing \
  stored-size-grown expanded-size-grown name-length-grown lzh-data-cut; do
  quarnel list $a.zolt >/dev/null
  l=$?
  quarnel test $a.zolt >/dev/null
  t=$?
  rm -rf out
  quarnel extract -C out $a.zolt >/dev/null
  echo "$a: list $l, test $t, extract $? ($(ls out 2>/dev/null | wc -l) written)"
done 2>errors
sort -u errors >&2
quarnel list in-second-header.zolt
echo "list: $?"
