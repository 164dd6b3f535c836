#include "stubcipher/Blowfish.h"

#include <cstring>

#include "base/file_identity.h"
#include "base/file_stream.h"

namespace stubcipher {
namespace {

constexpr uint32_t kInitialTables[18 + 4 * 256] = {
#include "stubcipher/BlowfishTables.inc"
};
static_assert(sizeof(kInitialTables) == sizeof(TBlowCore::P) + sizeof(TBlowCore::S));

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreBigEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Writes bytes that the compiler must not drop as dead stores.
void SecureZero(void* p, size_t n) {
  volatile auto* b = static_cast<volatile uint8_t*>(p);
  while (n--) *b++ = 0;
}

}  // namespace

// --- TBlowCore -------------------------------------------------------------

void TBlowCore::LoadInitialTables() {
  std::memcpy(P, kInitialTables, sizeof(P));
  std::memcpy(S, kInitialTables + 18, sizeof(S));
}

#define BF_F(x) \
  ((((S[0][(x) >> 24] + S[1][((x) >> 16) & 0xFF]) ^ S[2][((x) >> 8) & 0xFF]) + S[3][(x) & 0xFF]))
// One round: L ^= P[i]; R ^= F(L); the swap is implied by alternating the
// roles of l and r from one line to the next.
#define BF_ROUND(a, b, i) \
  a ^= P[i];              \
  b ^= BF_F(a);

void TBlowCore::EncipherHalves() {
  uint32_t l = *Left, r = *Right;
  BF_ROUND(l, r, 0)
  BF_ROUND(r, l, 1)
  BF_ROUND(l, r, 2)
  BF_ROUND(r, l, 3)
  BF_ROUND(l, r, 4)
  BF_ROUND(r, l, 5)
  BF_ROUND(l, r, 6)
  BF_ROUND(r, l, 7)
  BF_ROUND(l, r, 8)
  BF_ROUND(r, l, 9)
  BF_ROUND(l, r, 10)
  BF_ROUND(r, l, 11)
  BF_ROUND(l, r, 12)
  BF_ROUND(r, l, 13)
  BF_ROUND(l, r, 14)
  BF_ROUND(r, l, 15)
  // After an even number of rounds l and r hold the halves in their first
  // places; undoing the last swap makes r the left half and l the right one.
  l ^= P[16];
  r ^= P[17];
  *Left = r;
  *Right = l;
}

void TBlowCore::DecipherHalves() {
  uint32_t l = *Left, r = *Right;
  BF_ROUND(l, r, 17)
  BF_ROUND(r, l, 16)
  BF_ROUND(l, r, 15)
  BF_ROUND(r, l, 14)
  BF_ROUND(l, r, 13)
  BF_ROUND(r, l, 12)
  BF_ROUND(l, r, 11)
  BF_ROUND(r, l, 10)
  BF_ROUND(l, r, 9)
  BF_ROUND(r, l, 8)
  BF_ROUND(l, r, 7)
  BF_ROUND(r, l, 6)
  BF_ROUND(l, r, 5)
  BF_ROUND(r, l, 4)
  BF_ROUND(l, r, 3)
  BF_ROUND(r, l, 2)
  l ^= P[1];
  r ^= P[0];
  *Left = r;
  *Right = l;
}

#undef BF_ROUND
#undef BF_F

void TBlowCore::DecipherBlock() {
  Block.Words[0] = LoadBigEndian(Block.Bytes);
  Block.Words[1] = LoadBigEndian(Block.Bytes + 4);
  Left = &Block.Words[0];
  Right = &Block.Words[1];
  DecipherHalves();
  const uint32_t l = Block.Words[0], r = Block.Words[1];
  StoreBigEndian(Block.Bytes, l);
  StoreBigEndian(Block.Bytes + 4, r);
}

void TBlowCore::Wipe() {
  SecureZero(P, sizeof(P));
  SecureZero(S, sizeof(S));
  SecureZero(Block.Bytes, sizeof(Block.Bytes));
}

// --- TBlowfish -------------------------------------------------------------

TBlowfish::TBlowfish() : core_(std::make_unique<TBlowCore>()) { core_->Wipe(); }

TBlowfish::~TBlowfish() { core_->Wipe(); }

void TBlowfish::SetKey(std::string_view key) {
  const size_t n = key.size();
  if (n < 1 || n > 56) throw EKeyError("Blowfish: Key must be between 1 and 56 bytes");

  uint8_t k[256] = {};
  std::memcpy(k, key.data(), n);

  TBlowCore& c = *core_;
  c.LoadInitialTables();
  size_t j = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t word = (uint32_t{k[j]} << 24) | (uint32_t{k[(j + 1) % n]} << 16) |
                    (uint32_t{k[(j + 2) % n]} << 8) | k[(j + 3) % n];
    c.P[i] ^= word;
    j = (j + 4) % n;
  }
  SecureZero(k, sizeof(k));

