#!/bin/sh
# Checks the Windows launcher stub: at most MAX-BYTES long, and importing from no DLL but
# KERNEL32, msvcrt, USER32 and GDI32 (the system's; names without regard to case).
#
#   check-launcher-size.sh OBJDUMP MAX-BYTES FILE
set -e
[ $# -eq 3 ] || { echo "usage: $0 OBJDUMP MAX-BYTES FILE" >&2; exit 2; }
objdump=$1
max=$2
f=$3
status=0
size=$(wc -c < "$f" | tr -d ' ')
if [ "$size" -gt "$max" ]; then
  echo "$f: $size bytes, more than $max" >&2
  status=1
fi
others=$("$objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p' |
         grep -viE '^(kernel32|msvcrt|user32|gdi32)\.dll$' || true)
if [ -n "$others" ]; then
  echo "$f: imports from $(echo $others)" >&2
  status=1
fi
echo "$f: $size bytes (at most $max)"
exit $status
