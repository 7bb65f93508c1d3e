// The adaptive Huffman model shared by both LZH directions.
//
// 314 symbols: 0..255 literal bytes, 256..313 matches of length symbol - 253 (3..60). The tree is
// a list of node positions 0..626 ordered by weight, the root (626) last; children of a node
// stand at an even position and the odd one after it, so a node's branch bit is the low bit of its
// position. Encoder and decoder start from the same tree (ResetModel) and update it identically
// after every symbol (CountSymbol), rescaling when the root weight reaches 32768. Every tie-break
// below is part of the format: a stream decodes only with exactly the same updates.
//
// After ResetModel symbols 0..115 have 9-bit codes and 116..313 8-bit codes (symbol 0: 110001100,
// symbol 313: 11000101, bits from the root down).
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codecs {

constexpr int LzhSymbolCount = 314;          // number of symbols
constexpr int LzhNodeCount = 627;            // 2 * 314 - 1 nodes; also the offset of leaf markers
constexpr int LzhRoot = 626;                 // tree position of the root
constexpr uint32_t LzhWeightLimit = 0x8000;  // root weight at which the tree is rescaled
constexpr int LzhMinMatch = 3;               // shortest match (symbol 256)
constexpr int LzhMaxMatch = 60;              // longest match (symbol 313)
// Weight entries after the sentinel, all 0xFFFF, so that the scan for a higher weight may read
// eight entries at a time from any position up to the sentinel.
constexpr int LzhWeightPad = 7;

// The tree. Invariants between updates: weights ascend with the position; the children of an
// internal node stand at an even position and the one after it; Parent and Child agree; every
// leaf weighs at least 1, so position 0 holds a leaf and only the root has parent 0.
struct TLzhModel {
  uint16_t Weight[LzhNodeCount + 1 + LzhWeightPad];  // by position; [627] on: 0xFFFF sentinel
  uint16_t Child[LzhNodeCount];  // first child of an internal node, or 627 + symbol
  uint16_t Parent[LzhNodeCount + LzhSymbolCount];  // parent by position; [627 + s] = leaf of s
  // Positions whose Child entry a reader keeps a copy of (nonzero), and whether an update has
  // changed one of those entries since the reader cleared Changed. A rescale or reset changes
  // every entry.
  uint8_t Watched[LzhNodeCount];
  uint8_t Changed;

  // Builds the initial tree (bit reader and writer are reset by their owners).
  void ResetModel();
  // Records one occurrence of symbol s (0..313).
  inline void CountSymbol(int s) {
    // The root gains exactly one per call, so it meets the limit exactly.
    if (Weight[LzhRoot] == LzhWeightLimit) RescaleModel();
    ClimbFrom(Parent[LzhNodeCount + s]);
  }
  // The same as CountSymbol(s) for the symbol whose leaf the decoding walk has just reached:
  // path[0..depth) are the positions the walk passed, the root's child first and the leaf last.
  // Knowing them spares the climb its chain of parent lookups until the first exchange.
  inline void CountSymbolOnPath(int s, const uint16_t* path, int depth) {
    // A rescale rebuilds the tree, and the path with it.
    if (Weight[LzhRoot] == LzhWeightLimit) {
      CountSymbol(s);
      return;
    }
    // Until the first exchange the climb passes the walk's positions in reverse.
    for (const uint16_t* k = path + depth; k != path;) {
      const size_t p = *--k;
      const unsigned w = Weight[p] + 1u;
      Weight[p] = static_cast<uint16_t>(w);
      if (w > Weight[p + 1]) {
        ClimbFrom(Parent[ExchangeUp(p, w)]);
        return;
      }
    }
    ++Weight[LzhRoot];  // nothing outweighs the root (its right neighbour is the sentinel)
  }
  // Halves all leaf weights and rebuilds the tree; called only by CountSymbol.
  void RescaleModel();
  // The update from position p (a leaf at 0 included) up to the root, as CountSymbol climbs.
  inline void ClimbFrom(size_t p) {
    do {
      const unsigned w = Weight[p] + 1u;
      Weight[p] = static_cast<uint16_t>(w);
      if (w > Weight[p + 1]) p = ExchangeUp(p, w);
      p = Parent[p];
    } while (p != 0);
  }
  // The node at p has just gained weight w and outweighs its right neighbour: it changes place
  // with the last node of its former weight; returns that node's position.
  inline size_t ExchangeUp(size_t p, unsigned w) {
    const size_t q = LastBelow(p + 2, w);
    // The subtrees at p and q change places; the positions keep their parents.
    Weight[p] = Weight[q];
    Weight[q] = static_cast<uint16_t>(w);
    Changed |= static_cast<uint8_t>(Watched[p] | Watched[q]);
    const size_t a = Child[p];
    const size_t b = Child[q];
    Child[q] = static_cast<uint16_t>(a);
    Child[p] = static_cast<uint16_t>(b);
    Parent[a] = static_cast<uint16_t>(q);
    if (a < static_cast<size_t>(LzhNodeCount)) Parent[a + 1] = static_cast<uint16_t>(q);
    Parent[b] = static_cast<uint16_t>(p);
    if (b < static_cast<size_t>(LzhNodeCount)) Parent[b + 1] = static_cast<uint16_t>(p);
    return q;
  }
  // The position before the first one from q on whose weight is at least w (the sentinel ends
  // the search). The weights ascend, so on the common runs of equal weights the search takes
  // eight at a time.
  inline size_t LastBelow(size_t q, unsigned w) const {
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi16(static_cast<short>(w));
    const __m128i zero = _mm_setzero_si128();
    for (;; q += 8) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Weight + q));
      // w - x saturates to 0 exactly where x >= w (unsigned).
      const unsigned atLeast =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(wide, x), zero)));
      if (atLeast != 0) return q + static_cast<size_t>(__builtin_ctz(atLeast)) / 2 - 1;
    }
#else
    while (w > Weight[q]) ++q;
    return q - 1;
#endif
  }

  // Code of symbol s as the bits from the root down, left-aligned in 32 bits; returns its length.
  // The weight limit keeps every code far below 32 bits (a depth of d needs a root weight of at
  // least the Fibonacci number F(d + 2), and F(25) already exceeds 32768).
  int EncodeWalk(int s, uint32_t& code) const;

  // The decoding walk: from the root down, one bit per level from nextBit() (0 or 1), to a leaf;
  // returns its symbol. Does not update the model.
  template <class NextBit>
  int DecodeWalk(NextBit&& nextBit) const {
    unsigned c = Child[LzhRoot];
    while (c < static_cast<unsigned>(LzhNodeCount)) c = Child[c + nextBit()];
    return static_cast<int>(c) - LzhNodeCount;
  }
};

}  // namespace codecs
