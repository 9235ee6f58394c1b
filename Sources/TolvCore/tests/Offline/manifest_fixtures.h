#pragma once

#include "TolvCore/Offline/offline_manifest.h"

namespace tolv::core::testing {

// A manifest of some hundred kilobytes, so that writing it takes long enough
// to be interrupted; `variant` changes every digest.
OfflineManifest largeManifest(int variant);

}  // namespace tolv::core::testing
