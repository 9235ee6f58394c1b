#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <QObject>

#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Offline/offline_paths.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// What the device holds for one offline language, feature by feature. A
// feature missing from a map counts as false.
struct LanguageInfo {
  std::string code;
  // The language has a model for the feature.
  std::map<core::OfflineFeature, bool> supported;
  // Every model the feature needs for the language is in the manifest.
  std::map<core::OfflineFeature, bool> installed;
  // The files of every such model are in the model store.
  std::map<core::OfflineFeature, bool> ready;
  std::int64_t estimatedBytes = 0;
  // What the manifest records for those models.
  std::int64_t installedBytes = 0;

  static bool has(const std::map<core::OfflineFeature, bool>& entries, core::OfflineFeature feature);
};

// The state of the on-device models as the settings window shows it: per
// language, from the offline manifest and the model store, for the Tibetan
// dialect now chosen; and whether this build can recognise text on the
// device at all. Reads the disk at every question, so an answer is never
// stale; whoever changes the store emits `changed` so the views ask again.
// Main thread only.
class OfflineModelManager final : public QObject {
  Q_OBJECT

 public:
  struct Environment {
    core::OfflinePaths paths;
    // The dialect's store.
    std::shared_ptr<core::ImeSettings> settings;
    // Whether the build links the OCR library.
    bool localOcrCompiled = false;
  };

  explicit OfflineModelManager(Environment environment, QObject* parent = nullptr);

  LanguageInfo languageInfo(std::string_view code) const;
  bool isLocalOcrAvailable() const { return environment_.localOcrCompiled; }

 Q_SIGNALS:
  void changed();

 private:
  Environment environment_;
};

}  // namespace tolv::app
