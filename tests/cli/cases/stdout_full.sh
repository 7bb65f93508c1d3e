# A write to standard output that fails is reported with its reason, status 1: /dev/full refuses
# every write with "No space left on device", as a full disk behind a redirection does.
printf 'hello world\n' >h.txt
quarnel compress -m rle h.txt >/dev/full
echo "compress: $?"
quarnel pack -q -o - h.txt >/dev/full
echo "pack: $?"
quarnel pack -q -o h.zolt h.txt
quarnel list h.zolt >/dev/full
echo "list: $?"
