// Fuzz target of the installed-pack record ".installed.json" and of a pack's
// metadata answer. A record that decodes must encode to a text that decodes
// to an equal record, and its identity must be what the metadata reader takes
// from the same bytes; a record the reader refuses must say why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TolvCore/LanguagePacks/pack_manifest.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core::PackInstaller;

void check(std::string_view bytes) {
  const auto manifest = Manifest::decode(bytes);
  if (!manifest) {
    FUZZ_REQUIRE(!manifest.error().description.empty());
    return;
  }
  const auto encoded = manifest->encode();
  FUZZ_REQUIRE(encoded.has_value());
  const auto again = Manifest::decode(*encoded);
  FUZZ_REQUIRE(again && *again == *manifest);
  const auto metadata = Metadata::decode(bytes);
  FUZZ_REQUIRE(metadata && *metadata == manifest->metadata());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(tolv::fuzz::text_of(data, size));
  return 0;
}
