// The LZH encoder's match finder: for each window position, the longest earlier string of up to
// 60 bytes that begins with the same bytes, and its offset.
//
// Every window position p (0..4095) stands for its string, the 60 bytes Window[p..p+59]; the
// encoder's window carries a mirror of bytes 0..58 at 4096..4154, so a string never wraps. The
// strings are kept in 4096 binary search trees, one per first byte and 4-bit hash of the next two
// bytes (SelectRoot), ordered by unsigned byte comparison. Each node records how many leading
// bytes it shares with its parent (MatchPrefix), which lets a descent skip or resume comparisons.
// A tree never holds two equal strings: a new string equal to one in the tree takes its node.
//
// Node indices are 16 bits: 0..4095 positions, 4096 (LzhNoNode) an empty link or "in no tree",
// 4097..8192 the roots. A root's only link is MatchRight, the top node of its tree.
//
// Which of several equally long matches is reported depends on the exact shape of the trees, so
// the insertion, deletion and tie-break rules here are part of the stream format the encoder
// writes: the nearest of the equal candidates met on the descent path wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace codecs {

constexpr uint16_t LzhNoNode = 4096;     // empty link; as a parent: the position is in no tree
constexpr uint16_t LzhFirstRoot = 4097;  // root of tree 0; roots run to 8192
constexpr int LzhRootCount = 4096;       // 256 first bytes x 16 hash values
constexpr int LzhMatchStringLen = 60;    // bytes of a string, and the longest match
constexpr int LzhMirrorLen = 59;         // window bytes 0..58 repeated at 4096..4154
// Window of the compressing direction: the 4096-byte ring, its mirror and one unused byte.
constexpr int LzhEncoderWindowSize = 4156;

// String comparison for the match trees.
namespace lzh_strings {

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define LZH_WORDWISE_STRINGS 1
// Eight bytes of a string from byte k on, k <= 52: the loads never reach past byte 59.
inline uint64_t LoadWord(const uint8_t* s, unsigned k) {
  uint64_t x;
  std::memcpy(&x, s + k, sizeof x);
  return x;
}
constexpr unsigned kLastWord = LzhMatchStringLen - 8;  // 52, where the last word of a string starts
#endif

// The length of the common prefix of the 60-byte strings a and b (60 when they are equal), when
// their first bytes up to from (<= 60) are known to agree. Eight bytes at a time where the machine
// stores words low byte first: the last word is the one at byte 52, whose bytes before from agree.
inline unsigned CommonPrefixFrom(const uint8_t* a, const uint8_t* b, int from) {
  unsigned j = static_cast<unsigned>(from);
#if defined(LZH_WORDWISE_STRINGS)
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

}  // namespace lzh_strings

struct TLzhMatchFinder {
  uint16_t MatchRight[8194];   // right child of a position, top node of a root, or LzhNoNode
  uint16_t MatchLeft[4097];    // left child of a position, or LzhNoNode
  uint16_t MatchParent[4098];  // parent (position or root), LzhNoNode when in no tree; [4096]
                               // is a scratch slot written when a "child" is LzhNoNode
  uint8_t MatchPrefix[4098];   // leading bytes (1..60) shared with the parent; 1 under a root
  uint16_t BestLen;            // after InsertPosition: 0, or the best match length 3..60
  uint16_t BestOffset;         // offset (distance - 1) of that match; kept when BestLen is 0
  const uint8_t* Window;       // the encoder's window of LzhEncoderWindowSize bytes

  // Empties every tree (the roots and the parents of the positions; nothing else is read before
  // it is written).
  void ResetMatchTrees();

  // Root index (4097..8192) of the tree of the string at p.
  uint16_t SelectRoot(int p) const {
    const uint8_t* s = Window + p;
    unsigned x = s[1] ^ s[2];
    unsigned h = (x ^ (x >> 4)) & 15;
    return static_cast<uint16_t>(LzhFirstRoot + s[0] + 256 * h);
  }

  // Inserts position r (in no tree, its 60 bytes in place) and sets BestLen and, when a match
  // of 3 or more bytes was met, BestOffset.
  void InsertPosition(int r) { Insert<true>(r); }
  // The same insertion, for a position whose match the caller will not use: the trees change
  // exactly as by InsertPosition, but BestLen and BestOffset are left as they are.
  void InsertPositionOnly(int r) { Insert<false>(r); }
  // Removes position p from its tree; nothing when it is in no tree.
  inline void DeletePosition(int p);

  // Two insertions at once, r1 first: the trees must change exactly as by the two in this order,
  // which they do when r1 and r2 go to different trees. Their descents then do not depend on
  // each other and run interleaved. Report1: whether the first's match is reported, its length
  // to *len1 (0, or 3..60) and, when it is a match, its offset to *offset1. Report2: whether the
  // second sets BestLen and BestOffset.
  template <bool Report1, bool Report2>
  inline void InsertTwo(int r1, int r2, uint16_t* len1 = nullptr, uint16_t* offset1 = nullptr);

