#include "converter/assembly.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "base/exception.h"
#include "base/file_identity.h"
#include "base/file_replace.h"
#include "base/file_stream.h"
#include "base/system_error.h"
#include "base/utf.h"
#include "converter/run_state.h"
#include "converter/pe_image.h"
#include "stubcipher/KeyPhrase.h"

namespace converter {
namespace {

// A companion offer: the box's text, the executable name going between its
// two parts, and the files copied on Yes, in order.
struct CompanionOffer {
  // A pointer to member, so that one Offer function can test a different flag for each entry.
  bool FeatureFlags::*flag;
  std::string_view before_name;
  std::string_view after_name;
  std::span<const std::string_view> files;
};

constexpr std::string_view kNotepopFiles[] = {"Notepop.exe"};
constexpr std::string_view kPwrnapFiles[] = {"Pwrnap.exe"};
constexpr std::string_view kWebjumpFiles[] = {"Webjump.exe"};

constexpr CompanionOffer kNotepopOffer{
    &FeatureFlags::NeedsNotepop,
    "この設定ファイルは『再生中にメッセージを表示する』機能が使われているため\r\n"
    "作成したexeと同じ場所にNotepop.exeを置く必要があります。\r\n\r\n",
    "と同時にNotepop.exeも作成しますか？", kNotepopFiles};
constexpr CompanionOffer kPwrnapOffer{
    &FeatureFlags::NeedsPwrnap,
    "この設定ファイルは『スタンバイ』または『休止』機能が使われているため\r\n"
    "作成したexeと同じ場所にPwrnap.exeを置く必要があります。\r\n\r\n",
    "と同時にPwrnap.exeも作成しますか？", kPwrnapFiles};
constexpr CompanionOffer kWebjumpOffer{
    &FeatureFlags::NeedsWebjump,
    "この設定ファイルは『ＵＲＬ』機能が使われているため\r\n"
    "作成したexeと同じ場所にWebjump.exeを置く必要があります。\r\n\r\n",
    "と同時にWebjump.exeも作成しますか？", kWebjumpFiles};
constexpr std::string_view kLinkageNotice =
    "この設定ファイルは『連携』機能が使われていますが、\r\n"
    "連携先の設定ファイルをexeに含めることはできません。\r\n\r\n"
    "指定した設定ファイルのみexe化しました";
constexpr CompanionOffer kImageFinderOffer{
    &FeatureFlags::NeedsImageFinder,
    "この設定ファイルは『画像認識』機能が使われているため\r\n"
    "作成したexeと同じ場所に必要ファイル(計1個)を置く\r\n必要があります。\r\n\r\n",
    "と同じ場所に必要ファイルも出力しますか？", kImageFinderFiles};

// What the offers answered with Yes did.
struct Copies {
  // Set by a Yes even if no copy succeeds, so that the failure is reported too.
  bool asked = false;
  std::string copied;      // file names, each followed by CR LF
  std::string not_copied;
};

// An unset flag or a No leaves `copies` untouched. Files go to the output folder, or to the
// settings folder when none is set. Names are appended directly to the folders, so each folder
// text must end with a separator.
void Offer(RunState& run, const CompanionOffer& offer, const std::string& name, Copies& copies) {
  if (!(run.FeatureFlags.*offer.flag)) return;
  const std::string text = std::string(offer.before_name) + name + std::string(offer.after_name);
  if (!run.Boxes().Confirm(text)) return;
  copies.asked = true;
  for (std::string_view file : offer.files) {
    // Whatever the outcome, the next file is still tried.
    const bool made = run.System().CopyFileNoOverwrite(
        run.ProgramFolder + std::string(file), run.OutputFolder.value_or(run.SettingsFolder) + std::string(file));
    (made ? copies.copied : copies.not_copied) += std::string(file) + "\r\n";
  }
}

// Errors are dropped because a destructor calls this, possibly while another exception is under
// way.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(base::PathFromUtf8(path), ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(base::PathFromUtf8(path), ec);
}

// A size that cannot be read counts as 0.
uint64_t SizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(base::PathFromUtf8(path), ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

// Appends the whole file at path to out, chunk by chunk.
void AppendFile(base::FileStream& out, const std::string& path, char* buffer) {
  auto in = base::FileStream::OpenRead(path, base::Share::DenyAll);
  // The size is taken once; a file that turns out shorter makes ReadBuffer raise instead of
  // leaving a silent gap.
  int64_t left = in.Size();
  while (left > 0) {
    // The last round takes just the remainder: a file of two and a half chunks needs three rounds.
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kCopyChunk));
    in.ReadBuffer(buffer, n);
    out.WriteBuffer(buffer, n);
    left -= static_cast<int64_t>(n);
  }
  in.Close();
}

