/*
 * Maps each feature to its folder name and display-name key; a value outside the enumeration gives
 * an empty view.
 */
#include "TolvCore/Offline/offline_feature.h"

namespace tolv::core {

std::string_view packageDirName(OfflineFeature feature) {
  switch (feature) {
    case OfflineFeature::ocr:
      return "ocr-data";
  }
  return {};
}

std::string_view l10nKey(OfflineFeature feature) {
  switch (feature) {
    case OfflineFeature::ocr:
      return "offlineAi.feature.ocr";
  }
  return {};
}

}  // namespace tolv::core
