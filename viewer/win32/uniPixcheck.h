#pragma once
// The match viewer's window, class TfrmPixcheck: two image fields (typed,
// browsed, dropped, or from the command line), a screen capture, the method
// and T; every change runs the finder's search again on a worker thread, and
// the window shows the search image with the best placement outlined, the
// result line exactly as Pixseek publishes it, the values behind it and the
// range of T in words; beside it the runner-up placements with a warning
// when the macro may find another place, the three methods' verdicts, the
// template next to what it matched, and the heat map's scale. The search
// image zooms and pans. Settings live in the registry as strings.

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "base/win32/handles.h"
#include "base/window_placement.h"
#include "viewer/capture_displays.h"
#include "base/latest_worker.h"
#include "viewer/settings.h"
#include "viewer/win32/pixcheck_panels.h"
#include "viewer/win32/pixcheck_view.h"
#include "viewer/search.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"

namespace imagefinder::win32 {

// Raised when the viewer's window cannot be created (no display): the
// system's error code, 0 when it gave none.
class NoWindow : public std::runtime_error {
 public:
  explicit NoWindow(DWORD code) : std::runtime_error("no window"), code_(code) {}
  DWORD Code() const { return code_; }

 private:
  DWORD code_;
};

class TfrmPixcheck {
 public:
  // The client area when nothing is stored, and the smallest the frame may
  // be made, at 96 DPI; scaled by the window's DPI. The smallest, with a
  // task bar of 48 pixels at 100 % beside it, fits 1366 × 768 at 150 %
  // (911 × 512 at 96 DPI) and 1920 × 1080 at 175 %: below the default the
  // layout gives way (see Layout) instead of outgrowing the screen.
  static constexpr int kDefaultClientWidth = 1060;
  static constexpr int kDefaultClientHeight = 760;
  static constexpr int kMinClientWidth = 760;
  static constexpr int kMinClientHeight = 430;

  // What the worker hands the window: the search and, made on the worker's
  // thread, the picture to show (with the heat map when asked) and the
  // search image's pixels at the best placement.
  struct Finished {
    viewer::SearchOutcome Outcome;
    cv::Mat Shown;
    cv::Mat Matched;
  };
  // What the second worker hands back: the outcome shown, with the cures
  // that it left pending worked out (Complete), or not, when a newer
  // request made them moot.
  struct Diagnosed {
    viewer::SearchOutcome Outcome;
    bool Complete = false;
  };

  explicit TfrmPixcheck(HINSTANCE instance);
  ~TfrmPixcheck();
  TfrmPixcheck(const TfrmPixcheck&) = delete;
  TfrmPixcheck& operator=(const TfrmPixcheck&) = delete;

  // Creates the window (hidden) from the stored settings and the command
  // line after the program's name, and starts the first search when both
  // images are named. Show it with Show.
  void Create(const std::vector<std::string>& args);
  void Show(int show_command);
  HWND Handle() const { return handle_; }
  // Where the search image is drawn, in client pixels: no control covers it.
  RECT ImageArea() const { return image_area_; }
  // The DPI the window is laid out for.
  UINT Dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateControls();
  HWND AddControl(const wchar_t* cls, const char* text, DWORD style, int id, DWORD ex_style = 0);
  HWND Control(int id) const { return GetDlgItem(handle_, id); }
  std::string FieldText(int id) const;
  void SetFieldText(int id, const std::string& text);
  // Places every control for the client size (pixcheck_layout.cpp).
  void Layout();
  // A 96-DPI length at the window's DPI.
  int Scaled(int value96) const;
  // The fonts for dpi, given to every control; Layout follows.
  void ApplyDpi(UINT dpi);
  // The frame's outer size for a 96-DPI client size at dpi (0: the window's).
  SIZE FrameSize(int client_width96, int client_height96, UINT dpi = 0) const;
  int HeaderHeight() const;
  // Painting (pixcheck_paint.cpp).
  void Paint();
  void DrawBrowseButton(const DRAWITEMSTRUCT& item);
  void DrawMatchView(const DRAWITEMSTRUCT& item);
  void DrawLegendItem(const DRAWITEMSTRUCT& item);
  // The legend of the heat map shown, if one is.
  std::optional<LegendParts> ShownLegend() const;
  std::vector<Outline> Outlines() const;

  // The search image under the mouse: wheel zooms, drag pans, hover tells
  // the placement's score (pixcheck_zoom.cpp).
  bool OnMouse(UINT message, WPARAM wparam, LPARAM lparam);
  // The arrow keys with the picture focused: nudge the cut by a pixel, or
  // with shift resize it (pixcheck_cut.cpp). False for other keys.
  bool OnKey(WPARAM key);
  void ZoomBy(double factor, std::optional<POINT> anchor);
  void ViewChanged();