// Removes the temporary file unless it has been put in place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) RemoveQuietly(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  // The empty path tells the destructor to leave the file alone.
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// Burns the cipher's key when the deciphering is over, however it ends.
class BurnAtExit {
 public:
  // Holds only a reference, so the cipher must outlive this object.
  explicit BurnAtExit(stubcipher::TBlowfish& cipher) : cipher_(cipher) {}
  ~BurnAtExit() { cipher_.Burn(); }
  BurnAtExit(const BurnAtExit&) = delete;
  BurnAtExit& operator=(const BurnAtExit&) = delete;

 private:
  stubcipher::TBlowfish& cipher_;
};

}  // namespace

WriteFailure WhyWriteFailed(const std::string& path, int code) {
  // A folder without room says why, whatever code the runtime gave the
  // short write (its own, or none).
  const auto space = base::AvailableSpace(FolderOf(path));
  if (space && *space < kCopyChunk) return {base::ErrorKind::DiskFull, std::string(kDiskFullReason)};
  if (code != 0) return {base::KindOfError(code), base::SystemErrorText(code)};
  return {};
}

std::optional<int> WriteErrorCode(const std::exception& error) {
  if (auto* e = dynamic_cast<const base::EWriteError*>(&error)) return e->ErrorCode();
  if (auto* e = dynamic_cast<const base::EInOutError*>(&error)) return e->ErrorCode();
  return std::nullopt;
}

void AddTemporaryWriteAdvice(base::Exception& error, const std::string& path, int code) {
  const WriteFailure why = WhyWriteFailed(path, code);
  error.AddLine(std::string(kTemporaryUnwritableBefore) + path + std::string(kTemporaryUnwritableAfter) + why.Reason +
                std::string(why.Kind == base::ErrorKind::DiskFull ? kTemporaryDiskFullAdvice
                                                                  : kTemporaryUnwritableAdvice));
}

std::string PlayerStubPath(RunState& run) {
  return run.ProgramFolder + (run.IsUacSettings ? run.StubFileCwvu : run.StubFileCwv);
}

std::string PartialPath(const std::string& target) { return target + ".part"; }

std::string ExecutablePath(RunState& run) {
  return run.OutputFolder.value_or(run.SettingsFolder) + run.View().ExecutableNameText();
}

bool DecryptPlayerStub(RunState& run) {
  stubcipher::TBlowfish& cipher = run.Blowfish1();
  const std::string phrase = run.System().StubKeyPhrase();
  try {
    cipher.SetKey(phrase);
  } catch (stubcipher::EKeyError& e) {
    // Where the phrase comes from, and what it is wrong with it (never the
    // phrase itself: it is a secret).
    e.AddLine(std::string(kKeyPhraseBefore) + run.ProgramFolder + std::string(stubcipher::kSettingsFileName) +
              std::string(phrase.empty() ? kKeyPhraseEmptyAfter : kKeyPhraseTooLongAfter) +
              std::string(kKeyPhraseAdvice));
    throw;
  }
  BurnAtExit burn(cipher);
  const std::string stub = PlayerStubPath(run);
  if (!base::FileExists(stub)) return false;
  const std::string player = run.TempFolder + std::string(kPlayerFileName);
  try {
    cipher.DecryptFile(stub, player);
  } catch (base::Exception& e) {
    const std::string first = e.FirstLine();
    if (first == "Blowfish: Input file not found") {
      // The stub is there (asked above): the system says why it cannot be
      // opened, asked once more.
      int code = 0;
      if (!base::FileStream::TryOpenRead(stub, base::Share::DenyWrite)) code = base::LastSystemError();
      const bool in_use = code != 0 && base::KindOfError(code) == base::ErrorKind::InUse;
      e.AddLine(std::string(kStubUnreadableBefore) + stub + std::string(kStubUnreadableAfter) +
                (code != 0 ? base::SystemErrorText(code) : std::string()) +
                std::string(in_use ? kStubInUseAdvice : kStubUnreadableAdvice));
    } else if (first == "Blowfish: Could not open output file" || first == "Blowfish: Error writing output file") {
      AddTemporaryWriteAdvice(e, player, 0);
    } else if (const auto code = WriteErrorCode(e)) {
      AddTemporaryWriteAdvice(e, player, *code);
    }
    throw;
  }
  return true;
}

bool IsConverterFile(RunState& run, const std::string& path) {
  std::vector<std::string> names(kConverterFiles.begin(), kConverterFiles.end());
  names.push_back(run.StubFileCwv);
  names.push_back(run.StubFileCwvu);
  const auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  const std::string folder = FolderOf(path);
  const bool in_program_folder = base::SameFile(folder.empty() ? "." : folder, run.ProgramFolder);
  for (const std::string& name : names) {
    if (in_program_folder && lower(FileNameOf(path)) == lower(name)) return true;
    if (base::SameFile(path, run.ProgramFolder + name)) return true;
  }
  return false;
}

