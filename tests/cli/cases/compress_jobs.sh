# compress -m lzh -j N: the matches of one stream searched on N threads give the stream of -j 1,
# byte for byte, from a file and from standard input, and it expands back. The inputs are above
# the size from which the threads are used.
seq 1 300000 >numbers
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "%s %d %s\n", (i % 7 ? "setup" : "data"), i * 7919 % 10007, "tree root window" }' >text
head -c 1200000 /dev/zero >zeros
cat numbers zeros text >mix
for f in numbers text zeros mix; do
  quarnel compress -m lzh -j 1 $f $f.1
  for n in 2 3 8; do
    quarnel compress -m lzh -j $n $f $f.$n
    cmp -s $f.1 $f.$n && echo "$f -j $n: same stream" || echo "$f -j $n: differs"
  done
  quarnel compress -m lzh -j 2 <$f | cmp -s - $f.1 && echo "$f from standard input: same stream"
  quarnel expand -m lzh --size $(wc -c <$f) $f.2 | cmp -s - $f && echo "$f: expands back"
done
# rle and --best accept -j and give what one thread gives.
quarnel compress -m rle -j 3 mix mix.rle3 && quarnel compress -m rle -j 1 mix mix.rle1
cmp -s mix.rle1 mix.rle3 && echo "rle -j 3: same stream"
quarnel compress -m lzh --best -j 2 text text.b2 && quarnel compress -m lzh --best -j 1 text text.b1
cmp -s text.b1 text.b2 && echo "--best -j 2: same stream"
# Ctrl-C while one stream is coded on two threads: quarnel ends by the signal (130 in the
# shell), the finder threads with it, and no output is left, not even the temporary file.
seq 1 2000000 >long
env --default-signal=INT quarnel compress -m lzh -j 2 long long.lzh &
pid=$!
tries=0
while ! ls -A | grep -q '^\.long\.lzh\.' && [ $tries -lt 2000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
kill -INT $pid
wait $pid
echo "interrupted: $?"
ls -A | grep -e '^long\.lzh' -e '^\.long' | sed 's/^/  left: /'
