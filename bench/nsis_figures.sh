#!/bin/sh
# Our Windows launcher against an NSIS installer of the same payload under Wine and Xvfb:
# medians of ROUNDS alternating runs (see bench/README.md).
#
# usage: nsis_figures.sh QUARNEL STUB [WORK] [-- OPTIONS]
#   QUARNEL  the Linux quarnel that packs the launcher (build/default/tools/quarnel)
#   STUB     the Windows stub (build/win32/launcher/pre-setup-stub.exe)
#   WORK     folder for the payload, the installers, the Wine prefix and the runs
#            (default: ./nsis-work; the prefix and the payload are kept for the next run)
# NICE=N sets the niceness of the whole run (default 19).
#   OPTIONS  --rounds N (3), --seed N (21), --method M (pack's -m; default: pack's choice),
#            --scale X (file sizes times X: 0.02 gives the same 1,500 files in 2 MB),
#            --stored-mb N (instead: one run of a launcher of N MB stored with -m none)
set -eu
usage() { grep "^#" "$0" | tail -n +2 | sed "s/^# \{0,1\}//"; }
case "${1:-}" in -h | --help) usage; exit 0 ;; esac
if [ $# -lt 2 ]; then
    usage >&2
    exit 2
fi
quarnel=$1 stub=$2
shift 2
work=./nsis-work
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    work=$1
    shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
for file in "$quarnel" "$stub"; do
    [ -f "$file" ] || { echo "nsis_figures.sh: cannot open '$file': No such file" >&2; exit 1; }
done
for tool in wine makensis xvfb-run xdotool python3; do
    command -v $tool >/dev/null || { echo "nsis_figures.sh: $tool not found" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
exec nice -n "${NICE:-19}" xvfb-run -a -s "-screen 0 1024x768x24" python3 "$here/nsis_figures.py" \
    --quarnel "$quarnel" --stub "$stub" --work "$work" "$@"
