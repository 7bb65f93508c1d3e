// The LZH encoder whose match search runs on several threads (see lzh_parallel.h).
//
// Positions are counted from the first input byte: position a is window position
// (4036 + a) & 4095, and the step that makes it the coding position first deletes window
// position (a - 1) & 4095 and stores input byte a + 59 there (while there is one). The 60
// positions before the input (window 3976..4035) and position 0 are inserted before the first
// step, as the one-thread encoder inserts them.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "codecs/frame_run.h"
#include "codecs/lzh.h"
#include "codecs/lzh_bit_writer.h"
#include "codecs/lzh_matchfinder.h"
#include "codecs/lzh_model.h"
#include "codecs/lzh_parallel.h"
#include "codecs/lzh_symbol_coder.h"
#include "platform/exceptions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codecs {

namespace {

// Seconds on a steady clock. The parts of the finders follow the wall time each one takes for
// its block: they are to end it together, and a moment another program has a finder's core, or
// a wait for input, delays that finder as much as work does.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr uint8_t kNotMine = 0xFF;  // match length of a position another finder inserts
constexpr unsigned kMask = LzhWindowSize - 1;
constexpr int kWord = 64;  // steps whose deletions and insertions are found at once

#if defined(__SSE2__)
// Bit k (k < 64) set where test, given eight of the 16-bit values at v, sets lane k's bits.
template <typename Test>
inline uint64_t LaneMask(const uint16_t* v, const Test& test) {
  uint64_t mask = 0;
  for (int k = 0; k < kWord; k += 16) {
    const __m128i a = test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)));
    const __m128i b = test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k + 8)));
    mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b))))
            << k;
  }
  return mask;
}
#endif

// Bit k (k < 64) set when parent[k] is a node, that is, position k is in a tree.
inline uint64_t InTreeMask(const uint16_t* parent) {
#if defined(__SSE2__)
  const __m128i none = _mm_set1_epi16(static_cast<short>(LzhNoNode));
  return ~LaneMask(parent, [&](__m128i x) { return _mm_cmpeq_epi16(x, none); });
#else
  uint64_t in = 0;
  for (int k = 0; k < kWord; ++k) in |= static_cast<uint64_t>(parent[k] != LzhNoNode) << k;
  return in;
#endif
}

// Bit k (k < 64) set when roots[k] lies in [begin, end); roots run 0..4095.
inline uint64_t RootRangeMask(const uint16_t* roots, unsigned begin, unsigned end) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi16(static_cast<short>(begin) - 1);
  const __m128i above = _mm_set1_epi16(static_cast<short>(end));
  return LaneMask(roots, [&](__m128i x) {
    return _mm_and_si128(_mm_cmpgt_epi16(x, below), _mm_cmplt_epi16(x, above));
  });
#else
  uint64_t in = 0;
  for (int k = 0; k < kWord; ++k)
    in |= static_cast<uint64_t>((roots[k] >= begin) & (roots[k] < end)) << k;
  return in;
#endif
}

// The root (root - LzhFirstRoot) of position a, from its first three bytes, which are input
// bytes at ring[(a + k) & ringMask], k < 3: the tree that SelectRoot picks for its string.
inline unsigned RootOf(const uint8_t* ring, int64_t ringMask, int64_t a) {
  const unsigned x = ring[(a + 1) & ringMask] ^ ring[(a + 2) & ringMask];
  return ring[a & ringMask] + 256u * ((x ^ (x >> 4)) & 15);
}

// RootOf of the 64 positions from a.
inline void RootsOfWord(const uint8_t* ring, int64_t ringMask, int64_t a, uint16_t* roots) {
#if defined(__SSE2__)
  if ((a & ~ringMask) == ((a + kWord + 1) & ~ringMask)) {
    const uint8_t* const s = ring + (a & ringMask);
    for (int k = 0; k < kWord; k += 16) {
      const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
      const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 2)));
      // Per byte (x ^ (x >> 4)) & 15: the bits that the 16-bit shift moves across bytes are
      // masked off.
      const __m128i h = _mm_and_si128(_mm_xor_si128(x, _mm_srli_epi16(x, 4)), _mm_set1_epi8(15));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(roots + k), _mm_unpacklo_epi8(s0, h));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(roots + k + 8), _mm_unpackhi_epi8(s0, h));
    }
    return;
  }
