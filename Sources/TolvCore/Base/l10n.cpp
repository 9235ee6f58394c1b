/*
 * Looks up interface texts in a table parsed from built-in text and fills in their placeholders.
 * apply settles the current language, and the lookups that name no language read it at each call.
 * After a switch new lookups follow it, while strings already returned stay as they were.
 */
#include "TolvCore/Base/l10n.h"

#include <atomic>

#include "Platform/Settings/preferred_languages.h"
#include "TolvCore/Base/localization_table.h"
#include "TolvCore/Base/tolv_edition.h"

namespace tolv::core {

// The text of the localisation table, generated from the bundle's resource.
std::string_view builtInLocalizationTable();

namespace {

// Relaxed access is enough because no other data is published together with this value.
std::atomic<UiLanguage::Value> currentLanguage{UiLanguage::zh};

// Searches only the original text, so a placeholder inside `argument` is not expanded again.
// `placeholder` must not be empty, or `start` would not advance and the loop would not end.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view argument) {
  std::string result;
  std::size_t start = 0;
  for (;;) {
    const auto found = text.find(placeholder, start);
    if (found == std::string::npos) break;
    result.append(text, start, found - start);
    result.append(argument);
    start = found + placeholder.size();
  }
  result.append(text, start, std::string::npos);
  text = std::move(result);
}

constexpr std::string_view kPlaceholder = "%@";

}  // namespace

const LocalizationTable& L10n::table() {
  // A local static is initialised once even when several threads make the first call together.
  static const LocalizationTable table = LocalizationTable::parse(builtInLocalizationTable());
  return table;
}

std::string L10n::t(std::string_view key) { return table().text(key, current().tableKey()); }

std::string L10n::t(std::string_view key, std::string_view argument) {
  auto text = t(key);
  replaceAll(text, kPlaceholder, argument);
  return text;
}

std::string L10n::t(std::string_view key, std::string_view first, std::string_view second) {
  auto text = t(key);
  // A failed search passes npos on, so `three` is looked for only after two hits. "%@ of %@" with
  // "3" and "10" has one = 0 and two = 6; the middle part is 6 - 0 - 2 = 4 bytes, giving "3 of
  // 10".
  const auto one = text.find(kPlaceholder);
  const auto two = one == std::string::npos ? one : text.find(kPlaceholder, one + kPlaceholder.size());
  const auto three = two == std::string::npos ? two : text.find(kPlaceholder, two + kPlaceholder.size());
  if (one != std::string::npos && two != std::string::npos && three == std::string::npos) {
    std::string result;
    result.append(text, 0, one);
    result.append(first);
    result.append(text, one + kPlaceholder.size(), two - one - kPlaceholder.size());
    result.append(second);
    result.append(text, two + kPlaceholder.size(), std::string::npos);
    return result;
  }
  // With one placeholder, or three and more, `second` is dropped.
  replaceAll(text, kPlaceholder, first);
  return text;
}

std::optional<std::string> L10n::t(std::string_view key, UiLanguage language) {
  const auto* row = table().row(key);
  if (row == nullptr) return std::nullopt;
  const auto cell = row->find(std::string(language.tableKey()));
  if (cell == row->end()) return std::nullopt;
  return cell->second;
}

std::vector<std::string> L10n::allKeys() { return table().keys(); }

UiLanguage L10n::current() { return currentLanguage.load(std::memory_order_relaxed); }

void L10n::apply(UiLanguage language) {
  // Resolved before the edition test, so the system's choice is held to the same limit as an
  // explicit one.
  if (language == UiLanguage::system) {
    const auto tags = platform::preferredLanguages();
    language = UiLanguage::resolveSystem(tags);
  }
  if (!TolvEdition::current().offers(rawValue(language))) language = UiLanguage::zh;
  currentLanguage.store(language, std::memory_order_relaxed);
}

}  // namespace tolv::core
