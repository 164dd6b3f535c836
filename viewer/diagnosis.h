#pragma once
// What the match viewer does beyond telling what goes wrong: for a template
// cut from the search image, the smallest enlargement of the cut that is
// found only at its own place; for a template whose best placement is not
// convincing, whether it was cut at another display scaling.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace imagefinder::viewer {

// Asked now and then by the sweeps below: true when their answer is no
// longer wanted, and they end at once with none. Empty: never.
using Stop = std::function<bool()>;

// --- Growing a cut until it is unique ----------------------------------------

// A cut is unique enough when some T finds it at its own place and no other
// place, over at least kUniqueWidth values of T.
constexpr int kUniqueWidth = 10;
// Each side grows in steps of kGrowStep pixels, the cut kept inside the
// search image, up to kGrowAreaLimit times its area.
constexpr int kGrowStep = 2;
constexpr int kGrowAreaLimit = 4;

struct Enlargement {
  // Whether an enlargement is proposed (Cut); false when none within the
  // limit tells the cut's place from the others (Identical then says that
  // the others look the same further out as well).
  bool Proposed = false;
  cv::Rect Cut;
  // The T at which the enlarged cut is found at its own place and nowhere
  // else: From to To (Width values); Reaches when Width >= kUniqueWidth,
  // else it is the widest found.
  int32_t From = 0, To = 0;
  int64_t Width = 0;
  bool Reaches = false;
  bool Identical = false;
};

// The T that find only the best placement of a template cut at cut, as the
// method (1 or 2) scores it: the best's score minus the strongest other
// place's (0 or less when another place scores as high), from a full match;
// nothing when the best is not at the cut's own place or the images cannot
// be matched.
std::optional<int64_t> UniqueWidthAt(const cv::Mat& image, const cv::Rect& cut, int choice);

// The smallest enlargement by area of the cut (in the search image) whose
// pixels the method (1 or 2) finds at their own place and nowhere else over
// at least kUniqueWidth values of T, or the widest it can find. Nothing when
// the cut does not lie inside the image.
std::optional<Enlargement> ProposeEnlargement(const cv::Mat& image, const cv::Rect& cut, int choice,
                                             const Stop& stop = {});

// --- A template cut at another display scaling ------------------------------------

// The display scalings Windows offers, in percent.
inline const std::vector<int> kDisplayScalings{100, 125, 150, 175, 200, 225, 250};

// Every ratio of two of the scalings from 0.4 to 2.5, 1 left out, ascending.
std::vector<double> ScalingRatios();

struct ScalingVerdict {
  // The template resized by FactorX and FactorY, found convincing (likeness
  // and no local difference) at (X, Y).
  double FactorX = 1, FactorY = 1;
  cv::Size Size;
  int X = 0, Y = 0;
  int LikenessPercent = 0;
  // The ratio of two display scalings nearest the factors, in percent (150
  // for a template cut at 100 % and searched at 150 %).
  int Percent = 100;
  // The template resized (the template's type); an approximation of how the
  // screen draws it.
  cv::Mat Resized;
};

// Whether the template appears in the image at another size: matched
// resized around every ScalingRatios (a coarse sweep on a reduced image,
// then refined in steps of 0.01 at full size, horizontally and vertically
// apart, near the best candidates), each candidate judged by likeness and
// local difference at its best place. Nothing when no factor makes it
// convincing. The caller asks only when the template at its own size is
// not convincing.
// The coarse sweep's maps are matched on every core.
std::optional<ScalingVerdict> FindScaling(const cv::Mat& image, const cv::Mat& templ, const Stop& stop = {});

}  // namespace imagefinder::viewer