AssemblyResult AssembleExecutable(RunState& run) {
  const std::string target = ExecutablePath(run);
  if (base::SameFile(target, run.SettingsPath)) return AssemblyResult::OutputIsSettings;
  if (IsConverterFile(run, target)) return AssemblyResult::OutputIsOwnFile;

  // A stub that no key deciphers is refused before the key is asked for.
  const std::string stub = PlayerStubPath(run);
  if (base::FileExists(stub)) {
    std::error_code ec;
    const auto stub_size = std::filesystem::file_size(base::PathFromUtf8(stub), ec);
    if (!ec && stub_size == 0) return AssemblyResult::StubEmpty;
    if (!ec && stub_size % 8 != 0) return AssemblyResult::StubTruncated;
  }
  if (!DecryptPlayerStub(run)) return AssemblyResult::MissingFiles;
  const std::string player = run.TempFolder + std::string(kPlayerFileName);
  const std::string attach = run.TempFolder + std::string(kAttachFileName);
  if (!base::FileExists(attach)) return AssemblyResult::MissingFiles;
  if (base::SameFile(target, player) || base::SameFile(target, attach)) return AssemblyResult::OutputIsTemporary;
  if (!IsCompletePeImageFile(player)) return AssemblyResult::StubNotExecutable;
  if (!PeChecksumHoldsFile(player)) return AssemblyResult::StubDamaged;
  if (SizeOf(player) + SizeOf(attach) > kLargestExecutable) return AssemblyResult::TooLarge;
  if (base::IsReadOnlyFile(target)) return AssemblyResult::OutputReadOnly;

  // A name that leaves only a folder can never become the executable; no
  // call is made, so the reason is said here.
  if (target.empty() || IsPathSeparator(target.back()))
    throw base::EFCreateError(target, std::string(kNoFileNameReason));
  if (IsFolder(target)) throw base::EFCreateError(target, std::string(kFolderOfTheNameReason));

  if (IsFolder(PartialPath(target))) {
    base::EFCreateError error(PartialPath(target), std::string(kFolderOfTheNameReason));
    error.AddLine(std::string(kPartialFolderAdvice));
    throw error;
  }
  TemporaryFile temporary(PartialPath(target));
  try {
    auto out = base::FileStream::TryCreate(temporary.Path(), base::Share::DenyAll);
    if (!out) throw base::EFCreateError(target, base::LastSystemError());
    auto buffer = std::make_unique<char[]>(kCopyChunk);
    AppendFile(*out, player, buffer.get());
    run.View().SetProgress(66);
    AppendFile(*out, attach, buffer.get());
    run.View().SetProgress(100);
    out->Close();
  } catch (base::Exception& e) {
    // A write that fell short (a full disk): which file, why, what to do.
    if (const auto code = WriteErrorCode(e)) {
      const WriteFailure why = WhyWriteFailed(temporary.Path(), *code);
      e.AddLine(std::string(kOutputUnwritableBefore) + target + std::string(kOutputUnwritableAfter) + why.Reason +
                (why.Kind == base::ErrorKind::DiskFull ? std::string(kOutputDiskFullAdvice) : std::string()));
    }
    throw;
  }
  // A scanner that still holds the new file or the old executable is waited
  // out. A file held for good is in use, whatever the move's own error says
  // (denied access, where a program holds it without letting it be
  // replaced): a second opening tells.
  if (int error = base::MoveReplacing(temporary.Path(), target); error != 0) {
    if (base::FileExists(target) && !base::FileStream::TryOpenRead(target, base::Share::DenyAll)) {
      const int held = base::LastSystemError();
      if (base::KindOfError(held) == base::ErrorKind::InUse) error = held;
    }
    base::EFCreateError failure(target, error);
    if (base::KindOfError(error) == base::ErrorKind::InUse) failure.AddLine(std::string(kOutputInUseAdvice));
    throw failure;
  }
  temporary.Release();
  run.WrittenSize = SizeOf(target);
  return AssemblyResult::Written;
}

void OfferCompanionFiles(RunState& run) {
  const std::string name = run.View().ExecutableNameText();
  Copies copies;
  Offer(run, kNotepopOffer, name, copies);
  Offer(run, kPwrnapOffer, name, copies);
  Offer(run, kWebjumpOffer, name, copies);
  // Linked settings cannot be supplied as a file, so this is a plain notice and does not count as
  // an answer.
  if (run.FeatureFlags.UsesLinkage) run.Boxes().Information(std::string(kLinkageNotice));
  Offer(run, kImageFinderOffer, name, copies);
  if (!copies.asked) return;
  // With Notepop.exe copied and Webjump.exe not, the first line holds the executable's name and
  // the copied text, then come Notepop.exe, the not-copied text and Webjump.exe, each on its own
  // line.
  std::string text = name + std::string(copies.copied.empty() ? kNothingCopiedText : kCopiedFilesText);
  if (!copies.copied.empty()) text += "\r\n" + copies.copied;
  if (!copies.not_copied.empty()) text += std::string(kNotCopiedFilesText) + "\r\n" + copies.not_copied;
  // No trailing line break: the box ends with the last name.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  run.Boxes().Information(text);
}

}  // namespace converter
