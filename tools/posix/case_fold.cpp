// Case folding of UTF-8 names on POSIX.
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <climits>

#include "tools/case_fold.h"

namespace tools {

std::string FoldCase(const std::string& name) {
  // ASCII alone folds to the same text in every locale, without loading one.
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string folded = name;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
  }
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) {
    std::string folded = name;  // no such locale: letters a to z at least
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
  }
  locale_t previous = uselocale(utf8);
  std::string folded;
  mbstate_t in{}, out{};
  const char* p = name.data();
  size_t left = name.size();
  while (left > 0) {
    wchar_t wc;
    size_t n = mbrtowc(&wc, p, left, &in);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
      folded += *p;  // not UTF-8: the byte as it is
      in = mbstate_t{};
      ++p;
      --left;
      continue;
    }
    char buffer[MB_LEN_MAX];
    size_t m = wcrtomb(buffer, static_cast<wchar_t>(towupper(static_cast<wint_t>(wc))), &out);
    if (m == static_cast<size_t>(-1))
      folded.append(p, n);
    else
      folded.append(buffer, m);
    p += n;
    left -= n;
  }
  uselocale(previous);
  freelocale(utf8);
  return folded;
}

}  // namespace tools
