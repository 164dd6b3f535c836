#include "viewer/win32/pixcheck_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "viewer/texts.h"
namespace imagefinder::win32 {

std::string ZoomText(double scale, bool fitting) {
  const long percent = std::lround(scale * 100.0);
  return viewer::texts::Fill(fitting ? viewer::texts::kZoomFitting : viewer::texts::kZoomScaled,
                             {std::to_string(std::max(1L, percent))});
}

void ImageView::SetPicture(const cv::Mat& bgra) {
  if (bgra.empty() || bgra.type() != CV_8UC4) {
    Clear();
    return;
  }
  if (bgra.cols != width_ || bgra.rows != height_) fit_ = true;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bgra.cols;
  bi.bmiHeader.biHeight = -bgra.rows;  // top row first, as the matrix
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    // No memory for a second copy: nothing is drawn, the numbers still stand.
    Clear();
    return;
  }
  const size_t row = static_cast<size_t>(bgra.cols) * 4;
  for (int y = 0; y < bgra.rows; ++y) std::memcpy(static_cast<uint8_t*>(bits) + row * y, bgra.ptr(y), row);
  GdiFlush();
  bitmap_.Reset(bitmap);
  width_ = bgra.cols;
  height_ = bgra.rows;
  Clamp();
}

void ImageView::Clear() {
  bitmap_.Reset();
  width_ = height_ = 0;
  fit_ = true;
}

void ImageView::SetArea(const RECT& area) {
  area_ = area;
  Clamp();
}

double ImageView::FitScale() const {
  if (Empty()) return 1.0;
  const double aw = std::max<LONG>(1, area_.right - area_.left);
  const double ah = std::max<LONG>(1, area_.bottom - area_.top);
  return std::min(aw / width_, ah / height_);
}

double ImageView::Scale() const { return fit_ ? FitScale() : scale_; }

double ImageView::OriginX() const {
  const double aw = area_.right - area_.left;
  if (fit_ || width_ * Scale() <= aw) return -(aw / Scale() - width_) / 2;
  return origin_x_;
}

double ImageView::OriginY() const {
  const double ah = area_.bottom - area_.top;
  if (fit_ || height_ * Scale() <= ah) return -(ah / Scale() - height_) / 2;
  return origin_y_;
}

void ImageView::Clamp() {
  if (fit_ || Empty()) return;
  const double aw = (area_.right - area_.left) / scale_;
  const double ah = (area_.bottom - area_.top) / scale_;
  origin_x_ = width_ <= aw ? -(aw - width_) / 2 : std::clamp(origin_x_, 0.0, width_ - aw);
  origin_y_ = height_ <= ah ? -(ah - height_) / 2 : std::clamp(origin_y_, 0.0, height_ - ah);
}

void ImageView::Zoom(double factor, POINT anchor) {
  if (Empty()) return;
  const double old_scale = Scale();
  const double fit = FitScale();
  // Small images fit at more than kMaxScale; they are never reduced.
  const double top = std::max(kMaxScale, fit);
  const double scale = std::clamp(old_scale * factor, fit, top);
  // The image point under the anchor stays there.
  const double ax = anchor.x - area_.left, ay = anchor.y - area_.top;
  const double ix = OriginX() + ax / old_scale, iy = OriginY() + ay / old_scale;
  if (scale <= fit * 1.0001) {
    fit_ = true;
    return;
  }
  fit_ = false;
  scale_ = scale;
  origin_x_ = ix - ax / scale;
  origin_y_ = iy - ay / scale;
  Clamp();
}

void ImageView::ZoomAtCentre(double factor) {
  Zoom(factor, POINT{(area_.left + area_.right) / 2, (area_.top + area_.bottom) / 2});
}

void ImageView::Pan(int dx, int dy) {
  if (fit_ || Empty()) return;
  origin_x_ -= dx / scale_;
  origin_y_ -= dy / scale_;
  Clamp();
}

