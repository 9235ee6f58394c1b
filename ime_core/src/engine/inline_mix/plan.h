#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/inline_mix/request.h"
#include "engine/inline_mix/tables.h"

namespace ime::inline_mix {

enum class InlineKind { kEnglish, kEmoji };

// A suggestion mixed into the candidate list, at `index` of the final list.
struct InlineRow {
  std::string text;
  InlineKind kind = InlineKind::kEnglish;
  std::size_t index = 0;

  friend bool operator==(const InlineRow&, const InlineRow&) = default;
};

// How the host changes its candidate list: drop the candidates whose request
// indexes are in `remove` (at most one), then insert the rows one by one, in
// order, each at its index in the list of that moment.
struct InlinePlan {
  std::vector<InlineRow> rows;  // ascending index
  std::vector<std::size_t> remove;

  friend bool operator==(const InlinePlan&, const InlinePlan&) = default;
};

// Decides whether an English word and up to two emoji join the request's
// candidates, where they go, and which candidate the English word replaces.
InlinePlan plan(const Tables& tables, const Request& request);

// The plan as compact JSON: {"rows":[{"text":..,"kind":..,"index":..}],"remove":[..]}.
Result<std::string> write_plan(const InlinePlan& plan);

// Request text to plan text with the process-wide tables. Fails with
// "inline mix request: " and the reader's description of a bad request, or
// "inline mix response: " and the writer's of a plan it cannot write. Any
// thread may call it.
Result<std::string> plan_json(std::string_view request_text);

}  // namespace ime::inline_mix
