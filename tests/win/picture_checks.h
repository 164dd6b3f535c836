#pragma once
// Checks of the pictures a window draws at its DPI: an icon's image of the
// size asked for in 32-bit colour with smooth edges, and a picture drawn
// for its size rather than a smaller one enlarged by repeating pixels.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// The pixels of a bitmap as 32-bit BGRA, top row first.
inline std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * height);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, height, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return px;
}

// The screen's pixels of a square at (x, y), colour only.
inline std::vector<uint32_t> ScreenSquare(int x, int y, int size) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, size, size, screen, x, y, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  std::vector<uint32_t> px = PixelsOf(bmp, size, size);
  DeleteObject(bmp);
  for (uint32_t& p : px) p &= 0xFFFFFF;
  return px;
}

// The share of the 2 x 2 blocks of a picture that are not one colour. A
// picture enlarged to twice its size by repeating pixels has none; one
// drawn for its size has them wherever an edge runs.
inline double MixedBlocks(const std::vector<uint32_t>& px, int width, int height) {
  int mixed = 0, blocks = 0;
  for (int y = 0; y + 1 < height; y += 2)
    for (int x = 0; x + 1 < width; x += 2) {
      const uint32_t p = px[y * width + x];
      mixed += px[y * width + x + 1] != p || px[(y + 1) * width + x] != p || px[(y + 1) * width + x + 1] != p;
      ++blocks;
    }
  return blocks ? double(mixed) / blocks : 0;
}

// What is wrong with an icon meant to be `size` pixels: none, the wrong
// size, fewer than 32 bits a pixel, no partly transparent (smooth) edge
// pixels, or (at 64 px and more) a smaller image enlarged.
inline std::vector<std::string> IconFaults(HICON icon, int size, const std::string& what) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {what + " has no icon"};
  std::vector<std::string> faults;
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  if (bm.bmWidth != size || bm.bmHeight != size)
    faults.push_back(what + " is " + std::to_string(bm.bmWidth) + " px, not " + std::to_string(size));
  if (bm.bmBitsPixel != 32) faults.push_back(what + " has " + std::to_string(bm.bmBitsPixel) + " bits a pixel");
  const std::vector<uint32_t> px = PixelsOf(info.hbmColor, bm.bmWidth, bm.bmHeight);
  if (std::none_of(px.begin(), px.end(), [](uint32_t p) { return p >> 24 > 0 && p >> 24 < 255; }))
    faults.push_back(what + " has no partly transparent pixels");
  if (size >= 64 && MixedBlocks(px, bm.bmWidth, bm.bmHeight) < 0.03) faults.push_back(what + " is an enlarged small one");
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return faults;
}

// What is wrong with a picture of `size` pixels drawn on the screen at
// (x, y) on a white face: nothing there, or (at 32 px and more) a smaller
// picture enlarged.
inline std::vector<std::string> DrawnPictureFaults(int x, int y, int size, const std::string& what) {
  const std::vector<uint32_t> px = ScreenSquare(x, y, size);
  std::vector<std::string> faults;
  if (std::count(px.begin(), px.end(), 0xFFFFFFu) > static_cast<long>(px.size()) * 3 / 4)
    faults.push_back(what + " shows no picture");
  if (size >= 32 && MixedBlocks(px, size, size) < 0.03) faults.push_back(what + " is an enlarged small one");
  return faults;
}

}  // namespace pictures