#endif
  for (int k = 0; k < kWord; ++k) roots[k] = static_cast<uint16_t>(RootOf(ring, ringMask, a + k));
}

// One finder's trees, its copy of the window and the matches of its positions in the
// two blocks in work (the one being found and the one being parsed).
struct TFinderShare {
  uint8_t Window[LzhEncoderWindowSize];   // the same bytes as every other finder's copy
  TLzhMatchFinder Finder;                 // the trees of the roots this finder owns
  std::unique_ptr<uint8_t[]> Len[2];      // by block parity: match length, or kNotMine
  std::unique_ptr<uint16_t[]> Offset[2];  // by block parity: its offset, when Len is 3..60
  double Took = 0;                        // seconds of its search in the last block
  double Weight = 0;                      // its part of the next block's positions (0..1)
  unsigned RootBegin = 0;                 // the run of roots it owns in the block (0..4096;
  unsigned RootEnd = 0;                   // root - LzhFirstRoot), as Owner says

  void Store(unsigned fill, uint8_t v) {
    Window[fill] = v;
    if (fill < LzhMirrorLen) Window[fill + LzhWindowSize] = v;
  }
};

// The block that the finders work on; written by the calling thread while they wait.
struct TBlock {
  int64_t Begin = 0;  // first position
  int64_t End = 0;    // one past the last position
  int64_t Known = 0;  // input bytes read so far (all of them when the input has ended)
  int Parity = 0;     // which of the two match buffers takes the block
};

class TParallelLzh {
 public:
  TParallelLzh(CodecState& state, const TLzhParallelTuning& tuning);
  ~TParallelLzh();
  TParallelLzh(const TParallelLzh&) = delete;
  TParallelLzh& operator=(const TParallelLzh&) = delete;

  // Allocates the tables and starts the finders; false when either fails (nothing started).
  bool Start();
  void Run();

 private:
  // Finder side.
  void FinderMain(int me);
  void FindBlock(int me);
  // Calling thread.
  void ReadUpTo(int64_t want);
  bool TakeSourceByte(uint8_t& b);
  void CountRoots(int64_t begin, int64_t end);
  void ShareRoots(int64_t positions);
  void MoveTree(unsigned root, TFinderShare& from, TFinderShare& to);
  void Dispatch();
  void WaitForFinders();
  void UpdateWeights(double callerExtra);
  void Parse(int64_t end, int parity, int64_t begin);
  int64_t Length() const { return InputEnded ? Avail : INT64_MAX; }

  CodecState& State;
  int Threads;
  int64_t BlockLen;
  // The input of the blocks in work: bytes at position a are at Ring[a & RingMask]. It spans
  // four blocks; the finders read up to 59 bytes past their block, the parse the block before.
  std::unique_ptr<uint8_t[]> Ring;
  int64_t RingMask;
  std::vector<std::unique_ptr<TFinderShare>> Shares;
  uint8_t Owner[LzhRootCount] = {};  // finder of each root (root - LzhFirstRoot)

  // What only the calling thread writes, on cache lines of its own: the finders read the
  // fields above while it parses.
  alignas(64) int64_t Avail = 0;          // input bytes read into the ring
  bool InputEnded = false;                // the frame has reported the end of the input
  int64_t Cursor = 0;                     // position of the next item to code
  uint32_t RootCount[LzhRootCount] = {};  // positions per root in the block being shared out
  uint16_t MoveStack[LzhWindowSize + 1];  // nodes of a tree being moved
  TLzhModel Model;
  TLzhBitWriter Bits;

  // The hand-over between the calling thread and the finders.
  alignas(64) std::mutex Lock;
  std::condition_variable Go;    // a new block, or Quit
  std::condition_variable Done;  // Pending reached 0
  TBlock Block;
  uint64_t Generation = 0;  // blocks handed out so far
  int Pending = 0;          // finder threads still working on the current block
  bool Quit = false;
  std::vector<std::thread> Workers;
};

TParallelLzh::TParallelLzh(CodecState& state, const TLzhParallelTuning& tuning)
    : State(state), Threads(std::min(tuning.Threads, LzhMaxFinderThreads)), BlockLen(64) {
  while (BlockLen * 2 <= tuning.BlockLen && BlockLen < (1 << 20)) BlockLen *= 2;
  RingMask = 4 * BlockLen - 1;
}

