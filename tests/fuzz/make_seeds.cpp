// Writes the seed corpora of the fuzz targets into the folder given (one
// subfolder per target): the example settings files, small stubs, command
// lines, stored options, key phrase settings and small images of every
// stored layout. scripts/fuzz.sh --seeds runs it; the output is committed.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/unit/imagefinder/image_fixtures.h"
#include "tools/stub_tool.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Set once by main before the first seed is written; Seed builds its output paths from it.
fs::path g_root;

// Creates the target's folder on demand and replaces a file of the same name; files left there
// under other names stay.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_root / target);
  std::ofstream(g_root / target / name, std::ios::binary) << bytes;
}

// Low byte first, with no byte order mark or terminator: U+30DE becomes DE 30. Units are copied
// one by one, so an unpaired surrogate survives.
std::string Utf16(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::string Encoded(const cv::Mat& m, const std::string& ext, const std::vector<int>& params = {}) {
  std::vector<uchar> bytes;
  if (!cv::imencode(ext, m, bytes, params)) throw std::runtime_error("cannot encode " + ext);
  return std::string(bytes.begin(), bytes.end());
}

// The fixed seed repeats the same pixels on each run, and hi itself is never drawn.
cv::Mat Noise(int rows, int cols, int type, int hi, uint64_t seed) {
  cv::Mat m(rows, cols, type);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, hi);
  return m;
}

// hi is exclusive here too: 65536 covers all 16-bit samples and still fits the cast.
std::vector<uint16_t> Samples(size_t n, int hi, uint64_t seed) {
  cv::RNG rng(seed);
  std::vector<uint16_t> s(n);
  for (auto& v : s) v = static_cast<uint16_t>(rng.uniform(0, hi));
  return s;
}

