# "-" is standard input or output, and an archive from a pipe is read whole before it is walked;
# names given to extract take "/" as well as "\", and a name that matched nothing is reported
# (exit 1) after the others were written.
mkdir -p t/js
for f in a b c; do printf '%s' $f >t/$f.txt; done
printf 'g' >t/js/g
touch -d '2001-02-03 04:05:06' t/*.txt t/js/g
quarnel pack -o - -m none -C t . >piped.zolt
echo "pack to stdout: $?"
ls
cat piped.zolt | quarnel list /dev/stdin
echo "list /dev/stdin: $?"
quarnel test - <piped.zolt
echo "test -: $?"
mkdir out
(cd out && cat ../piped.zolt | quarnel extract - js/g B.TXT)
echo "extract names: $?"
(cd out && quarnel extract ../piped.zolt js/g nosuch.txt)
echo "extract nosuch: $?"
