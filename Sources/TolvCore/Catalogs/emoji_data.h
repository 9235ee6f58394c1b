#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Catalogs/emoji_catalog.h"

// The content behind the emoji panel: the shipped emoji catalog
// "emoji_catalog.tsv", parsed once on first use (a missing or broken one
// stops the program), and the fixed symbol and kaomoji pages. Read-only, so
// any thread may use it.
namespace tolv::core::EmojiData {

inline constexpr std::string_view kCatalogResource = "emoji_catalog.tsv";
// What the emoji panel asks of a search.
inline constexpr int kPanelSearchLimit = 60;

const Catalog& shippedCatalog();
const std::vector<Category>& categories();
std::vector<std::string> search(std::string_view query, int limit, const Acceptance& accept);

// The symbols page: 93 single characters.
std::span<const std::string_view> symbols();
// The kaomoji page: 36 texts.
std::span<const std::string_view> kaomoji();

}  // namespace tolv::core::EmojiData
