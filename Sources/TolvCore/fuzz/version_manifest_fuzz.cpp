// Fuzz target of the reader of the service's version manifest. Besides not
// crashing, a segment it accepts has a version name, and the verdict of any
// local build agrees with the published build and its minimum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "TolvCore/Catalogs/version_manifest.h"

namespace {

using namespace tolv::core;

void require(bool condition) {
  if (!condition) std::abort();
}

void checkVerdict(std::int64_t local, const MacUpdateInfo& info) {
  const auto result = UpdateChecker::verdict(local, info);
  const bool newer = local < info.versionCode;
  require((result.kind == UpdateVerdict::Kind::upToDate) == !newer);
  require(result.info.has_value() == newer);
  if (newer) require((result.kind == UpdateVerdict::Kind::required) == (local < info.minSupportedCode));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int64_t>::max();
  for (const auto edition : {TolvEdition::full, TolvEdition::mongolian}) {
    const auto info = UpdateChecker::readManifest(body, edition);
    if (!info) continue;
    require(!info->versionName.empty());
    for (const auto local : {kLowest, kHighest, std::int64_t{0}, info->versionCode, info->minSupportedCode}) {
      checkVerdict(local, *info);
      if (local > kLowest) checkVerdict(local - 1, *info);
    }
  }
  // A decimal integer reads back from its own digits.
  if (const auto number = UpdateChecker::parseDecimalInteger(body)) {
    require(UpdateChecker::parseDecimalInteger(std::to_string(*number)) == number);
  }
  return 0;
}
