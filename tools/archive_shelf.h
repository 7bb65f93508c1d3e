// Streams of the archive for worker threads, each opened on its own and so read at its own
// position: a worker takes one for an entry and puts it back, so that no more are opened than
// there are workers.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/stream.h"
#include "tools/archive_input.h"
#include "tools/options.h"

namespace tools {

class TArchiveShelf {
 public:
  explicit TArchiveShelf(const Options& options) : options_(options) {}
  std::unique_ptr<platform::ByteStream> Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<platform::ByteStream> s = std::move(free_.back());
        free_.pop_back();
        return s;
      }
    }
    return OpenArchiveInput(options_.archive, options_.module);
  }
  void Put(std::unique_ptr<platform::ByteStream> s) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(s));
  }

 private:
  const Options& options_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<platform::ByteStream>> free_;
};

// A stream taken from the shelf for one entry, put back however the work on it ends.
class TShelvedStream {
 public:
  explicit TShelvedStream(TArchiveShelf& shelf) : shelf_(shelf), stream_(shelf.Take()) {}
  ~TShelvedStream() {
    try {
      shelf_.Put(std::move(stream_));
    } catch (...) {  // no room on the shelf: the stream is closed instead
    }
  }
  TShelvedStream(const TShelvedStream&) = delete;
  TShelvedStream& operator=(const TShelvedStream&) = delete;
  platform::ByteStream& operator*() { return *stream_; }

 private:
  TArchiveShelf& shelf_;
  std::unique_ptr<platform::ByteStream> stream_;
};

}  // namespace tools