std::optional<POINT> ImageView::ImagePoint(POINT client) const {
  if (Empty() || !PtInRect(&area_, client)) return std::nullopt;
  const double x = OriginX() + (client.x - area_.left) / Scale();
  const double y = OriginY() + (client.y - area_.top) / Scale();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
  return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

RECT ImageView::ClientRect(double x, double y, double width, double height) const {
  const double s = Scale();
  const double left = (x - OriginX()) * s, top = (y - OriginY()) * s;
  return RECT{area_.left + static_cast<LONG>(std::floor(left)), area_.top + static_cast<LONG>(std::floor(top)),
              area_.left + static_cast<LONG>(std::floor(left + width * s)),
              area_.top + static_cast<LONG>(std::floor(top + height * s))};
}

void ImageView::Draw(HDC dc, const std::vector<Outline>& outlines) const {
  if (Empty()) return;
  const double s = Scale();
  const int aw = area_.right - area_.left, ah = area_.bottom - area_.top;
  // Only the image pixels that show, whole ones, so that an enlarged pixel
  // stays a sharp square on the same grid as the outlines.
  const double ox = OriginX(), oy = OriginY();
  const int sx0 = std::max(0, static_cast<int>(std::floor(ox)));
  const int sy0 = std::max(0, static_cast<int>(std::floor(oy)));
  const int sx1 = std::min(width_, static_cast<int>(std::ceil(ox + aw / s)));
  const int sy1 = std::min(height_, static_cast<int>(std::ceil(oy + ah / s)));
  if (sx1 > sx0 && sy1 > sy0) {
    const int dx0 = static_cast<int>(std::floor((sx0 - ox) * s)), dy0 = static_cast<int>(std::floor((sy0 - oy) * s));
    const int dx1 = static_cast<int>(std::floor((sx1 - ox) * s)), dy1 = static_cast<int>(std::floor((sy1 - oy) * s));
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap_.Get());
    // Reduced, pixels are averaged; enlarged, each stays a square.
    SetStretchBltMode(dc, s < 1.0 ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, dx0, dy0, std::max(1, dx1 - dx0), std::max(1, dy1 - dy0), mem, sx0, sy0, sx1 - sx0, sy1 - sy0,
               SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }

  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkMode(dc, OPAQUE);
  std::vector<RECT> boxes;
  for (const Outline& o : outlines) {
    RECT r = ClientRect(o.X, o.Y, o.Width, o.Height);
    OffsetRect(&r, -area_.left, -area_.top);
    boxes.push_back(r);
  }
  std::vector<SIZE> sizes;
  for (const Outline& o : outlines) {
    SIZE size{};
    const std::wstring rank = std::to_wstring(o.Rank);
    if (o.Rank > 0) GetTextExtentPoint32W(dc, rank.c_str(), static_cast<int>(rank.size()), &size);
    sizes.push_back(o.Rank > 0 ? SIZE{size.cx + 6, size.cy + 2} : SIZE{0, 0});
  }
  const std::vector<std::optional<RECT>> tags = PlaceRankTags(boxes, sizes);
  // Just outside each placement, so the pixels inside stay visible, and at
  // least a few pixels across, so a small template's does too. The best is
  // drawn last, over the others; the tags over every outline.
  for (size_t i = outlines.size(); i-- > 0;) {
    const Outline& o = outlines[i];
    const RECT& r = boxes[i];
    if (o.Dashed) {
      // Dashes over white, one pixel outside the rectangle's pixels.
      const ::win32::UniqueGdiObject under(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
      const ::win32::UniqueGdiObject dashes(CreatePen(PS_DASH, 1, o.Colour));
      HGDIOBJ old_pen = SelectObject(dc, under.Get());
      Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
      SelectObject(dc, dashes.Get());
      SetBkMode(dc, TRANSPARENT);
      Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
      SetBkMode(dc, OPAQUE);
      SelectObject(dc, old_pen);
      continue;
    }
    const int pen_width = o.Rank <= 1 ? 3 : 2;
    const ::win32::UniqueGdiObject pen(CreatePen(PS_SOLID, pen_width, o.Colour));
    HGDIOBJ old_pen = SelectObject(dc, pen.Get());
    Rectangle(dc, r.left - 2, r.top - 2, std::max(r.right, r.left + 4) + 3, std::max(r.bottom, r.top + 4) + 3);
    SelectObject(dc, old_pen);
  }
  for (size_t i = outlines.size(); i-- > 0;) {
    if (!tags[i]) continue;
    const Outline& o = outlines[i];
    RECT tag = *tags[i];
    const std::wstring rank = std::to_wstring(o.Rank);
    const ::win32::UniqueGdiObject brush(CreateSolidBrush(o.Colour));
    FillRect(dc, &tag, static_cast<HBRUSH>(brush.Get()));
    SetBkColor(dc, o.Colour);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, rank.c_str(), static_cast<int>(rank.size()), &tag, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old_brush);
}

std::vector<std::optional<RECT>> PlaceRankTags(const std::vector<RECT>& outlines, const std::vector<SIZE>& sizes) {
  std::vector<std::optional<RECT>> tags(outlines.size());
  std::vector<RECT> taken;
  for (size_t i = 0; i < outlines.size() && i < sizes.size(); ++i) {
    const int w = sizes[i].cx, h = sizes[i].cy;
    if (w <= 0 || h <= 0) continue;
    const RECT& r = outlines[i];
    const int right = std::max(r.right, r.left + 4) + 3, bottom = std::max(r.bottom, r.top + 4) + 3;
    const RECT candidates[] = {{r.left - 2, r.top - 3 - h, r.left - 2 + w, r.top - 3},
                               {right - w, r.top - 3 - h, right, r.top - 3},
                               {r.left - 2, bottom, r.left - 2 + w, bottom + h},
                               {r.left, r.top, r.left + w, r.top + h}};
    for (RECT tag : candidates) {
      // Inside the picture where the outline touches its top.
      if (tag.top < 0) OffsetRect(&tag, 0, -tag.top);
      bool free = true;
      RECT both;
      for (const RECT& t : taken) free = free && !IntersectRect(&both, &tag, &t);
      if (!free) continue;
      tags[i] = tag;
      taken.push_back(tag);
      break;
    }
  }
  return tags;
}

}  // namespace imagefinder::win32
