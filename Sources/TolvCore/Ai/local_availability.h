#pragma once

#include <functional>
#include <string_view>

#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// Whether on-device OCR can serve, as the offline models stand right now.
struct LocalAvailability {
  // On-device AI is switched on and usable on this computer.
  bool enabled = false;
  // Whether the named model of the feature is present and ready.
  std::function<bool(OfflineFeature, std::string_view model)> modelReady;
  // The Tibetan dialect of the offline state; routing does not read it.
  TibetanDialect dialect = TibetanDialect::weizang;

  // Nothing is available.
  static LocalAvailability none();
};

// The routing rule: on-device OCR serves `imeLang` exactly when it is
// enabled, the language has an on-device model, and that model is ready
// (asked only when there is one).
struct AiRouting {
  static bool canServeLocally(std::string_view imeLang, const LocalAvailability& availability);
};

}  // namespace tolv::core