TParallelLzh::~TParallelLzh() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Quit = true;
  }
  Go.notify_all();
  for (std::thread& t : Workers) t.join();
}

bool TParallelLzh::Start() {
  Ring.reset(new (std::nothrow) uint8_t[RingMask + 1]);
  if (!Ring) return false;
  for (int t = 0; t < Threads; ++t) {
    // Value-initialised: the window and the trees' tables start as zeros, as the one-thread
    // encoder's do.
    std::unique_ptr<TFinderShare> share(new (std::nothrow) TFinderShare());
    if (!share) return false;
    for (int k = 0; k < 2; ++k) {
      share->Len[k].reset(new (std::nothrow) uint8_t[BlockLen]);
      share->Offset[k].reset(new (std::nothrow) uint16_t[BlockLen]);
      if (!share->Len[k] || !share->Offset[k]) return false;
    }
    share->Finder.Window = share->Window;
    share->Finder.ResetMatchTrees();
    share->Weight = 1.0 / Threads;
    std::memset(share->Window, 0x20, LzhWindowStart);
    Shares.push_back(std::move(share));
  }
  try {
    // Finder 0 is the calling thread.
    for (int t = 1; t < Threads; ++t) Workers.emplace_back(&TParallelLzh::FinderMain, this, t);
  } catch (const std::system_error&) {
    // No more threads to be had: the one-thread encoder codes the run instead.
    return false;
  }
  return true;
}

void TParallelLzh::FinderMain(int me) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(Lock);
      Go.wait(guard, [&] { return Quit || Generation != seen; });
      if (Quit) return;
      seen = Generation;
    }
    FindBlock(me);
    std::lock_guard<std::mutex> guard(Lock);
    if (--Pending == 0) Done.notify_one();
  }
}

