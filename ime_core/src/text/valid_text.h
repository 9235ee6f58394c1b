#pragma once

#include <string_view>

namespace ime {

// Text that a model, a trace or a page may store: non-empty and free of NUL
// bytes, so it survives every C string and JSON round trip.
inline bool valid_text(std::string_view text) {
  return !text.empty() && text.find('\0') == std::string_view::npos;
}

}  // namespace ime
