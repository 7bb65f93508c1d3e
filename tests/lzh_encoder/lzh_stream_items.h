// A plain reader of LZH streams for the encoder tests: walks the adaptive code bit by bit, as the
// format defines it, and lists every item with its symbol, code length, copy length and distance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/lzh_model.h"
#include "codecs/lzh_tables.h"

namespace lzhtest {

struct StreamItem {
  int Symbol;    // 0..255 a literal, 256..313 a copy
  int CodeLen;   // bits of the symbol's code
  int Length;    // bytes produced: 1 for a literal
  int Distance;  // of a copy, 1..4096; 0 for a literal
};

// The items of stream until `size` bytes are coded (bits past its end read as 0).
inline std::vector<StreamItem> ReadStreamItems(const std::vector<uint8_t>& stream, size_t size) {
  auto model = std::make_unique<codecs::TLzhModel>();
  model->ResetModel();
  size_t bit = 0;
  auto nextBit = [&]() -> int {
    const size_t i = bit++;
    return i / 8 < stream.size() ? (stream[i / 8] >> (7 - i % 8)) & 1 : 0;
  };
  auto nextBits = [&](int n) {
    int v = 0;
    while (n-- > 0) v = (v << 1) | nextBit();
    return v;
  };
  std::vector<StreamItem> items;
  for (size_t produced = 0; produced < size;) {
    int c = model->Child[codecs::LzhRoot];
    int depth = 0;
    while (c < codecs::LzhNodeCount) {
      c = model->Child[c + nextBit()];
      ++depth;
    }
    const int s = c - codecs::LzhNodeCount;
    model->CountSymbol(s);
    if (s < 256) {
      items.push_back({s, depth, 1, 0});
      ++produced;
    } else {
      // The first 8 bits hold the upper part's code and the first low bits; the rest follow.
      const int lead = nextBits(8);
      const int codeLen = codecs::LeadCodeLen[lead];
      const int low = ((lead << (codeLen - 2)) | nextBits(codeLen - 2)) & 63;
      const int offset = (codecs::LeadHighPart[lead] << 6) | low;
      items.push_back({s, depth, s - 253, offset + 1});
      produced += static_cast<size_t>(s - 253);
    }
  }
  return items;
}

}  // namespace lzhtest
