#include "converter/settings_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/exception.h"
#include "base/file_identity.h"
#include "base/file_stream.h"
#include "base/system_error.h"
#include "converter/assembly.h"
#include "converter/run_state.h"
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

bool IsBreakOrNul(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// The first NUL, CR or LF in [p, end), or end. Eight bytes at a time: a
// word none of whose bytes is below 0x0E holds none of them.
const char* FindBreak(const char* p, const char* const end) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  for (;;) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (((word - 0x0E * kOnes) & ~word & kHighs) != 0) break;
      p += 8;
    }
    const char* const stop = end - p >= 8 ? p + 8 : end;
    for (; p != stop; ++p)
      if (IsBreakOrNul(*p)) return p;
    if (p == end) return end;
  }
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

FeatureFlags ScanFeatures(const std::vector<std::string>& lines) { return SummariseLines(lines).FeatureFlags; }

bool LineSplitter::Feed(std::string_view bytes) {
  if (ended_) return false;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    if (after_cr_) {
      after_cr_ = false;
      if (*p == '\n') {  // CR LF is one break
        ++p;
        continue;
      }
    }
    const char* const start = p;
    p = FindBreak(p, end);
    if (p != start) {
      sink_.LineBytes(std::string_view(start, static_cast<size_t>(p - start)));
      line_open_ = true;
    }
    if (p == end) break;
    if (*p == '\0') {
      ended_ = true;
      return false;
    }
    after_cr_ = *p == '\r';
    sink_.LineEnd();
    line_open_ = false;
    ++p;
  }
  return true;
}

void LineSplitter::Finish() {
  if (line_open_) sink_.LineEnd();
  line_open_ = false;
  after_cr_ = false;
}

void SettingsScanner::LineBytes(std::string_view piece) {
  if (line_length_ < sizeof field_) {
    const size_t n = std::min<size_t>(piece.size(), sizeof field_ - static_cast<size_t>(line_length_));
    std::memcpy(field_ + line_length_, piece.data(), n);
  }
  if (summary_.LineCount == 0 && summary_.Header.size() < kKeptHeaderBytes)
    summary_.Header.append(piece.substr(0, kKeptHeaderBytes - summary_.Header.size()));
  line_length_ += piece.size();
}

void SettingsScanner::LineEnd() {
  FeatureFlags& f = summary_.FeatureFlags;
  if (summary_.LineCount == 0) {
    summary_.HeaderFileBytes = summary_.Header.size();
    if (summary_.Header.size() > kMessageMarkPosition && summary_.Header[kMessageMarkPosition] == '1')
      f.NeedsNotepop = true;
  }
  if (line_length_ >= kShortestCommandLine) {
    // Fixed-size comparisons, which the compiler does inline: this runs on
    // every line of files of any size.
    const char* const field = field_ + kCommandFieldStart;
    const auto is = [field](std::string_view keyword) {
      return std::memcmp(field, keyword.data(), kCommandFieldWidth) == 0;
    };
    if (is(kKeywordUrl)) f.NeedsWebjump = true;
    if (is(kKeywordStandby) || is(kKeywordHibernate)) f.NeedsPwrnap = true;
    if (is(kKeywordImage)) f.NeedsImageFinder = true;
    // The linkage keyword anywhere in the field: at one of its three places.
    for (size_t at = 0; at + kKeywordLinkage.size() <= kCommandFieldWidth; ++at)
      if (std::memcmp(field + at, kKeywordLinkage.data(), kKeywordLinkage.size()) == 0) f.UsesLinkage = true;
  }
  ++summary_.LineCount;
  line_length_ = 0;
}

