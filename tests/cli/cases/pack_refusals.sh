# What pack cannot put into an archive: each case names the path and the reason, ends with exit 1
# at once (before anything is compressed) and leaves no archive behind.
. "$CLI_LIB"
# case NAME SETUP: a fresh tree t with one good file, SETUP run inside it, then pack.
case_of() {
  rm -rf t
  mkdir t
  printf 'good' >t/good.txt
  (cd t && eval "$2")
  quarnel pack -o out.zolt -C t .
  echo "$1: $? $(ls out.zolt 2>/dev/null || echo 'no archive')"
}
case_of "dangling link" 'ln -s nowhere hooks'
case_of "FIFO" 'mkfifo pipe'
case_of "link to itself" 'ln -s self self'
case_of "link cycle" 'mkdir -p d/e && ln -s ../.. d/e/up'
case_of "name outside code page" 'printf x >"$(printf "\346\227\245\346\234\254.txt")"'
case_of "names equal but for case" 'printf x >GOOD.txt'
case_of "control character in a name" 'printf x >"$(printf "tab\tname")"'
case_of "backslash in a name" 'printf x >"a\\b"'
case_of "2 GiB sparse file" 'truncate -s 2G big.bin'
case_of "archive too large" 'truncate -s 1G a.bin && truncate -s 1G b.bin'
case_of "name of 260 characters" 'mkdir -p $(printf "%0200d" 0) && printf x >$(printf "%0200d" 0)/$(printf "%059d" 0)'
case_of "only empty files" 'rm good.txt && : >a && : >b'
case_of "no files" 'rm good.txt'
# Every path that cannot be packed is named in one run, in walk order; still no archive.
case_of "three at once" 'ln -s nowhere a-link && mkfifo m-pipe && printf x >GOOD.txt'
# Another code page holds what Windows-1252 does not.
rm -rf t && mkdir t && printf x >"t/$(printf '\320\226.txt')"
quarnel pack -o out.zolt -C t .
echo "1252: $?"
quarnel pack -o out.zolt --codepage 1251 -C t .
echo "1251: $?"
quarnel list --codepage 1251 out.zolt | sed -n 2p | awk '{print $NF}'
# An unreadable file is found before anything is written.
rm -rf t out.zolt && mkdir t && printf x >t/secret && chmod 000 t/secret
unprivileged_owns .
as_unprivileged quarnel pack -o out.zolt -C t .
echo "unreadable: $? $(ls out.zolt 2>/dev/null || echo 'no archive')"
