// Fuzz target of the Chinese input asset file: the reader with every header
// check, and the composition over whatever priors pass. The input is read as
// a whole file, and again as the payload of a file whose header and digest
// are made to fit, so that the priors themselves are fuzzed too. Besides not
// crashing, an accepted file must encode back to the same bytes and compose
// the keys of a few layouts, and the input's leading bytes taken as keys, into
// spans that cover them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/little_endian.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "data/zh_input_assets/asset_file.h"
#include "data/zh_input_assets/input_algorithm_identity.h"

namespace {

using ime::zh_input_preview::ChineseInputAssets;

void require(bool condition) {
  if (!condition) std::abort();
}

const std::shared_ptr<const ime::pinyin::SyllableTable>& table() {
  static const auto shared = std::make_shared<const ime::pinyin::SyllableTable>();
  return shared;
}

ime::Sha256Digest parent() {
  ime::Sha256Digest identity{};
  identity.fill(0x5a);
  return identity;
}

// A header that passes every check for the payload, which follows it.
std::vector<std::uint8_t> fitted_file(std::span<const std::uint8_t> payload) {
  using namespace ime::zh_input_assets;
  std::vector<std::uint8_t> file(std::begin(kMagic), std::end(kMagic));
  ime::append_le(file, kVersion);
  ime::append_le(file, static_cast<std::uint32_t>(kHeaderSize));
  ime::append_le(file, static_cast<std::uint32_t>(table()->syllables().size()));
  ime::append_le(file, kFixedField);
  for (const auto& digest :
       {parent(), table()->lexical_mapping_identity(), table()->input_events().support_identity(),
        input_algorithm_identity(), ime::sha256(payload)})
    file.insert(file.end(), digest.begin(), digest.end());
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

void check_accepted(std::span<const std::uint8_t> file, std::string_view typed) {
  const auto assets = ChineseInputAssets::decode_with_table(file, parent(), table(), nullptr);
  if (!assets.ok()) return;
  const auto encoded = assets->encode();
  require(encoded.ok() && std::equal(encoded->begin(), encoded->end(), file.begin(), file.end()));
  for (const auto& [keys, layout] : {std::pair{"xian", 0u}, {"zhuang'z", 0u}, {"94", 1u}, {"vjq", 2u}}) {
    for (const bool edit : {false, true}) {
      const auto json = assets->compose_json(keys, {layout, 0xFFFFFFFFu, edit}, nullptr);
      require(json.ok());
    }
  }
  // Typed keys on every layout: a composition never fails, and its spans
  // cover the keys in order.
  for (std::uint32_t layout = 0; layout < 3; ++layout) {
    const auto composition = assets->compose(typed, {layout, 0xFFFFFFFFu, true}, nullptr);
    require(composition.ok());
    std::uint64_t at = 0;
    for (const auto& span : composition->spans) {
      require(span.start == at && span.end > span.start);
      at = span.end;
    }
    require(at == typed.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // The leading bytes double as typed keys.
  const std::string_view typed(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 24));
  check_accepted(bytes, typed);
  std::vector<std::uint8_t> payload(bytes.begin(),
                                    bytes.begin() + std::min(size, 8 * table()->syllables().size()));
  payload.resize(8 * table()->syllables().size(), 0);
  check_accepted(fitted_file(payload), typed);
  return 0;
}
