#pragma once
// The image finder's window: a top-level window of class TfrmImgSearchCWP,
// never shown, whose caption carries the result line for the program that
// started us. Two timers drive it through the one message loop: Timer1 starts
// the search 10 ms after the loop runs, Timer2 ends the program 60 s after
// the window was made.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imagefinder::win32 {

inline constexpr wchar_t kFormClass[] = L"TfrmImgSearchCWP";
inline constexpr wchar_t kFormCaption[] = L"frmImgSearchCPW";

class TfrmImgSearchCWP {
 public:
  // Registers the window class once per process.
  static void RegisterWindowClass(HINSTANCE instance);

  // Makes the hidden window with its caption, starts Timer2 and runs
  // FormCreate with the command-line arguments after the program's name.
  // Raises std::runtime_error when the window cannot be made.
  TfrmImgSearchCWP(HINSTANCE instance, const std::vector<std::string>& args);
  ~TfrmImgSearchCWP();
  TfrmImgSearchCWP(const TfrmImgSearchCWP&) = delete;
  TfrmImgSearchCWP& operator=(const TfrmImgSearchCWP&) = delete;

  HWND Handle() const { return handle_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // Moves the window off the screen at no size; with four or more arguments
  // stores the request and switches Timer1 on, with fewer asks the message
  // loop to end.
  void FormCreate(const std::vector<std::string>& args);
  // Runs the search once, when both paths are given.
  void Timer1Timer();
  // Runs ImgSearch and publishes the result line as the caption.
  void DoImgSearch();
  // Ends the message loop: the program's lifetime is over.
  void Timer2Timer();

  HWND handle_ = nullptr;
  // The form's fields; the timers live in the window under their ids.
  std::string ImagePath;
  std::string TemplatePath;
  int32_t MethodNo = 0;
  int32_t ThresholdOffset = 0;
  int32_t MatchX = 0;
  int32_t MatchY = 0;
  int32_t TemplateWidth = 0;
  int32_t TemplateHeight = 0;
  bool Found = false;
};

// The program: makes the window from the arguments after the program's name,
// runs the message loop until the window asks it to end and returns the exit
// code, which is always 0.
int RunPixseek(HINSTANCE instance, const std::vector<std::string>& args);

}  // namespace imagefinder::win32