// The steps of the block's positions, as the one-thread encoder takes them; only the insertions
// of this finder's roots are carried out, and deletions of positions that other finders hold
// find them in no tree here.
void TParallelLzh::FindBlock(int me) {
  TFinderShare& w = *Shares[static_cast<size_t>(me)];
  TLzhMatchFinder& f = w.Finder;
  const TBlock b = Block;
  const double started = Seconds();
  uint8_t* const len = w.Len[b.Parity].get();
  uint16_t* const offset = w.Offset[b.Parity].get();
  // Locals: the window stores may alias anything, and this thread's loop must not read fields
  // that the calling thread writes meanwhile.
  const uint8_t* const ring = Ring.get();
  const int64_t ringMask = RingMask;
  const uint8_t* const rootOwner = Owner;
  const uint8_t owner = static_cast<uint8_t>(me);
  int64_t a = b.Begin;
  if (a == 0) {
    // The first lookahead goes into the window unmirrored, the 60 positions before it go into
    // their trees nearest first, then position 0.
    const int64_t look = std::min<int64_t>(LzhMaxMatch, b.Known);
    for (int64_t i = 0; i < look; ++i) w.Window[LzhWindowStart + i] = ring[i];
    for (int p = LzhWindowStart - 1; p >= LzhWindowStart - LzhMaxMatch; --p)
      if (Owner[f.SelectRoot(p) - LzhFirstRoot] == owner) f.InsertPositionOnly(p);
    if (Owner[f.SelectRoot(LzhWindowStart) - LzhFirstRoot] == owner) {
      f.InsertPosition(LzhWindowStart);
      len[0] = static_cast<uint8_t>(f.BestLen);
      offset[0] = f.BestOffset;
    } else {
      len[0] = kNotMine;
    }
    a = 1;
  }
  // Every byte up to the block's end + 59 is in the ring unless the input ended before it.
  const int64_t storeEnd = std::min(b.End, b.Known - (LzhMaxMatch - 1));
  // An insertion into this finder's trees waits for the next one, so that the two descents run
  // interleaved (InsertTwo). The trees then change as by the steps in order: the two strings go
  // to different trees, no step between them deletes a position of the first one's tree, and
  // the bytes stored between them lie past the first string (a wait ends long before a store
  // could reach it again, 4037 steps on).
  constexpr int64_t kLongestWait = 1024;
  int pending = -1;          // window position whose insertion waits, or -1
  unsigned pendingRoot = 0;  // its root
  int64_t pendingAt = 0;     // its position from the input's start
  auto insertPending = [&] {
    f.InsertPosition(pending);
    const size_t i = static_cast<size_t>(pendingAt - b.Begin);
    len[i] = static_cast<uint8_t>(f.BestLen);
    offset[i] = f.BestOffset;
    pending = -1;
  };
  // The three parts of step a, in this order: the deletion of the position whose first byte
  // the step overwrites, the store of that byte, the insertion of position a when its root is
  // this finder's.
  auto deleteAt = [&](int64_t at) {
    const unsigned fill = static_cast<unsigned>(at - 1) & kMask;
    if (pending >= 0 && f.MatchParent[fill] != LzhNoNode &&
        f.SelectRoot(static_cast<int>(fill)) == pendingRoot)
      insertPending();
    f.DeletePosition(static_cast<int>(fill));
  };
  auto storeAt = [&](int64_t at) {
    w.Store(static_cast<unsigned>(at - 1) & kMask, ring[(at + LzhMaxMatch - 1) & ringMask]);
  };
  auto insertAt = [&](int64_t at, unsigned root) {
    const unsigned pos = static_cast<unsigned>(at + LzhWindowStart) & kMask;
    if (pending >= 0) {
      if (root != pendingRoot) {
        uint16_t len1, offset1;
        f.InsertTwo<true, true>(pending, static_cast<int>(pos), &len1, &offset1);
        const size_t i1 = static_cast<size_t>(pendingAt - b.Begin);
        len[i1] = static_cast<uint8_t>(len1);
        offset[i1] = offset1;
        const size_t i = static_cast<size_t>(at - b.Begin);
        len[i] = static_cast<uint8_t>(f.BestLen);
        offset[i] = f.BestOffset;
        pending = -1;
        return;
      }
      insertPending();
    }
    pending = static_cast<int>(pos);
    pendingRoot = root;
    pendingAt = at;
  };

  // One step, whole: its root from the window (past the input's end the last roots take window
  // bytes left there).
  auto stepAt = [&](int64_t at) {
    if (pending >= 0 && at - pendingAt > kLongestWait) insertPending();
    deleteAt(at);
    if (at < storeEnd) storeAt(at);
    const unsigned pos = static_cast<unsigned>(at + LzhWindowStart) & kMask;
    const unsigned root = f.SelectRoot(static_cast<int>(pos));
    if (rootOwner[root - LzhFirstRoot] != owner)
      len[at - b.Begin] = kNotMine;
    else
      insertAt(at, root);
  };

  // Words of 64 steps that store a byte each and whose roots come from input bytes: which
  // steps delete (their position is in a tree of this finder) and which insert are found first,
  // without a branch, and only those steps are visited. A position that leaves its tree during
  // the word (taken over by an equal string) is still visited, and its deletion finds it in no
  // tree. The bytes of the steps between are stored just before the next visited step. A word
  // starts where the positions it deletes start a run of 64 in the window.
  //
  // Storing again the bytes of steps already taken writes the bytes that are there, so the
  // bytes up to a step go in as whole words of eight steps ending at it. That takes a word's
  // window bytes and the input bytes they come from in one piece each: true unless its steps
  // store at the window's start (whose bytes have a mirror, and whose word before lies at the
  // window's end) or the input bytes run over the ring's end; such a word stores byte by byte.
  //
  // storeEight(e): the stores of steps e - 7..e, whose window bytes lie in one piece.
  auto storeEight = [&](int64_t e) {
    uint64_t v;
    std::memcpy(&v, ring + ((e + LzhMaxMatch - 8) & ringMask), sizeof v);
    std::memcpy(w.Window + (static_cast<unsigned>(e - 8) & kMask), &v, sizeof v);
  };
  for (; a < b.End && ((a - 1) & (kWord - 1)) != 0; ++a) stepAt(a);
  while (a + kWord <= storeEnd) {
    if (pending >= 0 && a + kWord - pendingAt > kLongestWait) insertPending();
    const unsigned fill0 = static_cast<unsigned>(a - 1) & kMask;
    const uint64_t deletes = InTreeMask(f.MatchParent + fill0);
    uint16_t roots[kWord];
    RootsOfWord(ring, ringMask, a, roots);
    const uint64_t inserts = RootRangeMask(roots, w.RootBegin, w.RootEnd);
    std::memset(len + (a - b.Begin), kNotMine, kWord);
    int64_t stored = a;  // steps before it have stored their byte
    const bool whole = fill0 != 0 && ((a + LzhMaxMatch - 9) & ~ringMask) ==
                                         ((a + kWord + LzhMaxMatch - 2) & ~ringMask);
    for (uint64_t visit = deletes | inserts; visit != 0; visit &= visit - 1) {
      const int k = __builtin_ctzll(visit);
      const int64_t at = a + k;
      if (whole) {
        for (; stored + 8 < at; stored += 8) storeEight(stored + 7);
        storeEight(at - 1);
        if ((deletes >> k) & 1) deleteAt(at);
        w.Window[fill0 + static_cast<unsigned>(k)] = ring[(at + LzhMaxMatch - 1) & ringMask];
      } else {
        // The bytes of the three steps before: stored again when they are in already, so that
        // a short gap costs no loop whose length the processor cannot foresee. Steps before the
        // word's first one are in.
        storeAt(std::max(at - 3, a - 1));
        storeAt(std::max(at - 2, a - 1));
        storeAt(std::max(at - 1, a - 1));
        for (; stored < at - 3; ++stored) storeAt(stored);
        if ((deletes >> k) & 1) deleteAt(at);
        storeAt(at);
      }
      stored = at + 1;
      if ((inserts >> k) & 1) insertAt(at, roots[k] + LzhFirstRoot);
    }
    if (whole) {
      for (; stored + 8 < a + kWord; stored += 8) storeEight(stored + 7);
      storeEight(a + kWord - 1);
    } else {
      for (; stored < a + kWord; ++stored) storeAt(stored);
    }
    a += kWord;
  }
  // The rest step by step: the end of the block, and the last steps of the input, which store
  // nothing and whose last roots take window bytes past the input.
  for (; a < b.End; ++a) stepAt(a);
  if (pending >= 0) insertPending();
  w.Took = Seconds() - started;
}

