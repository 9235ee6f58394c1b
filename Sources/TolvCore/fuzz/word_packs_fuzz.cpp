// Fuzz target of the word-pack readers: the language's "manifest.json" and
// the service's list of packs. A manifest that decodes must hold only valid
// pack ids under their own names and must encode to a text that decodes to
// an equal manifest; every listed pack must read back equal from the JSON
// it writes (the transport keeps only those with valid ids).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TolvCore/Packs/word_pack_manifest.h"
#include "TolvCore/Packs/word_pack_meta.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;

void check_manifest(std::string_view bytes) {
  const auto manifest = WordPackManifest::decode(bytes);
  if (!manifest) return;
  for (const auto& [id, pack] : manifest->packs) FUZZ_REQUIRE(pack.id == id && WordPackMeta::isValidID(id));
  const auto encoded = manifest->encode();
  FUZZ_REQUIRE(encoded.has_value());
  const auto again = WordPackManifest::decode(*encoded);
  FUZZ_REQUIRE(again.has_value() && *again == *manifest);
}

void check_list(std::string_view body) {
  const auto list = WordPackMeta::decodeList(body);
  if (!list) return;
  for (const WordPackMeta& item : list->items) {
    const auto again = WordPackMeta::fromJson(item.toJson());
    FUZZ_REQUIRE(again.has_value() && *again == item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tolv::fuzz::text_of(data, size);
  check_manifest(bytes);
  check_list(bytes);
  return 0;
}
