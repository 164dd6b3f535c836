#include "converter/pe_image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/file_stream.h"

namespace converter {
namespace {

constexpr uint64_t kDosHeaderSize = 0x40;
constexpr uint64_t kNewHeaderPointer = 0x3C;  // e_lfanew
constexpr uint64_t kSignatureAndFileHeader = 4 + 20;
constexpr uint64_t kSectionCountAt = 4 + 2;          // from the signature
constexpr uint64_t kOptionalHeaderSizeAt = 4 + 16;  // from the signature
constexpr uint64_t kSectionHeaderSize = 40;
constexpr size_t kRawSizeAt = 16;     // SizeOfRawData, in a section header
constexpr size_t kRawPointerAt = 20;  // PointerToRawData
constexpr uint64_t kChecksumAt = 64;   // from the start of the optional header
constexpr size_t kChecksumChunk = 61440;

// The top byte is widened to unsigned before its shift; as a promoted int, a value of 0x80 or more
// would be shifted into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool IsCompletePeImage(uint64_t size, const ReadAt& read_at) {
  if (size < kDosHeaderSize) return false;
  uint8_t dos[kDosHeaderSize];
  read_at(0, dos, sizeof dos);
  if (dos[0] != 'M' || dos[1] != 'Z') return false;

  // All sums below stay far from 64-bit overflow: each term is at most
  // 32 bits, the section table at most 65535 entries.
  const uint64_t pe = Le32(dos + kNewHeaderPointer);
  if (pe + kSignatureAndFileHeader > size) return false;
  uint8_t head[kSignatureAndFileHeader];
  read_at(pe, head, sizeof head);
  if (std::memcmp(head, "PE\0\0", 4) != 0) return false;

  const uint64_t sections = Le16(head + kSectionCountAt);
  const uint64_t table = pe + kSignatureAndFileHeader + Le16(head + kOptionalHeaderSizeAt);
  if (table + sections * kSectionHeaderSize > size) return false;
  // The table in one read; a plain array, as GCC 12 takes a vector's
  // destructor here for a free of a pointer into the middle of a block.
  const size_t table_size = static_cast<size_t>(sections * kSectionHeaderSize);
  const std::unique_ptr<uint8_t[]> headers(new uint8_t[table_size]);
  if (table_size != 0) read_at(table, headers.get(), table_size);
  for (size_t at = 0; at < table_size; at += kSectionHeaderSize) {
    const uint64_t raw_size = Le32(&headers[at + kRawSizeAt]);
    const uint64_t raw_at = Le32(&headers[at + kRawPointerAt]);
    if (raw_size != 0 && raw_at + raw_size > size) return false;
  }
  return true;
}

namespace {

// The reader holds a view, not a copy, so the bytes must outlive it.
ReadAt MemoryReader(std::string_view bytes) {
  return [bytes](uint64_t offset, void* out, size_t count) { std::memcpy(out, bytes.data() + offset, count); };
}

// Runs check on the file at path through a reader of it.
bool AskFile(const std::string& path, bool (*check)(uint64_t, const ReadAt&)) {
  auto in = base::FileStream::OpenRead(path, base::Share::DenyWrite);
  const int64_t size = in.Size();
  const bool result = check(static_cast<uint64_t>(size), [&](uint64_t offset, void* out, size_t count) {
    in.Seek(static_cast<int64_t>(offset));
    in.ReadBuffer(out, count);
  });
  in.Close();
  return result;
}

}  // namespace

bool IsCompletePeImage(std::string_view bytes) { return IsCompletePeImage(bytes.size(), MemoryReader(bytes)); }

bool IsCompletePeImageFile(const std::string& path) {
  return AskFile(path, [](uint64_t size, const ReadAt& read_at) { return IsCompletePeImage(size, read_at); });
}

std::optional<uint64_t> PeChecksumOffset(uint64_t size, const ReadAt& read_at) {
  if (!IsCompletePeImage(size, read_at)) return std::nullopt;
  uint8_t dos[kDosHeaderSize];
  read_at(0, dos, sizeof dos);
  const uint64_t pe = Le32(dos + kNewHeaderPointer);
  uint8_t head[kSignatureAndFileHeader];
  read_at(pe, head, sizeof head);
  // With at least 68 bytes of optional header, the four-byte field ends no later than the section
  // table begins, so reading it stays inside the file. For a PE header at 0x80 the field is at
  // 0x80 + 0x18 + 0x40 = 0xD8.
  if (Le16(head + kOptionalHeaderSizeAt) < kChecksumAt + 4) return std::nullopt;
  return pe + kSignatureAndFileHeader + kChecksumAt;
}

uint32_t ComputePeChecksum(uint64_t size, uint64_t checksum_at, const ReadAt& read_at) {
  std::vector<uint8_t> chunk(kChecksumChunk);  // even, so words never straddle two chunks
  uint64_t sum = 0;
  for (uint64_t at = 0; at < size; at += kChecksumChunk) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kChecksumChunk, size - at));
    read_at(at, chunk.data(), n);
    // An odd n occurs only in the last chunk and is below the even buffer size, so index n exists.
    // Clearing it removes a byte left from the previous chunk.
    if (n % 2) chunk[n] = 0;
    // The field's bytes count as zero, wherever the field starts.
    for (uint64_t b = checksum_at; b < checksum_at + 4; ++b)
      if (b >= at && b < at + n) chunk[static_cast<size_t>(b - at)] = 0;
    for (size_t i = 0; i < n; i += 2) {
      sum += Le16(&chunk[i]);
      // Folding after each word keeps the sum within 16 bits: 0xFFFF + 0x0002 = 0x10001 becomes
      // 0x0002.
      sum = (sum & 0xFFFF) + (sum >> 16);
    }
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The size is added after the folding, so the result may exceed 16 bits.
  return static_cast<uint32_t>(sum + size);
}

bool PeChecksumHolds(uint64_t size, const ReadAt& read_at) {
  const auto at = PeChecksumOffset(size, read_at);
  // An incomplete image also has no offset and yields true here, so completeness has to be asked
  // separately.
  if (!at) return true;
  uint8_t field[4];
  read_at(*at, field, sizeof field);
  const uint32_t stored = Le32(field);
  // A stored zero settles the answer without reading the whole file.
  return stored == 0 || stored == ComputePeChecksum(size, *at, read_at);
}

bool PeChecksumHolds(std::string_view bytes) { return PeChecksumHolds(bytes.size(), MemoryReader(bytes)); }

bool PeChecksumHoldsFile(const std::string& path) {
  return AskFile(path, [](uint64_t size, const ReadAt& read_at) { return PeChecksumHolds(size, read_at); });
}

}  // namespace converter
