#pragma once
// The search image as the match viewer shows it: scaled to fit its area, or
// zoomed and panned by the user, with the placements outlined and ranked.
// Owns the picture as a bitmap, so that a repaint (a pan, a hover) copies
// pixels and converts nothing.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "base/win32/handles.h"

namespace imagefinder::win32 {

// One outline on the picture, in image pixels.
struct Outline {
  int X = 0, Y = 0, Width = 0, Height = 0;
  int Rank = 0;  // drawn beside the outline; 0 draws none
  COLORREF Colour = 0;
  bool Dashed = false;  // a proposal, not a placement: dashed, on the pixels' edge
};

// The scale in words for the view's readout: "全体 25%" while the image
// fits its area, "倍率 400%" when zoomed.
std::string ZoomText(double scale, bool fitting);

class ImageView {
 public:
  // The largest enlargement: one image pixel as 32 screen pixels.
  static constexpr double kMaxScale = 32.0;

  // Takes a new picture (8-bit BGRA). The zoom and the place are kept when
  // the new picture has the size of the old one (another T, another method:
  // the same screen), and return to fitting the area otherwise.
  void SetPicture(const cv::Mat& bgra);
  void Clear();
  bool Empty() const { return width_ == 0; }
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }

  // The area of the window that the view fills, in client pixels.
  void SetArea(const RECT& area);
  const RECT& Area() const { return area_; }

  // Screen pixels per image pixel now.
  double Scale() const;
  bool Fitting() const { return fit_; }
  void Fit() { fit_ = true; }
  // Multiplies the scale by factor, keeping the image point under the
  // client point anchor where it is; never below the scale that fits, nor
  // above kMaxScale. Zooming out to the fitting scale returns to fitting.
  void Zoom(double factor, POINT anchor);
  void ZoomAtCentre(double factor);
  // Moves the image by dx, dy client pixels, as far as it goes.
  void Pan(int dx, int dy);

  // The image pixel under a client point; nothing outside the picture.
  std::optional<POINT> ImagePoint(POINT client) const;
  // The client rectangle that an image rectangle covers.
  RECT ClientRect(double x, double y, double width, double height) const;

  // Draws the picture and the outlines into dc, whose origin is the
  // area's top-left corner.
  void Draw(HDC dc, const std::vector<Outline>& outlines) const;

 private:
  double FitScale() const;
  // Keeps the image on screen: centred along an axis where it is smaller
  // than the area, otherwise no gap at either edge.
  void Clamp();
  double OriginX() const;
  double OriginY() const;

  ::win32::UniqueGdiObject bitmap_;  // the picture, top row first
  int width_ = 0, height_ = 0;
  RECT area_{0, 0, 1, 1};
  bool fit_ = true;
  double scale_ = 1.0;
  // The image point at the area's top-left corner while zoomed.
  double origin_x_ = 0, origin_y_ = 0;
};

// Where the rank tags go beside outlines (in the order given, best first),
// each of the size given (none where 0): above the outline's top left
// corner, else above its right one, else below it, else inside; a tag
// that would lie on one placed before it is left out (at a small scale
// neighbouring places crowd together) rather than hide it.
std::vector<std::optional<RECT>> PlaceRankTags(const std::vector<RECT>& outlines, const std::vector<SIZE>& sizes);

}  // namespace imagefinder::win32
