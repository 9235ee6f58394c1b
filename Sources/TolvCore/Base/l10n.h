#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/ui_language.h"

namespace tolv::core {

class ImeSettings;
class LocalizationTable;

// Every user-visible text, by key, in the current interface language. The
// built-in table is parsed once, on first use, and read-only afterwards, so
// lookups may run on any thread.
class L10n {
 public:
  // The text of `key` in the current language, else its "zh" text, else the
  // key itself.
  static std::string t(std::string_view key);
  // The text with every "%@" replaced by `argument`.
  static std::string t(std::string_view key, std::string_view argument);
  // With exactly two "%@" the arguments go in order; otherwise every "%@"
  // takes `first`.
  static std::string t(std::string_view key, std::string_view first, std::string_view second);
  // The cell of `language`'s column only, without fallback.
  static std::optional<std::string> t(std::string_view key, UiLanguage language);

  // Every key of the table, ascending.
  static std::vector<std::string> allKeys();

  // The current interface language; zh until the first apply.
  static UiLanguage current();
  // Makes `language` current: system resolves the system's preferred
  // languages, and a language the edition excludes becomes zh.
  static void apply(UiLanguage language);
  // Applies the interface language stored in `settings`; defined with the
  // settings, which sit above localisation.
  static void syncFromSettings(const ImeSettings& settings);

  // The built-in table.
  static const LocalizationTable& table();
};

}  // namespace tolv::core
