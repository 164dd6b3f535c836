#include "converter/win32/path_ellipsis.h"

namespace win32 {
namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

// Keeps n characters of text, the first half from its start and the rest
// from its end, with the ellipsis between.
std::wstring KeepEnds(const std::wstring& text, size_t n) {
  const size_t front = (n + 1) / 2;
  const size_t back = n - front;
  return text.substr(0, front) + kEllipsis + text.substr(text.size() - back);
}

// The largest n in [0, max] for which fits(make(n)) holds, or nothing.
template <typename Make>
std::optional<size_t> Largest(size_t max, const Make& make, const std::function<bool(const std::wstring&)>& fits) {
  if (!fits(make(0))) return std::nullopt;
  size_t lo = 0, hi = max;  // fits(make(lo)) holds
  while (lo < hi) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(make(mid)))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace

std::wstring CompactPathMiddle(const std::wstring& path, const std::function<bool(const std::wstring&)>& fits) {
  if (fits(path)) return path;
  // On Windows "\", "/" and ":" all end a folder name.
  const size_t sep = path.find_last_of(L"\\/:");
  const std::wstring folder = sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
  const std::wstring tail = sep == std::wstring::npos ? path : path.substr(sep);  // separator and name
  if (!folder.empty()) {
    auto with_folder = [&](size_t n) { return KeepEnds(folder, n) + tail; };
    // folder.size() - 1 at most: something must give way to the ellipsis.
    if (auto n = Largest(folder.size() - 1, with_folder, fits)) return with_folder(*n);
  }
  // Not even the name fits beside an ellipsis: shorten the name too.
  const std::wstring lead = folder.empty() ? std::wstring() : std::wstring(kEllipsis) + tail.substr(0, 1);
  const std::wstring name = folder.empty() ? tail : tail.substr(1);
  auto with_name = [&](size_t n) { return lead + KeepEnds(name, n); };
  if (name.empty()) return lead;
  if (auto n = Largest(name.size() - 1, with_name, fits)) return with_name(*n);
  return with_name(0);
}

}  // namespace win32
