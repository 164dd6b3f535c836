#pragma once
// In-memory stand-ins for the converter's outside world: a window that
// records what it is told, a scripted message-box answerer that records
// every box, a map for the option storage and a system with fixed facts.
// A Converter bundles them with a ConversionRun.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/utf.h"
#include "converter/conversion_run.h"
#include "stubcipher/Blowfish.h"

namespace fakes {

using converter::OptionControl;
using converter::WindowRect;

// Records every presenting call as a line such as "page 1", "title …",
// "back on", "next off", "progress 33"; reads and writes of the fields act
// on plain members, with the window's radio-button rule.
class RecordingView : public converter::WizardView {
 public:
  std::vector<std::string> log;
  std::string settings_path;
  std::string executable_name;
  std::string output_path;
  std::string caption;
  int page = 0;
  bool back_enabled = false;
  bool next_enabled = false;
  bool check_boxes_enabled = false;
  int progress = 0;
  std::map<OptionControl, bool> states{{OptionControl::Rad1, true},
                                       {OptionControl::Rad2, false},
                                       {OptionControl::Douji, true},
                                       {OptionControl::EndClose, true},
                                       {OptionControl::HotClose, true}};
  WindowRect bounds{0, 0, 479, 308};

  void ShowPage(int p) override {
    page = p;
    log.push_back("page " + std::to_string(p));
  }
  void SetTitle(const std::string& text) override { log.push_back("title " + text); }
  void SetBackEnabled(bool on) override {
    back_enabled = on;
    log.push_back(on ? "back on" : "back off");
  }
  void SetNextEnabled(bool on) override {
    next_enabled = on;
    log.push_back(on ? "next on" : "next off");
  }
  void SetProgress(int position) override {
    progress = position;
    log.push_back("progress " + std::to_string(position));
  }
  std::string SettingsPathText() const override { return settings_path; }
  void SetSettingsPathText(const std::string& text) override {
    settings_path = text;
    next_enabled = !text.empty();
  }
  std::string ExecutableNameText() const override { return executable_name; }
  void SetExecutableNameText(const std::string& text) override { executable_name = text; }
  void SetOutputPathText(const std::string& text) override {
    output_path = text;
    log.push_back("output " + text);
  }
  bool OptionState(OptionControl c) const override { return states.at(c); }
  void SetOptionState(OptionControl c, bool on) override {
    states[c] = on;
    if (on && c == OptionControl::Rad1) states[OptionControl::Rad2] = false;
    if (on && c == OptionControl::Rad2) states[OptionControl::Rad1] = false;
  }
  void ApplyVisibilityRule() override {
    if (states[OptionControl::Rad1]) {
      states[OptionControl::Douji] = states[OptionControl::EndClose] = states[OptionControl::HotClose] = true;
      check_boxes_enabled = false;
    } else {
      check_boxes_enabled = true;
    }
  }
  WindowRect WindowBounds() const override { return bounds; }
  void SetWindowBounds(const WindowRect& r) override { bounds = r; }
  void SetWindowCaption(const std::string& text) override { caption = text; }

  // The log since the last call.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
};

// Answers confirmations from a script (true for Yes) and records every box
// as "kind: text". A confirmation beyond the script fails the test, and so
// does a box shown while the flag that lock_held points to is set: a user
// reading a box must never keep other converters waiting.
class ScriptedBoxes : public converter::MessageBoxes {
 public:
  std::deque<bool> answers;
  std::vector<std::string> shown;
  const bool* lock_held = nullptr;

  void Warning(const std::string& text) override { Record("warning: " + text); }
  void Information(const std::string& text) override { Record("information: " + text); }
  bool Confirm(const std::string& text) override {
    Record("confirm: " + text);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected confirmation: " << text;
      return false;
    }
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowError(const std::string& text) override { Record("error: " + text); }

 private:
  void Record(const std::string& box) {
    if (lock_held && *lock_held) ADD_FAILURE() << "a box while the conversion lock is held: " << box;
    shown.push_back(box);
  }
};

class MapOptionStore : public converter::OptionStore {
 public:
  std::map<std::string, std::string> values;
  bool opened = false;
  bool fail_writes = false;
  std::vector<std::string> writes;  // names, in order

