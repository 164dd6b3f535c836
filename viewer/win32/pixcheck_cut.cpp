// The template cut on the screen where the macro will search: a drag on the
// search image in cut mode takes a rectangle of its pixels as the template,
// judged at once; the arrow keys nudge it, shift and the arrows resize it;
// it is saved as BMP or PNG, and so is the template resized to this
// screen's scaling.

#include "viewer/win32/uniPixcheck.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_stream.h"
#include "base/utf.h"
#include "viewer/input.h"
#include "viewer/texts.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_services.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

// Asks for a file to save an image in, BMP (the default, which every macro
// tool reads) or PNG, asking before it overwrites one; writes it and
// returns its path, or nothing when the author cancels.
std::optional<std::string> SaveImageAs(HWND owner, const cv::Mat& image, const std::string& name,
                                       const std::string& folder) {
  std::vector<wchar_t> file(32768, L'\0');
  base::Widen(name).copy(file.data(), file.size() - 1);
  static const std::wstring filter = FileFilter({viewer::texts::kBitmapFiles, "*.bmp", viewer::texts::kPngFiles, "*.png"});
  const std::wstring start = base::Widen(folder);
  OPENFILENAMEW ofn = FileDialog(owner, filter, file, start);
  ofn.lpstrDefExt = L"bmp";
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT |
              OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&ofn)) return std::nullopt;
  std::string path = base::Narrow(file.data());
  // The format the name ends in, else the one chosen in the list.
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool png = lower.size() >= 4 ? lower.compare(lower.size() - 4, 4, ".png") == 0 : ofn.nFilterIndex == 2;
  std::vector<uchar> bytes;
  if (!cv::imencode(png ? ".png" : ".bmp", image, bytes)) throw std::runtime_error(viewer::texts::kNoImage);
  // A failed write raises the system's text, shown by the window procedure.
  base::FileStream out = base::FileStream::Create(path, base::Share::DenyWrite);
  out.WriteBuffer(bytes.data(), bytes.size());
  out.Close();
  return path;
}

}  // namespace

std::optional<cv::Rect> TfrmPixcheck::DraggedCut(POINT client) const {
  if (!cut_start_ || !shown_ || !shown_->Image) return std::nullopt;
  const std::optional<POINT> at = view_.ImagePoint(client);
  // Outside the picture the pointer's point is held at its edge.
  const RECT area = view_.Area();
  POINT held{std::clamp(client.x, area.left, area.right - 1), std::clamp(client.y, area.top, area.bottom - 1)};
  const std::optional<POINT> end = at ? at : view_.ImagePoint(held);
  if (!end) return std::nullopt;
  const int x0 = std::min(cut_start_->x, end->x), y0 = std::min(cut_start_->y, end->y);
  const int x1 = std::max(cut_start_->x, end->x), y1 = std::max(cut_start_->y, end->y);
  return cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void TfrmPixcheck::TakeCut(const cv::Rect& rect) {
  std::shared_ptr<const cv::Mat> source = cut_ ? cut_->Source : nullptr;
  if (shown_ && shown_->Image) source = shown_->Image;
  if (!source || source->empty()) return;
  const cv::Rect inside = rect & cv::Rect(0, 0, source->cols, source->rows);
  if (inside.width <= 0 || inside.height <= 0) return;
  cut_ = Cut{std::make_shared<const cv::Mat>((*source)(inside).clone()), inside, source};
  setting_fields_ = true;
  SetFieldText(kTemplatePath, "");
  setting_fields_ = false;
  const std::wstring cue = base::Widen(viewer::texts::kCutCue);
  SendMessageW(Control(kTemplatePath), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue.c_str()));
  EnableWindow(Control(kSaveTemplate), TRUE);
  Request();
}

void TfrmPixcheck::ClearCut() {
  if (!cut_) return;
  cut_.reset();
  EnableWindow(Control(kSaveTemplate), FALSE);
  SendMessageW(Control(kTemplatePath), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L""));
}

bool TfrmPixcheck::OnKey(WPARAM key) {
  if (!cut_ || (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)) return false;
  cv::Rect r = cut_->Rect;
  const int dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
  const int dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
  if (GetKeyState(VK_SHIFT) < 0) {
    r.width = std::max(1, r.width + dx);
    r.height = std::max(1, r.height + dy);
  } else {
    r.x = std::clamp(r.x + dx, 0, std::max(0, cut_->Source->cols - r.width));
    r.y = std::clamp(r.y + dy, 0, std::max(0, cut_->Source->rows - r.height));
  }
  if (r != cut_->Rect) TakeCut(r);
  return true;
}

void TfrmPixcheck::SaveTemplate() {
  if (!cut_) return;
  const std::optional<std::string> path =
      SaveImageAs(handle_, *cut_->Pixels, viewer::texts::kTemplateFileName, settings_.LastFolder);
  if (!path) return;
  settings_.LastFolder = viewer::FolderOf(*path);
  // From now on the file is the template, as it will be for the macro.
  ClearCut();
  SetFieldText(kTemplatePath, *path);
}

void TfrmPixcheck::SaveScaled() {
  if (!shown_ || !shown_->Scaling) return;
  const viewer::ScalingVerdict& v = *shown_->Scaling;
  const std::string name = viewer::texts::Fill(viewer::texts::kScaledFileName, {std::to_string(v.Percent)});
  const std::optional<std::string> path = SaveImageAs(handle_, v.Resized, name, settings_.LastFolder);
  if (!path) return;
  settings_.LastFolder = viewer::FolderOf(*path);
  // Searched at once: the resized template is an approximation to verify.
  ClearCut();
  SetFieldText(kTemplatePath, *path);
}

}  // namespace imagefinder::win32
