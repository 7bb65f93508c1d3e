# What an output replaces: a link keeps pointing to the new file, an existing file keeps its
# permission bits, a pipe is written directly; a read-only file and a folder are refused.
mkdir tree
printf 'a' >tree/a.txt
touch -d '2020-01-01 12:00' tree/a.txt
mkdir real
printf 'old' >real/a.zolt
ln -s real/a.zolt link.zolt
quarnel pack -o link.zolt -C tree .
echo "through a link: $?"
[ -L link.zolt ] && echo "  still a link"
quarnel list real/a.zolt | sed -n 2p  # its one entry, below the titles

printf 'old' >private.zolt
chmod 600 private.zolt
quarnel pack -o private.zolt -C tree .
echo "private: $?"
ls -l private.zolt | cut -c1-10

# A pipe is written directly (a pack through memory, as the archive writer seeks back), and is
# never removed, also when the command fails. The shell keeps a writer open (fd 3), so that the
# reader ends whatever quarnel does.
mkfifo pipe
exec 3<>pipe
cat pipe >received 3>&- &
quarnel pack -o pipe -C tree .
echo "pipe: $?"
mkdir bad
mkfifo bad/fifo
quarnel pack -o pipe -C bad .
echo "pipe, failing: $?"
exec 3>&-
wait
[ -p pipe ] && echo "  still a pipe"
quarnel list received | sed -n 2p

printf 'old' >readonly.zolt
chmod 444 readonly.zolt
quarnel pack -o readonly.zolt -C tree .
echo "read-only: $?"
cat readonly.zolt
echo
mkdir folder.zolt
quarnel pack -o folder.zolt -C tree .
echo "folder: $?"
quarnel pack -o missing/a.zolt -C tree .
echo "missing folder: $?"
ls -A | tr '\n' ' '
echo
