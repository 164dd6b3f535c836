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
#include <string>
#include <string_view>

namespace converter {

class ConversionRun;

inline constexpr std::string_view kPlayerFileName = "Player.dat";
// The parts of the executable are streamed in chunks of at most this size.
inline constexpr size_t kCopyChunk = 61440;

// The player stub that fits the settings file: ProgramFolder + StubFileCwvu
// for a ".cwvu" file, else ProgramFolder + StubFileCwv.
std::string PlayerStubPath(ConversionRun& run);
// Where the executable goes: SettingsFolder (or the OutputFolder that the
// unattended run was given) + the executable name.
std::string ExecutablePath(ConversionRun& run);

// Deciphers the player stub (PlayerStubPath) into TempFolder + "Player.dat".
// False, with "Player.dat" untouched, when the stub does not exist. The key
// is set from the stub key phrase and burned afterwards, also when
// deciphering raises; the cipher's errors pass on.
bool DecryptPlayerStub(ConversionRun& run);

// How an assembly ended. Only Written has written anything at the
// executable's path; the others show no box of their own.
enum class AssemblyResult {
  Written,
  MissingFiles,       // no player stub, or no "Attach.cwv"
  StubNotExecutable,  // the deciphered stub is no complete executable
  OutputIsSettings,   // the executable's path names the settings file
  OutputIsTemporary,  // the executable's path names "Player.dat" or "Attach.cwv"
};

// Writes ExecutablePath as "Player.dat" followed by "Attach.cwv", moving
// the progress bar to 66 and 100. Before anything is written there it
// refuses a path that names the settings file (SettingsPath) itself, by the
// file system's identity, then one of the temporary files, and then a
// deciphered stub that is no complete executable (pe_image.h).
//
// The executable is written into a temporary file beside the target and put
// in its place only when complete: on any failure an earlier file at the
// target stays as it was and no partial file remains. A target that cannot
// be written raises base::EFCreateError naming the target; a file that
// cannot be read raises base::EFOpenError naming it; short transfers raise
// base::EReadError or base::EWriteError.
AssemblyResult AssembleExecutable(ConversionRun& run);

// For each feature that the settings need, in this order: Notepop, Pwrnap,
// Webjump, the linkage notice, the image finder. A confirmation box for a
// companion (copied from ProgramFolder beside the executable on Yes, never over
// an existing file, failures passed over in silence), an information box for
// the linkage notice. Reports nothing and raises nothing of its own.
void OfferCompanionFiles(ConversionRun& run);

// The files of the image finder, copied in this order.
inline constexpr std::array<std::string_view, 7> kImageFinderFiles = {
    "Pixseek.exe", "cv100.dll", "cv200.dll", "cxcore100.dll", "cxcore200.dll", "highgui200.dll", "libguide40.dll"};

}  // namespace converter
