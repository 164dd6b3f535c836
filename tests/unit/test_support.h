#pragma once
// Helpers shared by the unit tests: a scratch folder that disappears with
// the test, and whole-file reads and writes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/utf.h"

namespace testing_support {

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

}  // namespace testing_support
