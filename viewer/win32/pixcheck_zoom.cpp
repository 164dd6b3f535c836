// The search image under the mouse: the wheel and the buttons zoom, a drag
// pans, the pointer's placement is told in the status line.

#include "viewer/win32/uniPixcheck.h"

#include <windowsx.h>

#include <cmath>
#include <string>
#include <utility>

#include "viewer/win32/pixcheck_form.h"
#include "viewer/win32/pixcheck_ids.h"

namespace imagefinder::win32 {

using namespace pixcheck;
using namespace form;

void TfrmPixcheck::ZoomBy(double factor, std::optional<POINT> anchor) {
  if (factor <= 0) view_.Fit();
  else if (anchor) view_.Zoom(factor, *anchor);
  else view_.ZoomAtCentre(factor);
  ViewChanged();
}

void TfrmPixcheck::UpdateZoomText() {
  const std::string text = view_.Empty() ? "" : ZoomText(view_.Scale(), view_.Fitting());
  if (FieldText(kZoom) != text) SetFieldText(kZoom, text);
}

void TfrmPixcheck::ViewChanged() {
  UpdateZoomText();
  const RECT area = ImageArea();
  InvalidateRect(handle_, &area, FALSE);
  UpdateStatus();
}

bool TfrmPixcheck::OnMouse(UINT msg, WPARAM wp, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_MOUSEWHEEL: {
      // The wheel's point is on the screen; only over the picture.
      ScreenToClient(handle_, &p);
      if (!PtInRect(&image_area_, p)) return false;
      const double notches = GET_WHEEL_DELTA_WPARAM(wp) / static_cast<double>(WHEEL_DELTA);
      ZoomBy(std::pow(kZoomStep, notches), p);
      return true;
    }
    case WM_LBUTTONDOWN:
      if (!PtInRect(&image_area_, p)) return false;
      // The picture takes the keyboard (+, −, 0, the arrows) and the wheel.
      SetFocus(handle_);
      SetCapture(handle_);
      // In cut mode a drag cuts a template; else it pans.
      if (Button_GetCheck(Control(kCutMode)) == BST_CHECKED && shown_ && shown_->Image) {
        if (const auto at = view_.ImagePoint(p)) {
          cut_start_ = *at;
          cutting_ = DraggedCut(p);
          ViewChanged();
          return true;
        }
      }
      drag_ = p;
      return true;
    case WM_LBUTTONUP:
      if (cut_start_) {
        const std::optional<cv::Rect> rect = DraggedCut(p);
        cut_start_.reset();
        cutting_.reset();
        ReleaseCapture();
        if (rect) TakeCut(*rect);
        ViewChanged();
        return true;
      }
      if (drag_) ReleaseCapture();
      drag_.reset();
      return true;
    case WM_CAPTURECHANGED:
      drag_.reset();
      if (cut_start_) {
        cut_start_.reset();
        cutting_.reset();
        ViewChanged();
      }
      return true;
    case WM_MOUSELEAVE:
      hover_.clear();
      UpdateStatus();
      return true;
    case WM_MOUSEMOVE: {
      if (cut_start_ && (wp & MK_LBUTTON)) {
        const std::optional<cv::Rect> rect = DraggedCut(p);
        if (rect != cutting_) {
          cutting_ = rect;
          ViewChanged();
        }
        return true;
      }
      if (drag_ && (wp & MK_LBUTTON)) {
        view_.Pan(p.x - drag_->x, p.y - drag_->y);
        drag_ = p;
        ViewChanged();
      }
      std::string hover;
      if (shown_) {
        // The placement centred on the pointer, as the heat map draws it.
        const MatchOutputs& out = shown_->Match.Outputs;
        if (const auto at = view_.ImagePoint(p))
          hover = viewer::HoverText(*shown_, at->x - out.TemplateWidth / 2, at->y - out.TemplateHeight / 2);
      }
      if (hover != hover_) {
        hover_ = std::move(hover);
        UpdateStatus();
      }
      if (!hover_.empty()) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
        TrackMouseEvent(&track);
      }
      return true;
    }
  }
  return false;
}
}  // namespace imagefinder::win32
