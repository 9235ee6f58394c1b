// Fuzz target of the inline-mix plan reader. Besides not crashing, a plan it
// accepts must agree with an independent JSON reader on its rows and
// removals, and applying it to a list must keep every candidate it does not
// remove, in order, and add nothing but its own rows.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/Engine/zh_inline_mix_plan.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;

constexpr std::size_t kListLength = 6;

Candidate chinese(std::size_t position) {
  return Candidate("词" + std::to_string(position), 1, 1, std::nullopt, std::nullopt, CandidateOrigin::engine(),
                   std::nullopt, ChineseRowSource::native);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = tolv::fuzz::text_of(data, size);
  const auto plan = ZhInlineMix::decodePlan(json);
  if (!plan) {
    FUZZ_REQUIRE(!plan.error().empty());
    return 0;
  }
  const nlohmann::json reference = nlohmann::json::parse(json, nullptr, false);
  FUZZ_REQUIRE(!reference.is_discarded() && reference.is_object());
  FUZZ_REQUIRE(reference["rows"].size() == plan->rows.size());
  FUZZ_REQUIRE(reference["remove"].size() == plan->remove.size());
  for (std::size_t index = 0; index < plan->rows.size(); ++index) {
    FUZZ_REQUIRE(reference["rows"][index]["text"].get<std::string>() == plan->rows[index].text);
    FUZZ_REQUIRE(reference["rows"][index]["kind"].get<std::string>() == rawValue(plan->rows[index].kind));
  }

  std::vector<Candidate> list;
  for (std::size_t position = 0; position < kListLength; ++position) list.push_back(chinese(position));
  const auto mixed = ZhInlineMix::apply(*plan, list);

  const std::set<std::int64_t> removed(plan->remove.begin(), plan->remove.end());
  std::vector<Candidate> kept;
  for (std::size_t position = 0; position < kListLength; ++position) {
    if (!removed.contains(static_cast<std::int64_t>(position))) kept.push_back(list[position]);
  }
  std::vector<Candidate> keptAfter;
  std::size_t added = 0;
  for (const Candidate& candidate : mixed) {
    if (candidate.origin == CandidateOrigin::engine()) {
      keptAfter.push_back(candidate);
    } else {
      ++added;
      FUZZ_REQUIRE(candidate.score == 0 && candidate.consumed == -1 && !candidate.chineseSource);
    }
  }
  FUZZ_REQUIRE(keptAfter == kept);
  FUZZ_REQUIRE(added <= plan->rows.size());
  return 0;
}
