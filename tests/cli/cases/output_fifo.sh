# A FIFO as the output is written directly, so there is nothing to remove: a signal ends quarnel
# at once, also while its write waits for a reader that never comes (it was held until the end
# of the output, that is, for good).
mkfifo out
head -c 1000000 /dev/urandom >in.bin
for command in "compress -m rle in.bin out" "pack -q -m none -o out in.bin"; do
  quarnel $command &
  pid=$!
  sleep 1
  kill -TERM $pid
  i=0
  while kill -0 $pid 2>/dev/null && [ $i -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if kill -0 $pid 2>/dev/null; then
    echo "still running after SIGTERM"
    kill -KILL $pid
  fi
  wait $pid
  echo "${command%% *}: $?"
done
