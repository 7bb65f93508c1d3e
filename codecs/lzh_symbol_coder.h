// Writing one symbol of the LZH adaptive model: its current code, then its count. Shared by the
// one-thread encoder and the parse of the encoder that finds its matches on several threads, so
// that both write the same bits for the same items.
#pragma once

#include <cstdint>

#include "codecs/lzh_bit_writer.h"
#include "codecs/lzh_model.h"

namespace codecs {

// Writes the current code of s, then counts s: the code used is the one from before the
// symbol's own update, as the decoder walks it.
inline void EncodeLzhSymbol(TLzhModel& model, TLzhBitWriter& bits, int s) {
  // The encoding walk, here where its bits go out: from the leaf up to the root, each step's
  // branch bit (the low bit of the position) enters at the top, so the bit nearest the root
  // ends up as bit 31.
  const uint16_t* const parent = model.Parent;
  uint32_t code = 0;
  int len = 0;
  for (uint32_t p = parent[LzhNodeCount + s]; p != LzhRoot; p = parent[p]) {
    code = (code >> 1) | (p << 31);
    ++len;
  }
  bits.WriteCode(len, code);
  model.CountSymbol(s);
}

}  // namespace codecs
