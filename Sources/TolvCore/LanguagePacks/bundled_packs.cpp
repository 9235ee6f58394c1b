/*
 * Finds language packs inside a bundle by building a path from the language's code and testing for
 * the lexicon file there. bundledLanguages puts each language of the edition through bundledPack,
 * so the list and the single lookup agree.
 */
#include "TolvCore/LanguagePacks/bundled_packs.h"

#include <string>
#include <system_error>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Base/tolv_edition.h"

namespace tolv::core::PackInstaller {

std::filesystem::path bundledPacksRoot(const platform::Bundle& bundle) { return bundle.resource("packs"); }

std::filesystem::path expectedBundledPack(Language language, const platform::Bundle& bundle) {
  return bundledPacksRoot(bundle) / languageCode(language);
}

std::optional<std::filesystem::path> bundledPack(Language language, const platform::Bundle& bundle) {
  if (bundle.contents().empty()) return std::nullopt;
  auto pack = expectedBundledPack(language, bundle);
  std::error_code ignored;
  // A failed check, as for a missing directory, counts as no pack and does not throw.
  if (!std::filesystem::is_regular_file(pack / (std::string(languageCode(language)) + ".imlx"), ignored))
    return std::nullopt;
  return pack;
}

std::vector<Language> bundledLanguages(const platform::Bundle& bundle) {
  std::vector<Language> languages;
  for (const Language language : TolvEdition::current().languages()) {
    if (bundledPack(language, bundle)) languages.push_back(language);
  }
  return languages;
}

}  // namespace tolv::core::PackInstaller
