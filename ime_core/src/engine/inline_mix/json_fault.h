#pragma once

#include <string>
#include <string_view>

namespace ime::inline_mix {

// The JSON library's description of a fault without its leading
// "[json.exception.<kind>.<id>] " tag, which tells a reader nothing.
inline std::string json_fault_text(std::string_view what) {
  if (const std::size_t tag_end = what.find("] ");
      what.starts_with('[') && tag_end != std::string_view::npos) {
    what.remove_prefix(tag_end + 2);
  }
  return std::string(what);
}

}  // namespace ime::inline_mix
