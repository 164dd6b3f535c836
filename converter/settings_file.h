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

#include <string>
#include <string_view>
#include <vector>

namespace converter {

class ConversionRun;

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

// Reads the file into lines; writing by others is denied while it is read.
// Raises base::EFOpenError naming the path when it cannot be opened.
std::vector<std::string> ReadSettingsLines(const std::string& path);

// Writes the lines (JoinLines) to path, created or emptied, with no sharing.
// Raises base::EFCreateError naming the path, or base::EWriteError.
void WriteSettingsLines(const std::string& path, const std::vector<std::string>& lines);

// --- The operations of a conversion run ----------------------------------------

// Loads the file named by the wizard's settings path into SettingsLines,
// sets SettingsPath, SettingsFolder and the FeatureFlags. When the path names no file,
// shows the missing-file warning, sets CurrentStep to 0 and returns false.
// Raises base::EFOpenError when the file exists but cannot be opened; the
// flags are cleared and SettingsLines is empty by then.
bool AnalyseSettingsFile(ConversionRun& run);

// True when SettingsLines form a settings file (6 lines or more, the
// signature tail) and path still names a file; sets IsUacSettings then, and
// only then. Shows nothing and never raises.
bool ValidateSettingsFile(ConversionRun& run, const std::string& path);

// Rewrites line 1 of SettingsLines with the options that the wizard holds
// and writes all lines to TempFolder + "Attach.cwv". Raises
// base::EFCreateError or base::EWriteError; line 1 is replaced by then.
void WriteAttachFile(ConversionRun& run);

}  // namespace converter
