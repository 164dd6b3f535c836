#pragma once
// A worker thread that runs only the newest job: a job submitted while
// another waits replaces the waiting one; the running one is finished, and
// its result kept until a newer one finishes. The owner is told through a
// callback (on the worker's thread) that a result is ready and takes it on
// its own thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace imagefinder::viewer {

template <typename Job, typename Result>
class LatestWorker {
 public:
  // run turns a job into its result on the worker thread and must not
  // raise; ready is called there after each result is stored.
  LatestWorker(std::function<Result(const Job&)> run, std::function<void()> ready)
      : run_(std::move(run)), ready_(std::move(ready)), thread_([this] { Loop(); }) {}

  // Waits for the running job, drops the waiting one, and ends the thread.
  ~LatestWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
  }
  LatestWorker(const LatestWorker&) = delete;
  LatestWorker& operator=(const LatestWorker&) = delete;

  void Submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      waiting_ = std::move(job);
    }
    wake_.notify_one();
  }

  // The newest finished result, once; nothing when none arrived since the
  // last call.
  std::optional<Result> TakeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
  }

  // True while a job waits or runs.
  bool Busy() const {
    std::lock_guard lock(mutex_);
    return waiting_.has_value() || running_;
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
      if (stop_) return;
      Job job = std::move(*waiting_);
      waiting_.reset();
      running_ = true;
      lock.unlock();
      Result result = run_(job);
      lock.lock();
      finished_ = std::move(result);
      running_ = false;
      lock.unlock();
      ready_();
      lock.lock();
    }
  }

  std::function<Result(const Job&)> run_;
  std::function<void()> ready_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> waiting_;
  std::optional<Result> finished_;
  bool running_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace imagefinder::viewer
