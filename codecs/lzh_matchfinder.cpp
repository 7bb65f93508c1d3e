// Binary search trees of window strings for the LZH encoder (see lzh_matchfinder.h): the reset
// and the rarer steps, kept out of line.
#include "codecs/lzh_matchfinder.h"

#include <cstdint>

namespace codecs {

void TLzhMatchFinder::ResetMatchTrees() {
  for (int x = LzhFirstRoot; x < LzhFirstRoot + LzhRootCount; ++x) MatchRight[x] = LzhNoNode;
  for (int p = 0; p < LzhNoNode; ++p) MatchParent[p] = LzhNoNode;
  BestLen = 0;
  BestOffset = 0;
}

void TLzhMatchFinder::ReplaceNode(int r, int p) {
  // r's string equals p's: r takes p's node, and p leaves the tree. p's own links are stale
  // until p is inserted again, which resets them.
  MatchPrefix[r] = MatchPrefix[p];
  const uint16_t q = MatchParent[p];
  const uint16_t l = MatchLeft[p];
  const uint16_t g = MatchRight[p];
  MatchParent[r] = q;
  MatchLeft[r] = l;
  MatchRight[r] = g;
  MatchParent[l] = static_cast<uint16_t>(r);
  MatchParent[g] = static_cast<uint16_t>(r);
  if (MatchRight[q] == p)
    MatchRight[q] = static_cast<uint16_t>(r);
  else
    MatchLeft[q] = static_cast<uint16_t>(r);
  MatchParent[p] = LzhNoNode;
}

unsigned TLzhMatchFinder::ReplaceByPredecessor(unsigned a, unsigned l, unsigned g) {
  unsigned q = l;
  if (MatchRight[q] != LzhNoNode) {
    do q = MatchRight[q];
    while (MatchRight[q] != LzhNoNode);
    const unsigned qParent = MatchParent[q];
    const unsigned qLeft = MatchLeft[q];
    if (qLeft != LzhNoNode)
      InheritPrefix(static_cast<int>(qParent), static_cast<int>(q), static_cast<int>(qLeft));
    MeasurePrefix(1, static_cast<int>(q), static_cast<int>(l));
    MatchRight[qParent] = static_cast<uint16_t>(qLeft);
    MatchParent[qLeft] = static_cast<uint16_t>(qParent);
    MatchLeft[q] = static_cast<uint16_t>(l);
    MatchParent[l] = static_cast<uint16_t>(q);
  }
  MeasurePrefix(1, static_cast<int>(a), static_cast<int>(q));
  MeasurePrefix(1, static_cast<int>(q), static_cast<int>(g));
  MatchRight[q] = static_cast<uint16_t>(g);
  MatchParent[g] = static_cast<uint16_t>(q);
  return q;
}

}  // namespace codecs
