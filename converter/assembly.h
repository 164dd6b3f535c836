#pragma once
// Executable assembly: the deciphered player stub followed by the settings
// file with its rewritten header ("Attach.cwv"), nothing else; then the
// offers to copy the companion files that the macro's features need.
//
// "Player.dat" and "Attach.cwv" are shared by every converter that uses the
// same temporary folder: the conversion run holds its conversion lock from
// writing "Attach.cwv" to the end of AssembleExecutable.

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "base/system_error.h"
#include "converter/texts.h"

namespace converter {

class RunState;

inline constexpr std::string_view kPlayerFileName = "Player.dat";
// The parts of the executable are streamed in chunks of at most this size.
inline constexpr size_t kCopyChunk = 61440;

// A write that failed: the system's reason and its kind.
struct WriteFailure {
  base::ErrorKind Kind = base::ErrorKind::Other;
  std::string Reason;  // the system's text; empty when nothing is known
};
// Why a write into path failed with the system's code (0: it gave none, as
// for a short write; then a full disk where the path's folder has no room).
WriteFailure WhyWriteFailed(const std::string& path, int code);
// The system's code of an error that a write raised (base::EWriteError,
// base::EInOutError); nothing for any other error.
std::optional<int> WriteErrorCode(const std::exception& error);
// Adds to the error raised by a write into the temporary file at path the
// line that names it, why and what to do.
void AddTemporaryWriteAdvice(base::Exception& error, const std::string& path, int code);

// The player stub that fits the settings file: ProgramFolder + StubFileCwvu
// for a ".cwvu" file, else ProgramFolder + StubFileCwv.
std::string PlayerStubPath(RunState& run);
// Where the executable goes: SettingsFolder (or the OutputFolder that the
// unattended run was given) + the executable name.
std::string ExecutablePath(RunState& run);

// Deciphers the player stub (PlayerStubPath) into TempFolder + "Player.dat".
// False, with "Player.dat" untouched, when the stub does not exist. The key
// is set from the stub key phrase and burned afterwards, also when
// deciphering raises; the cipher's errors pass on, each with a line added
// that names the file concerned (Cwvpack.ini for the key, the stub, the
// temporary file), the system's reason and what to do.
bool DecryptPlayerStub(RunState& run);

// How an assembly ended. Only Written has written anything at the
// executable's path; the others show no box of their own.
enum class AssemblyResult {
  Written,
  MissingFiles,       // no player stub, or no "Attach.cwv"
  StubEmpty,          // the player stub is empty
  StubTruncated,      // the player stub is no whole number of 8-byte blocks
  StubNotExecutable,  // the deciphered stub is no complete executable
  StubDamaged,        // the deciphered stub carries a checksum that its bytes do not give
  OutputIsSettings,   // the executable's path names the settings file
  OutputIsTemporary,  // the executable's path names "Player.dat" or "Attach.cwv"
  OutputIsOwnFile,    // the executable's path names one of the converter's own files (kConverterFiles)
  TooLarge,           // the player and the settings together exceed kLargestExecutable
  OutputReadOnly,     // an earlier file at the executable's path is marked read-only
};

// The files that ship in the converter's folder: its programs, its stubs,
// its settings, its help and the companion programs. None of them is ever
// overwritten by an executable (a player written over a stub would make
// every later conversion fail).
inline constexpr std::array<std::string_view, 11> kConverterFiles = {
    "Cwvpack.exe", "Cwvpack.com", "Cwvcom.dat", "Cwvcomu.dat", "Cwvpack.ini", "CWVPACK.chm",
    "Pixseek.exe", "Pixcheck.exe", "README.txt", "THIRD-PARTY-NOTICES.txt", "SHA256SUMS"};

// True when path names one of the converter's own files: a name of
// kConverterFiles (or the player stubs' names of the run) in ProgramFolder,
// whatever its letter case and whether it exists, or an existing file that
// is one of them by the file system's identity (a link, a short name).
bool IsConverterFile(RunState& run, const std::string& path);

// The partial executable beside the target while it is written: one fixed
// name per target, "<target>.part". Conversions of one target take turns
// under the conversion lock, so a conversion takes over (empties) a partial
// file that a killed conversion left, and putting the new executable in
// place removes it.
std::string PartialPath(const std::string& target);

// Writes ExecutablePath as "Player.dat" followed by "Attach.cwv", moving
// the progress bar to 66 and 100. Before anything is written there it
// refuses a path that names the settings file (SettingsPath) itself, by the
// file system's identity, then one of the converter's own files
// (IsConverterFile), then one of the temporary files, then a
// deciphered stub that is no complete executable or whose checksum does not
// hold (pe_image.h), a result beyond the size ceiling, and an earlier file
// at the path that is marked read-only (whatever the file system would
// allow). When written, run.WrittenSize is the size of the executable, read
// before returning (the caller still holds the conversion lock).
//
// The executable is written into PartialPath(target) and put in the
// target's place only when complete: on any failure an earlier file at the
// target stays as it was and no partial file remains; a conversion killed
// while writing leaves the partial file to the next conversion of the
// target. A target that cannot be written raises base::EFCreateError naming
// the target and the system's reason (a name that leaves only a folder, or
// names an existing folder, the reasons below); a file that
// cannot be read raises base::EFOpenError naming it; short transfers raise
// base::EReadError or base::EWriteError, a write with a line added that
// names the executable, the reason (a full disk) and what to do. A target
// held by another program is refused with the system's reason for a file
// in use, and a folder in the way of the partial file is named as such. An
// empty stub and one that is no whole number of 8-byte blocks are refused
// before deciphering (StubEmpty, StubTruncated).
AssemblyResult AssembleExecutable(RunState& run);

// For each feature that the settings need, in this order: Notepop, Pwrnap,
// Webjump, the linkage notice, the image finder. A confirmation box for a
// companion (copied from ProgramFolder beside the executable on Yes, never over
// an existing file, failures passed over in silence), an information box for
// the linkage notice. After the offers, when at least one was answered Yes,
// one information box says which files were copied and which were not (an
// existing file of the name, a missing source). Raises nothing of its own.
void OfferCompanionFiles(RunState& run);

// The files of the image finder, copied in this order. Pixseek.exe is linked
// statically: it needs no library beside it.
inline constexpr std::array<std::string_view, 1> kImageFinderFiles = {"Pixseek.exe"};


}  // namespace converter
