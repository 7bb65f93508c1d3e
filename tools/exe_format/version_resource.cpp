// Reading, changing and writing the version information block tree.
#include "tools/exe_format/version_resource.h"

#include <algorithm>
#include <cstddef>

#include "tools/exe_format/le_bytes.h"

namespace tools {
namespace {

// The first u32 of the fixed information; SetStrings and ReadVersionInfo touch the fixed numbers
// only when the root's value begins with it.
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr size_t kFixedInfoSize = 52;
// Byte offsets inside the fixed information: the file version's high and low u32, then the product
// version's.
constexpr size_t kFixedFileVersionMs = 8;
constexpr size_t kFixedFileVersionLs = 12;
constexpr size_t kFixedProductVersionMs = 16;
constexpr size_t kFixedProductVersionLs = 20;
constexpr size_t kBlockHeaderSize = 6;  // wLength, wValueLength, wType
constexpr int kMaxDepth = 8;            // the format has four levels; deeper is damage
constexpr uint16_t kUsEnglish = 0x409;

// The only keys ParseVersionString accepts, in the order VersionKeyList names them.
const char* const kKeys[] = {"ProductName",     "ProductVersion", "FileVersion",     "CompanyName",
                             "FileDescription", "LegalCopyright", "OriginalFilename"};

// One block of the tree.
struct Block {
  std::u16string key;
  bool text = false;           // wType 1: the value is UTF-16 text
  std::vector<uint8_t> value;  // the value's bytes (text: its units with the zero)
  std::vector<Block> children;
};

// Rounds up to a multiple of 4: 13 gives 16, 16 stays 16.
size_t Align4(size_t n) {
  return (n + 3) & ~size_t{3};
}

// Each byte becomes one UTF-16 unit, which keeps ASCII as it is; it is used for key names.
std::u16string Utf16(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

// Strict UTF-8 to UTF-16; false on a malformed sequence.
bool Utf8ToUtf16(const std::string& in, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < in.size();) {
    const uint8_t b = static_cast<uint8_t>(in[i]);
    uint32_t cp = 0;
    size_t n = 0;
    // The lead byte gives the count n of continuation bytes and the first bits of cp: 0xC3 gives n
    // 1 and cp 3.
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, n = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, n = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, n = 3;
    } else {
      return false;
    }
    // All n continuation bytes must lie inside the string: i + n is the index of the last one.
    if (n > 0 && i + n >= in.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const uint8_t c = static_cast<uint8_t>(in[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (0xC0 0x80 decodes to 0, below kLeast[1]), values beyond Unicode and
    // surrogate code points.
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    // Beyond the basic plane a surrogate pair is written: U+1F600 leaves 0xF600, giving 0xD83D and
    // 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n + 1;
  }
  return true;
}

std::string Utf16ToUtf8(const std::u16string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    // A high surrogate followed by a low one makes one code point; a surrogate alone becomes
    // U+FFFD, so no surrogate reaches the output.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp < 0xE000)
      cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The block at data[at, end): its length is checked against end before anything is read.
Block ParseBlock(const std::vector<uint8_t>& data, size_t at, size_t end, int depth) {
  // Bounds the recursion, so data that nests without end throws instead of exhausting the stack.
  if (depth > kMaxDepth) throw EBadVersionInfo("blocks nested too deep");
  if (end - at < kBlockHeaderSize) throw EBadVersionInfo("a block is cut short");
  const size_t length = Get16(data, at);
  const size_t valueLength = Get16(data, at + 2);
  const uint16_t type = Get16(data, at + 4);
  // A length below the header size could not move the parse on; one beyond end would read past the
  // parent block.
  if (length < kBlockHeaderSize || length > end - at)
    throw EBadVersionInfo("a block's length is out of bounds");
  const size_t blockEnd = at + length;
  Block b;
  b.text = type == 1;
  size_t p = at + kBlockHeaderSize;
  for (;;) {
    // The key must end with a zero unit inside the block.
    if (blockEnd - p < 2) throw EBadVersionInfo("a key has no end");
    const char16_t c = static_cast<char16_t>(Get16(data, p));
    p += 2;
    if (c == 0) break;
    b.key.push_back(c);
  }
  // Clamped so that a block too short for its value gives an empty value instead of a position
  // past its end.
  p = std::min(Align4(p), blockEnd);
  // A text length counts UTF-16 units; some writers count bytes there, so it is bounded by the
  // block rather than trusted.
  size_t valueBytes = b.text ? valueLength * 2 : valueLength;
  valueBytes = std::min(valueBytes, blockEnd - p);
  b.value.assign(data.begin() + p, data.begin() + p + valueBytes);
  p = std::min(Align4(p + valueBytes), blockEnd);
  while (p < blockEnd) {
    b.children.push_back(ParseBlock(data, p, blockEnd, depth + 1));
    // The child's length was checked to be at least 6, so p always moves forward: a child at 40 of
    // length 22 puts the next at 64.
    p = std::min(Align4(p + Get16(data, p)), blockEnd);
  }
  return b;
}

void PadTo4(std::vector<uint8_t>& out) {
  out.resize(Align4(out.size()), 0);
}

// Every block starts 4-aligned; its header is reserved as zeros and filled in at the end, once
// wLength, the block with all its children, is known.
void WriteBlock(std::vector<uint8_t>& out, const Block& b) {
  PadTo4(out);
  const size_t start = out.size();
  out.resize(start + kBlockHeaderSize, 0);
  for (char16_t c : b.key) out.push_back(static_cast<uint8_t>(c)), out.push_back(c >> 8);
  out.push_back(0), out.push_back(0);
  PadTo4(out);
  out.insert(out.end(), b.value.begin(), b.value.end());
  for (const Block& child : b.children) WriteBlock(out, child);
  // wLength is 16 bits: a tree that outgrows it throws rather than being written with a wrong
  // length.
  if (out.size() - start > 0xFFFF) throw EBadVersionInfo("the version information grew too large");
  Put16(out, start, static_cast<uint16_t>(out.size() - start));
  // A text length counts UTF-16 units with the zero: the value of "2.1" is 8 bytes, so 4.
  Put16(out, start + 2, static_cast<uint16_t>(b.text ? b.value.size() / 2 : b.value.size()));
  Put16(out, start + 4, b.text ? 1 : 0);
}

// Little-endian UTF-16 with a terminating zero unit: "2.1" becomes 8 bytes.
std::vector<uint8_t> TextValue(const std::u16string& text) {
  std::vector<uint8_t> v;
  for (char16_t c : text) v.push_back(static_cast<uint8_t>(c)), v.push_back(c >> 8);
  v.push_back(0), v.push_back(0);
  return v;
}

// Reads units up to the first zero; an odd last byte is dropped.
std::u16string TextOf(const Block& b) {
  std::u16string s;
  for (size_t i = 0; i + 1 < b.value.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(b.value[i] | (b.value[i + 1] << 8));
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

// The first child with exactly this key, case included; the pointer goes stale when that children
// vector grows.
Block* Child(Block& b, const std::u16string& key) {
  for (Block& c : b.children)
    if (c.key == key) return &c;
  return nullptr;
}

Block NewRoot() {
  Block root;
  root.key = u"VS_VERSION_INFO";
  root.value.assign(kFixedInfoSize, 0);
  Put32(root.value, 0, kFixedSignature);
  Put32(root.value, 4, 0x00010000);   // struct version 1.0
  Put32(root.value, 24, 0x3F);        // file flags mask: VS_FFI_FILEFLAGSMASK
  Put32(root.value, 32, 0x00040004);  // VOS_NT_WINDOWS32
  Put32(root.value, 36, 1);           // VFT_APP
  return root;
}

void SetStrings(Block& root, const std::vector<VersionString>& strings) {
  if (root.value.size() < kFixedInfoSize || Get32(root.value, 0) != kFixedSignature)
    throw EBadVersionInfo("no fixed file information");
  // A missing StringFileInfo goes in as the first child, before any VarFileInfo.
  if (!Child(root, u"StringFileInfo"))
    root.children.insert(root.children.begin(), Block{u"StringFileInfo", true, {}, {}});
  // Without any string table one is made for US English and code page 1252, with a Translation
  // naming the same pair unless a VarFileInfo already exists.
  if (Child(root, u"StringFileInfo")->children.empty()) {
    Child(root, u"StringFileInfo")->children.push_back(Block{u"040904E4", true, {}, {}});
    if (!Child(root, u"VarFileInfo")) {
      Block translation{u"Translation", false, std::vector<uint8_t>(4), {}};
      Put16(translation.value, 0, kUsEnglish);
      Put16(translation.value, 2, 1252);
      root.children.push_back(Block{u"VarFileInfo", true, {}, {translation}});
    }
  }
  // Taken after the blocks above are added: adding moves them.
  Block* files = Child(root, u"StringFileInfo");
  for (const VersionString& s : strings) {
    std::u16string value;
    if (!Utf8ToUtf16(s.value, value))
      throw EBadVersionInfo("the value of " + s.key + " is not UTF-8");
    // Each value goes into every string table, and is added to a table that lacks the key.
    for (Block& table : files->children) {
      Block* entry = Child(table, Utf16(s.key));
      if (!entry) {
        table.children.push_back(Block{Utf16(s.key), true, {}, {}});
        entry = &table.children.back();
      }
      entry->text = true;
      entry->value = TextValue(value);
    }
    // The fixed numbers change only when the value parses: "2.1" gives ms 0x00020001 and ls 0.
    uint32_t ms = 0, ls = 0;
    if (s.key == "FileVersion" && ParseDottedVersion(s.value, ms, ls)) {
      Put32(root.value, kFixedFileVersionMs, ms);
      Put32(root.value, kFixedFileVersionLs, ls);
    }
    if (s.key == "ProductVersion" && ParseDottedVersion(s.value, ms, ls)) {
      Put32(root.value, kFixedProductVersionMs, ms);
      Put32(root.value, kFixedProductVersionLs, ls);
    }
  }
}

std::vector<uint8_t> Write(const Block& root) {
  std::vector<uint8_t> out;
  WriteBlock(out, root);
  return out;
}

// Only the root's own wLength bytes are parsed; anything after them in data is ignored.
Block Parse(const std::vector<uint8_t>& data) {
  Block root = ParseBlock(data, 0, data.size(), 0);
  if (root.key != u"VS_VERSION_INFO") throw EBadVersionInfo("no VS_VERSION_INFO block");
  return root;
}

}  // namespace

EBadVersionInfo::EBadVersionInfo(const std::string& why) : Exception(why) {}

std::string VersionKeyList() {
  std::string list;
  for (const char* k : kKeys) list += (list.empty() ? "" : ", ") + std::string(k);
  return list;
}

bool ParseDottedVersion(const std::string& text, uint32_t& ms, uint32_t& ls) {
  uint32_t parts[4] = {0, 0, 0, 0};
  size_t count = 0;
  size_t i = 0;
  while (true) {
    // Each part must start with a digit, so empty text, "1..2", a trailing dot and a fifth part
    // all fail.
    if (count == 4 || i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint32_t v = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<uint32_t>(text[i++] - '0');
      // Six digits or a part above 65535 fail, which also keeps v far from overflowing.
      if (++digits > 5 || v > 0xFFFF) return false;
    }
    parts[count++] = v;
    if (i == text.size()) break;
    if (text[i++] != '.') return false;
  }
  // "1.2.3" gives ms 0x00010002 and ls 0x00030000.
  ms = (parts[0] << 16) | parts[1];
  ls = (parts[2] << 16) | parts[3];
  return true;
}

VersionString ParseVersionString(const std::string& assignment) {
  // Split at the first '=', so the value may itself hold '=' and may be empty; an empty key is
  // refused.
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0)
    throw EBadVersionInfo("--version-info needs KEY=VALUE, not '" + assignment + "'");
  VersionString s{assignment.substr(0, eq), assignment.substr(eq + 1)};
  if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return s.key == k; }))
    throw EBadVersionInfo("unknown version key '" + s.key + "' (known: " + VersionKeyList() + ")");
  // Checked here as well as in SetStrings, so a bad value is reported when the assignment is read.
  std::u16string unused;
  if (!Utf8ToUtf16(s.value, unused))
    throw EBadVersionInfo("the value of " + s.key + " is not valid UTF-8");
  uint32_t ms = 0, ls = 0;
  if ((s.key == "FileVersion" || s.key == "ProductVersion") && !ParseDottedVersion(s.value, ms, ls))
    throw EBadVersionInfo(
        "invalid " + s.key + " '" + s.value +
        "': one to four numbers from 0 to 65535 with dots between, such as 2.1.0");
  return s;
}

std::vector<uint8_t> UpdateVersionInfo(const std::vector<uint8_t>& data,
                                       const std::vector<VersionString>& strings) {
  // The tree is parsed and written anew, so every wLength and all padding are recomputed; other
  // blocks keep their keys, types and values.
  Block root = Parse(data);
  SetStrings(root, strings);
  return Write(root);
}

std::vector<uint8_t> NewVersionInfo(const std::vector<VersionString>& strings) {
  Block root = NewRoot();
  SetStrings(root, strings);
  return Write(root);
}

void SetVersionStrings(std::vector<PeResource>& resources,
                       const std::vector<VersionString>& strings) {
  bool found = false;
  // Matched by numeric type alone: every such resource is updated whatever its name and language;
  // a named type is skipped.
  for (PeResource& r : resources)
    if (!r.type.named && r.type.id == kResourceTypeVersion) {
      r.data = UpdateVersionInfo(r.data, strings);
      found = true;
    }
  if (found) return;
  PeResource r;
  r.type = ResourceId::Number(kResourceTypeVersion);
  r.name = ResourceId::Number(1);
  r.language = kUsEnglish;
  r.codePage = 0;
  r.data = NewVersionInfo(strings);
  resources.push_back(std::move(r));
}

VersionInfoView ReadVersionInfo(const std::vector<uint8_t>& data) {
  Block root = Parse(data);
  VersionInfoView view;
  // Without a valid fixed part the versions stay 0 and only the strings are read.
  if (root.value.size() >= kFixedInfoSize && Get32(root.value, 0) == kFixedSignature) {
    view.fileVersionMs = Get32(root.value, kFixedFileVersionMs);
    view.fileVersionLs = Get32(root.value, kFixedFileVersionLs);
    view.productVersionMs = Get32(root.value, kFixedProductVersionMs);
    view.productVersionLs = Get32(root.value, kFixedProductVersionLs);
  }
  // Strings come from the first table only; a binary value is still read as UTF-16 text.
  if (Block* files = Child(root, u"StringFileInfo"); files && !files->children.empty())
    for (const Block& s : files->children.front().children)
      view.strings.emplace_back(Utf16ToUtf8(s.key), Utf16ToUtf8(TextOf(s)));
  return view;
}

}  // namespace tools
