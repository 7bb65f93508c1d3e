// The compressing direction of the LZH codec (stream format in lzh.h).
//
// The input slides through a 4096-byte window. The 60 bytes from WindowPos on are the lookahead;
// FillPos, 4036 positions behind WindowPos, is where the next source byte goes. Every position
// is inserted into the match trees when coding reaches it and deleted just before its first byte
// is overwritten, so a string never changes while it is in a tree. Each item is one symbol of the
// adaptive model, a literal or a copy of 3..60 bytes followed by its offset.
#include <cstring>
#include <memory>
#include <new>

#include "codecs/lzh.h"
#include "codecs/lzh_bit_writer.h"
#include "codecs/lzh_matchfinder.h"
#include "codecs/lzh_model.h"
#include "codecs/lzh_symbol_coder.h"
#include "platform/exceptions.h"

namespace codecs {

namespace {

// Everything of one compressing run; allocated once per run and zeroed, so the window bytes the
// run has not written are 0 and short inputs always give the same stream.
struct TLzhEncoder {
  uint8_t Window[LzhEncoderWindowSize];  // the ring 0..4095, mirror of 0..58 at 4096..4154
  TLzhModel Model;                       // adaptive code shared in kind with the decoder
  TLzhMatchFinder Finder;                // match trees over Window
  CodecState* State;                     // the frame run that supplies and takes the bytes
  uint16_t WindowPos;                    // next position to code; the lookahead starts here
  uint16_t FillPos;                      // where the next source byte goes (WindowPos - 4036)
  uint16_t LookLen;                      // source bytes from WindowPos on still to be coded
  TLzhBitWriter Bits;                    // packs the codes into the frame's output
  bool InputEnded;                       // the frame has reported the end of the input

  // Next source byte; false from the first end of the input on. Once the frame has reported the
  // end it is not asked again: after a stop by the progress handler it would go on handing out
  // the stopped block, bytes that would count in the checksum without being coded.
  bool TakeSourceByte(uint8_t& b) {
    if (InputEnded) return false;
    b = State->ReadSourceByte();
    if (State->EndOfInput) {
      InputEnded = true;
      return false;
    }
    return true;
  }

  void EncodeSymbol(int s) { EncodeLzhSymbol(Model, Bits, s); }

  // Takes the count bytes at src into the window, one step each: the oldest string leaves its
  // tree before its first byte is overwritten, both ends of the window move on, and the string
  // at the new coding position enters its tree. Only the last step's insertion sets the match,
  // and only when last: it is the one the next item uses. Returns the sum of the bytes.
  //
  // Two steps run as deletion, deletion, then both insertions interleaved, when that changes the
  // trees exactly as the order step by step does: the two new strings go to different trees, and
  // the second deletion takes nothing out of the first insertion's tree. The second byte, stored
  // before the first insertion, lies just past the first new string and in no string of a tree.
  uint32_t Slide(const uint8_t* src, int count, bool last) {
    constexpr unsigned kMask = LzhWindowSize - 1;
    uint32_t sum = 0;
    unsigned fill = FillPos;
    unsigned pos = WindowPos;
    int j = 0;
    while (j < count) {
      Finder.DeletePosition(static_cast<int>(fill));
      Store(fill, src[j]);
      sum += src[j];
      const unsigned r1 = (pos + 1) & kMask;
      const unsigned f2 = (fill + 1) & kMask;
      if (j + 1 < count) {
        const unsigned r2 = (pos + 2) & kMask;
        const unsigned root1 = Finder.SelectRoot(static_cast<int>(r1));
        if (root1 != Finder.SelectRoot(static_cast<int>(r2)) &&
            (Finder.MatchParent[f2] == LzhNoNode ||
             Finder.SelectRoot(static_cast<int>(f2)) != root1)) {
          Finder.DeletePosition(static_cast<int>(f2));
          Store(f2, src[j + 1]);
          sum += src[j + 1];
          fill = (f2 + 1) & kMask;
          pos = r2;
          j += 2;
          if (last && j == count)
            Finder.InsertTwo<false, true>(static_cast<int>(r1), static_cast<int>(r2));
          else
            Finder.InsertTwo<false, false>(static_cast<int>(r1), static_cast<int>(r2));
          continue;
        }
      }
      fill = f2;
      pos = r1;
      ++j;
      if (last && j == count)
        Finder.InsertPosition(static_cast<int>(pos));
      else
        Finder.InsertPositionOnly(static_cast<int>(pos));
    }
    FillPos = static_cast<uint16_t>(fill);
    WindowPos = static_cast<uint16_t>(pos);
    return sum;
  }

