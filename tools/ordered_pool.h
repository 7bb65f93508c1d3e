// Work on numbered items spread over worker threads, with the results taken in item order. The
// caller releases items to the workers (in increasing order, so it controls how many are in
// flight) and takes each result in turn; a worker's exception is rethrown by Take for its own
// item, so faults surface in item order whatever order the workers met them in. Stop (and the
// destructor) lets each worker finish or abandon its current item and take no more; the work
// function sees the stop flag and may end early.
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

template <typename Result>
class TOrderedPool {
 public:
  using Work = std::function<Result(size_t index, const std::atomic<bool>& stop)>;

  // threads >= 1 workers for count items.
  TOrderedPool(int threads, size_t count, Work work) : work_(std::move(work)), slots_(count) {
    workers_.reserve(static_cast<size_t>(threads));
    try {
      for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Run(); });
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

  // Waits for the result of item index (released before) and hands it over, or rethrows the
  // exception its work raised. poll is called about every 50 ms while waiting and may throw.
  Result Take(size_t index, const std::function<void()>& poll) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[index];
    waited_ = index;
    while (!slot.done) {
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

  void Run() {
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        index = queue_.front();
        queue_.pop_front();
      }
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(work_(index, stop_));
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
  }

  Work work_;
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
