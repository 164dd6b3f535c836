#pragma once
// The match viewer's two small pictures beside the search image: the
// template next to the part of the search image that it matched, at one
// scale, and the heat map's colour scale with its values.

#include <windows.h>

#include <string>

#include <opencv2/core/mat.hpp>

namespace imagefinder::win32 {

// The scale at which a template of w by h pixels and its match, side by
// side with a gap between them, fill the rectangle: a whole number when
// enlarged, so each pixel stays a square.
double ComparisonScale(int w, int h, int room_width, int room_height, int gap);

// Draws the template (8-bit BGRA) on the left and the matched part on the
// right, each under its caption, at the same scale. Either may be empty.
// A non-empty region (in the template's pixels) is outlined on both: where
// the two differ.
void DrawComparison(HDC dc, const RECT& r, const cv::Mat& templ, const cv::Mat& matched,
                    const std::string& templ_caption, const std::string& matched_caption,
                    const cv::Rect& region = {});

// The heat map's legend: the values at the two ends of its colour scale,
// and in words which end is the better match (`better_end`) and what the
// worse end stands for (`worse_end`).
struct LegendParts {
  double Worse = 0, Better = 0;
  std::string BetterEnd, WorseEnd;
};

// The lines the legend takes at `width` in the font selected into dc: 1
// where the numbers, a colour bar of a useful width and both sentences fit
// on one line; else 2, the scale on the first line and both sentences on
// the second, or 3 with each sentence on a line of its own.
int LegendLines(HDC dc, int width, const LegendParts& legend);

// Draws the colour scale of the heat map from worse (left) to better
// (right) with the values at its two ends, and the words after it or on the
// lines below, as many lines as the rectangle holds (LegendLines). The
// sentence that tells which end is the better match comes first, so that a
// line too short cuts only the other one.
void DrawLegend(HDC dc, const RECT& r, const LegendParts& legend);

// The value as the legend writes it: four decimals for the normalised
// methods' maps, a whole number for the large values of method 3.
std::string LegendNumber(double v);

}  // namespace imagefinder::win32