  // The state of one descent, and its steps: Step goes down one node and tells whether the
  // descent goes on (0), has reached an empty link (1) or an equal string (2); Finish puts r in.
  struct TDescent {
    size_t Next;      // the child of P on the way down (LzhNoNode: the empty link r takes)
    size_t P;         // the node last passed (a root at the start)
    unsigned I;       // bytes that r shares with P
    uintptr_t Later;  // the way down to P: 1 right (a larger string), 0 left
    unsigned Best;    // score of the best candidate; below 3 << 12 there is none
    int R;            // the position inserted
  };
  inline void BeginDescent(TDescent& d, int r);
  // The right link of node x when right is 1, else its left link, by address arithmetic (no
  // branch). x may be a root when right is 1.
  inline uint16_t* LinkOf(size_t x, uintptr_t right);
  template <bool Report, bool Paired>
  inline int StepDescent(TDescent& d);
  template <bool Report>
  inline void FinishDescent(TDescent& d, int end);
  // The descent of both insertions; Report: whether BestLen and BestOffset are set. Inline, like
  // the deletion: the encoder runs both once per byte.
  template <bool Report>
  inline void Insert(int r);
  // r's string equals p's, which is in a tree: r takes p's node and p leaves the tree.
  void ReplaceNode(int r, int p);
  // Deletion of a node under a with both children l and g: the largest string of l's subtree
  // takes the node's place, with l and g as its children; returns it.
  unsigned ReplaceByPredecessor(unsigned a, unsigned l, unsigned g);

