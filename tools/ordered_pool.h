// Work on numbered items spread over threads, with the results taken in item order. The caller
// releases items (in increasing order, so it controls how many are in flight) and takes each
// result in turn; a work's exception is rethrown by Take for its own item, so faults surface in
// item order whatever order the threads met them in. The taking thread is one of the pool's
// threads: while the item it waits for is not done it works on released items itself (those the
// caller lets it: short ones), and sleeps only when none is left to take (a wake per item would
// cost it a switch in and out each time).
// Stop (and the destructor) lets each worker finish or abandon its current item and take no more;
// the work asks whether to go on through the StopCheck it is given.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tools {

// Asked by a pool's work now and then: true once the pool stops. On the taking thread it first
// calls the taker's poll, which may throw: an item worked there does not hold off what the poll
// watches for.
using StopCheck = std::function<bool()>;

template <typename Result>
class TOrderedPool {
 public:
  using Work = std::function<Result(size_t index, const StopCheck& stopped)>;
  // Whether the taking thread may work on an item while it waits for another: a long one would
  // hold back the result it waits for (a fault reported late, after work then undone).
  using Helpable = std::function<bool(size_t index)>;

  // count items on `threads` threads, the taking one included (threads - 1 workers are started).
  // helpable: the items the taker may work on besides the one it waits for (all when empty).
  TOrderedPool(int threads, size_t count, Work work, Helpable helpable = nullptr)
      : work_(std::move(work)), helpable_(std::move(helpable)), slots_(count) {
    const int workers = threads > 1 ? threads - 1 : 0;
    workers_.reserve(static_cast<size_t>(workers));
    try {
      for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Run(); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  ~TOrderedPool() { Stop(); }
  TOrderedPool(const TOrderedPool&) = delete;
  TOrderedPool& operator=(const TOrderedPool&) = delete;

  // Lets a worker take item index.
  void Release(size_t index) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(index);
    }
    wake_.notify_one();
  }

  // The result of item index (released before), or the exception its work raised, rethrown.
  // Until it is done, works on the earliest released item no worker has taken (index itself, or
  // a helpable one), else waits. poll is called while waiting, about every 50 ms, and by the work
  // done here through its StopCheck; it may throw, and then the wait ends.
  Result Take(size_t index, const std::function<void()>& poll) {
    const StopCheck stopped = [this, &poll] {
      if (poll) poll();
      return stop_.load();
    };
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[index];
    waited_ = index;
    while (!slot.done) {
      if (!queue_.empty() && !stop_ &&
          (queue_.front() == index || !helpable_ || helpable_(queue_.front()))) {
        const size_t other = queue_.front();
        queue_.pop_front();
        lock.unlock();
        WorkOn(other, stopped);
        if (poll) poll();
        lock.lock();
        continue;
      }
      done_.wait_for(lock, std::chrono::milliseconds(50));
      if (poll && !slot.done) {
        lock.unlock();
        poll();
        lock.lock();
      }
    }
    if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
    Result r = std::move(*slot.result);
    slot.result.reset();
    return r;
  }

  // Workers take no more items; waits for them to end.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
      if (t.joinable()) t.join();
  }

 private:
  struct Slot {
    bool done = false;
    std::optional<Result> result;
    std::exception_ptr error;
  };

  // Works on item index and records its result; wakes the taker when it waits for that item.
  void WorkOn(size_t index, const StopCheck& stopped) {
    std::optional<Result> result;
    std::exception_ptr error;
    try {
      result.emplace(work_(index, stopped));
    } catch (...) {
      error = std::current_exception();
    }
    bool waited = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[index].result = std::move(result);
      slots_[index].error = error;
      slots_[index].done = true;
      waited = index == waited_;
    }
    // Only the item the taker waits for wakes it: each wake costs it a switch in and out.
    if (waited) done_.notify_all();
  }

  void Run() {
    const StopCheck stopped = [this] { return stop_.load(); };
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        index = queue_.front();
        queue_.pop_front();
      }
      WorkOn(index, stopped);
    }
  }

  Work work_;
  Helpable helpable_;
  std::vector<Slot> slots_;   // one per item, guarded by mutex_
  std::deque<size_t> queue_;  // released items no worker has taken yet
  std::mutex mutex_;
  std::condition_variable wake_;  // an item was released, or stop
  std::condition_variable done_;  // the item that Take waits for is done
  size_t waited_ = 0;             // that item
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
};

}  // namespace tools
