// Fuzz target of the clipboard history file's reader. Besides not crashing,
// every history it accepts must have finite times and write back to JSON that
// reads as the same history.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TolvCore/Catalogs/clipboard_history.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::core::ClipboardHistory;
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const auto entries = ClipboardHistory::decode(json);
  if (!entries) return 0;
  for (const auto& entry : *entries) require(std::isfinite(entry.at));
  require(ClipboardHistory::decode(ClipboardHistory::encode(*entries)) == entries);
  return 0;
}
