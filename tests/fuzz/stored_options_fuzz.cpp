// The converter's stored options as it reads them back at start: the window
// position and the five option controls, each a string value that anyone
// may have changed (LoadOptions).
//
// Input: the seven values separated by NUL, in the order Left, Top, rad1,
// rad2, Douji, EndClose, HotClose; a value past the last separator is
// missing, and a value of exactly "\x01" is missing too.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/conversion_run.h"
#include "fuzz_support.h"

using namespace converter;

namespace {

class View : public WizardView {
 public:
  WindowRect bounds{0, 0, 479, 308};
  std::map<OptionControl, bool> states;
  void ShowPage(int) override {}
  void SetTitle(const std::string&) override {}
  void SetBackEnabled(bool) override {}
  void SetNextEnabled(bool) override {}
  void SetProgress(int) override {}
  std::string SettingsPathText() const override { return {}; }
  void SetSettingsPathText(const std::string&) override {}
  std::string ExecutableNameText() const override { return {}; }
  void SetExecutableNameText(const std::string&) override {}
  void SetOutputPathText(const std::string&) override {}
  bool OptionState(OptionControl c) const override { return states.at(c); }
  void SetOptionState(OptionControl c, bool on) override { states[c] = on; }
  void ApplyVisibilityRule() override {}
  WindowRect WindowBounds() const override { return bounds; }
  void SetWindowBounds(const WindowRect& r) override { bounds = r; }
  void SetWindowCaption(const std::string&) override {}
};

class Boxes : public MessageBoxes {
 public:
  void Warning(const std::string&) override { FUZZ_CHECK(false); }
  void Information(const std::string&) override { FUZZ_CHECK(false); }
  bool Confirm(const std::string&) override {
    FUZZ_CHECK(false);
    return false;
  }
  void ShowError(const std::string&) override { FUZZ_CHECK(false); }
};

class Store : public OptionStore {
 public:
  std::map<std::string, std::string> values;
  void Open() override {}
  std::optional<std::string> Read(const std::string& name) override {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void Write(const std::string& name, const std::string& value) override { values[name] = value; }
};

class System : public SystemServices {
 public:
  std::string ProgramFolder() override { return "/nowhere/"; }
  std::string TempFolder() override { return "/nowhere/"; }
  ScreenSize PrimaryScreenSize() override { return {1920, 1080}; }
  void Pause(int) override {}
  std::string StubKeyPhrase() override { return "Tandem Quills"; }
  bool CopyFileNoOverwrite(const std::string&, const std::string&) override { return false; }
  void ShowHelpContents(const std::string&) override {}
  void CloseAllHelp(const std::string&) override {}
  void OpenFolder(const std::string&) override {}
  void SetApplicationTitle(const std::string&) override {}
  void EndProgram(int) override { FUZZ_CHECK(false); }
  bool WriteToCaller(const std::string&) override { return false; }
  bool WriteToCallerOutput(const std::string&) override { return false; }
  // Loading and saving options converts nothing, so it never takes the lock.
  std::unique_ptr<ProcessLock> AcquireLock(const std::string&) override {
    FUZZ_CHECK(false);
    return nullptr;
  }
};

// A stored text as the contract reads it: an optional "+" or "-", then
// decimal digits, the whole in the 32-bit range; anything else is no number.
std::optional<int> Expected(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(v);
}

constexpr const char* kNames[] = {"Left", "Top", "rad1", "rad2", "Douji", "EndClose", "HotClose"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  Store store;
  std::optional<std::string> values[7];
  for (size_t i = 0; i < 7 && !rest.empty(); ++i) {
    const size_t at = rest.find('\0');
    const std::string_view value = rest.substr(0, at);
    if (value != "\x01") {
      values[i] = std::string(value);
      store.values[kNames[i]] = *values[i];
    }
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
  }

  View view;
  Boxes boxes;
  System system;
  stubcipher::TBlowfish blowfish;
  ConversionRun run(view, boxes, store, system, blowfish);
  run.LoadOptions();

  auto expected = [&](size_t i, int fallback) {
    const auto v = values[i] ? Expected(*values[i]) : std::nullopt;
    return v.value_or(fallback);
  };
  FUZZ_CHECK(view.bounds.Left == expected(0, 1920 / 2 - 479 / 2));
  FUZZ_CHECK(view.bounds.Top == expected(1, 1080 / 2 - 308 / 2));
  FUZZ_CHECK(view.bounds.Width == 479 && view.bounds.Height == 308);
  const OptionControl controls[] = {OptionControl::Rad1, OptionControl::Rad2, OptionControl::Douji,
                                    OptionControl::EndClose, OptionControl::HotClose};
  const bool fallbacks[] = {true, false, true, true, true};
  for (size_t i = 0; i < 5; ++i) FUZZ_CHECK(view.states.at(controls[i]) == (expected(i + 2, fallbacks[i]) != 0));

  // Saved and loaded again, the state stays as it is.
  run.SaveOptions();
  View again;
  ConversionRun rerun(again, boxes, store, system, blowfish);
  rerun.LoadOptions();
  FUZZ_CHECK(again.bounds == view.bounds);
  FUZZ_CHECK(again.states == view.states);
  return 0;
}
