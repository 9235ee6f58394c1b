#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/sha256.h"
#include "chinese/input_channel/form.h"

namespace ime::input_events {

// One way of typing one syllable.
struct SourceForm {
  std::string text;
  std::uint32_t numerator = 1;
  std::uint32_t count = 0;  // forms in the group: each has the uniform share 1/count
  std::uint32_t index = 0;  // position in the group
  std::uint16_t syllable = 0;
  std::uint8_t kind = 0;  // 0 full spelling, 1 abbreviation
  // 0 canonical, 1 alternative before the split index, 2 later alternative,
  // 3 one-letter initial, 4 two-letter initial.
  std::uint8_t form_class = 0;
};

// (alternative spelling, canonical syllable)
using AlternativeSpelling = std::pair<std::string_view, std::string_view>;

// The forms in which each canonical syllable may be typed: its spelling, its
// alternative spellings and its initials, grouped by syllable id.
class InputEvents {
 public:
  InputEvents(std::span<const std::string_view> syllables, std::span<const AlternativeSpelling> alternatives,
              std::size_t split_index);

  // The forms of one syllable; empty for an unknown id.
  std::span<const SourceForm> forms(std::uint16_t syllable) const;

  // The syllable's forms as typed on `layout`, each with the uniform share of
  // its group: "unknown keyboard layout" for a layout from 3 on, "unknown
  // canonical SID" for an id past the last syllable.
  Result<input_channel::ClosedUniformBaseline> closed_uniform_baseline(std::uint16_t syllable,
                                                                       std::uint32_t layout) const;

  // SHA-256 over the forms and the key columns of the three layouts: equal
  // digests mean two tables type syllables the same way.
  Sha256Digest support_identity() const;

 private:
  std::vector<SourceForm> forms_;
  std::vector<std::size_t> offsets_;  // one more entry than syllables
};

}  // namespace ime::input_events
