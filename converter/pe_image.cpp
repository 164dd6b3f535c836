#include "converter/pe_image.h"

#include <cstring>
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
  std::vector<uint8_t> headers(static_cast<size_t>(sections * kSectionHeaderSize));
  if (!headers.empty()) read_at(table, headers.data(), headers.size());
  for (size_t at = 0; at < headers.size(); at += kSectionHeaderSize) {
    const uint64_t raw_size = Le32(&headers[at + kRawSizeAt]);
    const uint64_t raw_at = Le32(&headers[at + kRawPointerAt]);
    if (raw_size != 0 && raw_at + raw_size > size) return false;
  }
  return true;
}

bool IsCompletePeImage(std::string_view bytes) {
  return IsCompletePeImage(bytes.size(), [&](uint64_t offset, void* out, size_t count) {
    std::memcpy(out, bytes.data() + offset, count);
  });
}

bool IsCompletePeImageFile(const std::string& path) {
  auto in = base::FileStream::OpenRead(path, base::Share::DenyWrite);
  const int64_t size = in.Size();
  const bool complete = IsCompletePeImage(static_cast<uint64_t>(size), [&](uint64_t offset, void* out, size_t count) {
    in.Seek(static_cast<int64_t>(offset));
    in.ReadBuffer(out, count);
  });
  in.Close();
  return complete;
}

}  // namespace converter
