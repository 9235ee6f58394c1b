#include "TolvCore/Catalogs/emoji_catalog.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include <QString>

#include "Platform/Files/file_reading.h"
#include "TolvCore/Base/canonical_form.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core::EmojiData {
namespace {

constexpr std::size_t kRankCount = 5;

bool isSeparator(QChar c) { return c.isSpace() || c == u'|' || c == QChar(0x0001); }

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const auto end = text.find(separator, start);
    pieces.push_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// A flag's name "label: country" also names the country alone.
std::optional<std::string> countryName(std::string_view name) {
  const auto ascii = name.find(':');
  const auto fullWidth = name.find("\xEF\xBC\x9A");  // U+FF1A
  const auto colon = std::min(ascii, fullWidth);
  if (colon == std::string_view::npos) return std::nullopt;
  const auto rest = trimmingSpacesAndTabs(name.substr(colon + (colon == ascii ? 1 : 3)));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

// The rank of one keyword against the query, if it matches at all.
std::optional<std::size_t> rankOf(std::string_view keyword, bool isName, std::string_view query) {
  if (keyword == query) return isName ? 0 : 1;
  if (keyword.starts_with(query)) return isName ? 2 : 3;
  if (keyword.find(query) != std::string_view::npos) return 4;
  return std::nullopt;
}

}  // namespace

std::string_view Category::icon() const {
  switch (id) {
    case CategoryID::smileys:
      return "\U0001F600";
    case CategoryID::gestures:
      return "\U0001F44B";
    case CategoryID::people:
      return "\U0001F9D1";
    case CategoryID::animals:
      return "\U0001F43B";
    case CategoryID::food:
      return "\U0001F354";
    case CategoryID::activities:
      return "\u26BD\uFE0F";
    case CategoryID::travel:
      return "\U0001F697";
    case CategoryID::objects:
      return "\U0001F4A1";
    case CategoryID::symbols:
      return "\u2764\uFE0F";
    case CategoryID::flags:
      return "\U0001F3C1";
  }
  return {};
}

std::string normalizedKeyword(std::string_view text) {
  const auto string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString joined;
  bool pendingSpace = false;
  for (const QChar c : string) {
    if (isSeparator(c)) {
      pendingSpace = !joined.isEmpty();
      continue;
    }
    if (pendingSpace) joined += u' ';
    pendingSpace = false;
    joined += c;
  }
  return joined.toLower().toStdString();
}

Result<Catalog, CatalogError> Catalog::parse(std::string_view text) {
  using Kind = CatalogError::Kind;
  Catalog catalog;
  std::set<CategoryID> openedCategories;
  std::set<std::string> seenEmoji;  // canonical forms
  const auto lines = split(text, '\n');
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t lineNumber = index + 1;
    auto line = lines[index];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with("# ")) continue;
    if (line.starts_with('@')) {
      const auto id = fromRawValue<CategoryID>(trimmingSpacesAndTabs(line.substr(1)));
      if (!id || !openedCategories.insert(*id).second) return CatalogError{Kind::invalidCategory, lineNumber};
      catalog.categories_.push_back(Category{*id, {}});
      continue;
    }
    const auto fields = split(line, '\t');
    if (catalog.categories_.empty() || fields.size() != 4)
      return CatalogError{Kind::invalidEntry, lineNumber};
    const auto emoji = trimmingSpacesAndTabs(fields[0]);
    if (emoji.empty() || !seenEmoji.insert(canonicalForm(emoji)).second) {
      return CatalogError{Kind::invalidEntry, lineNumber};
    }
    auto& category = catalog.categories_.back();
    category.emojis.emplace_back(emoji);

    Entry entry{std::string(emoji), {}};
    // Field 2 and 4 lead with a name; field 3 holds loose keywords only.
    for (std::size_t field = 1; field <= 3; ++field) {
      std::vector<std::string> list;
      for (const auto piece : split(fields[field], '|')) {
        auto keyword = canonicalForm(normalizedKeyword(piece));
        if (!keyword.empty() && std::ranges::find(list, keyword) == list.end())
          list.push_back(std::move(keyword));
      }
      if (list.empty()) continue;
      const bool leadsWithName = field != 2;
      for (std::size_t i = 0; i < list.size(); ++i)
        entry.keywords.push_back({list[i], leadsWithName && i == 0});
      if (category.id == CategoryID::flags) {
        if (auto country = countryName(list.front())) entry.keywords.push_back({std::move(*country), true});
      }
    }
    catalog.entries_.push_back(std::move(entry));
  }
  if (catalog.entries_.empty()) return CatalogError{Kind::emptyCatalog, 0};
  return catalog;
}

Result<Catalog, CatalogError> Catalog::read(const std::filesystem::path& file) {
  const auto bytes = platform::readFile(file);
  if (!bytes) return CatalogError{CatalogError::Kind::unreadableFile, 0};
  if (!isValidUtf8(*bytes)) return CatalogError{CatalogError::Kind::unreadableFile, 0};
  return parse(*bytes);
}

std::vector<std::string> Catalog::search(std::string_view query, int limit, const Acceptance& accept) const {
  const auto normalized = canonicalForm(normalizedKeyword(query));
  if (normalized.empty() || limit <= 0) return {};
  std::array<std::vector<const std::string*>, kRankCount> buckets;
  for (const auto& entry : entries_) {
    std::optional<std::size_t> best;
    for (const auto& keyword : entry.keywords) {
      const auto rank = rankOf(keyword.text, keyword.isName, normalized);
      if (rank && (!best || *rank < *best)) best = rank;
      if (best == 0) break;
    }
    if (best) buckets[*best].push_back(&entry.emoji);
  }
  std::vector<std::string> result;
  for (const auto& bucket : buckets) {
    for (const auto* emoji : bucket) {
      if (result.size() >= static_cast<std::size_t>(limit)) return result;
      if (!accept || accept(*emoji)) result.push_back(*emoji);
    }
  }
  return result;
}

}  // namespace tolv::core::EmojiData
