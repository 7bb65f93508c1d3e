# A launcher read through a pipe has no size to search it by: it is read whole first, then
# --module finds its archive as in a file.
cp "$QUARNEL" stub
printf 'x' >a.txt
touch -d '2020-05-06 07:08:10' a.txt
quarnel pack -o one.zolt -m none a.txt
quarnel embed --stub stub --archive one.zolt -o launcher
cat launcher | quarnel list --module /dev/stdin
echo "exit $?"
cat launcher | quarnel list --module -
echo "exit $?"
