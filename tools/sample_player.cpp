// The sample player: a stand-in for the real player, so that conversions can
// be run and checked from end to end. The build enciphers it into the player
// stubs; the converter deciphers a stub and appends a settings file to it.
//
// Run, it opens its own file, finds the settings appended after its PE image
// (the end of the last section's raw data, or of the symbol table when one
// follows), checks the signature tail of their header line and prints the
// four option marks as words and the number of lines. It exits 1 when it
// finds no settings. It reads the settings on its own, as a real player
// would, independently of the converter's code.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifndef CWV_PLAYER_KIND
#define CWV_PLAYER_KIND "standard"
#endif

namespace {

// Bytes 2-15 of the header line: "lickweaverﾃﾞｰﾀ" in Shift-JIS.
constexpr std::string_view kSignatureTail = "lickweaver\xC3\xDE\xB0\xC0";

uint32_t Read32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

uint16_t Read16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Where the PE image ends in the file; 0 when the file is no PE image.
size_t ImageEnd(const std::string& b) {
  if (b.size() < 0x40 || b.compare(0, 2, "MZ") != 0) return 0;
  const size_t pe = Read32(b, 0x3C);
  if (pe + 24 > b.size() || b.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
  const size_t coff = pe + 4;
  const size_t sections = Read16(b, coff + 2);
  const size_t symbols_at = Read32(b, coff + 8);
  const size_t symbol_count = Read32(b, coff + 12);
  const size_t optional_size = Read16(b, coff + 16);
  size_t end = 0;
  size_t table = coff + 20 + optional_size;
  for (size_t i = 0; i < sections; ++i, table += 40) {
    const size_t raw_size = Read32(b, table + 16);
    const size_t raw_at = Read32(b, table + 20);
    if (raw_size && raw_at + raw_size > end) end = raw_at + raw_size;
  }
  if (symbols_at) {
    const size_t strings_at = symbols_at + symbol_count * 18;
    const size_t after = strings_at + Read32(b, strings_at);
    if (after > end) end = after;
  }
  return end;
}

std::string OwnFile() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  HANDLE file = CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The lines of the settings: CR LF, CR or LF ends a line; NUL ends the text.
std::vector<std::string_view> Lines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

const char* YesNo(char mark, char yes, char no) { return mark == yes ? "yes" : mark == no ? "no" : "unknown"; }

}  // namespace

int main() {
  std::printf("Weavepacker sample player (%s)\n", CWV_PLAYER_KIND);
  const std::string self = OwnFile();
  const size_t end = ImageEnd(self);
  if (end == 0 || end >= self.size()) {
    std::printf("no settings appended\n");
    return 1;
  }
  const std::vector<std::string_view> lines = Lines(std::string_view(self).substr(end));
  if (lines.empty() || lines[0].size() < 1 + kSignatureTail.size() ||
      lines[0].substr(1, kSignatureTail.size()) != kSignatureTail) {
    std::printf("the appended data are no settings\n");
    return 1;
  }
  const std::string_view h = lines[0];
  auto mark = [&](size_t position) { return h.size() >= position ? h[position - 1] : '?'; };
  const char visibility = mark(57);
  std::printf("exit on control key: %s\n", YesNo(mark(1), '1', 'C'));
  std::printf("visibility: %s\n", visibility == ')' ? "hidden" : visibility == '-' ? "tray icon" : "unknown");
  std::printf("start at launch: %s\n", YesNo(mark(70), '1', '0'));
  std::printf("exit at end: %s\n", YesNo(mark(71), '1', '0'));
  std::printf("lines: %lu\n", static_cast<unsigned long>(lines.size()));
  return 0;
}