  // Stores a new byte at the fill position, and in the mirror when it has a copy there.
  void Store(unsigned fill, uint8_t v) {
    Window[fill] = v;
    if (fill < LzhMirrorLen) Window[fill + LzhWindowSize] = v;
  }

  // Moves both ends of the window on by one position.
  void Advance() {
    FillPos = static_cast<uint16_t>((FillPos + 1) & (LzhWindowSize - 1));
    WindowPos = static_cast<uint16_t>((WindowPos + 1) & (LzhWindowSize - 1));
  }

  void Run();
};

void TLzhEncoder::Run() {
  Model.ResetModel();
  Bits.ResetBits();
  Finder.Window = Window;
  Finder.ResetMatchTrees();

  FillPos = 0;
  WindowPos = LzhWindowStart;
  std::memset(Window, 0x20, LzhWindowStart);

  // The first lookahead; only the window is filled.
  LookLen = 0;
  uint8_t b;
  while (LookLen < LzhMaxMatch && TakeSourceByte(b)) {
    Window[LzhWindowStart + LookLen] = b;
    ++LookLen;
  }
  if (LookLen == 0) return;  // empty input: an empty stream, not even a flushed byte

  // The 60 prefilled positions before the lookahead, nearest first, then the first position.
  for (int p = LzhWindowStart - 1; p >= LzhWindowStart - LzhMaxMatch; --p) Finder.InsertPosition(p);
  Finder.InsertPosition(WindowPos);

  do {
    // The finder may have matched window bytes past the last source byte: clamp.
    int n = Finder.BestLen;
    if (n > LookLen) n = LookLen;
    if (n < LzhMinMatch) {
      n = 1;
      EncodeSymbol(Window[WindowPos]);
    } else {
      EncodeSymbol(n + (256 - LzhMinMatch));
      Bits.EncodeOffset(Finder.BestOffset);
    }

    // One new byte for each byte coded. The bytes that the frame's block holds already are taken
    // from it in one stretch (counted in its input sum as it would count them one by one); a
    // refill, and with it the end of the input, comes exactly where the next byte is asked for.
    int k = 0;
    while (k < n && !InputEnded) {
      CodecState& frame = *State;
      const int held = static_cast<int>(frame.ReadEnd - frame.ReadPos);
      if (held > 0) {
        const int count = held < n - k ? held : n - k;
        const uint8_t* src = frame.ReadPos;
        frame.ReadPos += count;
        k += count;
        frame.InputSum += Slide(src, count, k == n);
      } else {
        if (!TakeSourceByte(b)) break;
        ++k;
        Slide(&b, 1, k == n);  // b is counted already, by the frame
      }
    }
    // Past the end of the input the lookahead shrinks by one per byte coded. The window bytes
    // stay as they are; the clamp above keeps every copy within the source bytes.
    while (k < n) {
      ++k;
      Finder.DeletePosition(FillPos);
      Advance();
      --LookLen;
      if (LookLen > 0) {
        if (k < n)
          Finder.InsertPositionOnly(WindowPos);
        else
          Finder.InsertPosition(WindowPos);
      }
    }
  } while (LookLen != 0);

  Bits.FlushBits();
}

}  // namespace

void CompressLzh(CodecState& state) {
  // Value-initialised: window, trees and model start as zeros. Freed however the run ends.
  std::unique_ptr<TLzhEncoder> encoder(new (std::nothrow) TLzhEncoder());
  if (!encoder) {
    state.Fail(Fault(platform::FaultKind::kOutOfMemory));
    return;
  }
  encoder->State = &state;
  encoder->Bits.State = &state;
  encoder->InputEnded = false;
  encoder->Run();
}

}  // namespace codecs
