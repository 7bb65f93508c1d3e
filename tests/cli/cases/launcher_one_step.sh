# A launcher in one step: pack --launcher and embed --target take the stub that lies where
# quarnel looks (here the build tree's launcher/ folder), QUARNEL_STUB_DIR names another folder,
# --stub a file; a stub of the wrong system is refused. The Linux launcher runs.
mkdir tree
printf 'hello\n' >tree/readme.txt
printf '#!/bin/sh\necho "setup ran"\n' >tree/setup.exe
touch -d "2020-01-01 12:00" tree/*
quarnel pack --launcher linux -o inst -C tree .
echo "pack --launcher: $?"
printf 'y\n\n' | ./inst >/dev/null 2>&1
echo "ran: $?"
cat readme.txt
quarnel list --module inst | tail -n 2 | head -n 1  # the last entry, above the totals

quarnel pack -o tree.zolt -C tree .
quarnel embed --target linux --archive tree.zolt -o inst2
echo "embed --target: $?"
cmp inst inst2 && echo "same launcher"
ls -l inst2 | cut -c1-10

mkdir stubs
cp "$(dirname "$QUARNEL")/../launcher/pre-setup-stub" stubs/
QUARNEL_STUB_DIR=stubs quarnel embed --target linux --archive tree.zolt -o inst3
echo "QUARNEL_STUB_DIR: $?"
cmp inst inst3 && echo "same launcher"
QUARNEL_STUB_DIR=nowhere quarnel pack --launcher linux -o inst4 -C tree .
echo "no stub: $?"
quarnel embed --target windows --stub stubs/pre-setup-stub --archive tree.zolt -o inst5
echo "wrong stub: $?"
quarnel embed --target windows --stub tree.zolt --archive tree.zolt -o inst5
echo "not a stub: $?"
{ printf 'MZ'; head -c 100 /dev/zero; } >damaged.exe
quarnel pack --launcher windows --stub damaged.exe -o inst5 -C tree .
echo "damaged stub: $?"
ls inst4 inst5 2>/dev/null || echo "nothing written"
