// Fuzz target of the backdrop catalog's decoder. Besides not crashing, every
// backdrop a decoded catalog has an item for finds the first item with its
// id, and the scenes' palettes are read or refused whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TolvCore/Base/raw_values.h"
#include "TolvType/Backdrops/backdrop_manifest.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolv;
  const auto manifest =
      app::BackdropManifest::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!manifest) return 0;
  for (const auto backdrop : core::allCases<core::Backdrop>()) {
    const auto* item = manifest->item(backdrop);
    for (const auto& candidate : manifest->items) {
      if (candidate.id != core::rawValue(backdrop)) continue;
      require(item == &candidate);
      break;
    }
  }
  for (const auto& item : manifest->items) {
    if (!item.vector) continue;
    if (const auto colors = app::BackdropVectorRenderer::colors(item.vector->palette)) {
      require(colors->size() == item.vector->palette.size());
    }
  }
  return 0;
}
