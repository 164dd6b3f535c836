#include "viewer/embedded_notices.h"

#include <zlib.h>

#include <cstdint>

namespace imagefinder::viewer {

namespace {
// Far more than the notices will ever be: a stated size beyond it is damage.
constexpr uint32_t kLargestText = 16u << 20;
}  // namespace

std::optional<std::string> UnpackNotices(std::string_view resource) {
  if (resource.size() < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(resource.data());
  const uint32_t size = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
  if (size > kLargestText) return std::nullopt;
  if (size == 0) return std::nullopt;
  std::string text(size, '\0');
  uLongf got = size;
  const int rc = uncompress(reinterpret_cast<Bytef*>(text.data()), &got, p + 4, static_cast<uLong>(resource.size() - 4));
  if (rc != Z_OK || got != size) return std::nullopt;
  return text;
}

}  // namespace imagefinder::viewer