  void Open() override { opened = true; }
  std::optional<std::string> Read(const std::string& name) override {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void Write(const std::string& name, const std::string& value) override {
    if (fail_writes) throw base::Exception("cannot write " + name);
    writes.push_back(name);
    values[name] = value;
  }
};

// Fixed facts; records the actions. Copies are made for real (never over an
// existing file) so that tests can look at the files.
class FakeSystem : public converter::SystemServices {
 public:
  std::string program_folder;
  std::string temp_folder;
  converter::ScreenSize screen{1280, 1024};
  std::string key_phrase = "Tandem Quills";
  std::vector<int> pauses;
  std::vector<std::string> copies;  // "from -> to", in order
  std::vector<std::string> help_closed;
  std::string application_title;
  std::optional<int> exit_code;

  std::string ProgramFolder() override { return program_folder; }
  std::string TempFolder() override { return temp_folder; }
  converter::ScreenSize PrimaryScreenSize() override { return screen; }
  void Pause(int ms) override { pauses.push_back(ms); }
  std::string StubKeyPhrase() override { return key_phrase; }
  bool CopyFileNoOverwrite(const std::string& from, const std::string& to) override {
    copies.push_back(from + " -> " + to);
    std::error_code ec;
    return std::filesystem::copy_file(base::PathFromUtf8(from), base::PathFromUtf8(to),
                                      std::filesystem::copy_options::none, ec);
  }
  void ShowHelpContents(const std::string&) override {}
  void CloseAllHelp(const std::string& help_file) override { help_closed.push_back(help_file); }
  void OpenFolder(const std::string&) override {}
  void SetApplicationTitle(const std::string& title) override { application_title = title; }
  void EndProgram(int code) override { exit_code = code; }
  // The messages for the console program that started the converter.
  std::string starter;
  void TellStarter(const std::string& message) override { starter += message; }
  // What was written to the caller, one entry per call; with no_caller the
  // program has nobody to write to.
  std::vector<std::string> caller;
  bool no_caller = false;
  bool WriteToCaller(const std::string& line) override {
    if (no_caller) return false;
    caller.push_back(line);
    return true;
  }
  // What was written to the caller's standard output ("out: " and the
  // text, in caller beside the rest so that the order shows).
  bool WriteToCallerOutput(const std::string& text) override {
    if (no_caller) return false;
    caller.push_back("out: " + text);
    return true;
  }

  // The lock: "lock" and "unlock" go into events (when set) where they
  // happen; refuse_lock makes it unobtainable.
  std::vector<std::string>* events = nullptr;
  std::vector<std::string> lock_names;  // asked for, in order
  bool refuse_lock = false;
  bool lock_held = false;
  std::function<void()> on_unlock;  // run each time the lock is released

  std::unique_ptr<converter::ProcessLock> AcquireLock(const std::string& name) override {
    lock_names.push_back(name);
    if (refuse_lock) return nullptr;
    EXPECT_FALSE(lock_held) << "the lock is taken twice";
    lock_held = true;
    if (events) events->push_back("lock");
    return std::make_unique<Lock>(*this);
  }

 private:
  class Lock : public converter::ProcessLock {
   public:
    explicit Lock(FakeSystem& system) : system_(system) {}
    ~Lock() override {
      system_.lock_held = false;
      if (system_.events) system_.events->push_back("unlock");
      if (system_.on_unlock) system_.on_unlock();
    }

   private:
    FakeSystem& system_;
  };
};

// A conversion run with all its fakes.
struct Converter {
  RecordingView view;
  ScriptedBoxes boxes;
  MapOptionStore options;
  FakeSystem system;
  stubcipher::TBlowfish blowfish;
  converter::ConversionRun run{view, boxes, options, system, blowfish};

  Converter(const std::string& program_folder, const std::string& temp_folder) {
    system.program_folder = program_folder;
    system.temp_folder = temp_folder;
    run.ProgramFolder = program_folder;
    run.HelpFile = program_folder + "CWVPACK.chm";
    run.TempFolder = temp_folder;
    system.events = &view.log;
    boxes.lock_held = &system.lock_held;
  }
};

}  // namespace fakes
