#include "imagefinder/large_blocks.h"

#include <map>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/core/mat.hpp>

namespace imagefinder {
namespace {

// Idle blocks beyond this many bytes go back to the system at once: the
// buffers of a search on every core of a large machine fit, and a 32-bit
// process keeps room for its images.
constexpr std::size_t kIdleLimitBytes = 256u * 1024 * 1024;

class BlockCache {
 public:
  // A block of at least bytes bytes, aligned as cv::fastMalloc aligns; its
  // capacity in *capacity. Raises what cv::fastMalloc raises.
  void* Take(std::size_t bytes, std::size_t* capacity) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The smallest idle block that fits, unless it is more than twice
      // the size: a band's buffers differ a little from band to band, and a
      // much larger block is better kept for a larger need.
      const auto it = idle_.lower_bound(bytes);
      if (it != idle_.end() && it->first / 2 <= bytes) {
        *capacity = it->first;
        void* block = it->second;
        idle_bytes_ -= it->first;
        idle_.erase(it);
        return block;
      }
      ++system_allocations_;
    }
    void* block = nullptr;
    try {
      block = cv::fastMalloc(bytes);
    } catch (const cv::Exception&) {
      // The idle blocks may be what stands in the way in a 32-bit process.
      Release();
      block = cv::fastMalloc(bytes);
    }
    *capacity = bytes;
    return block;
  }

  void Give(void* block, std::size_t capacity) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (idle_bytes_ + capacity <= kIdleLimitBytes) {
        idle_.emplace(capacity, block);
        idle_bytes_ += capacity;
        return;
      }
    }
    cv::fastFree(block);
  }

  void Release() {
    std::multimap<std::size_t, void*> idle;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      idle.swap(idle_);
      idle_bytes_ = 0;
    }
    for (const auto& entry : idle) cv::fastFree(entry.second);
  }

  LargeBlockStats Stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {idle_.size(), idle_bytes_, system_allocations_};
  }

 private:
  std::mutex mutex_;
  std::multimap<std::size_t, void*> idle_;  // capacity -> block
  std::size_t idle_bytes_ = 0;
  std::size_t system_allocations_ = 0;
};

// Never destroyed: matrices may be freed during the process's exit, after
// the static objects of this file would be gone.
BlockCache& Cache() {
  static BlockCache* cache = new BlockCache;
  return *cache;
}

// OpenCV's standard allocator (StdMatAllocator in matrix.cpp), with the
// large blocks taken from the cache. A large block carries its capacity in
// a header of one alignment unit before the matrix's data; UMatData::size
// keeps the requested bytes, as OpenCV reads it, and so tells which blocks
// have the header.
constexpr std::size_t kHeader = 64;  // cv::fastMalloc's alignment
constexpr std::size_t kAutoStep = 0x7fffffff;  // CV_AUTOSTEP of the C interface

uchar* TakeLarge(std::size_t bytes) {
  std::size_t capacity = 0;
  auto* block = static_cast<uchar*>(Cache().Take(bytes + kHeader, &capacity));
  *reinterpret_cast<std::size_t*>(block) = capacity;
  return block + kHeader;
}

void GiveLarge(uchar* data) {
  uchar* block = data - kHeader;
  Cache().Give(block, *reinterpret_cast<std::size_t*>(block));
}
class CachingMatAllocator final : public cv::MatAllocator {
 public:
  cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                         cv::UMatUsageFlags) const override {
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; i--) {
      if (step) {
        if (data0 && step[i] != kAutoStep) {
          CV_Assert(total <= step[i]);
          total = step[i];
        } else {
          step[i] = total;
        }
      }
      total *= sizes[i];
    }
    uchar* data = static_cast<uchar*>(data0);
    if (!data) data = total >= kLargeBlockBytes ? TakeLarge(total) : static_cast<uchar*>(cv::fastMalloc(total));
    cv::UMatData* u = new cv::UMatData(this);
    u->data = u->origdata = data;
    u->size = total;
    if (data0) u->flags |= cv::UMatData::USER_ALLOCATED;
    return u;
  }

  bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

  void deallocate(cv::UMatData* u) const override {
    if (!u) return;
    CV_Assert(u->urefcount == 0);
    CV_Assert(u->refcount == 0);
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
      if (u->size >= kLargeBlockBytes) {
        GiveLarge(u->origdata);
      } else {
        cv::fastFree(u->origdata);
      }
      u->origdata = nullptr;
    }
    delete u;
  }
};

}  // namespace

void UseLargeBlockCache() {
  static CachingMatAllocator* const allocator = [] {
    auto* a = new CachingMatAllocator;
    cv::Mat::setDefaultAllocator(a);
    return a;
  }();
  (void)allocator;
}

void ReleaseIdleBlocks() { Cache().Release(); }

LargeBlockStats LargeBlockCacheStats() { return Cache().Stats(); }

}  // namespace imagefinder
