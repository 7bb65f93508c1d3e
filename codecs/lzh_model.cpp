// The LZH model: reset, update with its exchange of equal-weight nodes, and rescale.
#include "codecs/lzh_model.h"

#include <cstring>

namespace codecs {

void TLzhModel::ResetModel() {
  for (int s = 0; s < LzhSymbolCount; ++s) {
    Weight[s] = 1;
    Child[s] = static_cast<uint16_t>(LzhNodeCount + s);
    Parent[LzhNodeCount + s] = static_cast<uint16_t>(s);
  }
  for (int p = LzhSymbolCount, i = 0; p < LzhNodeCount; ++p, i += 2) {
    Weight[p] = static_cast<uint16_t>(Weight[i] + Weight[i + 1]);
    Child[p] = static_cast<uint16_t>(i);
    Parent[i] = Parent[i + 1] = static_cast<uint16_t>(p);
  }
  // The sentinel ends the scans for a higher weight.
  for (int p = LzhNodeCount; p <= LzhNodeCount + LzhWeightPad; ++p) Weight[p] = 0xFFFF;
  Parent[LzhRoot] = 0;
  std::memset(Watched, 0, sizeof Watched);
  Changed = 1;
}

void TLzhModel::RescaleModel() {
  // The leaves in their order, each weight halved and rounded up (the order stays ascending).
  uint16_t leafWeight[LzhSymbolCount];
  uint16_t leafChild[LzhSymbolCount];
  int j = 0;
  for (int p = 0; p < LzhNodeCount; ++p) {
    if (Child[p] >= LzhNodeCount) {
      leafWeight[j] = static_cast<uint16_t>((Weight[p] + 1u) / 2);
      leafChild[j] = Child[p];
      ++j;
    }
  }
  // The tree is rebuilt by joining positions 0 and 1, 2 and 3, ... in turn, each new node placed
  // after every node of at most its weight. The new nodes come in ascending weight and each one
  // lands behind its children, so the positions fill from the front as a merge of the leaves and
  // the joined nodes in weight order, a leaf first where their weights are equal.
  int leaf = 0;
  int joined = 0;  // the next joined node has the children at 2 * joined and the one after
  for (int p = 0; p < LzhNodeCount; ++p) {
    const bool canJoin = 2 * joined + 1 < p;
    const unsigned w = canJoin ? Weight[2 * joined] + Weight[2 * joined + 1] : 0;
    if (leaf < LzhSymbolCount && (!canJoin || leafWeight[leaf] <= w)) {
      Weight[p] = leafWeight[leaf];
      Child[p] = leafChild[leaf];
      ++leaf;
    } else {
      Weight[p] = static_cast<uint16_t>(w);
      Child[p] = static_cast<uint16_t>(2 * joined);
      ++joined;
    }
  }
  Changed = 1;
  // Relink the parents.
  for (int p = 0; p < LzhNodeCount; ++p) {
    const unsigned c = Child[p];
    Parent[c] = static_cast<uint16_t>(p);
    if (c < static_cast<unsigned>(LzhNodeCount)) Parent[c + 1] = static_cast<uint16_t>(p);
  }
}

int TLzhModel::EncodeWalk(int s, uint32_t& code) const {
  uint32_t bits = 0;
  int length = 0;
  // Climbing from the leaf, each bit (the low bit of the position) enters at the top, so the bit
  // nearest the root ends up as bit 31.
  for (unsigned p = Parent[LzhNodeCount + s]; p != static_cast<unsigned>(LzhRoot); p = Parent[p]) {
    bits = (bits >> 1) | (static_cast<uint32_t>(p & 1) << 31);
    ++length;
  }
  code = bits;
  return length;
}

}  // namespace codecs
