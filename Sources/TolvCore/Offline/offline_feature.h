#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// What an offline model package can carry. The raw value is the code used in
// the store's manifest, its folders and the package request.
enum class OfflineFeature { ocr };

// The feature's folder inside a model package ("ocr-data").
std::string_view packageDirName(OfflineFeature feature);
// The localisation key of the feature's display name.
std::string_view l10nKey(OfflineFeature feature);

template <>
struct RawValues<OfflineFeature> {
  static constexpr std::array<std::pair<OfflineFeature, std::string_view>, 1> rows{{
      {OfflineFeature::ocr, "ocr"},
  }};
};

}  // namespace tolv::core
