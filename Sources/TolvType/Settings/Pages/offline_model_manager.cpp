/*
 * Answers what the device holds for a language by combining three sources: the models required for
 * the chosen dialect, the manifest's entries and the files in the store. Nothing is cached, so
 * each languageInfo call loads the manifest afresh.
 */
#include "TolvType/Settings/Pages/offline_model_manager.h"

#include <string>
#include <utility>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Offline/offline_manifest.h"
#include "TolvCore/Offline/sdk_lang_map.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {

bool LanguageInfo::has(const std::map<core::OfflineFeature, bool>& entries, core::OfflineFeature feature) {
  const auto found = entries.find(feature);
  return found != entries.end() && found->second;
}

OfflineModelManager::OfflineModelManager(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

LanguageInfo OfflineModelManager::languageInfo(std::string_view code) const {
  const auto dialect = environment_.settings->get(core::SettingsKey::tibetanDialect);
  const auto manifest = core::OfflineManifest::load(environment_.paths.manifestFile());
  const std::string languages[] = {std::string(code)};
  LanguageInfo info;
  info.code = std::string(code);
  info.estimatedBytes = core::SdkLangMap::estimatedBytes(code, dialect);
  for (const auto feature : core::allCases<core::OfflineFeature>()) {
    const auto models = core::SdkLangMap::requiredModels(feature, languages, dialect);
    // Starting from true would report a feature that needs no models as installed and ready.
    bool installed = !models.empty();
    bool ready = !models.empty();
    for (const auto model : models) {
      // Without a manifest no model counts as installed, yet ready may still hold, as it depends
      // on the files alone. With two models and one entry of 30 bytes, installed is false but the
      // 30 bytes are still added.
      const auto entry = manifest ? manifest->entry(feature, model) : std::nullopt;
      if (entry) {
        info.installedBytes += entry->bytes;
      } else {
        installed = false;
      }
      ready = ready && environment_.paths.isPlainReady(feature, model);
    }
    info.supported[feature] = core::SdkLangMap::supports(feature, code, dialect);
    info.installed[feature] = installed;
    info.ready[feature] = ready;
  }
  return info;
}

}  // namespace tolv::app
