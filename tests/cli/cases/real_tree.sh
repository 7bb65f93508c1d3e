# A real tree packs and extracts to the same tree: a link to a file and a link to a folder are
# followed (their content under the link's name), non-ASCII names come back in UTF-8 and are held
# in Windows-1252 with "\" separators, a 2-character folder is made, and the empty file that
# sorts last is written too (pack puts it before the last non-empty entry: the walk of the
# format ends when the expanded sizes reach TotalSize). With -C, without it, and below a new
# folder of two levels. A ":" in a name is a character like any other (no stray "man3/Foo:"
# folder beside "man3/Foo::Bar.3pm").
mkdir -p tree/real tree/js "tree/$(printf '\303\234')bersicht" tree/man3 tree/ab:c
printf 'perl\n' >tree/man3/Foo::Bar.3pm
printf 'c\n' >tree/ab:c/d
printf 'real\n' >tree/real/f.txt
printf 'g\n' >tree/js/g
printf 'caf\303\251\n' >"tree/$(printf 'caf\303\251').txt"
printf 'a umlaut\n' >"tree/$(printf '\303\234')bersicht/$(printf '\303\244').txt"
: >"tree/$(printf '\303\234')bersicht/$(printf '\303\274')-empty.txt"
ln -s real tree/linkdir
ln -s "$(printf 'caf\303\251').txt" tree/linkfile
touch -h -d '2001-02-03 04:05:06' tree/* tree/*/*
quarnel pack -o tree.zolt -C tree .
echo "pack: $?"
quarnel list tree.zolt
# The names as the archive holds them: Windows-1252 bytes, "\" separators.
LC_ALL=C grep -c "$(printf 'caf\351.txt')" tree.zolt
LC_ALL=C grep -c "$(printf '\334bersicht\\\\\344.txt')" tree.zolt
for run in "-C out" "-C o6/deep" ""; do
  rm -rf here && mkdir here
  (cd here && quarnel extract $run ../tree.zolt >/dev/null)
  echo "extract ${run:-without -C}: $?"
  d=here/${run#-C }
  [ -z "$run" ] && d=here
  diff -r tree "$d" && echo "same tree"
  [ -L "$d/linkdir" ] || echo "linkdir is a folder"
done
