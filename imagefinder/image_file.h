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

// Why an image could not be loaded, or was loaded in a form that matching
// refuses (SixteenBit).
enum class LoadReason {
  None,         // loaded
  Missing,      // no file at the path (a folder is none)
  Unreadable,   // a file that cannot be opened or read (locked, no access)
  Unsupported,  // not a BMP, PNG or JPEG file
  SixteenBit,   // loaded, but with 16-bit samples, which matching refuses
  Empty,        // a file of 0 bytes
  Damaged,      // a BMP, PNG or JPEG file that does not decode
  TooLarge,     // no memory for the file or its pixels, or more pixels than the decoders accept
};

// The image in the file at the UTF-8 path, in its stored layout (above).
// An empty matrix when the file cannot be opened or read, or holds no image
// that the decoders understand. Raises nothing.
cv::Mat LoadImageFile(const std::string& path);

// The image in the bytes of an image file, in its stored layout; what
// LoadImageFile decodes once it has read the file. An empty matrix when the
// bytes hold no image that the decoders understand. Raises nothing.
cv::Mat DecodeImage(const unsigned char* bytes, size_t size);

// The image that LoadImageFile loads from the path, the same in every case,
// and in reason why it is empty, or SixteenBit when it holds 16-bit samples.
// Reads the file a second time only after a failure, to tell why. Raises
// nothing. (Apart from LoadImageFile, so that Pixseek does not carry it.)
cv::Mat LoadImageFileWithReason(const std::string& path, LoadReason& reason);

}  // namespace imagefinder
