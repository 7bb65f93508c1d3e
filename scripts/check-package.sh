#!/usr/bin/env bash
# Checks what `cmake --workflow --preset package` left under build/package: the Debian package
# holds quarnel, its man page and both launcher stubs and depends only on what the binaries need;
# its quarnel, unpacked into an empty folder, makes a Windows and a Linux launcher in one step
# without --stub, and the Linux one runs; the Windows zip holds quarnel.exe and the stub.
#
#   bash scripts/check-package.sh [BUILD_FOLDER]     (default: build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
fail() {
  echo "check-package: $*" >&2
  exit 1
}

debs=("$build"/quarnel_*.deb)
[ -f "${debs[0]}" ] || fail "no quarnel_*.deb in $build"
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/quarnel ./usr/share/man/man1/quarnel.1 ./usr/lib/quarnel/pre-setup-stub \
         ./usr/lib/quarnel/pre-setup-stub.exe ./usr/share/bash-completion/completions/quarnel; do
  grep -q " $f\$" <<<"$contents" || fail "$deb lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in ${depends//,/ }; do
  case $d in
    libc6 | libgcc-s1 | libstdc++6 | \(* | *\)) ;;
    *) fail "unexpected dependency $d (Depends: $depends)" ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
file "$work/root/usr/lib/quarnel/pre-setup-stub.exe" | grep -q 'PE32 executable' ||
  fail "the Windows stub is not a PE32 executable"
file "$work/root/usr/lib/quarnel/pre-setup-stub" | grep -q 'ELF' ||
  fail "the Linux stub is not an ELF executable"

mkdir "$work/tree" "$work/run"
printf 'hello from the package\n' >"$work/tree/readme.txt"
printf '#!/bin/sh\necho "setup ran"\n' >"$work/tree/setup.exe"
quarnel=$work/root/usr/bin/quarnel
(
  unset QUARNEL_STUB_DIR
  cd "$work"
  "$quarnel" pack --launcher windows -o setup-win.exe -C tree .
  "$quarnel" pack --launcher linux -o setup-linux -C tree .
  "$quarnel" test --module setup-win.exe >/dev/null
  "$quarnel" test --module setup-linux >/dev/null
) || fail "the unpacked quarnel did not make both launchers"
file "$work/setup-win.exe" | grep -q 'PE32 executable' || fail "setup-win.exe is not PE32"
cp "$work/setup-linux" "$work/run/"
(cd "$work/run" && printf 'y\n\n' | ./setup-linux >launcher.out 2>&1) ||
  fail "the Linux launcher failed: $(cat "$work/run/launcher.out")"
cmp -s "$work/tree/readme.txt" "$work/run/readme.txt" || fail "the Linux launcher did not expand"

zips=("$build"/quarnel-*-win32.zip)
if [ -f "${zips[0]}" ]; then
  listing=$(cmake -E tar tf "${zips[0]}")
  for f in quarnel.exe pre-setup-stub.exe; do
    grep -q "/$f\$" <<<"$listing" || fail "${zips[0]} lacks $f"
  done
fi
echo "check-package: $deb: $(wc -l <<<"$contents") entries, Depends: $depends; launchers made and run"
