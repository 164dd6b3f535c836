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
    EXPECT_EQ(e.Message(), WithReason("ファイル " + dir.File("missing.exe") + " は開けません", kNoSuchFile));
  }
}

namespace {

constexpr size_t kChecksum = kPe + 24 + 64;

// The checksum written the long way: every 16-bit word summed in 64 bits
// (the field as zero), the carries folded in at the end, plus the size.
uint32_t SlowChecksum(std::string b) {
  Put32(b, kChecksum, 0);
  const uint64_t size = b.size();
  if (b.size() % 2) b += '\0';
  uint64_t sum = 0;
  for (size_t i = 0; i < b.size(); i += 2)
    sum += static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + size);
}

std::string WithChecksum(std::string b, uint32_t checksum) {
  Put32(b, kChecksum, checksum);
  return b;
}

}  // namespace

TEST(PeImage, AChecksumHoldsOnlyForTheBytesItWasTakenOfAndZeroMeansNone) {
  // Sizes across the checksum's chunks, odd ones with a padded last byte.
  for (size_t size : {size_t{0x1000}, size_t{0x1001}, size_t{61440 + 7}, size_t{3 * 61440}}) {
    SCOPED_TRACE(size);
    std::string image = PeImage(size, static_cast<uint32_t>(size));
    // Fill the field with noise: it must count as zero.
    const uint32_t expected = SlowChecksum(WithChecksum(image, 0xA5A5A5A5u));
    const auto at = converter::PeChecksumOffset(image.size(), [&](uint64_t o, void* out, size_t n) {
      std::memcpy(out, image.data() + o, n);
    });
    ASSERT_EQ(at, kChecksum);
    EXPECT_EQ(converter::ComputePeChecksum(image.size(), *at,
                                           [&](uint64_t o, void* out, size_t n) {
                                             std::memcpy(out, WithChecksum(image, 0xA5A5A5A5u).data() + o, n);
                                           }),
              expected);
    EXPECT_TRUE(converter::PeChecksumHolds(image));  // field 0: none
    const std::string signed_image = WithChecksum(image, expected);
    EXPECT_TRUE(converter::PeChecksumHolds(signed_image));
    // A flipped byte anywhere in a section, or the checksum one off.
    std::string flipped = signed_image;
    flipped[size / 2] = static_cast<char>(flipped[size / 2] ^ 0x10);
    EXPECT_FALSE(converter::PeChecksumHolds(flipped));
    EXPECT_FALSE(converter::PeChecksumHolds(WithChecksum(image, expected + 1)));
    // Bytes after the image are part of what the checksum covers.
    EXPECT_FALSE(converter::PeChecksumHolds(signed_image + "xx"));
  }
  TempDir dir;
  const std::string image = PeImage(0x20000, 4);
  WriteFile(dir.File("signed.exe"), WithChecksum(image, SlowChecksum(image)));
  std::string damaged = WithChecksum(image, SlowChecksum(image));
  damaged[0x8000] = static_cast<char>(damaged[0x8000] ^ 1);
  WriteFile(dir.File("damaged.exe"), damaged);
  EXPECT_TRUE(converter::PeChecksumHoldsFile(dir.File("signed.exe")));
  EXPECT_FALSE(converter::PeChecksumHoldsFile(dir.File("damaged.exe")));
}
