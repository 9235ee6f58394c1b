/*
 * Answers from one fixed table which OCR model a language needs, filtered by the current edition.
 * Support and required models are settled through ocrModel(), while downloadableLanguages() walks
 * the same table, so the answers agree. Size estimates multiply a count of distinct models by one
 * constant.
 */
#include "TolvCore/Offline/sdk_lang_map.h"

#include <algorithm>
#include <array>
#include <utility>

#include "TolvCore/Base/tolv_edition.h"

namespace tolv::core {
namespace {

// The row order is also the order of downloadableLanguages(); the array's size must grow with a
// new row.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kModelOfLanguage{{
    {"mvf", "mon_i"},
    {"mn_cyrl", "mon_o"},
    {"bo", "tib"},
}};

}  // namespace

std::optional<std::string_view> SdkLangMap::ocrModel(std::string_view imeLang) {
  if (!TolvEdition::current().offers(imeLang)) return std::nullopt;
  for (const auto& [language, model] : kModelOfLanguage) {
    if (language == imeLang) return model;
  }
  return std::nullopt;
}

bool SdkLangMap::supports(OfflineFeature /*feature*/, std::string_view imeLang, TibetanDialect /*dialect*/) {
  return ocrModel(imeLang).has_value();
}

std::vector<std::string_view> SdkLangMap::downloadableLanguages() {
  const auto edition = TolvEdition::current();
  std::vector<std::string_view> languages;
  for (const auto& row : kModelOfLanguage) {
    if (edition.offers(row.first)) languages.push_back(row.first);
  }
  return languages;
}

std::vector<std::string_view> SdkLangMap::requiredModels(OfflineFeature /*feature*/,
                                                         std::span<const std::string> languages,
                                                         TibetanDialect /*dialect*/) {
  std::vector<std::string_view> models;
  for (const auto& language : languages) {
    const auto model = ocrModel(language);
    // With an edition offering both, "bo", "mvf", "bo" give "tib", "mon_i". Languages without a
    // model are skipped.
    if (model && std::find(models.begin(), models.end(), *model) == models.end()) models.push_back(*model);
  }
  return models;
}

std::int64_t SdkLangMap::estimatedBytes(OfflineFeature /*feature*/, std::string_view /*model*/) {
  return kEstimatedModelBytes;
}

std::int64_t SdkLangMap::estimatedBytes(std::span<const std::string> languages, TibetanDialect dialect) {
  // Two languages with different models give 2 * 10'000'000 = 20'000'000 bytes; none gives 0.
  return static_cast<std::int64_t>(requiredModels(OfflineFeature::ocr, languages, dialect).size()) *
         kEstimatedModelBytes;
}

std::int64_t SdkLangMap::estimatedBytes(std::string_view language, TibetanDialect dialect) {
  // The array lets one language use the span overload above.
  const std::string languages[] = {std::string(language)};
  return estimatedBytes(languages, dialect);
}

}  // namespace tolv::core
