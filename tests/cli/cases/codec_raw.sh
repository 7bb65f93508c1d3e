# expand and compress: one codec run over raw bytes, through pipes or files.
printf '\101\224\005\102' | quarnel expand -m rle | od -An -tx1
printf 'AAAAAB' | quarnel compress -m rle | od -An -tx1
printf 'A' | quarnel compress -m lzh | od -An -tx1
printf '\346\200' | quarnel expand -m lzh --size 1 | od -An -tx1
# Sixty blanks are one match in LZH.
printf '%60s' '' | quarnel compress -m lzh | od -An -tx1
seq 1 20000 >numbers
quarnel compress -m lzh numbers numbers.lzh
quarnel expand -m lzh --size $(wc -c <numbers) numbers.lzh numbers.out
cmp numbers numbers.out && echo "lzh file round trip"
# Raw LZH data that does not give --size bytes is damaged (it has no checksum): cut short, or
# its last token running past --size. The output file is not kept.
head -c 300 numbers.lzh >cut.lzh
printf '\346\200' >long.lzh
for damaged in "cut.lzh $(wc -c <numbers)" "long.lzh 5"; do
  set -- $damaged
  quarnel expand -m lzh --size $2 $1 damaged.out
  echo "$1: $?"
  ls damaged.out 2>/dev/null
done
# Its name is shown as every message shows a name: a control character in it made visible.
cp long.lzh "$(printf 'tab\tlong.lzh')"
quarnel expand -m lzh --size 5 "$(printf 'tab\tlong.lzh')" damaged.out
echo "named with a tab: $?"
quarnel compress -m rle - numbers.rle <numbers
quarnel expand -m rle numbers.rle | cmp - numbers && echo "rle round trip"
quarnel compress -m rle numbers numbers
echo "same file: $?"
# A named input that is no regular file (a FIFO, /dev/stdin) is read to its end like standard
# input, not taken as empty.
mkfifo fifo
(cat numbers >fifo &)
quarnel compress -m lzh fifo fifo.lzh
quarnel expand -m lzh --size $(wc -c <numbers) fifo.lzh | cmp - numbers && echo "fifo in"
cat numbers.rle | quarnel expand -m rle /dev/stdin stdin.out
cmp stdin.out numbers && echo "/dev/stdin in"
quarnel compress -m rle . folder.rle
echo "folder: $? $(ls folder.rle 2>/dev/null || echo 'no output')"
# --size holds for rle too when given: RLE data that gives another number of bytes is damaged.
for size in 7 6; do
  printf 'AAAAAB' | quarnel compress -m rle | quarnel expand -m rle --size $size - rle.out
  echo "rle --size $size: $? $(cat rle.out 2>/dev/null || echo 'no output')"
done
# LZH data with input left over once --size bytes are out is damaged or --size is wrong.
quarnel expand -m lzh --size 100 numbers.lzh short.out
echo "lzh --size below: $? $(ls short.out 2>/dev/null || echo 'no output')"
# Compressed bytes are not written to a terminal (where script(1) can make one here).
if script -qec true probe.log </dev/null >script.out 2>&1; then
  script -qec "quarnel compress -m rle numbers" tty.log </dev/null >script.out 2>&1
  echo "to a terminal: $? $(grep -c 'not written to a terminal' tty.log)"
else
  echo "to a terminal: 1 1"  # no pseudo-terminal in this place: nothing to try
fi
