#pragma once

// Joined choices: the selections made during one input, laid again over the
// final keys as one receipt.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "learning/choice_receipt/native_choice_path.h"

namespace ime::choice_joined {

// A stretch of the selections' source text that an edit replaced, and the
// stretch of the final keys that replaced it; byte offsets, ends exclusive.
struct InputEdit {
  std::uint64_t source_start = 0;
  std::uint64_t source_end = 0;
  std::uint64_t final_start = 0;
  std::uint64_t final_end = 0;
};

// The input of one composition as the join reads it: what the selections
// consumed, end to end; the keys of the final query; and the edits that
// lead from the one to the other, in ascending order of source start.
struct EditedInput {
  std::string source_text;
  std::string final_keys;
  std::vector<InputEdit> edits;
};

// One selection of the input: the receipt of the chosen row, bound to the
// shorter query it was shown for, and the keys that it consumed.
struct Selection {
  choice_receipt::NativeChoicePath path;
  std::string consumed;
};

// How a joining has bound the crossed pairs of the selections' keys: per
// (selection index, source cross position) the final graph's cross position.
using CrossBindings = std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t>;

}  // namespace ime::choice_joined
