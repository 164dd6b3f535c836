// The match viewer's screen capture: which display it takes (a menu of them
// where there are several), the countdown while the author brings the
// screen to show, the capture with this window out of the picture, and
// saving the capture as the BMP file that the macro will search.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_stream.h"
#include "base/utf.h"
#include "base/win32/dpi.h"
#include "viewer/texts.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_services.h"
#include "viewer/win32/uniPixcheck.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

constexpr UINT_PTR kCountdownTimer = 1;
constexpr UINT_PTR kCaptureTimer = 2;
constexpr int kCountdownSeconds = 3;

}  // namespace

void TfrmPixcheck::OnCaptureTimer(UINT_PTR timer) {
  if (timer == kCountdownTimer) CountdownTick();
  if (timer == kCaptureTimer) FinishCapture();
}

bool TfrmPixcheck::ChooseCaptureMonitor() {
  const std::vector<::win32::Monitor> monitors = ::win32::Monitors();
  if (monitors.empty()) return false;
  std::vector<viewer::CaptureDisplay> displays;
  for (const ::win32::Monitor& m : monitors) displays.push_back({m.Bounds.Width(), m.Bounds.Height(), m.Primary, m.DeviceName});
  const std::vector<std::string> names = viewer::CaptureDisplayNames(displays);
  size_t chosen = viewer::DefaultCaptureDisplay(displays);
  if (monitors.size() > 1) {
    // Several displays: the author picks one from a menu under the button,
    // the primary one first and in bold, each with the system's number.
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < names.size(); ++i)
      AppendMenuW(menu, MF_STRING, i + 1, base::Widen(names[i]).c_str());
    SetMenuDefaultItem(menu, static_cast<UINT>(chosen + 1), FALSE);
    RECT button;
    GetWindowRect(Control(kCapture), &button);
    const UINT picked = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                         button.left, button.bottom, 0, handle_, nullptr));
    DestroyMenu(menu);
    if (picked == 0) return false;
    chosen = picked - 1;
  }
  const base::ScreenRect& b = monitors[chosen].Bounds;
  capture_bounds_ = RECT{b.Left, b.Top, b.Right, b.Bottom};
  // Named in the status line where there was a choice.
  capture_name_ = monitors.size() > 1 ? names[chosen] : std::string();
  return true;
}

void TfrmPixcheck::StartCapture() {
  if (countdown_ > 0) return;
  if (!ChooseCaptureMonitor()) return;
  countdown_ = kCountdownSeconds;
  EnableWindow(Control(kCapture), FALSE);
  SetTimer(handle_, kCountdownTimer, 1000, nullptr);
  UpdateStatus();
}

void TfrmPixcheck::CountdownTick() {
  if (--countdown_ > 0) {
    UpdateStatus();
    return;
  }
  KillTimer(handle_, kCountdownTimer);
  // Out of the picture, and time for what lies below to paint itself.
  ShowWindow(handle_, SW_HIDE);
  SetTimer(handle_, kCaptureTimer, 300, nullptr);
}

void TfrmPixcheck::FinishCapture() {
  KillTimer(handle_, kCaptureTimer);
  cv::Mat screen = CaptureScreen(capture_bounds_);
  ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
  EnableWindow(Control(kCapture), TRUE);
  if (screen.empty()) {
    UpdateStatus();
    ShowError(handle_, viewer::texts::kCaptureFailed);
    return;
  }
  capture_ = std::make_shared<const cv::Mat>(std::move(screen));
  setting_fields_ = true;
  SetFieldText(kImagePath, "");
  setting_fields_ = false;
  const std::wstring cue = base::Widen(viewer::texts::kCaptureCue);
  SendMessageW(Control(kImagePath), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue.c_str()));
  EnableWindow(Control(kSave), TRUE);
  Request();
}

void TfrmPixcheck::SaveCapture() {
  if (!capture_) return;
  std::vector<wchar_t> file(32768, L'\0');
  base::Widen(viewer::texts::kCaptureFileName).copy(file.data(), file.size() - 1);
  static const std::wstring filter = FileFilter({viewer::texts::kBitmapFiles, "*.bmp"});
  const std::wstring folder = base::Widen(settings_.LastFolder);
  OPENFILENAMEW ofn = FileDialog(handle_, filter, file, folder);
  ofn.lpstrDefExt = L"bmp";
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT |
              OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&ofn)) return;
  const std::string path = base::Narrow(file.data());
  std::vector<uchar> bytes;
  if (!cv::imencode(".bmp", *capture_, bytes)) throw std::runtime_error(viewer::texts::kNoBmp);
  // A failed write raises the system's text, shown by the window procedure.
  base::FileStream out = base::FileStream::Create(path, base::Share::DenyWrite);
  out.WriteBuffer(bytes.data(), bytes.size());
  out.Close();
  settings_.LastFolder = viewer::FolderOf(path);
  // From now on the file is the search image, as it will be for the macro.
  SetFieldText(kImagePath, path);
}

}  // namespace imagefinder::win32
