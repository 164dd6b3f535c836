#pragma once
// How the match viewer's command line, dropped files and T box fill its
// fields, and the command it copies for a macro.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imagefinder::viewer {

// "<Pixseek> "<template>" "<image>" <method> <T>": Pixseek's full path and
// the images' paths in double quotes as a player passes them (a trailing
// backslash doubled, so that it does not escape the closing quote), the
// numbers in decimal. An empty PixseekPath gives the bare "Pixseek.exe".
std::string PixseekCommand(const std::string& PixseekPath, const std::string& TemplatePath,
                           const std::string& ImagePath, int32_t MethodNo, int32_t ThresholdOffset);

// The threshold offset T typed in the box: an optional sign ("+" or "-") and
// decimal digits, spaces and tabs around them allowed, within T's range
// (kMinThreshold to kMaxThreshold, Pixseek's 32-bit range); nothing for any
// other text (empty, letters, a fraction, out of range).
constexpr int32_t kMinThreshold = INT32_MIN;
constexpr int32_t kMaxThreshold = INT32_MAX;
std::optional<int32_t> ParseThresholdText(const std::string& text);

// The command line after the program's name: [template] [search image]
// [method] [T], each optional from the end; the numbers converted as Pixseek
// converts them. Arguments beyond the fourth are ignored.
struct ViewerArguments {
  std::optional<std::string> TemplatePath;
  std::optional<std::string> ImagePath;
  std::optional<int32_t> MethodNo;
  std::optional<int32_t> ThresholdOffset;
};
ViewerArguments ParseArguments(const std::vector<std::string>& args);

// Where dropped files go: each fills the next empty field, the template's
// first. With both fields filled, one file replaces the search image, and
// two or more replace the template and the search image in that order.
// Files beyond the fields are ignored.
struct DropTargets {
  std::optional<std::string> TemplatePath;
  std::optional<std::string> ImagePath;
};
DropTargets PlaceDroppedFiles(bool template_empty, bool image_empty, const std::vector<std::string>& files);

// The folder of a path, up to and without its last "\", "/" or ":" (the
// drive's colon is kept); empty when it names no folder.
std::string FolderOf(const std::string& path);

}  // namespace imagefinder::viewer