void SettingsSeeds(const fs::path& examples) {
  for (const auto& e : fs::directory_iterator(examples)) {
    const auto ext = e.path().extension();
    if (ext != ".cwv" && ext != ".cwvu") continue;
    std::ifstream in(e.path(), std::ios::binary);
    Seed("settings_file_fuzz", e.path().filename().string(),
         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  // Mixes CR LF, LF before CR, a lone CR and a NUL. The s suffix keeps the bytes from the NUL on,
  // which the target expects to reach no line.
  Seed("settings_file_fuzz", "breaks.cwv", "Clickweaver\xC3\xDE\xB0\xC0\r\nline\n\rlone\rlast\0after"s);
}

void CipherSeeds() {
  // A byte that gives the key length (the value plus one), the key, the stub.
  auto seed = [](const std::string& name, const std::string& key, const std::string& data) {
    // The length byte holds the size less one, so the 13 characters of "Tandem Quills" give 12. A
    // key must not be empty, or the byte would wrap to 255.
    Seed("stub_cipher_fuzz", name,
         std::string(1, static_cast<char>(key.size() - 1)) + key + tools::PackStub(data, key));
  };
  // 2 + 58 bytes put the four-byte value at offset 60 (0x3C), where a DOS header keeps the
  // position of the PE header; 0x40 points just past it, to the letters PE.
  std::string player = "MZ" + std::string(58, '\0') + std::string("\x40\0\0\0", 4) + "PE\0\0";
  player.resize(200, 'p');
  seed("shipped-key", "Tandem Quills", player);
  seed("pad-only", "Tandem Quills", "");
  seed("one-byte-key", "k", std::string(4100, 'x'));  // two chunks
  // 56 bytes is the longest key Blowfish takes.
  seed("longest-key", std::string(56, 'K'), std::string(8, 'y'));
}

void FinderSeeds() {
  // Literals are split where a digit follows a NUL, since "\01" would be one octal escape. The
  // second seed reads as the lowest and highest int32_t, 31, 16 and 0. Each seed has at least the
  // four arguments a request needs.
  const std::string args[] = {
      "C:\\\xE7\x94\xBB\xE5\x83\x8F\\t.png\0C:\\s.bmp\0" "1\0" "0"s,
      "  -2147483648\0$7FFFFFFF\0" "0x1f\0X10\0extra"s,
      "+15\0x\0 12 \0-0"s,
  };
  for (size_t i = 0; i < std::size(args); ++i) Seed("finder_io_fuzz", "args" + std::to_string(i), args[i]);
}

void CommandLineSeeds() {
  Seed("command_line_fuzz", "silent",
       Utf16(u"\"C:\\Program Files\\Cwvpack\\Cwvpack.exe\" -s \"D:\\\u30DE\u30AF\u30ED\\demo.cwv\""));
  Seed("command_line_fuzz", "quotes", Utf16(u"Cwvpack.exe  \"\" a\"b c\"d\t-s \"\xD83D\xDE00\" \xD800"));
  Seed("command_line_fuzz", "utf8", "Cwvpack.exe -s \"C:\\\xE3\x83\x9E\xE3\x82\xAF\xE3\x83\xAD\\x.cwv\"");
}

void OptionSeeds() {
  Seed("stored_options_fuzz", "saved", "120\0-30\0" "1\0" "0\0" "1\0" "1\0" "0"s);
  // By the target's rules only "+5" and "-2147483648" are numbers here. "\x01" stands for a
  // missing value, and the last four fall back to defaults, 2147483648 being one too large.
  Seed("stored_options_fuzz", "odd", "+5\0\x01\0-2147483648\0+-1\0 1\0" "0x1\0" "2147483648"s);
}

void KeyPhraseSeeds() {
  Seed("key_phrase_fuzz", "shipped.ini", "[Stub]\r\nKeyPhrase=Tandem Quills\r\n");
  // The same key stands first in another section, so a search that ignored sections would return
  // "no".
  Seed("key_phrase_fuzz", "quoted.ini", "; settings\n[Other]\nKeyPhrase=no\n[ stub ]\n keyphrase = \"  spaced  \" \n");
  Seed("key_phrase_fuzz", "empty.ini", "[Stub]\nKeyPhrase=\n");
}

void ImageSeeds() {
  using namespace image_fixtures;
  // Small enough to fit inside the target's 48 by 40 screens, so the search can run. Seven pixels
  // of 24 bits take 21 bytes, which a BMP row pads to 24.
  const int w = 7, h = 5;
  std::vector<uint8_t> colours;
  // Sixteen entries of three bytes; the palette indices are drawn below 16 so that each has an
  // entry.
  for (uint16_t v : Samples(16 * 3, 256, 1)) colours.push_back(static_cast<uint8_t>(v));
  std::vector<uint8_t> greys;
  for (int v = 0; v < 256; ++v) greys.insert(greys.end(), 3, static_cast<uint8_t>(v));
  auto seed = [](const std::string& name, const std::string& bytes) { Seed("image_fuzz", name, bytes); };
  // The sample count is pixels times channels: one for grey, two with alpha, three for colour,
  // four for colour with alpha.
  seed("grey.png", Png(w, h, 8, kGrey, Samples(w * h, 256, 2)));
  seed("grey2.png", Png(w, h, 2, kGrey, std::vector<uint16_t>(w * h, 0)));
  seed("grey-alpha.png", Png(w, h, 8, kGreyAlpha, Samples(w * h * 2, 256, 3)));
  seed("grey-alpha16.png", Png(w, h, 16, kGreyAlpha, Samples(w * h * 2, 65536, 4)));
  seed("palette.png", Png(w, h, 8, kPalette, Samples(w * h, 16, 5), colours));
  seed("rgb16.png", Png(w, h, 16, kTruecolour, Samples(w * h * 3, 65536, 6)));
  seed("rgba.png", Png(w, h, 8, kTruecolourAlpha, Samples(w * h * 4, 256, 7)));
  seed("deflated.png", Encoded(Noise(h, w, CV_8UC3, 256, 8), ".png"));
  std::vector<uint8_t> indices;
  for (uint16_t v : Samples(w * h, 16, 9)) indices.push_back(static_cast<uint8_t>(v));
  seed("palette.bmp", PaletteBmp(w, h, colours, indices));
  seed("grey-palette.bmp", PaletteBmp(w, h, greys, indices));
  seed("colour.bmp", Encoded(Noise(h, w, CV_8UC3, 256, 10), ".bmp"));
  // At 14 by 10 the picture spans more than one 8 by 8 JPEG block each way.
  const cv::Mat photo = Noise(h * 2, w * 2, CV_8UC3, 256, 11);
  seed("colour.jpg", Encoded(photo, ".jpg"));
  seed("grey.jpg", Encoded(Noise(h * 2, w * 2, CV_8UC1, 256, 12), ".jpg"));
  seed("progressive.jpg", Encoded(photo, ".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
  // Orientation 6 asks for a quarter turn, so a decoder that honours it returns 10 by 14 instead
  // of 14 by 10.
  seed("rotated.jpg", WithExifOrientation(Encoded(photo, ".jpg"), 6));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_seeds <corpus folder> <examples folder>\n";
    return 2;
  }
  g_root = argv[1];
  // Runs first, so an examples folder that cannot be opened throws before any corpus is written.
  SettingsSeeds(argv[2]);
  CipherSeeds();
  FinderSeeds();
  CommandLineSeeds();
  OptionSeeds();
  KeyPhraseSeeds();
  ImageSeeds();
  return 0;
}
