/*
 * Builds the process's one offline model manager on the first call, from the default model paths,
 * the shared settings and the bridge's word on whether OCR is compiled in.
 */
#include "TolvType/Offline/process_offline_models.h"

#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Offline/tolv_local_bridge.h"

namespace tolv::app {

OfflineModelManager& processOfflineModels() {
  static OfflineModelManager manager({.paths = core::OfflinePaths::defaultPaths(),
                                      .settings = core::ImeSettings::shared(),
                                      .localOcrCompiled = TolvLocalBridge::isCompiledWithSdk()});
  return manager;
}

}  // namespace tolv::app
