# extract -j N writes the same tree as one thread (contents, dates, permission bits, the paths
# printed, the messages and the exit status) for N = 1, 2, 3, 8: a many-file tree with nested
# folders, non-ASCII names and read-only, empty and executable files, and the archives whose
# entries couple (one file named twice, a file that is another's folder, names that differ in
# case only, two names leading to one file through a folder link).
. "$CLI_LIB"
mkdir -p tree/docs/deep/er tree/bin 'tree/données'
for i in $(seq 1 120); do seq "$i" 5 $((i * 300)) >"tree/docs/f$i.txt"; done
for i in $(seq 1 40); do printf 'deep %s\n' "$i" >"tree/docs/deep/er/d$i"; done
for i in 1 2 3; do printf 'é %s\n' "$i" >"tree/données/café $i.txt"; done
printf '#!/bin/sh\necho hi\n' >tree/bin/run.sh
: >tree/empty
printf 'keep' >tree/readonly.txt
find tree -type f -exec touch -d '2020-05-06 07:08:10' {} +
touch -d '2001-02-03 04:05:06' tree/docs/f7.txt
chmod 444 tree/readonly.txt
quarnel pack -q -o tree.zolt -C tree .
# The first of two entries for one file is large, so that a worker would still write it while
# another wrote the second.
large=$(seq 1 150000)
stored_archive twice.zolt "a.txt=$large" 'b/c.txt=between' 'a.txt=second'
stored_archive folder.zolt 'k/one=1' 'x=a file' 'x/y=below it' 'z=after'
stored_archive case.zolt 'A.txt=upper' 'a.txt=lower' 'Sub/b=1' 'sub/b=2'
stored_archive linked.zolt "real/a.txt=$large" 'via/a.txt=through the link' 'c=3'

# state: the exit status and everything below out: each file with its bits, date and contents.
state() {
  echo "exit $1"
  find out -type f -printf '%y %p %m %TY-%Tm-%Td %TH:%TM:%TS\n' -o -printf '%y %p\n' | sort
  find out -type f -exec md5sum {} + 2>/dev/null | sort -k 2
}
for archive in tree twice folder case linked; do
  for n in 1 2 3 8; do
    rm -rf out
    [ $archive = linked ] && mkdir -p out/real && ln -s real out/via
    quarnel extract -j $n -C out $archive.zolt >print.$n 2>err.$n
    state $? >state.$n
  done
  for n in 2 3 8; do
    cmp -s print.1 print.$n && cmp -s err.1 err.$n && cmp -s state.1 state.$n &&
      echo "$archive -j $n: the same" || echo "$archive -j $n: differs"
  done
  if [ $archive = tree ]; then
    grep -c '^f ' state.1
    grep -e 'run.sh' -e 'readonly' -e 'f7.txt ' -e 'café 2' -e empty state.1 | grep '^f'
  else
    cat err.1 state.1
  fi
done
