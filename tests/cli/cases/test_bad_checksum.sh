# test verifies every entry without writing files; a damaged entry fails with the component's
# message and exit code 1.
printf 'hello world, hello world\n' >a.txt
quarnel pack -o a.zolt -m rle a.txt
quarnel test a.zolt
echo "intact: $?"
# The stored data begins after the 21-byte archive header, the 25-byte entry header and the name.
printf 'j' | dd of=a.zolt bs=1 seek=51 conv=notrunc 2>/dev/null
quarnel test a.zolt
echo "damaged: $?"
ls
quarnel extract -C out a.zolt
ls out
# An entry whose data gives another number of bytes than its header says is damaged too, though
# its checksum holds (the RLE data ends where it ends): one byte more, or 2 GiB - 1.
. "$CLI_LIB"
for expanded in 11 2147483647; do
  {
    archive_header LZH $expanded
    entry_header size.txt 1 $expanded 10 1200
    printf 'xxxxxxxxxx'
  } >size.zolt
  quarnel test -j 1 size.zolt
  echo "size $expanded: $?"
done
