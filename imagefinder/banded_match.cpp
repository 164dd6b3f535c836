#include "imagefinder/banded_match.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "imagefinder/large_blocks.h"

// Why the pieces give the same bits as one call (OpenCV 4.6, built without
// IPP, as both our builds are; OpenCL is used only for UMat arguments).
//
// cv::matchTemplate first correlates image and template by DFT, tile by tile
// (crossCorr), then normalises each cell from integral images of the search
// image (common_matchTemplate).
//
// 1. The correlation tiles. The tile height follows from the template height
//    and the map height alone: max(round(4.5 th), 257 - th) rows, capped at
//    the map height, widened to what the optimal DFT height of that plus
//    th - 1 rows leaves, capped again at the map height (TileExtent below);
//    the tile width likewise from the widths. Tiles cover the map from its
//    top left corner. Every tile is computed from its own pixels alone, in a
//    zeroed buffer of the one DFT size: full-height tiles through a
//    precomputed plan, the shorter ones of the last tile row through a DFT of
//    the same size told how many rows are not zero, tiles of the last,
//    narrower column through the same plans as the others. So a piece of the
//    map that starts on the tile grid and is at least one tile high and one
//    tile wide computes for itself exactly the whole run's tile size, and
//    with it the same tiles from the same pixels, each the same way. The last
//    partial tile row and column always stay with a full tile before them:
//    a piece of a partial tile alone would choose a smaller DFT and differ,
//    and so would a piece off the grid.
// 2. The normalising sums. Each cell uses the sum and the sum of squares of
//    its window, read from integral images (doubles) of the image the call
//    was given: here the piece's part of the search image. For 8-bit images
//    every partial sum is an integer below 2^53 while rows * cols * 255^2
//    is, so every sum and every difference of sums is exact, the same
//    wherever it started; the template's mean and deviation come from the
//    same template the same way. Each cell's formula then sees the same
//    numbers. For 32-bit float images the sums round, and the rounding
//    depends on where they start: those are matched in one pass, as is every
//    depth that matchTemplate refuses (it raises its own error then).
// 3. None of these steps runs in parallel inside OpenCV (its parallel_for_
//    is used only on the IPP paths), so OpenCV's own thread count does not
//    enter either.
//
// The identity table of the unit tests checks all this byte for byte.
//
// What the bands cost the Windows build beyond one pass. Each piece's
// matchTemplate call allocates its own integral images and DFT buffers, some
// megabytes each, and frees them before the next piece. Glibc's heap keeps
// such blocks once one has been freed, so natively the later pieces reuse
// memory already mapped; the Windows heap (and Wine's, which behaves alike)
// gives every block above about half a megabyte fresh pages and returns
// them on free, so every piece faulted its buffers in anew: 30,400 page
// faults per banded call of 1920x1080 with 32x24 against 10,600 natively,
// and timed, the pieces of that search matched one after another on one
// thread took 272-297 ms from the heap against 182-196 ms with the blocks
// kept, natively 154-171 against 144-155. The cache of large_blocks.h keeps
// them. Starting the threads cost the Windows build under Wine 6-12 ms
// before the last of 14 ran (natively under 2 ms), which the workers below,
// started once and early, take off the search.

