/*
 * Builds a manifest of 3000 entries whose digests are one letter 64 times over, 'a' for variant 0
 * and 'b' for variant 1; the byte counts shift with it.
 */
#include "TolvCore/tests/Offline/manifest_fixtures.h"

#include <string>

namespace tolv::core::testing {

OfflineManifest largeManifest(int variant) {
  OfflineManifest manifest;
  manifest.platform = "linux";
  manifest.dialect = "wz";
  manifest.langs = {"mvf", "mn_cyrl", "bo"};
  manifest.updatedAt = "2025-03-01T08:30:00Z";
  for (int model = 0; model < 3000; ++model) {
    manifest.set(OfflineFeature::ocr, "model_" + std::to_string(model),
                 {std::string(64, static_cast<char>('a' + variant)), model + variant});
  }
  return manifest;
}

}  // namespace tolv::core::testing
