# Bad branding input for a launcher: a damaged .ico, an unknown version key, a version that is
# not dotted numbers, a missing icon file or a folder in its place, branding for a Linux stub. Each fails with a clear
# message and exit code 1 (2 for a usage error), and no launcher is written.
. "$CLI_LIB"
printf 'hello' >a.txt
quarnel pack -o a.zolt a.txt
# A good one-image icon: the header, one 16-byte entry, a 40-byte BITMAPINFOHEADER and 8 bytes.
{
  le16 0; le16 1; le16 1
  byte 16; byte 16; byte 0; byte 0; le16 1; le16 32; le32 48; le32 22
  le32 40; le32 16; le32 32; le16 1; le16 32
  le32 0; le32 0; le32 0; le32 0; le32 0; le32 0; le32 0; le32 0
} >good.ico
head -c 40 good.ico >cut.ico
printf 'GIF89a' >gif.ico
cp "$(dirname "$QUARNEL")/../launcher/pre-setup-stub" stub
for args in \
  "--icon cut.ico" \
  "--icon gif.ico" \
  "--icon missing.ico" \
  "--icon ." \
  "--version-info Producer=Acme" \
  "--version-info ProductName" \
  "--version-info FileVersion=1.2.beta" \
  "--version-info ProductVersion=1.2.3.4.5" \
  "--version-info ProductVersion=70000" \
  "--icon good.ico --version-info ProductName=Acme" \
  "--target linux --icon good.ico"; do
  echo "== $args"
  quarnel embed --stub stub --archive a.zolt -o out $args 2>&1 | head -n 1
  quarnel embed --stub stub --archive a.zolt -o out $args 2>/dev/null
  echo "exit $?"
  quarnel pack --launcher windows --stub stub -o out2 a.txt $args 2>/dev/null
  echo "pack: exit $?"
done
ls out out2 out.* out2.* 2>/dev/null || echo "nothing written"
