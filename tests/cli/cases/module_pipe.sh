# A launcher read through a pipe has no size to search it by: --module refuses it with a read
# error.
cp "$QUARNEL" stub
printf 'x' >a.txt
quarnel pack -o one.zolt -m none a.txt
quarnel embed --stub stub --archive one.zolt -o launcher
cat launcher | quarnel list --module /dev/stdin
echo "exit $?"
