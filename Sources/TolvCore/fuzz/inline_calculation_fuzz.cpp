// Fuzz target of inline calculation, the reader of the host's text around
// the caret. Besides not crashing: an expression found is the end of the
// text, begins with neither a space nor an exponent mark, and is found again,
// alike, in its own text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TolvCore/Session/inline_calculation.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::core::InlineCalculation;
  const std::string_view text = tolv::fuzz::text_of(data, size);
  InlineCalculation::continuesAfterCursor(text);
  const auto found = InlineCalculation::fromTextBeforeCursor(text);
  if (!found) return 0;
  FUZZ_REQUIRE(!found->source.empty() && !found->result.empty());
  FUZZ_REQUIRE(text.ends_with(found->source));
  FUZZ_REQUIRE(!found->source.starts_with(" ") && !found->source.starts_with("e") &&
               !found->source.starts_with("E"));
  FUZZ_REQUIRE(InlineCalculation::fromTextBeforeCursor(found->source) == found);
  return 0;
}
