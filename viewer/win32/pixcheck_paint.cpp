// The match viewer's painting: the header, the search image with its
// outlines, the template beside its match, the legend, the browse buttons.

#include "viewer/win32/uniPixcheck.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/utf.h"
#include "viewer/win32/pixcheck_form.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_panels.h"
#include "viewer/texts.h"

namespace imagefinder::win32 {

using namespace pixcheck;
using namespace form;

namespace form {

void Veil(HDC dc, const RECT& r, HFONT font, const char* words) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  const ::win32::UniqueGdiObject white(CreateCompatibleBitmap(dc, 1, 1));
  HGDIOBJ old = SelectObject(mem, white.Get());
  SetPixel(mem, 0, 0, kWhite);
  const BLENDFUNCTION half{AC_SRC_OVER, 0, 150, 0};
  AlphaBlend(dc, r.left, r.top, w, h, mem, 0, 0, 1, 1, half);
  SelectObject(mem, old);
  DeleteDC(mem);
  if (!words) return;
  HGDIOBJ old_font = SelectObject(dc, font);
  const std::wstring text = base::Widen(words);
  RECT box{r.left, r.top, r.right, r.top};
  DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  box.right += 12;
  box.bottom += 6;
  FillRect(dc, &box, GetSysColorBrush(COLOR_INFOBK));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);
}

}  // namespace form

void TfrmPixcheck::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  RECT client;
  GetClientRect(handle_, &client);
  // The controls stand on white, as the wizard's pages do; an etched line
  // parts them from the picture below.
  RECT header{0, 0, client.right, HeaderHeight()};
  FillRect(dc, &header, static_cast<HBRUSH>(white_brush_.Get()));
  RECT line{0, HeaderHeight() - 2, client.right, HeaderHeight()};
  DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  // The picture is drawn off the screen first and the margin around it
  // apart, so resizing does not flicker.
  const RECT area = ImageArea();
  RECT below{0, HeaderHeight(), client.right, client.bottom};
  if (below.bottom > below.top) {
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
    FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
    RestoreDC(dc, saved);
  }
  const int w = area.right - area.left, h = area.bottom - area.top;
  HDC mem = CreateCompatibleDC(dc);
  const ::win32::UniqueGdiObject bitmap(CreateCompatibleBitmap(dc, w, h));
  HGDIOBJ old = SelectObject(mem, bitmap.Get());
  HGDIOBJ old_font = SelectObject(mem, font_.Get());
  RECT local{0, 0, w, h};
  FillRect(mem, &local, GetSysColorBrush(COLOR_APPWORKSPACE));
  view_.Draw(mem, Outlines());
  if (ShowsPrevious() && !view_.Empty()) Veil(mem, local, static_cast<HFONT>(font_.Get()), viewer::texts::kPreviousVeil);
  BitBlt(dc, area.left, area.top, w, h, mem, 0, 0, SRCCOPY);
  RECT edge = area;
  InflateRect(&edge, 2, 2);
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  SelectObject(mem, old_font);
  SelectObject(mem, old);
  DeleteDC(mem);
  EndPaint(handle_, &ps);
}

std::vector<Outline> TfrmPixcheck::Outlines() const {
  std::vector<Outline> outlines;
  // The cut being dragged, over everything.
  if (cutting_) outlines.push_back(Outline{cutting_->x, cutting_->y, cutting_->width, cutting_->height, 0, kCutColour, true});
  if (!shown_ || shown_->Match.Status != MatchStatus::Matched) return outlines;
  const MatchOutputs& out = shown_->Match.Outputs;
  if (out.TemplateWidth <= 0) return outlines;
  // Best first; the best in the verdict's colour, the runner-ups in theirs.
  outlines.push_back(Outline{out.MatchX, out.MatchY, out.TemplateWidth, out.TemplateHeight,
                             shown_->Placements.empty() ? 0 : 1, out.Found ? kFoundColour : kMissedColour});
  for (const viewer::Placement& p : shown_->Placements) {
    if (p.Rank <= 1) continue;
    outlines.push_back(Outline{p.X, p.Y, out.TemplateWidth, out.TemplateHeight, p.Rank, kRunnerColour});
  }
  // The cures, dashed: the enlargement proposed, the template at this
  // screen's scaling.
  if (shown_->Proposal && shown_->Proposal->Proposed) {
    const cv::Rect& r = shown_->Proposal->Cut;
    outlines.insert(outlines.begin(), Outline{r.x, r.y, r.width, r.height, 0, kProposalColour, true});
  }
  if (shown_->Scaling) {
    const viewer::ScalingVerdict& v = *shown_->Scaling;
    outlines.insert(outlines.begin(), Outline{v.X, v.Y, v.Size.width, v.Size.height, 0, kProposalColour, true});
  }
  return outlines;
}

