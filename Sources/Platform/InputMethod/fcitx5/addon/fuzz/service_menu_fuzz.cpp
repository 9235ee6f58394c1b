// Fuzz target of the add-on's reading of the service's input menu: whatever
// the items hold, an accepted menu has unique keys, titles fcitx5 can show,
// and every submenu item after an item of its own menu, never deeper than
// allowed.
//
// Input: items separated by newlines, each "KEY\tTITLE\tFLAGS" (FLAGS one
// byte; a missing field is empty).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <fcitx-utils/utf8.h>

#include "Platform/InputMethod/fcitx5/addon/client_update.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::fcitx5::WireMenuItem;

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<WireMenuItem> items;
  for (const auto& line : split(tolv::fuzz::text_of(data, size), '\n')) {
    auto fields = split(line, '\t');
    fields.resize(3);
    items.push_back({fields[0], fields[1], fields[2].empty() ? 0U : static_cast<unsigned char>(fields[2][0])});
  }
  const auto menu = tolv::fcitx5addon::readMenu(items);
  if (!menu) return 0;
  FUZZ_REQUIRE(menu->size() == items.size());
  std::set<std::string> keys;
  for (std::size_t i = 0; i < menu->size(); ++i) {
    const auto& entry = (*menu)[i];
    FUZZ_REQUIRE(keys.insert(entry.key).second);
    FUZZ_REQUIRE(fcitx::utf8::validate(entry.title) && entry.title.size() <= tolv::fcitx5addon::kLongestRow);
    if (entry.parent) {
      FUZZ_REQUIRE(*entry.parent < i);
      FUZZ_REQUIRE(entry.key.starts_with((*menu)[*entry.parent].key + "."));
    }
    std::size_t depth = 0;
    for (auto parent = entry.parent; parent; parent = (*menu)[*parent].parent) ++depth;
    FUZZ_REQUIRE(depth < tolv::fcitx5addon::kDeepestMenu);
  }
  return 0;
}
