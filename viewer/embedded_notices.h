#pragma once
// The third-party notices that Pixseek.exe carries as its resource
// THIRD_PARTY_NOTICES (scripts/lib/notices.py pack): the text's size as 4
// bytes little-endian, then the text (UTF-8, CR LF) compressed by zlib.
// Pixseek.exe goes wherever the converter copies it, and with it the
// licences of what it links; the match viewer's about box shows them.

#include <optional>
#include <string>
#include <string_view>

namespace imagefinder::viewer {

// The name of the resource (of type RT_RCDATA) in Pixseek.exe.
inline constexpr wchar_t kNoticesResource[] = L"THIRD_PARTY_NOTICES";

// The text of the resource's bytes; nothing when they are not of that form
// (too short, not a zlib stream, or not of the size they state).
std::optional<std::string> UnpackNotices(std::string_view resource);

}  // namespace imagefinder::viewer
