#pragma once
// Shortening a path to fit a space, as the shell does: the middle of the
// folder part gives way to an ellipsis, and the file name stays whole.

#include <functional>
#include <optional>
#include <string>

namespace win32 {

// Returns path when fits(path) holds. Otherwise drops characters from the
// middle of the folder part, putting "…" in their place, and keeps as many
// as fit; the separator before the file name and the file name itself stay.
// Only when even "…\name" does not fit is the file name shortened in its
// middle as well. fits must hold for shorter texts whenever it holds for a
// longer one of the same form.
std::wstring CompactPathMiddle(const std::wstring& path, const std::function<bool(const std::wstring&)>& fits);

}  // namespace win32
