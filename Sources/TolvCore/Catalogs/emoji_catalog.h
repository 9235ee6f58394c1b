#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/result.h"

namespace tolv::core::EmojiData {

// The pages of the emoji panel, in display order.
enum class CategoryID {
  smileys,
  gestures,
  people,
  animals,
  food,
  activities,
  travel,
  objects,
  symbols,
  flags
};

// One page: its emoji in catalog order.
struct Category {
  CategoryID id = CategoryID::smileys;
  std::vector<std::string> emojis;

  // The emoji the panel shows for the page.
  std::string_view icon() const;
  bool operator==(const Category&) const = default;
};

struct CatalogError {
  enum class Kind {
    invalidCategory,  // a header naming no category, or one named before
    invalidEntry,     // an entry line that breaks the format
    emptyCatalog,     // no entry at all
    unreadableFile,   // the file could not be read as UTF-8 text
  };
  Kind kind = Kind::emptyCatalog;
  // 1-based line of the fault; 0 for emptyCatalog and unreadableFile.
  std::size_t line = 0;
  bool operator==(const CatalogError&) const = default;
};

// Takes an emoji; false leaves it out of a search result.
using Acceptance = std::function<bool(std::string_view emoji)>;

// A parsed "emoji_catalog.tsv" (the format is described in
// emoji_catalog.md): the categories and, per emoji, its search keywords in
// their normalised form.
class Catalog {
 public:
  static Result<Catalog, CatalogError> parse(std::string_view text);
  static Result<Catalog, CatalogError> read(const std::filesystem::path& file);

  // In the order their headers appear.
  const std::vector<Category>& categories() const { return categories_; }
  std::size_t entryCount() const { return entries_.size(); }

  // Up to `limit` accepted emoji whose keywords match `query`, best first:
  // a name equal to the query, another keyword equal, a name starting with
  // it, another keyword starting with it, any keyword containing it; catalog
  // order within each rank.
  std::vector<std::string> search(std::string_view query, int limit, const Acceptance& accept) const;

 private:
  struct Keyword {
    std::string text;  // normalised, in normalisation form C
    bool isName = false;
  };
  struct Entry {
    std::string emoji;
    std::vector<Keyword> keywords;
  };

  std::vector<Category> categories_;
  std::vector<Entry> entries_;
};

// A keyword or query as the catalog compares it: runs between separators
// (Unicode white space, "|" and U+0001) joined by single spaces, lower-cased
// with the full Unicode mapping.
std::string normalizedKeyword(std::string_view text);

}  // namespace tolv::core::EmojiData

namespace tolv::core {

template <>
struct RawValues<EmojiData::CategoryID> {
  static constexpr std::array<std::pair<EmojiData::CategoryID, std::string_view>, 10> rows{{
      {EmojiData::CategoryID::smileys, "smileys"},
      {EmojiData::CategoryID::gestures, "gestures"},
      {EmojiData::CategoryID::people, "people"},
      {EmojiData::CategoryID::animals, "animals"},
      {EmojiData::CategoryID::food, "food"},
      {EmojiData::CategoryID::activities, "activities"},
      {EmojiData::CategoryID::travel, "travel"},
      {EmojiData::CategoryID::objects, "objects"},
      {EmojiData::CategoryID::symbols, "symbols"},
      {EmojiData::CategoryID::flags, "flags"},
  }};
};

}  // namespace tolv::core
