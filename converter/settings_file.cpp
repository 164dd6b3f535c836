#include "converter/settings_file.h"

#include <algorithm>

#include "base/exception.h"
#include "base/file_stream.h"
#include "converter/conversion_run.h"
#include "converter/wizard_view.h"

namespace converter {
namespace {

// The feature keywords in Shift-JIS, with the text in the comment.
constexpr std::string_view kKeywordUrl = "\x82\x74\x82\x71\x82\x6B";         // "ＵＲＬ"
constexpr std::string_view kKeywordStandby = "\xBD\xC0\xDD\xCA\xDE\xB2";     // "ｽﾀﾝﾊﾞｲ"
constexpr std::string_view kKeywordHibernate = "\x8B\x78\x81\x40\x8E\x7E";   // "休　止"
constexpr std::string_view kKeywordLinkage = "\x98\x41\x8C\x67";             // "連携"
constexpr std::string_view kKeywordImage = "\x89\xE6\x94\x46\x8E\xAF";       // "画認識"

constexpr size_t kCommandFieldStart = 15;  // byte 16, 0-based
constexpr size_t kCommandFieldWidth = 6;
constexpr size_t kShortestCommandLine = 22;
constexpr size_t kMessageMarkPosition = 180;  // byte 181, 0-based
constexpr size_t kLeastLines = 6;

// Up to width bytes of s from pos, cut at its end.
std::string_view Part(std::string_view s, size_t pos, size_t width = std::string_view::npos) {
  if (pos >= s.size()) return {};
  return s.substr(pos, width);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(bytes.substr(start, i - start));
      // CR LF is one break; LF CR is two.
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

bool HasSignatureTail(std::string_view header) {
  return header.size() >= 1 + kSignatureTail.size() && header.substr(1, kSignatureTail.size()) == kSignatureTail;
}

std::string RewriteHeader(std::string_view h, const ConversionOptions& options) {
  std::string out;
  out.reserve(std::max<size_t>(h.size(), 71));
  out += options.ExitOnControlKey ? '1' : 'C';                        // byte 1
  out += Part(h, 1, 55);                                               // bytes 2-56
  out += options.Visibility == Visibility::Hidden ? ')' : '-';         // byte 57
  out += Part(h, 57, 12);                                              // bytes 58-69
  out += options.StartAtLaunch ? '1' : '0';                            // byte 70
  out += options.ExitAtEnd ? '1' : '0';                                // byte 71
  out += Part(h, 71);                                                  // bytes 72 to the end
  return out;
}

FeatureFlags ScanFeatures(const std::vector<std::string>& lines) {
  FeatureFlags f;
  if (!lines.empty() && lines[0].size() > kMessageMarkPosition && lines[0][kMessageMarkPosition] == '1')
    f.NeedsNotepop = true;
  for (const auto& line : lines) {
    if (line.size() < kShortestCommandLine) continue;
    const std::string_view field = std::string_view(line).substr(kCommandFieldStart, kCommandFieldWidth);
    if (field == kKeywordUrl) f.NeedsWebjump = true;
    if (field == kKeywordStandby || field == kKeywordHibernate) f.NeedsPwrnap = true;
    if (field.find(kKeywordLinkage) != std::string_view::npos) f.UsesLinkage = true;
    if (field == kKeywordImage) f.NeedsImageFinder = true;
  }
  return f;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

namespace {
size_t AfterLastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i;
  return 0;
}
}  // namespace

std::string FolderOf(std::string_view path) { return std::string(path.substr(0, AfterLastSeparator(path))); }

std::string FileNameOf(std::string_view path) { return std::string(path.substr(AfterLastSeparator(path))); }

std::string ExtensionOf(std::string_view path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsUacSettingsPath(std::string_view path) {
  std::string ext = ExtensionOf(path);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".cwvu";
}

std::string ProposedExecutableName(std::string_view settings_path) {
  const std::string name = FileNameOf(settings_path);
  return name.substr(0, name.rfind('.')) + ".exe";
}

std::vector<std::string> ReadSettingsLines(const std::string& path) {
  auto in = base::FileStream::OpenRead(path, base::Share::DenyWrite);
  std::string bytes;
  char buffer[16384];
  while (size_t n = in.ReadSome(buffer, sizeof buffer)) bytes.append(buffer, n);
  in.Close();
  return SplitLines(bytes);
}

void WriteSettingsLines(const std::string& path, const std::vector<std::string>& lines) {
  const std::string bytes = JoinLines(lines);
  auto out = base::FileStream::Create(path, base::Share::DenyAll);
  out.WriteBuffer(bytes.data(), bytes.size());
  out.Close();
}

bool AnalyseSettingsFile(ConversionRun& run) {
  run.FeatureFlags = {};
  run.SettingsLines.clear();
  const std::string path = run.View().SettingsPathText();
  if (!base::FileExists(path)) {
    run.Failure = ExitCode::SettingsUnreadable;
    run.Boxes().Warning(std::string(kMissingFileWarning));
    run.CurrentStep = 0;
    return false;
  }
  run.SettingsLines = ReadSettingsLines(path);
  run.SettingsPath = path;
  run.SettingsFolder = FolderOf(path);
  run.FeatureFlags = ScanFeatures(run.SettingsLines);
  return true;
}

bool ValidateSettingsFile(ConversionRun& run, const std::string& path) {
  if (run.SettingsLines.size() < kLeastLines) return false;
  if (!HasSignatureTail(run.SettingsLines[0])) return false;
  if (!base::FileExists(path)) return false;
  run.IsUacSettings = IsUacSettingsPath(path);
  return true;
}

void WriteAttachFile(ConversionRun& run) {
  const ConversionOptions options = CurrentOptions(run.View());
  if (run.SettingsLines.empty()) run.SettingsLines.emplace_back();
  run.SettingsLines[0] = RewriteHeader(run.SettingsLines[0], options);
  WriteSettingsLines(run.TempFolder + std::string(kAttachFileName), run.SettingsLines);
}

}  // namespace converter
