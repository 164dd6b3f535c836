#pragma once
// One search of the match viewer: the images loaded by the finder's own
// loader, matched by the finder's own MatchImages, so the result line is the
// one that Pixseek publishes for the same files and numbers; and, beside it,
// what the viewer draws (the search image and, on request, the score map as
// a heat map over it).

#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

#include "imagefinder/matching.h"

namespace imagefinder::viewer {

struct SearchJob {
  std::string TemplatePath;
  // The search image's file, or, when Capture is set, nothing: the search
  // image is then the capture held in memory.
  std::string ImagePath;
  std::shared_ptr<const cv::Mat> Capture;
  int32_t MethodNo = 1;
  int32_t ThresholdOffset = 0;
  bool HeatMap = false;
  // The caller's number for the job, handed back with its outcome.
  uint64_t Id = 0;
};

// Which of the two images could not be loaded.
enum class LoadFailure { None, Template, Image, Both };

struct SearchOutcome {
  SearchJob Job;
  LoadFailure Failure = LoadFailure::None;
  MatchResult Match;  // Status Refused when an image failed to load
  // The result line exactly as Pixseek publishes it.
  std::string ResultLine;
  // Depth (CV_8U, CV_16U …) and channel counts of the loaded images, for
  // saying why matching refused them; -1 when not loaded.
  int TemplateDepth = -1;
  int ImageDepth = -1;
  int TemplateChannels = 0;
  int ImageChannels = 0;
  // What the viewer draws: the search image as 8-bit BGRA (rows of 4-byte
  // pixels, top row first), with the heat map blended in when the job asks
  // for it and a score map exists. Empty when the search image is not
  // loaded.
  cv::Mat Picture;
};

// Runs the job. Raises nothing: an image that cannot be loaded, decoded or
// even allocated is reported in Failure, and a picture that cannot be made
// is left empty.
SearchOutcome RunSearch(const SearchJob& job);

// The score map as colours over the search image (BGRA, the image's size):
// every placement's score drawn at the centre of the template placed there,
// hot where the template fits well (low for squared difference, high for the
// correlations), scaled between the map's extremes. The border that no
// placement's centre reaches keeps the image.
cv::Mat HeatMapPicture(const cv::Mat& picture, const cv::Mat& score_map, MatchMethod method, int template_width,
                       int template_height);

// The image as 8-bit BGRA for drawing: grey becomes colour, 16-bit and
// floating-point values are scaled to 8 bits.
cv::Mat DisplayPicture(const cv::Mat& image);

}  // namespace imagefinder::viewer
