#pragma once
// Whether a deciphered player stub is a complete Windows executable. A stub
// deciphered under the wrong key phrase, or one enciphered under another
// key, comes out as noise; a stub cut short comes out short. Neither may be
// written as a player, and the cipher's own check cannot tell: the pad is
// one byte, and any value of it fits a final chunk of 256 bytes or more.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace converter {

// Fills count bytes at offset of the file into out; the caller never asks
// beyond the size it gave.
using ReadAt = std::function<void(uint64_t offset, void* out, size_t count)>;

// True when a file of size bytes starts with "MZ", has the PE signature
// where its DOS header points (the 32-bit value at 0x3C), holds its whole
// section table, and reaches the end of the raw data of every section in it
// (PointerToRawData + SizeOfRawData, sections without raw data aside).
bool IsCompletePeImage(uint64_t size, const ReadAt& read_at);
bool IsCompletePeImage(std::string_view bytes);

// The same for a file. Raises base::EFOpenError naming the path when it
// cannot be opened, base::EReadError when it cannot be read.
bool IsCompletePeImageFile(const std::string& path);

// Where the CheckSum field of the optional header lies in an image that
// IsCompletePeImage accepts; nothing when its optional header is too short
// to hold one.
std::optional<uint64_t> PeChecksumOffset(uint64_t size, const ReadAt& read_at);

// The image checksum of a file of size bytes as the loader and the linker
// compute it: the 16-bit little-endian words of the whole file (a last odd
// byte padded with zero), the CheckSum field itself read as zero, added with
// the carries folded back into 16 bits, plus the file size.
uint32_t ComputePeChecksum(uint64_t size, uint64_t checksum_at, const ReadAt& read_at);

// True when the complete image carries no checksum (the field is 0, or the
// optional header has none) or the one it carries is that of its bytes; a
// damage that a structural check cannot see (a byte changed in a section)
// makes it false. Whatever follows the image is part of its bytes, so only
// the player itself is asked, never a generated executable.
bool PeChecksumHolds(uint64_t size, const ReadAt& read_at);
bool PeChecksumHolds(std::string_view bytes);
// The same for a file; its errors as IsCompletePeImageFile raises them.
bool PeChecksumHoldsFile(const std::string& path);

}  // namespace converter
