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
  // Gather the leaves at 0..313 in their order, each weight halved and rounded up.
  int j = 0;
  for (int p = 0; p < LzhNodeCount; ++p) {
    if (Child[p] >= LzhNodeCount) {
      Weight[j] = static_cast<uint16_t>((Weight[p] + 1u) / 2);
      Child[j] = Child[p];
      ++j;
    }
  }
  // Join pairs in order; each new node goes after every placed node of at most its weight.
  for (int p = LzhSymbolCount, i = 0; p < LzhNodeCount; ++p, i += 2) {
    const unsigned w = Weight[i] + Weight[i + 1];
    int k = p - 1;
    while (w < Weight[k]) --k;
    ++k;
    const size_t moved = static_cast<size_t>(p - k);
    std::memmove(&Weight[k + 1], &Weight[k], moved * sizeof Weight[0]);
    std::memmove(&Child[k + 1], &Child[k], moved * sizeof Child[0]);
    Weight[k] = static_cast<uint16_t>(w);
    Child[k] = static_cast<uint16_t>(i);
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
