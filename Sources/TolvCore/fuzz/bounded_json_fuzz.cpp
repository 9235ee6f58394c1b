// Fuzz target of the depth-bounded JSON reader. A text it accepts is the
// document the plain parser reads and nests no deeper than the bound; a text
// it refuses is either no JSON or nests deeper. Both a small bound (reached
// by short inputs) and the real one are checked.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"
#include "fuzz_support.h"

namespace {

using Json = nlohmann::json;

// The nesting depth of arrays and objects in `value`, walked without recursion.
std::size_t depthOf(const Json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [current, above] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) continue;
    const std::size_t depth = above + 1;
    if (depth > deepest) deepest = depth;
    for (const Json& child : *current) pending.emplace_back(&child, depth);
  }
  return deepest;
}

void check(std::string_view text, std::size_t bound) {
  const Json bounded = tolv::core::parseBoundedJson(text, bound);
  const Json plain = Json::parse(text, nullptr, false);
  if (plain.is_discarded()) {
    FUZZ_REQUIRE(bounded.is_discarded());
    return;
  }
  const bool within = depthOf(plain) <= bound;
  FUZZ_REQUIRE(bounded.is_discarded() == !within);
  if (within) FUZZ_REQUIRE(bounded == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tolv::fuzz::text_of(data, size);
  check(text, 3);
  check(text, tolv::core::kMaxJsonDepth);
  return 0;
}