  // Events.
  void OnCommand(int id, int code);
  void OnThresholdSpin(int delta);
  void Browse(int field);
  // The screen capture (pixcheck_capture.cpp).
  void StartCapture();
  // Which display the next capture takes: asks with a small menu under the
  // capture button when there is more than one. False when none is chosen.
  bool ChooseCaptureMonitor();
  void CountdownTick();
  void FinishCapture();
  void SaveCapture();
  // WM_TIMER of the countdown and of the capture after it.
  void OnCaptureTimer(UINT_PTR timer);
  void CopyCommand();
  // The template cut from the search image (pixcheck_cut.cpp): takes the
  // rectangle (image pixels, kept inside the search image) as the
  // template and searches; saves it, or the template resized to this
  // screen's scaling, as BMP or PNG.
  void TakeCut(const cv::Rect& rect);
  void ClearCut();
  void SaveTemplate();
  void SaveScaled();
  // The cut being dragged, from the image point where the drag began to
  // the one under the pointer.
  std::optional<cv::Rect> DraggedCut(POINT client) const;
  void DropFiles(HDROP drop);
  void SelectMethod(int choice);
  int SelectedMethod() const;
  // T as typed, when it is a whole number in T's range.
  std::optional<int32_t> TypedThreshold() const;
  // The T of the newest valid entry: what a search and the stored settings use.
  int32_t ThresholdOffset() const { return threshold_; }

  // The worker thread that searches and prepares what the window shows
  // (pixcheck_requests.cpp, with the requests).
  void StartWorker();
  // Starts a search of what the fields say now; with an image missing, clears
  // what is shown instead.
  void Request();
  // Shows the finished search when it answers the newest request; a
  // superseded one is dropped, so that what is shown never mixes requests.
  void ShowFinished();
  // Adds the cures worked out for what is shown, when they answer it.
  void ShowDiagnosed();
  void ShowOutcome();
  // A new request's number, also told to the diagnosis on its thread.
  uint64_t NextRequest();
  // True while the cures for what is shown are still being worked out.
  bool Diagnosing() const;
  // True while what is shown answers an older request than the newest: a
  // search runs, or T is not a number. The window then shows it as the
  // previous request's.
  bool ShowsPrevious() const { return shown_id_ != latest_id_; }
  void MarkPrevious();
  void UpdateZoomText();
  void UpdateStatus();

  // The stored settings and the place they give the window
  // (pixcheck_placement.cpp).
  void LoadSettings();
  void SaveSettings();
  // The window's normal place in workspace coordinates.
  base::ScreenRect NormalPlace(const WINDOWPLACEMENT& wp) const;

  HINSTANCE instance_;
  HWND handle_ = nullptr;
  ::win32::UniqueWindow tooltip_;
  UINT dpi_ = 96;
  ::win32::UniqueGdiObject font_;       // "ＭＳ Ｐゴシック", 12 px at 96 DPI, Shift-JIS
  ::win32::UniqueGdiObject bold_font_;  // the same, bold: the result line
  ::win32::UniqueGdiObject white_brush_;
  ::win32::UniqueIcon folder_;          // the browse buttons' picture at the window's DPI
  ::win32::UniqueIcon icon_, small_icon_;  // the program icon at the window's DPI

  viewer::ViewerSettings settings_;
  // While the window is put at its opening place (screen coordinates),
  // which is already sized for the display it lands on: a DPI change then
  // keeps that place.
  std::optional<base::ScreenRect> placing_;
  // The stored place the window opened from and the place it was given.
  std::optional<base::Opened> opened_;
  // Whether this system's SetWindowPlacement and GetWindowPlacement take
  // screen coordinates where they should take workspace ones.
  bool placement_in_screen_ = false;
  // The screen as captured, until it is saved or another image is chosen.
  std::shared_ptr<const cv::Mat> capture_;
  // The display the capture takes, in device pixels, and its name where
  // there were several to choose from.
  RECT capture_bounds_{0, 0, 0, 0};
  std::string capture_name_;
  int countdown_ = 0;
  bool setting_fields_ = false;  // our own writes to the fields start no search
  // Requests are numbered; the newest one, and the one that what is shown
  // (or cleared) answers.
  uint64_t latest_id_ = 0;
  uint64_t shown_id_ = 0;
  // latest_id_ for the diagnosis's thread, which ends one that it no
  // longer answers; the largest number when the window closes.
  std::shared_ptr<std::atomic<uint64_t>> newest_ = std::make_shared<std::atomic<uint64_t>>(0);
  int32_t threshold_ = 0;
  bool threshold_invalid_ = false;
  std::optional<viewer::SearchOutcome> shown_;
  cv::Mat matched_;   // the search image's pixels at the best placement
  std::string note_;  // a passing remark in the status line
  std::string hover_; // the placement under the mouse pointer
  ImageView view_;
  RECT image_area_{0, 0, 1, 1};
  int header_height_ = 172;  // set by the layout
  std::optional<POINT> drag_;  // where the last drag step ended
  // The template cut from the search image: its pixels, where it was cut,
  // and the image it was cut from; a drag in cut mode, from its first image
  // point, and the rectangle it covers now.
  struct Cut {
    std::shared_ptr<const cv::Mat> Pixels;
    cv::Rect Rect;
    std::shared_ptr<const cv::Mat> Source;
  };
  std::optional<Cut> cut_;
  std::optional<POINT> cut_start_;
  std::optional<cv::Rect> cutting_;

  // Last: their threads post to the window and must end before the rest
  // goes. The search shows its verdict at once; the cures that take time
  // (the scaling sweep, the enlargement of a cut) follow from the second.
  std::unique_ptr<viewer::LatestWorker<viewer::SearchOutcome, Diagnosed>> diagnosis_;
  std::unique_ptr<viewer::LatestWorker<viewer::SearchJob, Finished>> worker_;
};

// The program: the window from the command line, shown, and the message
// loop until it closes. Returns the exit code. Raises NoWindow where no
// window can be created.
int RunPixcheck(HINSTANCE instance, const std::vector<std::string>& args, int show_command);

}  // namespace imagefinder::win32
