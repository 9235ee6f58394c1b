#pragma once

#include "TolvType/Settings/Pages/offline_model_manager.h"

namespace tolv::app {

// The process's offline model status as the settings window shows it: the
// process's model store, the shared settings and whether this build
// recognises on the device. Made on first use, never destroyed.
OfflineModelManager& processOfflineModels();

}  // namespace tolv::app
