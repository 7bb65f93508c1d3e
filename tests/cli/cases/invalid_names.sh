# Entry names no file can have, from damaged or hand-made archives: a NUL byte (the file system
# would take the name up to it, and the entry would replace the file of another one), another
# control character, an empty name, a name ending in "\" or in a "." part, an empty or "." folder
# part. test and extract refuse them alike, by name, with status 1, whatever the thread count,
# and nothing is made for them; --unsafe-paths does not let them through. A name too long for the
# file system is reported in the system's words.
. "$CLI_LIB"
stored_archive nul.zolt 'setup.exe=real installer' 'setup.exe@.txt=notes'
tr '@' '\000' <nul.zolt >nul.tmp && mv nul.tmp nul.zolt
stored_archive shapes.zolt 'a.txt=a' '=empty' 'dir\=folder' 'sub\.=dot' 'b.txt=b' \
  "$(printf 'line\nbreak')=lf" "$(printf 'esc\033[31m')=esc" 'c\.\d.txt=dot part' \
  'e\\f.txt=empty part'
for a in nul shapes; do
  quarnel test $a.zolt
  echo "test $a: $?"
  for j in 1 2; do
    rm -rf out
    quarnel extract -j $j -C out $a.zolt
    echo "extract $a -j $j: $?"
    find out | sort
  done
done
cat out/setup.exe 2>/dev/null
rm -rf out
quarnel extract --unsafe-paths -C out nul.zolt
echo "unsafe: $?"
cat out/setup.exe
echo
deep=$(printf 'd%.0s' $(seq 1 300))
stored_archive deep.zolt "$deep\\$deep\\x=x"
quarnel extract -C out deep.zolt 2>err.txt
echo "deep: $?"
sed "s/$deep/D/g" err.txt
