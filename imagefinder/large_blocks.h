#pragma once
// A cache of large matrix blocks in front of the C runtime's heap.
//
// Every cv::matchTemplate call allocates integral images and DFT buffers of
// some megabytes and frees them before it returns. The Windows heap gives
// every block above about half a megabyte fresh pages from the system and
// returns them on free, so a search in bands would fault in its buffers anew
// for every band. With the cache installed, cv::Mat's data blocks of at
// least kLargeBlockBytes are kept when freed and handed to the next matrix
// that needs a block of about that size, on any thread; smaller blocks go to
// the heap as before. The cache changes where a matrix's bytes live, never
// what is computed in them.

#include <cstddef>

namespace imagefinder {

constexpr std::size_t kLargeBlockBytes = 256 * 1024;

// Makes the cache cv::Mat's default allocator for the rest of the process
// (OpenCV's allocator is process-wide). The first call installs it; later
// calls do nothing. Matrices made before keep their own allocator.
void UseLargeBlockCache();

// Returns the cache's idle blocks to the system; blocks in use stay theirs.
void ReleaseIdleBlocks();

// What the cache holds: idle blocks and their bytes, and the blocks it has
// taken from the system since the process started.
struct LargeBlockStats {
  std::size_t idle_blocks = 0;
  std::size_t idle_bytes = 0;
  std::size_t system_allocations = 0;
};
LargeBlockStats LargeBlockCacheStats();

}  // namespace imagefinder
