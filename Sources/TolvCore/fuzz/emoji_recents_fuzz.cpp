// Fuzz target of the emoji recents file's reader. Besides not crashing, it
// never reads more than the kept number of emoji, and what it reads writes
// back to JSON that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TolvCore/Catalogs/emoji_recents.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::core::EmojiRecents;
  const auto items = EmojiRecents::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  require(items.size() <= EmojiRecents::cap);
  require(EmojiRecents::decode(EmojiRecents::encode(items)) == items);
  return 0;
}
