#!/bin/sh
# Checks the Windows launcher stub: at most MAX-BYTES long, large-address-aware (an archive of
# hundreds of megabytes is read in the mapped image), importing from no DLL but KERNEL32,
# msvcrt, USER32 and GDI32 (the system's; names without regard to case), and, when its link map
# is given, carrying no part of the C++ exception runtime: neither the unwinder of libgcc_eh nor
# libstdc++'s personality routine, throw, catch and terminate objects nor its type information.
#
#   check-launcher-size.sh OBJDUMP MAX-BYTES FILE [MAP]
set -e
[ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: $0 OBJDUMP MAX-BYTES FILE [MAP]" >&2; exit 2; }
objdump=$1
max=$2
f=$3
map=${4:-}
status=0
size=$(wc -c < "$f" | tr -d ' ')
if [ "$size" -gt "$max" ]; then
  echo "$f: $size bytes, more than $max" >&2
  status=1
fi
if ! "$objdump" -p "$f" | grep -q 'large address aware'; then
  echo "$f: not large-address-aware" >&2
  status=1
fi
others=$("$objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p' |
         grep -viE '^(kernel32|msvcrt|user32|gdi32)\.dll$' || true)
if [ -n "$others" ]; then
  echo "$f: imports from $(echo $others)" >&2
  status=1
fi
if [ -n "$map" ]; then
  # The archive members the linker took, as the map names them: "libgcc_eh.a(unwind-dw2.o)".
  runtime=$(grep -oE '(libgcc_eh\.a|libsupc\+\+\.a|libstdc\+\+\.a)\((unwind[^)]*|eh_[^)]*|tinfo[^)]*|si_class_type_info[^)]*|class_type_info[^)]*|vterminate[^)]*)\)' "$map" |
            sort -u || true)
  if [ -n "$runtime" ]; then
    echo "$f: links the exception runtime: $(echo $runtime)" >&2
    status=1
  fi
fi
echo "$f: $size bytes (at most $max)"
exit $status