SettingsSummary SummariseLines(const std::vector<std::string>& lines) {
  SettingsScanner scanner;
  for (const auto& line : lines) {
    if (!line.empty()) scanner.LineBytes(line);
    scanner.LineEnd();
  }
  return scanner.Summary();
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

namespace {

SettingsSummary Summarise(base::FileStream& in, AnalysisDepth depth) {
  SettingsScanner scanner;
  LineSplitter splitter(scanner);
  auto buffer = std::make_unique<char[]>(kReadChunk);
  while (size_t n = in.ReadSome(buffer.get(), kReadChunk)) {
    if (!splitter.Feed(std::string_view(buffer.get(), n))) break;
    // Enough to tell a settings file: line 1 and the least number of lines.
    if (depth == AnalysisDepth::Start && scanner.Summary().LineCount >= kLeastLines) return scanner.Summary();
  }
  splitter.Finish();
  return scanner.Summary();
}

// Writes the text as JoinLines(SplitLines(text)) would, without cutting it
// into lines: a CR LF pair is copied as it is, so the bytes between lone
// breaks go out in runs as long as the piece that holds them, and only a
// lone CR or LF gains its partner. The held header goes first, in place of
// the start of line 1 that it stands for.
class AttachWriter {
 public:
  AttachWriter(base::FileStream& out, const SettingsSummary& summary)
      : out_(out), header_left_(summary.HeaderFileBytes), buffer_(std::make_unique<char[]>(kReadChunk)) {
    Put(summary.Header);
  }

  // False once a NUL has ended the text.
  bool Feed(std::string_view bytes) {
    if (ended_) return false;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (p != end && after_cr_ && *p == '\n') ++p;  // the partner of a CR at the end of the last piece
    after_cr_ = false;
    while (p != end) {
      const char* const run = p;
      const char* b = FindBreak(p, end);
      // CR LF pairs inside the piece stay in the run; the scanner still
      // sees each line.
      while (!in_header_ && b != end && *b == '\r' && b + 1 != end && b[1] == '\n') {
        ScanLine(p, b);
        p = b + 2;
        b = FindBreak(p, end);
      }
      if (b != p) ScanBytes(p, b);
      if (b != run) {
        PutText(std::string_view(run, static_cast<size_t>(b - run)));
        line_open_ = b[-1] != '\n';  // a run that ends with a CR LF pair ends with a complete line
      }
      if (b == end) break;
      if (*b == '\0') {
        ended_ = true;
        return false;
      }
      Put("\r\n");
      EndLine();
      ScanLineEnd();
      p = b + 1;
      if (*b == '\r') {
        if (p == end) {
          after_cr_ = true;
        } else if (*p == '\n') {
          ++p;
        }
      }
    }
    return true;
  }

  // The text is over: a last line without a break gets one, and so does
  // the header of a file that has lost its lines since it was checked.
  void Finish() {
    if (scan_open_) ScanLineEnd();
    if (line_open_ || in_header_) Put("\r\n");
    if (used_ != 0) out_.WriteBuffer(buffer_.get(), used_);
    used_ = 0;
  }

  // The summary of the file's lines as they were copied.
  const SettingsSummary& Summary() const { return scanner_.Summary(); }

 private:
  void EndLine() {
    in_header_ = false;
    line_open_ = false;
  }
  void ScanBytes(const char* from, const char* to) {
    scanner_.LineBytes(std::string_view(from, static_cast<size_t>(to - from)));
    scan_open_ = true;
  }
  void ScanLineEnd() {
    scanner_.LineEnd();
    scan_open_ = false;
  }
  void ScanLine(const char* from, const char* to) {
    if (from != to) scanner_.LineBytes(std::string_view(from, static_cast<size_t>(to - from)));
    ScanLineEnd();
  }
  // Text of a line; in line 1 the bytes that the held header stands for are
  // left out.
  void PutText(std::string_view text) {
    if (in_header_ && header_left_ != 0) {
      const size_t skip = static_cast<size_t>(std::min<uint64_t>(text.size(), header_left_));
      text.remove_prefix(skip);
      header_left_ -= skip;
    }
    Put(text);
  }
  void Put(std::string_view bytes) {
    if (used_ + bytes.size() > kReadChunk) {
      if (used_ != 0) out_.WriteBuffer(buffer_.get(), used_);
      used_ = 0;
      if (bytes.size() >= kReadChunk) {
        out_.WriteBuffer(bytes.data(), bytes.size());
        return;
      }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  base::FileStream& out_;
  uint64_t header_left_;   // bytes of the file's line 1 that the held header stands for
  bool in_header_ = true;  // still in the file's line 1
  bool line_open_ = false;  // bytes of a line have gone out since the last break
  bool after_cr_ = false;  // the last piece ended with a CR
  bool ended_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  SettingsScanner scanner_;
  bool scan_open_ = false;  // the scanner has bytes of a line that has not ended
};

bool IsTemporaryFile(RunState& run, const std::string& path) {
  return base::SameFile(path, run.TempFolder + std::string(kAttachFileName)) ||
         base::SameFile(path, run.TempFolder + std::string(kPlayerFileName));
}

}  // namespace

SettingsSummary ReadSettingsSummary(const std::string& path) {
  auto in = base::FileStream::OpenRead(path, base::Share::DenyWrite);
  SettingsSummary summary = Summarise(in, AnalysisDepth::Whole);
  in.Close();
  return summary;
}

SettingsSummary WriteAttachStream(const std::string& settings_path, const SettingsSummary& summary,
                                  const std::string& attach_path) {
  auto in = base::FileStream::OpenRead(settings_path, base::Share::DenyWrite);
  auto out = base::FileStream::Create(attach_path, base::Share::DenyAll);
  AttachWriter writer(out, summary);
  auto buffer = std::make_unique<char[]>(kReadChunk);
  while (size_t n = in.ReadSome(buffer.get(), kReadChunk))
    if (!writer.Feed(std::string_view(buffer.get(), n))) break;
  writer.Finish();
  out.Close();
  in.Close();
  return writer.Summary();
}

void RaiseOutOfMemory(const std::string& path) { throw base::EOutOfMemory(path); }

bool AnalyseSettingsFile(RunState& run, AnalysisDepth depth) {
  run.FeatureFlags = {};
  run.Settings = {};
  const std::string path = run.View().SettingsPathText();
  // Missing only when the system says so (a folder is no settings file
  // either); whatever else keeps it from telling is the system's reason.
  const base::PathState state = base::ProbePath(path);
  if (state.Kind == base::PathKind::Unknown) throw base::EFOpenError(path, state.Error);
  if (state.Kind != base::PathKind::File) {
    run.Failure = ExitCode::SettingsUnreadable;
    run.Boxes().Warning(std::string(kMissingFileWarning));
    run.CurrentStep = 0;
    return false;
  }
  // Telling whether it is one of the temporary files opens them, which is
  // done under the conversion lock like everything else done to them: on
  // Wine a file deleted while another program has it open goes again when
  // that program lets go, even after the next conversion made it anew.
  bool temporary = false;
  {
    const auto lock = run.System().AcquireLock(std::string(kConversionMutex));
    if (!lock) {
      run.Failure = ExitCode::LockTimeout;
      run.Boxes().Warning(std::string(kLockWarning));
      return false;
    }
    temporary = IsTemporaryFile(run, path);
  }
  if (temporary) {
    run.Failure = ExitCode::SettingsUnreadable;
    run.Boxes().Warning(std::string(kTemporarySettingsWarningBefore) + path +
                        std::string(kTemporarySettingsWarningAfter));
    return false;
  }
  bool too_large = false;
  NamingFileOnAllocationFailure(path, [&] {
    auto in = base::FileStream::OpenRead(path, base::Share::DenyWrite);
    // Refused before it is read: it could never become an executable.
    too_large = static_cast<uint64_t>(in.Size()) > kLargestExecutable;
    if (too_large) return;
    run.Settings = Summarise(in, depth);
    in.Close();
  });
  if (too_large) {
    run.Failure = ExitCode::SettingsUnreadable;
    run.Boxes().Warning(std::string(kTooLargeSettingsWarningBefore) + path +
                        std::string(kTooLargeSettingsWarningAfter));
    return false;
  }
  run.SettingsPath = path;
  run.SettingsFolder = FolderOf(path);
  run.FeatureFlags = run.Settings.FeatureFlags;
  return true;
}

bool ValidateSettingsFile(RunState& run, const std::string& path) {
  if (run.Settings.LineCount < kLeastLines) return false;
  if (!HasSignatureTail(run.Settings.Header)) return false;
  if (!base::FileExists(path)) return false;
  run.IsUacSettings = IsUacSettingsPath(path);
  return true;
}

void WriteAttachFile(RunState& run) {
  const ConversionOptions options = CurrentOptions(run.View());
  run.Settings.Header = RewriteHeader(run.Settings.Header, options);
  const SettingsSummary copied = NamingFileOnAllocationFailure(run.SettingsPath, [&] {
    return WriteAttachStream(run.SettingsPath, run.Settings, run.TempFolder + std::string(kAttachFileName));
  });
  run.Settings.LineCount = copied.LineCount;
  run.Settings.FeatureFlags = copied.FeatureFlags;
  run.FeatureFlags = copied.FeatureFlags;
}

}  // namespace converter