// As the one-thread encoder takes its bytes: once the frame has reported the end it is not asked
// again.
bool TParallelLzh::TakeSourceByte(uint8_t& b) {
  if (InputEnded) return false;
  b = State.ReadSourceByte();
  if (State.EndOfInput) {
    InputEnded = true;
    return false;
  }
  return true;
}

// Reads input until `want` bytes are in or the input ends. The bytes the frame's block holds
// already are taken in one stretch (counted in its input sum as it would count them one by one).
void TParallelLzh::ReadUpTo(int64_t want) {
  uint8_t* const ring = Ring.get();
  while (Avail < want && !InputEnded) {
    const int64_t held = State.ReadEnd - State.ReadPos;
    if (held > 0) {
      const int64_t at = Avail & RingMask;
      const int64_t count = std::min({held, want - Avail, RingMask + 1 - at});
      std::memcpy(ring + at, State.ReadPos, static_cast<size_t>(count));
      State.InputSum += SumBytes(State.ReadPos, static_cast<size_t>(count));
      State.ReadPos += count;
      Avail += count;
    } else {
      uint8_t b;
      if (!TakeSourceByte(b)) break;  // b is counted already, by the frame
      ring[Avail & RingMask] = b;
      ++Avail;
    }
  }
}

// Counts the positions of a block by root, from the first three input bytes of each (the last
// two positions of the input look past it; a rough root is good enough for sharing out).
void TParallelLzh::CountRoots(int64_t begin, int64_t end) {
  const uint8_t* const ring = Ring.get();
  std::memset(RootCount, 0, sizeof RootCount);
  const int64_t exact = std::min(end, Avail - 2);
  int64_t a = begin;
  for (uint16_t roots[kWord]; a + kWord <= exact; a += kWord) {
    RootsOfWord(ring, RingMask, a, roots);
    for (const uint16_t root : roots) ++RootCount[root];
  }
  for (; a < exact; ++a) ++RootCount[RootOf(ring, RingMask, a)];
  for (a = std::max(begin, exact); a < end; ++a) ++RootCount[ring[a & RingMask]];
}

