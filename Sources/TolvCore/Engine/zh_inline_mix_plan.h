#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate.h"

namespace tolv::core::ZhInlineMix {

// A row the engine wants among the Chinese candidates.
struct Row {
  enum class Kind { english, emoji };

  std::string text;
  Kind kind = Kind::english;
  // Its place in the list as it stands when the row goes in: after the
  // removals and after the rows before it.
  std::int64_t index = 0;

  friend bool operator==(const Row&, const Row&) = default;
};

// The engine's answer: rows to insert, in order, and the positions (from 0,
// in the list given to the engine) of the candidates they replace.
struct Plan {
  std::vector<Row> rows;
  std::vector<std::int64_t> remove;

  friend bool operator==(const Plan&, const Plan&) = default;
};

// Reads the engine's reply {"rows": [{"text", "kind", "index"}], "remove":
// [...]}. Every one of these keys is required with its type, and a kind is
// "english" or "emoji"; other keys are ignored. Any fault refuses the whole
// reply, with a description that repeats none of its text.
Result<Plan, std::string> decodePlan(std::string_view json);

// Drops the candidates at the plan's remove positions (positions beyond the
// list and repeats change nothing), then inserts each row as an English or
// emoji candidate at its index. A row whose index lies outside the list of
// that moment has no place and is left out; the rest of the list stays intact.
std::vector<Candidate> apply(const Plan& plan, std::vector<Candidate> candidates);

}  // namespace tolv::core::ZhInlineMix

namespace tolv::core {

template <>
struct RawValues<ZhInlineMix::Row::Kind> {
  using Kind = ZhInlineMix::Row::Kind;
  static constexpr std::array<std::pair<Kind, std::string_view>, 2> rows{{
      {Kind::english, "english"},
      {Kind::emoji, "emoji"},
  }};
};

}  // namespace tolv::core
