#pragma once
// Writers of the image files that OpenCV's encoders do not make: PNG of any
// colour type and depth (grey with alpha, palette), BMP with a palette, and a
// JPEG with an orientation tag. Each returns the bytes of a whole file, built
// here from the formats' own rules so that a test knows every stored sample.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace image_fixtures {

namespace detail {

inline void Put32BigEndian(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

inline void Put16LittleEndian(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32LittleEndian(std::string& s, uint32_t v) {
  Put16LittleEndian(s, v & 0xFFFF);
  Put16LittleEndian(s, v >> 16);
}

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

inline void PutChunk(std::string& png, const std::string& type, const std::string& data) {
  Put32BigEndian(png, static_cast<uint32_t>(data.size()));
  png += type + data;
  Put32BigEndian(png, Crc32(type + data));
}

// A zlib stream of stored (uncompressed) blocks.
inline std::string StoredZlib(const std::string& data) {
  std::string z = "\x78\x01";
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(65535, data.size() - pos);
    z += static_cast<char>(pos + n == data.size() ? 1 : 0);
    Put16LittleEndian(z, static_cast<uint32_t>(n));
    Put16LittleEndian(z, static_cast<uint32_t>(~n & 0xFFFF));
    z += data.substr(pos, n);
    pos += n;
  } while (pos < data.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32BigEndian(z, (b << 16) | a);
  return z;
}

}  // namespace detail

// PNG colour types.
enum PngColour : uint8_t { kGrey = 0, kTruecolour = 2, kPalette = 3, kGreyAlpha = 4, kTruecolourAlpha = 6 };

// A PNG of width by height pixels. samples holds the rows one after the
// other, each sample as stored (16-bit samples as their value, 8-bit and
// palette indices likewise), channels in the colour type's order. palette
// holds R, G, B per entry for a palette image.
inline std::string Png(int width, int height, int bit_depth, PngColour colour, const std::vector<uint16_t>& samples,
                       const std::vector<uint8_t>& palette = {}) {
  const int channels = colour == kGreyAlpha ? 2 : colour == kTruecolour ? 3 : colour == kTruecolourAlpha ? 4 : 1;
  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string ihdr;
  detail::Put32BigEndian(ihdr, static_cast<uint32_t>(width));
  detail::Put32BigEndian(ihdr, static_cast<uint32_t>(height));
  ihdr += static_cast<char>(bit_depth);
  ihdr += static_cast<char>(colour);
  ihdr += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
  detail::PutChunk(png, "IHDR", ihdr);
  if (colour == kPalette) detail::PutChunk(png, "PLTE", std::string(palette.begin(), palette.end()));
  std::string raw;
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    for (int n = 0; n < width * channels; ++n) {
      const uint16_t v = samples.at(i++);
      if (bit_depth == 16) raw += static_cast<char>(v >> 8);
      raw += static_cast<char>(v & 0xFF);
    }
  }
  detail::PutChunk(png, "IDAT", detail::StoredZlib(raw));
  detail::PutChunk(png, "IEND", "");
  return png;
}

// An 8-bit BMP with the palette (R, G, B per entry, at most 256 entries) and
// one palette index per pixel, rows top to bottom.
inline std::string PaletteBmp(int width, int height, const std::vector<uint8_t>& palette,
                              const std::vector<uint8_t>& indices) {
  const uint32_t entries = static_cast<uint32_t>(palette.size() / 3);
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  const uint32_t offset = 14 + 40 + entries * 4;
  std::string bmp = "BM";
  detail::Put32LittleEndian(bmp, offset + stride * static_cast<uint32_t>(height));
  detail::Put32LittleEndian(bmp, 0);
  detail::Put32LittleEndian(bmp, offset);
  detail::Put32LittleEndian(bmp, 40);
  detail::Put32LittleEndian(bmp, static_cast<uint32_t>(width));
  detail::Put32LittleEndian(bmp, static_cast<uint32_t>(height));  // positive: bottom-up
  detail::Put16LittleEndian(bmp, 1);
  detail::Put16LittleEndian(bmp, 8);
  detail::Put32LittleEndian(bmp, 0);  // no compression
  detail::Put32LittleEndian(bmp, stride * static_cast<uint32_t>(height));
  detail::Put32LittleEndian(bmp, 2835);
  detail::Put32LittleEndian(bmp, 2835);
  detail::Put32LittleEndian(bmp, entries);
  detail::Put32LittleEndian(bmp, entries);
  for (uint32_t e = 0; e < entries; ++e) {
    bmp += static_cast<char>(palette[e * 3 + 2]);
    bmp += static_cast<char>(palette[e * 3 + 1]);
    bmp += static_cast<char>(palette[e * 3]);
    bmp += '\0';
  }
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) row[x] = static_cast<char>(indices.at(static_cast<size_t>(y * width + x)));
    bmp += row;
  }
  return bmp;
}

// The JPEG with an EXIF segment right after its start marker whose only tag
// is the orientation (1 to 8; 6 says "turn a quarter clockwise to show").
inline std::string WithExifOrientation(const std::string& jpeg, uint16_t orientation) {
  std::string tiff("MM\0\x2A", 4);
  detail::Put32BigEndian(tiff, 8);  // the first directory follows the header
  tiff += std::string("\0\x01", 2);  // one entry
  tiff += std::string("\x01\x12\0\x03", 4);  // orientation, SHORT
  detail::Put32BigEndian(tiff, 1);  // one value
  tiff += static_cast<char>(orientation >> 8);
  tiff += static_cast<char>(orientation & 0xFF);
  tiff += std::string(2, '\0');
  detail::Put32BigEndian(tiff, 0);  // no further directory
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>((payload.size() + 2) >> 8);
  segment += static_cast<char>((payload.size() + 2) & 0xFF);
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

}  // namespace image_fixtures
