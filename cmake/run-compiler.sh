#!/bin/sh
# A compiler and linker launcher (CMake's <LANG>_COMPILER_LAUNCHER, <LANG>_LINKER_LAUNCHER) that
# runs another compiler of the same GCC in place of the one the build was configured with:
#
#   run-compiler.sh COMPILER CONFIGURED-COMPILER ARGS...
#
# The Windows launcher is built this way with the win32 thread model's g++ (launcher/CMakeLists.txt).
[ $# -ge 2 ] || { echo "usage: $0 COMPILER CONFIGURED-COMPILER ARGS..." >&2; exit 2; }
compiler=$1
shift 2
exec "$compiler" "$@"
