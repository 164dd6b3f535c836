#include "converter/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/exception.h"
#include "test_support.h"

using namespace testing_support;

namespace {

void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(std::string& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The fixture's layout: PE signature at 0x80, section table at 0x178, the
// last section's raw data ending at the end of the file.
constexpr size_t kPe = 0x80;
constexpr size_t kTable = kPe + 24 + 0xE0;

}  // namespace

TEST(PeImage, ACompleteImagePassesAndEveryDamageThatShortensOrGarblesItIsRefused) {
  const std::string good = PeImage(0x3000, 5);
  ASSERT_TRUE(converter::IsCompletePeImage(good));
  // Whatever follows the image (the settings of a generated player) does
  // not matter.
  EXPECT_TRUE(converter::IsCompletePeImage(good + "appended settings"));

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  auto damaged = [&](const char* name, auto change) {
    std::string b = good;
    change(b);
    cases.push_back({name, b});
  };
  damaged("no MZ", [](std::string& b) { b[1] = 'X'; });
  damaged("no PE signature", [](std::string& b) { b[kPe + 2] = 'x'; });
  damaged("signature pointer past the end", [](std::string& b) { Put32(b, 0x3C, 0x2FF0); });
  damaged("signature pointer near 4 GB", [](std::string& b) { Put32(b, 0x3C, 0xFFFFFFF0u); });
  damaged("section table past the end", [](std::string& b) { Put16(b, kPe + 6, 0xFFFF); });
  damaged("optional header past the end", [](std::string& b) { Put16(b, kPe + 20, 0xFFFF); });
  damaged("last raw data one byte longer than the file", [](std::string& b) {
    const size_t size_at = kTable + 3 * 40 + 16;
    Put32(b, size_at, Get32(b, size_at) + 1);
  });
  damaged("raw data near 4 GB", [](std::string& b) { Put32(b, kTable + 20, 0xFFFFFFF0u); });
  cases.push_back({"too short for a DOS header", good.substr(0, 0x3F)});
  cases.push_back({"empty", ""});
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_FALSE(converter::IsCompletePeImage(k.bytes));
  }

  // Cut at any block boundary, as a stub cut short deciphers, it is refused.
  for (size_t size = 0; size < good.size(); size += 8) {
    ASSERT_FALSE(converter::IsCompletePeImage(std::string_view(good).substr(0, size))) << size;
  }
}

TEST(PeImage, TheFileCheckAgreesAndNamesAFileThatCannotBeOpened) {
  TempDir dir;
  WriteFile(dir.File("player.exe"), PeImage(0x20000, 2));
  WriteFile(dir.File("short.exe"), PeImage(0x20000, 2).substr(0, 0x1FFF8));
  EXPECT_TRUE(converter::IsCompletePeImageFile(dir.File("player.exe")));
  EXPECT_FALSE(converter::IsCompletePeImageFile(dir.File("short.exe")));
  try {
    converter::IsCompletePeImageFile(dir.File("missing.exe"));
    FAIL() << "no error";
  } catch (const base::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "ファイル " + dir.File("missing.exe") + " は開けません");
  }
}
