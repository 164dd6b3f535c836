#pragma once
// The converter's reader and writer of macro settings files.
//
// A settings file is bytes (Shift-JIS text as the macro tool wrote it). It is
// never converted between character sets: every position below is a 1-based
// byte position and every comparison is an exact byte comparison. Paths, on
// the other hand, are UTF-8 like every other text inside the converter.
//
// The header line (line 1) keeps, at fixed byte positions:
//   1       exit-on-control-key mark ("C" as the macro tool writes it)
//   2-15    the signature tail "lickweaverﾃﾞｰﾀ"
//   57      visibility mark
//   70, 71  start-at-launch and exit-at-end marks
//   181     "1" when the macro shows a message during playback
// Every line of 22 bytes or more has a command field at bytes 16-21, where
// five keywords tell which companion files a generated player needs.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>
#include "converter/texts.h"

namespace converter {

class RunState;


// Which companion files the generated executable needs. All false before
// every analysis; an analysis only sets them.
struct FeatureFlags {
  bool NeedsNotepop = false;      // header byte 181 is "1"
  bool NeedsPwrnap = false;       // a command "ｽﾀﾝﾊﾞｲ" or "休　止"
  bool NeedsWebjump = false;      // a command "ＵＲＬ"
  bool UsesLinkage = false;       // a command field containing "連携"
  bool NeedsImageFinder = false;  // a command "画認識"

  bool operator==(const FeatureFlags&) const = default;
};

enum class Visibility { Hidden, TrayIcon };

// The four run options of the generated player, as the wizard's page 1
// holds them.
struct ConversionOptions {
  converter::Visibility Visibility = converter::Visibility::Hidden;  // header byte 57: ")" or "-"
  bool StartAtLaunch = true;                   // header byte 70: "1" or "0"
  bool ExitAtEnd = true;                       // header byte 71: "1" or "0"
  bool ExitOnControlKey = true;                // header byte 1:  "1" or "C"

  bool operator==(const ConversionOptions&) const = default;
};

// The name of the temporary copy with the rewritten header, in the
// temporary folder.
inline constexpr std::string_view kAttachFileName = "Attach.cwv";

// Bytes 2-15 of a header line: "lickweaverﾃﾞｰﾀ" (the katakana half-width).
inline constexpr std::string_view kSignatureTail = "lickweaver\xC3\xDE\xB0\xC0";


// --- Line rules --------------------------------------------------------------

// Cuts the bytes of a file into lines. CR LF, a lone CR and a lone LF each end
// a line (LF CR is two breaks); the breaks belong to no line. A NUL ends the
// text. Bytes after the last break form a last line; a break at the very end
// opens no further line. Lines of any length are carried whole.
std::vector<std::string> SplitLines(std::string_view bytes);

// Each line followed by CR LF, the last one included; nothing else.
std::string JoinLines(const std::vector<std::string>& lines);

// --- The header and the command fields ----------------------------------------

// True when bytes 2-15 of the header are the signature tail. Byte 1 is not
// looked at; a header shorter than 15 bytes never matches.
bool HasSignatureTail(std::string_view header);

// The header with its four option marks written at bytes 1, 57, 70 and 71.
// The header is cut into seven parts at those positions; a part beyond the
// end of the header is empty, so a header shorter than 71 bytes grows (a
// 60-byte header gives 62 bytes, a 15-byte one 18).
std::string RewriteHeader(std::string_view header, const ConversionOptions& options);

// The features that the lines call for: byte 181 of line 1, and the command
// field (bytes 16-21) of every line of at least 22 bytes, line 1 included.
FeatureFlags ScanFeatures(const std::vector<std::string>& lines);

// --- Reading in pieces -----------------------------------------------------------
// A settings file may be hundreds of megabytes and the converter is a 32-bit
// process: it never holds the file, nor all of its lines, in memory. It reads
// the file twice in pieces of kReadChunk bytes: once to check it (the
// summary below), once to write "Attach.cwv".

inline constexpr size_t kReadChunk = 61440;

// The largest executable the converter writes: the player stub and the
// settings together stay below 2 GB, so that every offset in the file fits a
// signed 32-bit number, which is what a 32-bit player that reads its own
// appended settings can rely on, and far from the 4 GB beyond which Windows
// loads no executable at all. A larger settings file is refused before it is
// read.
inline constexpr uint64_t kLargestExecutable = 0x7FFFFFFF;

// Cuts bytes that arrive in pieces into lines, by the rules of SplitLines:
// the sink sees the bytes of each line, in one or more pieces, and then its
// end. Feeding a text in any cut gives the same lines as SplitLines.
class LineSplitter {
 public:
  class Sink {
   public:
    // Bytes of the current line (never a break, never a NUL).
    virtual void LineBytes(std::string_view piece) = 0;
    // The current line is complete.
    virtual void LineEnd() = 0;

   protected:
    ~Sink() = default;
  };

  explicit LineSplitter(Sink& sink) : sink_(sink) {}
  // False once a NUL has ended the text: the rest is ignored.
  bool Feed(std::string_view bytes);
  // The text is over: ends a last line that had no break.
  void Finish();