namespace imagefinder {
namespace {

// The extent of OpenCV's correlation tiles along one axis, for a template of
// templ and a map of map cells along it; 0 where OpenCV would refuse the
// size. (Across, OpenCV makes the DFT at least 2 wide, which changes nothing
// here: a DFT of 1 leaves a tile of 1 either way.)
int TileExtent(int templ, int map) {
  const int wanted = std::min(std::max(cvRound(templ * 4.5), 256 - templ + 1), map);
  const int dft = cv::getOptimalDFTSize(wanted + templ - 1);
  if (dft <= 0) return 0;
  return std::min(dft - templ + 1, map);
}

// Whether the integral-image sums of an 8-bit image of this size stay exact
// integers in double precision.
bool SumsAreExact(cv::Size image) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  return static_cast<double>(image.width) * image.height * 255.0 * 255.0 < kExactLimit;
}

int ThreadBudget(int threads) {
  if (threads > 0) return threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

// The tile grid along one axis: units whole tiles, the last of them also
// carrying the partial tile, if any.
struct Axis {
  int tile;
  int units;
  int map;
  double last_cost;  // the last unit's share of work, a full tile being 1

  int Begin(int unit) const { return unit * tile; }
  int End(int unit) const { return unit == units ? map : unit * tile; }
  double Cost(int unit) const { return unit == units - 1 ? last_cost : 1.0; }
};

// The cost of a partial tile, measured by instruction counts: a partial row
// skips the DFT's work on its zero rows, about in proportion; a partial
// column saves little, the DFT rows being as long as for a full one.
Axis MakeAxis(int templ, int map, bool rows) {
  Axis a{TileExtent(templ, map), 0, map, 1.0};
  if (a.tile <= 0) return a;
  a.units = map / a.tile;
  const double part = static_cast<double>(map - a.units * a.tile) / a.tile;
  if (part > 0) a.last_cost = 1.0 + (rows ? 0.5 + 0.5 * part : 0.85 + 0.15 * part);
  return a;
}

}  // namespace

std::vector<MapShare> ShareScoreMap(cv::Size image, cv::Size templ, int type, int cvMethod, int threads) {
  if (image.width <= 0 || image.height <= 0 || templ.width <= 0 || templ.height <= 0) return {};
  if (templ.width > image.width || templ.height > image.height) return {};
  const cv::Size map(image.width - templ.width + 1, image.height - templ.height + 1);
  const std::vector<MapShare> one_pass{{cv::Rect(cv::Point(0, 0), map)}};

  const bool supported = CV_MAT_DEPTH(type) == CV_8U && CV_MAT_CN(type) <= 4 &&
                         cvMethod >= cv::TM_SQDIFF && cvMethod <= cv::TM_CCOEFF_NORMED;
  if (!supported || !SumsAreExact(image)) return one_pass;

  const Axis rows = MakeAxis(templ.height, map.height, true);
  const Axis cols = MakeAxis(templ.width, map.width, false);
  if (rows.units <= 0 || cols.units <= 0) return one_pass;
  // The grid's cells in reading order; cum[i] is the work of the first i.
  const int cells = rows.units * cols.units;
  const int count = std::min(ThreadBudget(threads), cells);
  if (count < 2) return one_pass;
  std::vector<double> cum(cells + 1, 0.0);
  for (int i = 0; i < cells; ++i) cum[i + 1] = cum[i] + rows.Cost(i / cols.units) * cols.Cost(i % cols.units);

  // Each thread takes a run of cells in reading order, cut where the work
  // done so far comes nearest to its even share.
  std::vector<int> cuts{0};
  for (int j = 1; j < count; ++j) {
    const double target = cum[cells] * j / count;
    const int lo = cuts.back() + 1;
    const int hi = cells - (count - j);
    int at = static_cast<int>(std::lower_bound(cum.begin() + lo, cum.begin() + hi + 1, target) - cum.begin());
    at = std::min(at, hi);
    if (at > lo && target - cum[at - 1] < cum[at] - target) --at;
    cuts.push_back(at);
  }
  cuts.push_back(cells);

  // A run of cells is matched one tile row at a time: the integral images
  // of a piece that low stay small enough for the heap to reuse them and
  // for the caches to hold much of them, which outweighs the rows that
  // neighbouring pieces both read (measured).
  std::vector<MapShare> shares;
  for (size_t j = 0; j + 1 < cuts.size(); ++j) {
    MapShare share;
    for (int r = cuts[j] / cols.units; r * cols.units < cuts[j + 1]; ++r) {
      const int c0 = std::max(cuts[j] - r * cols.units, 0);
      const int c1 = std::min(cuts[j + 1] - r * cols.units, cols.units);
      share.push_back(cv::Rect(cv::Point(cols.Begin(c0), rows.Begin(r)), cv::Point(cols.End(c1), rows.End(r + 1))));
    }
    shares.push_back(share);
  }

  // Each piece must choose the whole run's tile size for itself.
  for (const MapShare& share : shares) {
    for (const cv::Rect& p : share) {
      if (TileExtent(templ.height, p.height) != rows.tile || TileExtent(templ.width, p.width) != cols.tile) {
        return one_pass;
      }
    }
  }
  return shares;
}

namespace {

// The threads that match the pieces: started once, on the first search or
// when PrepareBandedMatch asks, and kept for the rest of the process, idle
// between searches. A search puts its pieces in a queue; the calling thread
// and every worker take the next piece until none is left. Starting a
// thread costs the Windows build (and Wine far more) a round trip to the
// system each, in series: workers that start late then find their pieces
// taken by those already running instead of holding up the search.
class Workers {
 public:
  // Never destroyed: a worker may still wait in it while the process ends.
  static Workers& Get() {
    static Workers* workers = new Workers;
    return *workers;
  }

