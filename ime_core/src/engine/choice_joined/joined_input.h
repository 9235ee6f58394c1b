#pragma once

// Joined choices: one receipt over the final keys for the words a user
// chose segment by segment, each under its own shorter query.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "learning/choice_receipt/native_choice_path.h"

namespace ime::choice_joined {

// One selection, in the order they were made: the receipt of the chosen row,
// bound to the query it answered, and the stretch of the input it consumed.
struct Selection {
  choice_receipt::NativeChoicePath path;
  std::string consumed;
};

// An edited stretch of the selections' text and the stretch of the final keys
// that replaced it; byte offsets.
struct EditSegment {
  std::uint64_t source_start = 0;
  std::uint64_t source_end = 0;
  std::uint64_t final_start = 0;
  std::uint64_t final_end = 0;
};

// The whole input of a composition as the joining reads it.
struct JoinedInput {
  std::string source_text;         // the consumed texts of all selections end to end
  std::string final_keys;          // the keys of the final query
  std::vector<EditSegment> edits;  // ascending by source start
};

// Which final crossed pair each selection's crossed pair was laid on:
// (selection index, source cross position) to final cross position.
using Bindings = std::map<std::pair<std::size_t, std::uint64_t>, std::uint64_t>;

}  // namespace ime::choice_joined
