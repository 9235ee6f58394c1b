// Fuzz target of the emoji catalog's reader. Besides not crashing, a catalog
// it accepts lists every entry under exactly one category, and a search
// returns at most the asked number of the catalog's own emoji.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "TolvCore/Catalogs/emoji_catalog.h"

namespace {

using namespace tolv::core::EmojiData;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto catalog = Catalog::parse(text);
  if (!catalog) {
    const auto& error = catalog.error();
    require((error.line == 0) == (error.kind == CatalogError::Kind::emptyCatalog));
    return 0;
  }
  require(catalog->entryCount() > 0);
  std::set<CategoryID> ids;
  std::set<std::string> emoji;
  std::size_t listed = 0;
  for (const auto& category : catalog->categories()) {
    require(ids.insert(category.id).second);
    listed += category.emojis.size();
    emoji.insert(category.emojis.begin(), category.emojis.end());
  }
  require(listed == catalog->entryCount());
  // Queries taken from the input itself, so that some of them match.
  for (const auto query : {text.substr(0, 3), text.substr(text.size() / 2, 4), std::string_view("a")}) {
    const auto found = catalog->search(query, 3, [](std::string_view) { return true; });
    require(found.size() <= 3);
    for (const auto& result : found) require(emoji.contains(result));
  }
  return 0;
}
