/*
 * Translates between languages and the ids, desktop codes and labels of their input sources.
 * sourceID builds an id, and languageOf goes back by building the id of each listed language and
 * comparing, so the format is written in one place. No state is kept: the list is made anew from
 * the current edition at every call.
 */
#include "TolvType/Controller/language_sources.h"

#include <algorithm>

#include "TolvCore/Base/tolv_edition.h"
#include "TolvType/Controller/input_source_installer.h"

namespace tolv::app::LanguageSources {

std::vector<core::Language> languages() {
  const auto offered = core::TolvEdition::current().languages();
  std::vector<core::Language> listed(offered.begin(), offered.end());
  listed.push_back(core::Language::latin);
  return listed;
}

std::string sourceID(core::Language language) {
  return std::string(InputSourceInstaller::kInputSourceID) + "." + std::string(core::languageCode(language));
}

std::optional<core::Language> languageOf(std::string_view source) {
  const auto listed = languages();
  const auto found =
      std::ranges::find_if(listed, [&](core::Language language) { return sourceID(language) == source; });
  if (found == listed.end()) return std::nullopt;
  return *found;
}

bool isOwnSource(std::string_view source) {
  // The bare identifier needs its own test, because every id languageOf compares with has a dot
  // and a code after it.
  return source == InputSourceInstaller::kInputSourceID || languageOf(source).has_value();
}

std::string_view desktopLanguage(core::Language language) {
  switch (language) {
    case core::Language::zh:
      return "zh_CN";
    case core::Language::mvf:
    case core::Language::mnCyrl:
      return "mn";
    case core::Language::bo:
      return "bo";
    case core::Language::ug:
      return "ug";
    case core::Language::kkArab:
      return "kk";
    case core::Language::latin:
      return "en";
  }
  // Reached by a language without a case above, so a newly added one is grouped here until it gets
  // a case.
  return "other";
}

std::string sourceName(core::Language language) {
  return "TolvType " + std::string(core::nativeName(language));
}

std::string sourceDescription(core::Language language) { return "TolvType: " + core::englishName(language); }

}  // namespace tolv::app::LanguageSources