// Shares the roots out for a block of `positions` counted by CountRoots, in runs of the root
// order, and moves the trees whose root changes hands.
void TParallelLzh::ShareRoots(int64_t positions) {
  // Each finder's part of the positions follows how long its last blocks took against the
  // others' (the trees of some roots cost more than those of others).
  const double total = static_cast<double>(positions);
  double sum = 0;
  double cut = 0;  // where finder t's run ends, in positions of the block
  int t = 0;
  auto share = [&](int finder) -> TFinderShare& { return *Shares[static_cast<size_t>(finder)]; };
  cut = total * share(0).Weight;
  share(0).RootBegin = 0;
  for (unsigned r = 0; r < LzhRootCount; ++r) {
    sum += RootCount[r];
    if (Owner[r] != t) {
      MoveTree(r, *Shares[Owner[r]], share(t));
      Owner[r] = static_cast<uint8_t>(t);
    }
    // The run of finder t ends once the positions so far reach its share of the block.
    if (t < Threads - 1 && sum >= cut) {
      share(t).RootEnd = r + 1;
      share(++t).RootBegin = r + 1;
      cut += total * share(t).Weight;
    }
  }
  share(t).RootEnd = LzhRootCount;
  while (++t < Threads) share(t).RootBegin = share(t).RootEnd = LzhRootCount;
}

// The parts of the finders after a block, so that all of them end the next block together: the
// calling thread, finder 0, also parses, reads and counts (callerExtra seconds). Each finder's
// speed in the last block (its part over its seconds) gives the parts at which every finder's
// search plus its other work would have taken equally long; the parts move halfway there, since
// blocks differ, and none falls below a fortieth of an equal part.
void TParallelLzh::UpdateWeights(double callerExtra) {
  double speed[LzhMaxFinderThreads] = {};
  double speedSum = 0;
  for (size_t t = 0; t < Shares.size(); ++t) {
    const TFinderShare& share = *Shares[t];
    if (share.Took <= 0 || share.Weight <= 0) return;  // too short to tell
    speed[t] = share.Weight / share.Took;
    speedSum += speed[t];
  }
  // With speed v_t, finder t takes (part_t / v_t) + extra_t; equal times T for parts summing to 1
  // give T = (1 + sum of extra_t * v_t) / sum of v_t.
  const double even = (1.0 + callerExtra * speed[0]) / speedSum;
  double weights = 0;
  for (size_t t = 0; t < Shares.size(); ++t) {
    TFinderShare& share = *Shares[t];
    const double target = (even - (t == 0 ? callerExtra : 0.0)) * speed[t];
    share.Weight = std::max((share.Weight + target) / 2, 0.025 / Threads);
    weights += share.Weight;
  }
  for (const auto& share : Shares) share->Weight /= weights;
}

// Hands the tree of a root (index 0..4095) over from one finder to another: the links, parents
// and prefixes of its nodes are copied, and the nodes are in no tree of the first any more.
void TParallelLzh::MoveTree(unsigned root, TFinderShare& from, TFinderShare& to) {
  TLzhMatchFinder& s = from.Finder;
  TLzhMatchFinder& d = to.Finder;
  const unsigned x = LzhFirstRoot + root;
  const uint16_t top = s.MatchRight[x];
  d.MatchRight[x] = top;
  s.MatchRight[x] = LzhNoNode;
  if (top == LzhNoNode) return;
  // A tree holds each window position at most once: the stack never holds more than 4096.
  size_t depth = 0;
  MoveStack[depth++] = top;
  while (depth > 0) {
    const uint16_t p = MoveStack[--depth];
    const uint16_t l = s.MatchLeft[p];
    const uint16_t g = s.MatchRight[p];
    d.MatchLeft[p] = l;
    d.MatchRight[p] = g;
    d.MatchParent[p] = s.MatchParent[p];
    d.MatchPrefix[p] = s.MatchPrefix[p];
    s.MatchParent[p] = LzhNoNode;
    if (l != LzhNoNode) MoveStack[depth++] = l;
    if (g != LzhNoNode) MoveStack[depth++] = g;
  }
}

void TParallelLzh::Dispatch() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Pending = Threads - 1;
    ++Generation;
  }
  Go.notify_all();
}

void TParallelLzh::WaitForFinders() {
  std::unique_lock<std::mutex> guard(Lock);
  Done.wait(guard, [&] { return Pending == 0; });
}