void TfrmPixcheck::DrawMatchView(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  HGDIOBJ old_font = SelectObject(dc, font_.Get());
  std::string matched_caption = viewer::texts::kMatchedCaption;
  if (shown_ && shown_->Match.Status == MatchStatus::Matched) {
    const MatchOutputs& out = shown_->Match.Outputs;
    matched_caption += " (" + std::to_string(out.MatchX) + ", " + std::to_string(out.MatchY) + ")";
  }
  const cv::Mat none;
  const cv::Mat& templ = shown_ ? shown_->TemplatePicture : none;
  std::string templ_caption = viewer::texts::kTemplateCaption;
  if (!templ.empty()) {
    const double s = ComparisonScale(templ.cols, templ.rows, item.rcItem.right - item.rcItem.left,
                                     item.rcItem.bottom - item.rcItem.top - Scaled(16), 12);
    // Built piece by piece: GCC 12 sees a false overlap in " " + std::string.
    templ_caption += ' ';
    templ_caption += std::to_string(templ.cols) + "×" + std::to_string(templ.rows);
    templ_caption += " (" + std::to_string(std::lround(s * 100)) + "%)";
  }
  // A look-alike: where it differs from the template, outlined on both.
  cv::Rect differs;
  if (shown_ && shown_->Match.Status == MatchStatus::Matched) {
    const viewer::BestJudgement j = viewer::JudgeBestPlacement(*shown_);
    if (j.LookAlike()) differs = j.Region;
  }
  DrawComparison(dc, item.rcItem, templ, matched_, templ_caption, matched_caption, differs);
  if (ShowsPrevious() && shown_) Veil(dc, item.rcItem, static_cast<HFONT>(font_.Get()), nullptr);
  SelectObject(dc, old_font);
}

std::optional<LegendParts> TfrmPixcheck::ShownLegend() const {
  if (!shown_ || shown_->Match.Status != MatchStatus::Matched || !shown_->Job.HeatMap) return std::nullopt;
  const viewer::Legend legend = viewer::HeatLegend(*shown_);
  // Worse on the left, better (the heat map's hot end) on the right.
  // Which scale: on real screens its cold end is where the best tenth
  // begins, so that near misses show.
  LegendParts parts;
  parts.Worse = legend.LowerIsBetter ? legend.Max : legend.Min;
  parts.Better = legend.LowerIsBetter ? legend.Min : legend.Max;
  parts.BetterEnd = legend.LowerIsBetter ? viewer::texts::kLegendRightLower : viewer::texts::kLegendRightHigher;
  parts.WorseEnd = legend.FromPercentile ? viewer::texts::Fill(viewer::texts::kLegendLeftPercentile,
                                                               {std::to_string(100 - viewer::kHeatPercentile)})
                                         : std::string(viewer::texts::kLegendLeftWorst);
  return parts;
}

void TfrmPixcheck::DrawLegendItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  HGDIOBJ old_font = SelectObject(dc, font_.Get());
  if (const auto legend = ShownLegend()) {
    DrawLegend(dc, item.rcItem, *legend);
  } else {
    FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  }
  SelectObject(dc, old_font);
}

void TfrmPixcheck::DrawBrowseButton(const DRAWITEMSTRUCT& item) {
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, static_cast<HBRUSH>(white_brush_.Get()));
  const bool pressed = item.itemState & ODS_SELECTED;
  DrawEdge(item.hDC, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  if (folder_) {
    const int size = Scaled(16);
    const int x = r.left + (r.right - r.left - size) / 2 + (pressed ? 1 : 0);
    const int y = r.top + (r.bottom - r.top - size) / 2 + (pressed ? 1 : 0);
    DrawIconEx(item.hDC, x, y, folder_.Get(), size, size, 0, nullptr, DI_NORMAL);
  }
  if (item.itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(item.hDC, &f);
  }
}
}  // namespace imagefinder::win32
