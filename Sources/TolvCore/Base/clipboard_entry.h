#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolv::core {

// One clipboard-history entry: a text the user copied, or a clip another
// device of the account copied.
struct ClipboardEntry {
  std::string text;  // exactly as copied
  double at = 0;     // seconds since 1970
  // For a clip of another device: the name shown for it and the clip's id on
  // the service.
  std::optional<std::string> source;
  std::optional<std::int64_t> remoteID;
  bool operator==(const ClipboardEntry&) const = default;
};

}  // namespace tolv::core