  // The chain of 521 encipherments that fills the P-array and the S-boxes.
  uint32_t l = 0, r = 0;
  c.Left = &l;
  c.Right = &r;
  for (int i = 0; i < 18; i += 2) {
    c.EncipherHalves();
    c.P[i] = l;
    c.P[i + 1] = r;
  }
  for (auto& box : c.S) {
    for (int i = 0; i < 256; i += 2) {
      c.EncipherHalves();
      box[i] = l;
      box[i + 1] = r;
    }
  }
  c.Left = c.Right = nullptr;
  l = r = 0;
  key_set_ = true;
}

void TBlowfish::CheckReady() const {
  if (!key_set_) throw EKeyError("Blowfish: Key not set");
}

void TBlowfish::DecryptBuffer(size_t count) {
  CheckReady();
  output_ = data_;
  TBlowCore& c = *core_;
  for (size_t offset = 0; offset < count; offset += 8) {
    std::memcpy(c.Block.Bytes, data_ + offset, 8);
    c.DecipherBlock();
    std::memcpy(output_ + offset, c.Block.Bytes, 8);
  }
}

void TBlowfish::DecryptFile(const std::string& input, const std::string& output) {
  CheckReady();
  // Creating the output would empty the input before a byte of it was read.
  if (base::SameFile(input, output)) throw EFileError("Blowfish: Input and output are the same file");

  auto in = base::FileStream::TryOpenRead(input, base::Share::DenyWrite);
  if (!in) throw EFileError("Blowfish: Input file not found");

  // Everything about the input that can be known before deciphering it all is
  // checked here, so a refused input leaves no output behind.
  const int64_t size = in->Size();
  if (size == 0) throw EFileError("Blowfish: Input file is empty");
  if (size % 8 != 0) throw EFileError("Blowfish: Input file is not a whole number of 8-byte blocks");
  const size_t final_chunk = static_cast<size_t>((size - 1) % kChunkSize) + 1;
  in->Seek(size - 8);
  if (in->ReadSome(data_, 8) != 8) throw EFileError("Blowfish: Input file could not be read");
  DecryptBuffer(8);
  if (data_[7] > final_chunk) throw EFileError("Blowfish: Input file has an invalid pad");
  in->Seek(0);

  auto out = base::FileStream::TryCreate(output, base::Share::DenyAll);
  if (!out) throw EFileError("Blowfish: Could not open output file");

  int64_t position = 0;
  for (;;) {
    size_t m = in->ReadSome(data_, kChunkSize);
    position += static_cast<int64_t>(m);
    if (m == 0 || m % 8 != 0) throw EFileError("Blowfish: Input file changed while it was read");
    DecryptBuffer(m);
    const bool at_end = position >= size;
    if (at_end) {
      const size_t pad = data_[m - 1];
      if (pad > m) throw EFileError("Blowfish: Input file has an invalid pad");
      m -= pad;
    }
    if (out->WriteSome(data_, m) < m) throw EFileError("Blowfish: Error writing output file");
    if (at_end) break;
  }
  in->Close();
  out->Close();
}

void TBlowfish::Burn() {
  core_->Wipe();
  key_set_ = false;
}

}  // namespace stubcipher
