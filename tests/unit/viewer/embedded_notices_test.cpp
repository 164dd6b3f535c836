#include "viewer/embedded_notices.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// The resource as scripts/lib/notices.py packs it: the size, then zlib.
std::string Pack(const std::string& text, int size_delta = 0) {
  uLongf n = compressBound(static_cast<uLong>(text.size()));
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 9);
  z.resize(n);
  const uint32_t size = static_cast<uint32_t>(static_cast<int>(text.size()) + size_delta);
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
  return out + z;
}

TEST(EmbeddedNotices, UnpacksWhatIsPackedAndNothingElse) {
  const std::string text = "zlib License\r\nCopyright (C) 2020, Stefan Br\xC3\xBCns\r\n" + std::string(5000, 'x');
  EXPECT_EQ(imagefinder::viewer::UnpackNotices(Pack(text)), text);
  const std::string packed = Pack(text);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case refused[] = {
      {"empty", ""},
      {"only the size", packed.substr(0, 4)},
      {"cut short", packed.substr(0, packed.size() / 2)},
      {"a size larger than the text", Pack(text, 1)},
      {"a size smaller than the text", Pack(text, -1)},
      {"not zlib", std::string("\x05\0\0\0hello", 9)},
      {"an absurd size", std::string("\xFF\xFF\xFF\x7F", 4) + packed.substr(4)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(imagefinder::viewer::UnpackNotices(c.bytes), std::nullopt);
  }
}

}  // namespace