 private:
  Sink& sink_;
  bool after_cr_ = false;     // the last byte was a CR, so an LF now is no break of its own
  bool line_open_ = false;    // bytes of a line have come since the last break
  bool ended_ = false;        // a NUL was seen
};

// What the converter keeps of a settings file between checking it and
// writing "Attach.cwv": line 1 (or its first kKeptHeaderBytes bytes), the
// number of lines and the features. Its size does not depend on the file's.
struct SettingsSummary {
  // Line 1 as the converter holds it: read from the file, rewritten by every
  // WriteAttachFile. When the file's line 1 is longer than kKeptHeaderBytes
  // only its start is held; the rest is copied from the file.
  std::string Header;
  // How many bytes of the file's line 1 Header stands for.
  uint64_t HeaderFileBytes = 0;
  uint64_t LineCount = 0;
  converter::FeatureFlags FeatureFlags;

  bool Empty() const { return LineCount == 0; }
  bool operator==(const SettingsSummary&) const = default;
};

// More than the header's marks (up to byte 71) and the message mark (181).
inline constexpr size_t kKeptHeaderBytes = 4096;

// The summary of a text, read in pieces; the same as of its lines (SplitLines).
class SettingsScanner final : public LineSplitter::Sink {
 public:
  void LineBytes(std::string_view piece) override;
  void LineEnd() override;
  const SettingsSummary& Summary() const { return summary_; }

 private:
  SettingsSummary summary_;
  uint64_t line_length_ = 0;
  char field_[22] = {};  // the first 22 bytes of the current line
};

// The summary of lines held in memory (tests, the fuzz target).
SettingsSummary SummariseLines(const std::vector<std::string>& lines);

// --- Paths (UTF-8) ------------------------------------------------------------
// "\", "/" and ":" all end a folder name. UTF-8 has no double-byte
// characters whose second byte could be mistaken for a separator.

bool IsPathSeparator(char c);
// The path up to and including its last separator; empty when it has none.
std::string FolderOf(std::string_view path);
// What follows the last separator.
std::string FileNameOf(std::string_view path);
// From the last dot after the last separator to the end, dot included;
// empty when there is no such dot.
std::string ExtensionOf(std::string_view path);
// True when the path's extension, in ASCII lower case, is ".cwvu".
bool IsUacSettingsPath(std::string_view path);
// The executable name proposed for a settings path: its file name with the
// extension replaced by ".exe", or ".exe" appended when it has none.
std::string ProposedExecutableName(std::string_view settings_path);

// --- File access ---------------------------------------------------------------

// Reads the file in pieces and sums it up; writing by others is denied while
// it is read. Raises base::EFOpenError naming the path when it cannot be
// opened, base::EInOutError when a read is refused.
SettingsSummary ReadSettingsSummary(const std::string& path);

// Writes "Attach.cwv" at attach_path from the settings file at
// settings_path: the header as the summary holds it, then the rest of the
// file's lines, each followed by CR LF (JoinLines), read and written in
// pieces. Returns the summary of the file's bytes as they were copied (its
// header is the file's, not the summary's). Opens the settings file first (base::EFOpenError naming it), then
// creates the output, emptied, with no sharing (base::EFCreateError naming
// it); short writes raise base::EWriteError.
SettingsSummary WriteAttachStream(const std::string& settings_path, const SettingsSummary& summary,
                                  const std::string& attach_path);

// Runs work; a failed allocation inside it is raised as base::EOutOfMemory
// naming the file that was being worked on, never as std::bad_alloc.
template <typename Work>
decltype(auto) NamingFileOnAllocationFailure(const std::string& path, Work&& work);

// --- The operations of a conversion run ----------------------------------------

// How much of a settings file the analysis reads: all of it (the wizard,
// which shows the features before the conversion), or only its start, as
// much as tells a settings file from another (the unattended run, whose
// conversion reads the whole file once, as it copies it, and takes the
// features from that pass).
enum class AnalysisDepth { Whole, Start };

// Reads the file named by the wizard's settings path in pieces into the
// Settings summary, sets SettingsPath, SettingsFolder and the FeatureFlags
// (of the part read).
// When the system says that the path names nothing (or it names a folder),
// shows the missing-file warning, sets CurrentStep to 0 and returns false. Refuses, with a warning and false, a
// file that is one of the converter's temporary files ("Attach.cwv",
// "Player.dat": writing them would overwrite the file being converted) and
// a file larger than kLargestExecutable; Failure says why then. The
// comparison with the temporary files is made under the conversion lock; a
// lock that cannot be had is refused with kLockWarning. Raises
// base::EFOpenError with the system's reason when the file exists but cannot
// be opened, or when the system cannot tell whether it exists (a name it
// rejects, a device that is not ready); the flags are cleared and the
// summary is empty by then.
bool AnalyseSettingsFile(RunState& run, AnalysisDepth depth = AnalysisDepth::Whole);

// True when the summary is of a settings file (6 lines or more, the
// signature tail) and path still names a file; sets IsUacSettings then, and
// only then. Shows nothing and never raises.
bool ValidateSettingsFile(RunState& run, const std::string& path);

// Rewrites the header of the summary with the options that the wizard holds
// and writes TempFolder + "Attach.cwv" from it and the settings file
// (WriteAttachStream); the line count and the FeatureFlags are then those
// of the file as it was copied. Raises base::EFOpenError,
// base::EFCreateError or base::EWriteError; the header is replaced by then.
void WriteAttachFile(RunState& run);

// --- Implementation of the template above -----------------------------------------

[[noreturn]] void RaiseOutOfMemory(const std::string& path);

template <typename Work>
decltype(auto) NamingFileOnAllocationFailure(const std::string& path, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory(path);
  }
}

}  // namespace converter