  // Makes at least count workers exist soon, without waiting for them: the
  // first is started here, and each new one starts up to two more, so that
  // starting them all takes the time of a few starts, not of all in a row.
  void Want(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count <= wanted_) return;
    wanted_ = count;
    Spawn(lock, 1);
  }

  // Calls task(i) for every i below count, on this thread and the workers,
  // and returns when all are done; rethrows the first error a task raised.
  void Run(size_t count, const std::function<void(size_t)>& task) {
    Job job(&task, count);
    std::unique_lock<std::mutex> lock(mutex_);
    jobs_.push_back(&job);
    wake_.notify_all();
    while (job.next < job.count) {
      const size_t i = job.next++;
      lock.unlock();
      Execute(job, i);
      lock.lock();
      ++job.done;
    }
    job.finished.wait(lock, [&] { return job.done == job.count; });
    const auto it = std::find(jobs_.begin(), jobs_.end(), &job);
    if (it != jobs_.end()) jobs_.erase(it);
    lock.unlock();
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  struct Job {
    Job(const std::function<void(size_t)>* t, size_t n) : task(t), count(n) {}
    const std::function<void(size_t)>* task;
    size_t count;
    size_t next = 0;  // the rest under the mutex
    size_t done = 0;
    std::exception_ptr error;
    std::condition_variable finished;
  };

  void Execute(Job& job, size_t i) {
    try {
      (*job.task)(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!job.error) job.error = std::current_exception();
    }
  }

  // Starts up to most workers while fewer exist than wanted; called and
  // returning with the mutex held, which it lets go while it starts them.
  void Spawn(std::unique_lock<std::mutex>& lock, int most) {
    const int n = std::min(most, wanted_ - started_);
    if (n <= 0) return;
    started_ += n;
    lock.unlock();
    int failed = 0;
    for (int k = 0; k < n; ++k) {
      try {
        std::thread(&Workers::Loop, this).detach();
      } catch (const std::system_error&) {
        ++failed;  // no thread to be had: the running ones do the work
      }
    }
    lock.lock();
    if (failed > 0) wanted_ = started_ -= failed;
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    Spawn(lock, 2);
    for (;;) {
      wake_.wait(lock, [&] { return !jobs_.empty(); });
      Job& job = *jobs_.front();
      if (job.next >= job.count) {
        jobs_.pop_front();  // all taken; its caller waits for the last ones
        continue;
      }
      const size_t i = job.next++;
      lock.unlock();
      Execute(job, i);
      lock.lock();
      if (++job.done == job.count) job.finished.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;
  int wanted_ = 0;   // workers, not counting the callers
  int started_ = 0;
};

}  // namespace

void PrepareBandedMatch(int threads) { Workers::Get().Want(ThreadBudget(threads) - 1); }

void MatchTemplateBanded(const cv::Mat& image, const cv::Mat& templ, cv::Mat& scores, int cvMethod, int threads) {
  std::vector<MapShare> shares;
  if (image.dims == 2 && templ.dims == 2 && image.type() == templ.type()) {
    shares = ShareScoreMap(image.size(), templ.size(), image.type(), cvMethod, threads);
  }
  if (shares.size() < 2) {
    cv::matchTemplate(image, templ, scores, cvMethod);
    return;
  }

  Workers& workers = Workers::Get();
  workers.Want(static_cast<int>(shares.size()) - 1);
  UseLargeBlockCache();
  scores.create(image.rows - templ.rows + 1, image.cols - templ.cols + 1, CV_32F);
  // The pieces largest first, so that the last ones taken are small and the
  // threads end close together whichever took what.
  std::vector<cv::Rect> pieces;
  for (const MapShare& share : shares) pieces.insert(pieces.end(), share.begin(), share.end());
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
  workers.Run(pieces.size(), [&](size_t i) {
    const cv::Rect& p = pieces[i];
    const cv::Mat part = image(cv::Rect(p.x, p.y, p.width + templ.cols - 1, p.height + templ.rows - 1));
    cv::Mat target = scores(p);
    // matchTemplate writes into a matrix of the right size and type in
    // place, so this header keeps pointing into the score map.
    cv::Mat piece = target;
    cv::matchTemplate(part, templ, piece, cvMethod);
    if (piece.data != target.data) piece.copyTo(target);
  });
}

}  // namespace imagefinder
