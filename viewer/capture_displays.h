#pragma once
// The displays the match viewer's screen capture may take, named as the
// system's own settings name them.

#include <cstddef>
#include <string>
#include <vector>

namespace imagefinder::viewer {

// A display as the system lists it: its device name (as "\\.\DISPLAY2",
// UTF-8; empty where the system gave none), its size in device pixels and
// whether it is the primary one.
struct CaptureDisplay {
  int Width = 0;
  int Height = 0;
  bool Primary = false;
  std::string DeviceName;
};

// The number the system gives the display: the digits that end its device
// name (\\.\DISPLAY2 is 2), which is the number the system's display
// settings show. 0 where the name ends in none.
int DisplayNumber(const std::string& device_name);

// Each display named for the capture's menu, in the order given: its
// number, "（メイン）" for the primary one, and its size in device pixels,
// as in "ディスプレイ 2（メイン） 1920 × 1080". A display whose device name
// gives no number (or the number of one listed before it) takes the
// smallest number that no other display has.
std::vector<std::string> CaptureDisplayNames(const std::vector<CaptureDisplay>& displays);

// The status line for a capture not saved yet: its size, or where the
// author chose among several displays, that display's name, which holds
// the size (once: "画面キャプチャ ディスプレイ 2 1368 × 768（未保存：…）").
std::string UnsavedCaptureText(int width, int height, const std::string& display_name);

// The display a capture takes unless the author chooses another: the
// primary one, else the first. 0 for an empty list.
size_t DefaultCaptureDisplay(const std::vector<CaptureDisplay>& displays);

}  // namespace imagefinder::viewer
