// The cache of large matrix blocks: what comes back is reused by the next
// matrix of about its size, on any thread, and nothing else changes.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "imagefinder/large_blocks.h"

namespace {

using imagefinder::LargeBlockCacheStats;

TEST(LargeBlockCache, HandsAFreedBlockToTheNextMatrixOfAboutItsSize) {
  imagefinder::UseLargeBlockCache();
  imagefinder::ReleaseIdleBlocks();
  const uchar* first = nullptr;
  {
    cv::Mat a(1024, 1024, CV_8UC1, cv::Scalar(7));  // 1 MB
    first = a.data;
  }
  EXPECT_EQ(LargeBlockCacheStats().idle_blocks, 1u);

  // A little smaller: the same block, and all of it writable.
  {
    cv::Mat b(1000, 1024, CV_8UC1);
    EXPECT_EQ(b.data, first);
    EXPECT_EQ(LargeBlockCacheStats().idle_blocks, 0u);
    b.setTo(cv::Scalar(3));
    EXPECT_EQ(cv::sum(b)[0], 3.0 * b.rows * b.cols);
  }
  // Less than half of it: a block of its own; a block larger than any idle
  // one, too. Small matrices never reach the cache.
  {
    const size_t before = LargeBlockCacheStats().system_allocations;
    cv::Mat small_one(400, 1024, CV_8UC1);
    cv::Mat large_one(2048, 1024, CV_8UC1);
    cv::Mat tiny(100, 100, CV_8UC1);
    EXPECT_NE(small_one.data, first);
    EXPECT_NE(large_one.data, first);
    EXPECT_EQ(LargeBlockCacheStats().system_allocations, before + 2);
  }
  EXPECT_EQ(LargeBlockCacheStats().idle_blocks, 3u);
  imagefinder::ReleaseIdleBlocks();
  EXPECT_EQ(LargeBlockCacheStats().idle_blocks, 0u);
  EXPECT_EQ(LargeBlockCacheStats().idle_bytes, 0u);
}

TEST(LargeBlockCache, LeavesTheCallersMemoryAndCopiesAlone) {
  imagefinder::UseLargeBlockCache();
  imagefinder::ReleaseIdleBlocks();
  std::vector<float> own(512 * 512, 1.5f);
  {
    cv::Mat view(512, 512, CV_32F, own.data());
    cv::Mat copy = view.clone();
    EXPECT_NE(copy.data, view.data);
    EXPECT_EQ(cv::norm(copy, view, cv::NORM_INF), 0.0);
  }
  // The copy's block is idle now; the caller's memory never was the cache's.
  EXPECT_EQ(LargeBlockCacheStats().idle_blocks, 1u);
  EXPECT_EQ(own.front(), 1.5f);
  imagefinder::ReleaseIdleBlocks();
}

TEST(LargeBlockCache, BlocksMoveBetweenThreads) {
  imagefinder::UseLargeBlockCache();
  imagefinder::ReleaseIdleBlocks();
  // Matrices made on one thread and freed on others, many times over: every
  // block comes back once, whatever thread frees it.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        cv::Mat m(600 + 10 * t, 600, CV_8UC1, cv::Scalar(t + 1));
        std::thread([m] { EXPECT_EQ(m.at<uchar>(599, 599), m.at<uchar>(0, 0)); }).join();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const auto stats = LargeBlockCacheStats();
  EXPECT_GE(stats.idle_blocks, 1u);
  EXPECT_LE(stats.idle_blocks, 4u);
  imagefinder::ReleaseIdleBlocks();
}

}  // namespace
