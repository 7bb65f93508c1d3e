# --best: the least-cost parse writes smaller LZH entries that the same decoder expands exactly.
mkdir tree
seq 1 4000 >tree/numbers.txt
for i in 1 2 3 4 5 6 7 8; do sed -n "$i,\$p" tree/numbers.txt; done | head -c 60000 >tree/shifted.txt
printf 'abcabcabd%.0s' $(seq 1 300) >tree/pattern.txt
quarnel pack -o plain.zolt -C tree .
quarnel pack --best -o best.zolt -C tree .
echo "pack --best: $?"
quarnel test best.zolt
quarnel extract -C out best.zolt
diff -r tree out && echo "same contents"
[ "$(wc -c <best.zolt)" -lt "$(wc -c <plain.zolt)" ] && echo "smaller than the default"
quarnel compress -m lzh --best tree/shifted.txt shifted.lzh
quarnel expand -m lzh --size "$(wc -c <tree/shifted.txt)" shifted.lzh | cmp - tree/shifted.txt &&
  echo "raw round trip"
quarnel pack --best -m rle -o rle.zolt -C tree .
echo "best with rle: $?"
