#pragma once
// Helpers shared by the unit tests: a scratch folder that disappears with
// the test, and whole-file reads and writes.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/system_error.h"
#include "base/utf.h"

namespace testing_support {

// The system's codes for a file that is not there and for a folder on the
// way that is not there.
#ifdef _WIN32
inline constexpr int kNoSuchFile = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr int kNoSuchFolder = 3;  // ERROR_PATH_NOT_FOUND
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
#endif

// A file error's sentence with its reason on the next line.
inline std::string WithReason(const std::string& sentence, const std::string& reason) {
  return sentence + "。\r\n" + reason;
}
inline std::string WithReason(const std::string& sentence, int code) {
  return WithReason(sentence, base::SystemErrorText(code));
}

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    auto base_dir = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base_dir / ("cwvtest-" + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder as UTF-8, ending with a separator, so names append directly.
  std::string Folder() const { return base::PathToUtf8(path_) + static_cast<char>(std::filesystem::path::preferred_separator); }
  std::string File(const std::string& name) const { return Folder() + name; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(base::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(base::PathFromUtf8(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(base::PathFromUtf8(path)); }

// Deterministic bytes of every value.
inline std::string PatternBytes(size_t n, uint32_t seed = 1) {
  std::string s(n, '\0');
  std::mt19937 gen(seed);
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// A complete Windows executable image of exactly size bytes (at least
// 0x1000): the DOS header pointing at the PE signature at 0x80, a section
// table of three sections with raw data that end where the file ends, and a
// fourth without raw data, and no checksum (the field is 0). Everything else
// is pattern bytes.
inline std::string PeImage(size_t size, uint32_t seed = 1) {
  std::string b = PatternBytes(size, seed);
  auto put16 = [&](size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  const size_t pe = 0x80, optional_size = 0xE0, table = pe + 24 + optional_size;
  b[0] = 'M', b[1] = 'Z';
  put32(0x3C, pe);
  b.replace(pe, 4, std::string("PE\0\0", 4));
  put16(pe + 4, 0x14C);  // i386
  put16(pe + 6, 4);      // sections
  put16(pe + 20, optional_size);
  put32(pe + 24 + 64, 0);  // no checksum
  const uint32_t data_start = 0x400;
  const uint32_t part = static_cast<uint32_t>((size - data_start) / 3);
  const uint32_t raw[4][2] = {{data_start, part},
                              {data_start + part, part},
                              {0xFFFFFF00u, 0},  // no raw data: where it points does not matter
                              {data_start + 2 * part, static_cast<uint32_t>(size) - data_start - 2 * part}};
  for (size_t i = 0; i < 4; ++i) {
    put32(table + 40 * i + 16, raw[i][1]);  // SizeOfRawData
    put32(table + 40 * i + 20, raw[i][0]);  // PointerToRawData
  }
  return b;
}

// True where this test runs as 32-bit code through an emulator (the Wine
// runner says so, scripts/lib/wine-run.sh): many times slower, so a sweep
// that the native suites run in full may take a sample there.
inline bool Emulated32Bit() {
  const char* v = std::getenv("CWV_EMULATED_32BIT");
  return v && std::string(v) == "1";
}

}  // namespace testing_support
