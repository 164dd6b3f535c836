#pragma once
// Template matching on every core. The score map is cut on the tile grid of
// OpenCV's DFT correlation into bands one tile row high, and where whole
// bands would load the threads unevenly, a band at a tile column; the threads
// match the pieces with cv::matchTemplate, on the part of the search image
// that a piece needs (a view, not a copy), straight into its part of the one
// score map. Every cell comes out bit-identical to a single
// cv::matchTemplate call over the whole image: banded_match.cpp says why.
// Where that cannot be guaranteed, the map is matched in one pass.

#include <vector>

#include <opencv2/core.hpp>

namespace imagefinder {

// One thread's share of the score map: rectangles of the map, matched one
// after another.
using MapShare = std::vector<cv::Rect>;

// How MatchTemplateBanded shares out the score map of a search image of the
// size image and a template of the size templ, both of the OpenCV type type,
// under the OpenCV method code cvMethod, among at most threads threads (0:
// one per core of the machine). A single share that holds the whole map
// means one pass; no share at all means that the sizes leave no map.
std::vector<MapShare> ShareScoreMap(cv::Size image, cv::Size templ, int type, int cvMethod, int threads = 0);

// Starts the threads that MatchTemplateBanded matches on (threads as there:
// 0 for one per core) without waiting for them, so that a caller with work
// to do first, such as loading the images, finds them running. They stay
// for the rest of the process, idle between searches.
void PrepareBandedMatch(int threads = 0);

// Writes into scores what cv::matchTemplate(image, templ, scores, cvMethod)
// writes, cell for cell and bit for bit, and raises what it raises, on up to
// threads threads (0: one per core). The pieces of the shares go into one
// queue that the calling thread and the workers of PrepareBandedMatch take
// from; it returns when all are done. Large matrix blocks come from the
// cache of large_blocks.h, which this installs.
void MatchTemplateBanded(const cv::Mat& image, const cv::Mat& templ, cv::Mat& scores, int cvMethod,
                         int threads = 0);

}  // namespace imagefinder
