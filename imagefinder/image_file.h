#pragma once
// Reading an image file into an OpenCV matrix. The bytes are read by our own
// file stream (a wide-character path on Windows, so any name works) and
// decoded from memory.
//
// An image loads in the layout that its file stores, never converted:
//   - depth: 8 or 16 bits per sample as stored (a PNG of 1, 2 or 4 bits
//     loads with 8);
//   - channels: one when the file stores grey, three when it stores colour;
//     an alpha channel is dropped, so grey with alpha loads as one channel
//     and colour with alpha as three;
//   - a PNG says which it stores in its colour type: grey and grey with alpha
//     are grey; truecolour, truecolour with alpha and palette are colour (a
//     palette entry is a colour, whatever its values), so a palette PNG loads
//     with three channels even when every entry is a grey;
//   - a BMP of 8 bits or fewer per pixel has no such field, only its palette:
//     a palette of greys only (how grey BMPs are stored) loads as one grey
//     channel, any other palette as three; a BMP of more bits is colour;
//   - a JPEG of one component is grey, one of three (or four) colour;
//   - pixels stay in their stored order: an orientation tag (EXIF) is not
//     applied, so the width, the height and every placement are those of the
//     stored pixel grid.

#include <cstddef>
#include <string>

#include <opencv2/core/mat.hpp>

namespace imagefinder {

// The image in the file at the UTF-8 path, in its stored layout (above).
// An empty matrix when the file cannot be opened or read, or holds no image
// that the decoders understand. Raises nothing.
cv::Mat LoadImageFile(const std::string& path);

// The image in the bytes of an image file, in its stored layout; what
// LoadImageFile decodes once it has read the file. An empty matrix when the
// bytes hold no image that the decoders understand. Raises nothing.
cv::Mat DecodeImage(const unsigned char* bytes, size_t size);

}  // namespace imagefinder
