// Binary search trees of window strings for the LZH encoder (see lzh_matchfinder.h).
#include "codecs/lzh_matchfinder.h"

#include <cstdint>
#include <cstring>

namespace codecs {

namespace {

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define LZH_WORDWISE 1
// Eight bytes of a string from byte k on, k <= 52: the loads never reach past byte 59.
inline uint64_t LoadWord(const uint8_t* s, unsigned k) {
  uint64_t x;
  std::memcpy(&x, s + k, sizeof x);
  return x;
}
constexpr unsigned kLastWord = LzhMatchStringLen - 8;  // 52, where the last word of a string starts
#endif

// The length of the common prefix of the 60-byte strings a and b (60 when they are equal), when
// their first j bytes (j <= 60) are known to agree. Eight bytes at a time where the machine stores
// words low byte first: the last word is the one at byte 52, whose bytes before j agree anyway.
inline unsigned CommonPrefixFrom(const uint8_t* a, const uint8_t* b, unsigned j) {
#if defined(LZH_WORDWISE)
  if (j >= LzhMatchStringLen) return LzhMatchStringLen;
  unsigned k = j < kLastWord ? j : kLastWord;
  for (;;) {
    const uint64_t x = LoadWord(a, k) ^ LoadWord(b, k);
    if (x != 0) return k + (static_cast<unsigned>(__builtin_ctzll(x)) >> 3);
    if (k == kLastWord) return LzhMatchStringLen;
    k = k + 8 < kLastWord ? k + 8 : kLastWord;
  }
#else
  while (j < LzhMatchStringLen && a[j] == b[j]) ++j;
  return j;
#endif
}

}  // namespace

void TLzhMatchFinder::ResetMatchTrees() {
  for (int x = LzhFirstRoot; x < LzhFirstRoot + LzhRootCount; ++x) MatchRight[x] = LzhNoNode;
  for (int p = 0; p < LzhNoNode; ++p) MatchParent[p] = LzhNoNode;
  BestLen = 0;
  BestOffset = 0;
}

// The descent. At a node p, with i the bytes that r is known to share with p's parent and m =
// MatchPrefix[p] the bytes that p shares with it: if m < i, r and p differ at byte m, and r turns
// away from p the way p turned away from the parent, with no byte read; otherwise the word of both
// strings at byte i holds their first difference (at byte i itself when m > i) or they agree
// further (m = i). That word is loaded before m is known. A candidate is scored (i << 12) | (4095 -
// offset): the highest score is the longest match and, among equal lengths, the nearest, the same
// node that a comparison candidate by candidate in the order of the descent keeps.
template <bool Report>
void TLzhMatchFinder::Insert(int r) {
  const uint8_t* const window = Window;
  const uint8_t* const key = window + r;
  uint16_t* const right = MatchRight;
  uint16_t* const left = MatchLeft;
  const uint8_t* const prefix = MatchPrefix;
  size_t p = SelectRoot(r);
  uint16_t* link = right + p;  // a root has only its right link
  unsigned i = 1;              // within a tree the first byte always agrees
  uintptr_t later = 1;         // the last way down: 1 to the right (a larger string), 0 to the left
  unsigned best = 0;           // score of the best candidate; below 3 << 12 there is none
  for (;;) {
    const size_t c = *link;
    if (c == LzhNoNode) break;
    p = c;
    const unsigned m = prefix[p];
    const uint8_t* const s = window + p;
#if defined(LZH_WORDWISE)
    // The word at byte i, read before m is known: when m >= i it holds the first difference
    // (m > i: at byte i itself), or m = i and the strings agree further.
    unsigned k = i < kLastWord ? i : kLastWord;
    uint64_t x = LoadWord(key, k);
    uint64_t y = LoadWord(s, k);
    if (x == y && m >= i) {
      for (;;) {
        if (k == kLastWord) goto Equal;
        k = k + 8 < kLastWord ? k + 8 : kLastWord;
        x = LoadWord(key, k);
        y = LoadWord(s, k);
        if (x != y) break;
      }
    }
    // m < i: p leaves its parent at byte m, where r still agrees with the parent. Otherwise the
    // word decides: its first differing byte (bit 63 only keeps the count defined), and,
    // byte-swapped, the two words compare as that byte does.
    const unsigned ic =
        k + (static_cast<unsigned>(__builtin_ctzll((x ^ y) | (uint64_t{1} << 63))) >> 3);
    const uintptr_t gc = __builtin_bswap64(x) > __builtin_bswap64(y);
    const bool leaves = m < i;
    i = leaves ? m : ic;
    later = leaves ? later ^ 1 : gc;
#else
    if (m < i) {
      i = m;
      later ^= 1;
    } else {
      while (i < LzhMatchStringLen && key[i] == s[i]) ++i;
      if (i == LzhMatchStringLen) goto Equal;
      later = key[i] > s[i];
    }
#endif
    link = (later ? right : left) + p;
    if (Report) {
      const unsigned score = (i << 12) | ((p - r) & 4095);
      if (score > best) best = score;
    }
  }
  // A leaf link: r goes there.
  *link = static_cast<uint16_t>(r);
  left[r] = LzhNoNode;
  right[r] = LzhNoNode;
  MatchParent[r] = static_cast<uint16_t>(p);
  MatchPrefix[r] = static_cast<uint8_t>(i);
  if (Report) {
    const unsigned length = best >> 12;
    if (length >= 3) {  // LzhMinMatch
      BestLen = static_cast<uint16_t>(length);
      BestOffset = static_cast<uint16_t>(4095 - (best & 4095));
    } else {
      BestLen = 0;
    }
  }
  return;

Equal:
  // r's string equals p's: r takes p's node, and p leaves the tree. p's own links are stale
  // until p is inserted again, which resets them. p is the best candidate: nothing beats 60.
  if (Report) {
    BestLen = LzhMatchStringLen;
    BestOffset = static_cast<uint16_t>(((r - p) & 4095) - 1);
  }
  MatchPrefix[r] = MatchPrefix[p];
  const uint16_t q = MatchParent[p];
  const uint16_t l = left[p];
  const uint16_t g = right[p];
  MatchParent[r] = q;
  left[r] = l;
  right[r] = g;
  MatchParent[l] = static_cast<uint16_t>(r);
  MatchParent[g] = static_cast<uint16_t>(r);
  if (right[q] == p)
    right[q] = static_cast<uint16_t>(r);
  else
    left[q] = static_cast<uint16_t>(r);
  MatchParent[p] = LzhNoNode;
}

void TLzhMatchFinder::InsertPosition(int r) {
  Insert<true>(r);
}
void TLzhMatchFinder::InsertPositionOnly(int r) {
  Insert<false>(r);
}

void TLzhMatchFinder::MeasurePrefix(int k, int a, int c) {
  if (a >= LzhNoNode) {
    MatchPrefix[c] = 1;
    return;
  }
  const uint8_t* sa = Window + a;
  const uint8_t* sc = Window + c;
  MatchPrefix[c] = static_cast<uint8_t>(CommonPrefixFrom(sa, sc, static_cast<unsigned>(k)));
}

void TLzhMatchFinder::InheritPrefix(int a, int b, int c) {
  const int mb = MatchPrefix[b];
  const int mc = MatchPrefix[c];
  if (mb < mc)
    MatchPrefix[c] = static_cast<uint8_t>(mb);  // c leaves a where b does
  else if (mb == mc)
    MeasurePrefix(mb, a, c);  // both agree with a that far at least
  // mb > mc: c leaves a where it leaves b.
}

void TLzhMatchFinder::DeletePosition(int p) {
  const uint16_t parent = MatchParent[p];
  if (parent == LzhNoNode) return;

  uint16_t q;
  if (MatchRight[p] == LzhNoNode) {
    q = MatchLeft[p];
    if (q != LzhNoNode) InheritPrefix(parent, p, q);
  } else if (MatchLeft[p] == LzhNoNode) {
    q = MatchRight[p];
    InheritPrefix(parent, p, q);
  } else {
    // Two children: the largest string of the left subtree takes p's place.
    q = MatchLeft[p];
    if (MatchRight[q] != LzhNoNode) {
      do q = MatchRight[q];
      while (MatchRight[q] != LzhNoNode);
      const uint16_t qParent = MatchParent[q];
      const uint16_t qLeft = MatchLeft[q];
      if (qLeft != LzhNoNode) InheritPrefix(qParent, q, qLeft);
      MeasurePrefix(1, q, MatchLeft[p]);
      MatchRight[qParent] = qLeft;
      MatchParent[qLeft] = qParent;
      MatchLeft[q] = MatchLeft[p];
      MatchParent[MatchLeft[p]] = q;
    }
    MeasurePrefix(1, parent, q);
    MeasurePrefix(1, q, MatchRight[p]);
    MatchRight[q] = MatchRight[p];
    MatchParent[MatchRight[p]] = q;
  }

  MatchParent[q] = parent;
  if (MatchRight[parent] == p)
    MatchRight[parent] = q;
  else
    MatchLeft[parent] = q;
  MatchParent[p] = LzhNoNode;
}

}  // namespace codecs
