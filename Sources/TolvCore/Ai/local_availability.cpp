/*
 * Answers whether OCR can run on the device, testing the switch, the language's model and its
 * readiness, and stopping at the first no.
 */
#include "TolvCore/Ai/local_availability.h"

#include "TolvCore/Offline/sdk_lang_map.h"

namespace tolv::core {

LocalAvailability LocalAvailability::none() {
  return {false, [](OfflineFeature, std::string_view) { return false; }, TibetanDialect::weizang};
}

bool AiRouting::canServeLocally(std::string_view imeLang, const LocalAvailability& availability) {
  if (!availability.enabled) return false;
  const auto model = SdkLangMap::ocrModel(imeLang);
  if (!model) return false;
  // An unset modelReady counts as not ready; calling an empty std::function would throw.
  return availability.modelReady && availability.modelReady(OfflineFeature::ocr, *model);
}

}  // namespace tolv::core