// Codes the items that start before `end`, the longest match at each as the one-thread encoder
// takes it, clamped to the input left.
void TParallelLzh::Parse(int64_t end, int parity, int64_t begin) {
  const uint8_t* const ring = Ring.get();
  const int64_t length = Length();
  while (Cursor < end) {
    const size_t i = static_cast<size_t>(Cursor - begin);
    int n = 0;
    uint16_t offset = 0;
    for (const auto& share : Shares) {
      const uint8_t m = share->Len[parity][i];
      if (m != kNotMine) {
        n = m;
        offset = share->Offset[parity][i];
        break;
      }
    }
    if (n > length - Cursor) n = static_cast<int>(length - Cursor);
    if (n < LzhMinMatch) {
      n = 1;
      EncodeLzhSymbol(Model, Bits, ring[Cursor & RingMask]);
    } else {
      EncodeLzhSymbol(Model, Bits, n + (256 - LzhMinMatch));
      Bits.EncodeOffset(offset);
    }
    Cursor += n;
  }
}

void TParallelLzh::Run() {
  Model.ResetModel();
  Bits.ResetBits();
  Bits.State = &State;

  // Block k holds positions [k * BlockLen, (k + 1) * BlockLen); its finders read 59 bytes past
  // it. While they work on block k, this thread codes the items of block k - 1.
  ReadUpTo(BlockLen + LzhMaxMatch - 1);
  if (Avail == 0) return;  // empty input: an empty stream, not even a flushed byte
  int64_t begin = 0;
  int64_t end = std::min(BlockLen, Length());
  int parity = 0;
  CountRoots(begin, end);
  for (;;) {
    ShareRoots(end - begin);
    Block.Begin = begin;
    Block.End = end;
    Block.Known = Avail;
    Block.Parity = parity;
    Dispatch();
    // While the other finders work: the items of the block before, then the next block's input
    // and root counts (the ring holds the block being parsed, the one being searched and the
    // next with its 59 bytes beyond), then this thread's own part of the search.
    const double started = Seconds();
    if (begin > 0) Parse(begin, parity ^ 1, begin - BlockLen);
    const int64_t next = end;
    int64_t nextEnd = next;
    if (end != Length()) {
      ReadUpTo(next + BlockLen + LzhMaxMatch - 1);
      nextEnd = std::min(next + BlockLen, Length());
      CountRoots(next, nextEnd);
    }
    const double extra = Seconds() - started;
    FindBlock(0);
    WaitForFinders();
    UpdateWeights(extra);
    // A failed write ends the input; nothing more is written, so the rest need not be coded.
    if (State.Failure) return;
    if (next == nextEnd) break;
    begin = next;
    end = nextEnd;
    parity ^= 1;
  }
  Parse(Length(), parity, begin);
  Bits.FlushBits();
}

}  // namespace

void CompressLzhParallel(CodecState& state, const TLzhParallelTuning& tuning) {
  if (tuning.Threads > 1 && state.SourceLeft >= tuning.MinInput) {
    std::unique_ptr<TParallelLzh> encoder(new (std::nothrow) TParallelLzh(state, tuning));
    // Short of memory or of threads before any input is read: one thread can still code it.
    if (encoder && encoder->Start()) {
      encoder->Run();
      return;
    }
  }
  CompressLzh(state);
}

Fault TryRunLzhCompressorWith(const TShowProgressEvent& progress, ByteStream& Dest,
                              ByteStream& Source, int32_t SourceSize,
                              const TLzhParallelTuning& tuning, uint32_t& Checksum) {
  return frame_detail::RunFrame(progress, Dest, Source, SourceSize, false, Checksum,
                                [&](CodecState& state) { CompressLzhParallel(state, tuning); });
}

Fault TryRunLzhCompressor(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                          int32_t SourceSize, int Threads, uint32_t& Checksum) {
  TLzhParallelTuning tuning;
  tuning.Threads = Threads;
  return TryRunLzhCompressorWith(progress, Dest, Source, SourceSize, tuning, Checksum);
}

#if defined(__cpp_exceptions)
void RunLzhCompressor(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                      int32_t SourceSize, int Threads, uint32_t& Checksum) {
  if (Fault fault = TryRunLzhCompressor(progress, Dest, Source, SourceSize, Threads, Checksum))
    platform::RaisePlatformFault(fault);
}
#endif

}  // namespace codecs
