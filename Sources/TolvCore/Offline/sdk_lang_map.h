#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// Which on-device OCR model serves which input language, and what a download
// of models is expected to weigh. Reads the product edition afresh on every
// call; a language the edition does not offer has no model.
//
// The model name ("mon_i", "mon_o", "tib") is also the model's folder inside a
// package and the language the OCR library is opened with.
class SdkLangMap {
 public:
  SdkLangMap() = delete;

  // Every model is expected to weigh this many bytes (decimal).
  static constexpr std::int64_t kEstimatedModelBytes = 10'000'000;

  static std::optional<std::string_view> ocrModel(std::string_view imeLang);
  // The Tibetan model serves every dialect alike; `dialect` changes nothing.
  static bool supports(OfflineFeature feature, std::string_view imeLang, TibetanDialect dialect);
  // The languages whose models the current edition lets the user download.
  static std::vector<std::string_view> downloadableLanguages();
  // The models `languages` need, in order of first need, each once.
  static std::vector<std::string_view> requiredModels(OfflineFeature feature,
                                                      std::span<const std::string> languages,
                                                      TibetanDialect dialect);
  static std::int64_t estimatedBytes(OfflineFeature feature, std::string_view model);
  static std::int64_t estimatedBytes(std::span<const std::string> languages, TibetanDialect dialect);
  static std::int64_t estimatedBytes(std::string_view language, TibetanDialect dialect);
};

}  // namespace tolv::core