  // MatchPrefix[c] for c placed under a, when the first k bytes of both are known to agree.
  void MeasurePrefix(int k, int a, int c) {
    MatchPrefix[c] = static_cast<uint8_t>(
        a >= LzhNoNode ? 1 : lzh_strings::CommonPrefixFrom(Window + a, Window + c, k));
  }
  // MatchPrefix[c] when b, a child of a, is taken out and its child c takes its place under a.
  void InheritPrefix(int a, int b, int c) {
    const int mb = MatchPrefix[b];
    const int mc = MatchPrefix[c];
    if (mb < mc)
      MatchPrefix[c] = static_cast<uint8_t>(mb);  // c leaves a where b does
    else if (mb == mc)
      MeasurePrefix(mb, a, c);  // both agree with a that far at least
    // mb > mc: c leaves a where it leaves b.
  }
};

// From a node's left link to its right link, in bytes.
constexpr ptrdiff_t kRightFromLeft = static_cast<ptrdiff_t>(offsetof(TLzhMatchFinder, MatchRight)) -
                                     static_cast<ptrdiff_t>(offsetof(TLzhMatchFinder, MatchLeft));

inline uint16_t* TLzhMatchFinder::LinkOf(size_t x, uintptr_t right) {
  char* const left = reinterpret_cast<char*>(this) + offsetof(TLzhMatchFinder, MatchLeft);
  return reinterpret_cast<uint16_t*>(left + (kRightFromLeft & -static_cast<ptrdiff_t>(right)) +
                                     static_cast<ptrdiff_t>(2 * x));
}

inline void TLzhMatchFinder::BeginDescent(TDescent& d, int r) {
  d.P = SelectRoot(r);
  d.Next = MatchRight[d.P];  // a root has only its right link
  d.I = 1;                   // within a tree the first byte always agrees
  d.Later = 1;
  d.Best = 0;
  d.R = r;
}

// The descent. At a node p, with i the bytes that r is known to share with p's parent and m =
// MatchPrefix[p] the bytes that p shares with it: if m < i, r and p differ at byte m, and r turns
// away from p the way p turned away from the parent, with no byte read; otherwise the word of both
// strings at byte i holds their first difference (at byte i itself when m > i) or they agree
// further (m = i). That word is loaded before m is known. A candidate is scored (i << 12) | (4095 -
// offset): the highest score is the longest match and, among equal lengths, the nearest, the same
// node that a comparison candidate by candidate in the order of the descent keeps.
template <bool Report, bool Paired>
inline int TLzhMatchFinder::StepDescent(TDescent& d) {
  const size_t p = d.Next;
  if (p == LzhNoNode) return 1;
  d.P = p;
  // Both children are loaded before the comparison decides between them, so that the next step
  // does not wait for a load after the decision.
  const size_t left = MatchLeft[p];
  const size_t right = MatchRight[p];
  const unsigned i = d.I;
  const unsigned m = MatchPrefix[p];
  const uint8_t* const key = Window + d.R;
  const uint8_t* const s = Window + p;
#if defined(LZH_WORDWISE_STRINGS)
  // The word at byte i, read before m is known: when m >= i it holds the first difference
  // (m > i: at byte i itself), or m = i and the strings agree further.
  unsigned k = i < lzh_strings::kLastWord ? i : lzh_strings::kLastWord;
  uint64_t x = lzh_strings::LoadWord(key, k);
  uint64_t y = lzh_strings::LoadWord(s, k);
  if (x == y && m >= i) {
    for (;;) {
      if (k == lzh_strings::kLastWord) return 2;
      k = k + 8 < lzh_strings::kLastWord ? k + 8 : lzh_strings::kLastWord;
      x = lzh_strings::LoadWord(key, k);
      y = lzh_strings::LoadWord(s, k);
      if (x != y) break;
    }
  }
  // m < i: p leaves its parent at byte m, where r still agrees with the parent. Otherwise the
  // word decides: its first differing byte (bit 63 only keeps the count defined), and,
  // byte-swapped, the two words compare as that byte does.
  const unsigned ic =
      k + (static_cast<unsigned>(__builtin_ctzll((x ^ y) | (uint64_t{1} << 63))) >> 3);
  const uintptr_t gc = __builtin_bswap64(x) > __builtin_bswap64(y);
  if (Paired) {
    // Two descents overlap only where neither mispredicts: no branch on the way down.
    const unsigned lv = 0u - static_cast<unsigned>(m < i);
    d.I = (m & lv) | (ic & ~lv);
    d.Later = ((d.Later ^ 1) & lv) | (gc & ~static_cast<uintptr_t>(lv));
  } else {
    const bool leaves = m < i;
    d.I = leaves ? m : ic;
    d.Later = leaves ? d.Later ^ 1 : gc;
  }
#else
  if (m < i) {
    d.I = m;
    d.Later ^= 1;
  } else {
    unsigned j = i;
    while (j < LzhMatchStringLen && key[j] == s[j]) ++j;
    if (j == LzhMatchStringLen) return 2;
    d.I = j;
    d.Later = key[j] > s[j];
  }
#endif
  d.Next = left ^ ((left ^ right) & (0 - d.Later));  // the child the way goes, without a branch
  if (Report) {
    const unsigned score = (d.I << 12) | ((p - static_cast<size_t>(d.R)) & 4095);
    if (score > d.Best) d.Best = score;
  }
  return 0;
}

template <bool Report>
inline void TLzhMatchFinder::FinishDescent(TDescent& d, int end) {
  const int r = d.R;
  if (end == 2) {
    // p is the best candidate: nothing beats 60.
    if (Report) {
      BestLen = LzhMatchStringLen;
      BestOffset = static_cast<uint16_t>(((r - static_cast<int>(d.P)) & 4095) - 1);
    }
    ReplaceNode(r, static_cast<int>(d.P));
    return;
  }
  // An empty link: r goes there.
  *LinkOf(d.P, d.Later) = static_cast<uint16_t>(r);
  MatchLeft[r] = LzhNoNode;
  MatchRight[r] = LzhNoNode;
  MatchParent[r] = static_cast<uint16_t>(d.P);
  MatchPrefix[r] = static_cast<uint8_t>(d.I);
  if (Report) {
    const unsigned length = d.Best >> 12;
    if (length >= 3) {  // LzhMinMatch
      BestLen = static_cast<uint16_t>(length);
      BestOffset = static_cast<uint16_t>(4095 - (d.Best & 4095));
    } else {
      BestLen = 0;
    }
  }
}

template <bool Report>
inline void TLzhMatchFinder::Insert(int r) {
  TDescent d;
  BeginDescent(d, r);
  int end;
  do end = StepDescent<Report, false>(d);
  while (end == 0);
  FinishDescent<Report>(d, end);
}

template <bool Report1, bool Report2>
inline void TLzhMatchFinder::InsertTwo(int r1, int r2, uint16_t* len1, uint16_t* offset1) {
  TDescent a, b;
  BeginDescent(a, r1);
  BeginDescent(b, r2);
  int endA, endB;
  do {
    endA = StepDescent<Report1, true>(a);
    endB = StepDescent<Report2, true>(b);
  } while ((endA | endB) == 0);
  while (endA == 0) endA = StepDescent<Report1, false>(a);
  while (endB == 0) endB = StepDescent<Report2, false>(b);
  FinishDescent<Report1>(a, endA);
  if (Report1) {
    *len1 = BestLen;
    *offset1 = BestOffset;
  }
  FinishDescent<Report2>(b, endB);
}

inline void TLzhMatchFinder::DeletePosition(int p) {
  const unsigned a = MatchParent[p];
  if (a == LzhNoNode) return;
  const unsigned l = MatchLeft[p];
  const unsigned g = MatchRight[p];
  unsigned q;
  if ((l != LzhNoNode) & (g != LzhNoNode)) {
    q = ReplaceByPredecessor(a, l, g);
  } else {
    // At most one child takes p's place; with none the link becomes empty, and the prefix
    // written below goes to the unused entry MatchPrefix[LzhNoNode].
    q = g == LzhNoNode ? l : g;
    const unsigned mb = MatchPrefix[p];
    const unsigned mc = MatchPrefix[q];
    // mb < mc: q leaves a where p does; mb > mc: q leaves a where it leaves p.
    MatchPrefix[q] = static_cast<uint8_t>(mb < mc ? mb : mc);
    if (mb == mc && q != LzhNoNode)
      MeasurePrefix(static_cast<int>(mb), static_cast<int>(a), static_cast<int>(q));
  }
  MatchParent[q] = static_cast<uint16_t>(a);
  // The link of a that holds p (a root has only its right link).
  *LinkOf(a, MatchRight[a] == p) = static_cast<uint16_t>(q);
  MatchParent[p] = LzhNoNode;
}

}  // namespace codecs
