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

// The colour scale of the heat map from worse (left) to better (right),
// the values at its two ends and, after it, the direction in words.
void DrawLegend(HDC dc, const RECT& r, double worse, double better, const std::string& words);

// The value as the legend writes it: four decimals for the normalised
// methods' maps, a whole number for the large values of method 3.
std::string LegendNumber(double v);

}  // namespace imagefinder::win32
