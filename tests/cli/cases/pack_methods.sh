# pack without -m codes each entry with LZH, or with RLE where LZH would not make it smaller
# (incompressible bytes, compressed files, empty files), for entries held in memory and for
# those over 2 MiB that are coded straight into the archive alike; -m and --best force one
# method. The archive is the same for every -j N and every kind of output, its length is that
# of its parts (no tail of a discarded attempt), and it expands byte-exact.

# random N FILE: N bytes that no coder makes smaller, the same on every run.
random() {
  head -c "$1" /dev/zero |
    openssl enc -aes-128-ctr -nosalt -K 00112233445566778899aabbccddeeff \
      -iv 00000000000000000000000000000000 >"$2"
}
mkdir -p tree/docs tree/zz
seq 1 3000 >tree/docs/text.txt
random 50000 tree/docs/random.bin
: >tree/docs/empty
seq 1 400000 >tree/big_text.txt
random 2500000 tree/big_random.bin
# Compressed data, the last entry: its RLE stream is shorter than the LZH attempt it replaces,
# which must not be left behind the archive's end.
random 3000 hex.bin
od -An -tx1 hex.bin | gzip -9 -n >tree/zz/small.gz
touch -d "2020-01-01 12:00" tree/*/* tree/*

# The method of each entry (list's first column, then its name).
methods() { quarnel list "$1" | sed '1d;$d' | awk '{print "  " $1, $NF}'; }
# The archive's length from its parts: header, then each entry's header, name and stored data.
parts_length() {
  quarnel list "$1" | sed '1d;$d' |
    awk '{n += 25 + length($NF) + $3} END {print n + 21}'
}

quarnel pack -q -j 1 -o auto.zolt -C tree .
echo "default:"
methods auto.zolt
[ "$(parts_length auto.zolt)" = "$(stat -c %s auto.zolt)" ] && echo "length: its parts"
for n in 2 3 8; do
  quarnel pack -q -j $n -o n.zolt -C tree .
  cmp -s auto.zolt n.zolt && echo "-j $n: same archive" || echo "-j $n: differs"
done
quarnel pack -q -j 2 -o - -C tree . >piped.zolt
cmp -s auto.zolt piped.zolt && echo "-o -: same archive"
mkfifo fifo
cat fifo >from_fifo.zolt &
quarnel pack -q -j 2 -o fifo -C tree .
wait
cmp -s auto.zolt from_fifo.zolt && echo "-o FIFO: same archive"

for forced in "-m lzh" "--best" "-m rle"; do
  quarnel pack -q -j 2 $forced -o forced.zolt -C tree .
  echo "$forced:"
  methods forced.zolt | awk '{print $1}' | sort | uniq -c | awk '{print "  " $1, $2}'
done

quarnel test -q auto.zolt >tested.txt && echo "test: ok"
quarnel extract -q -j 2 -C out auto.zolt >extracted.txt && diff -r tree out && echo "extract: same files"

# The Linux launcher expands the mixed archive into its own folder.
mkdir run
quarnel pack -q --launcher linux -o run/inst -C tree .
(cd run && printf 'y\n\n' | ./inst >../launcher.txt 2>&1)
rm run/inst
diff -r tree run && echo "launcher: same files"
