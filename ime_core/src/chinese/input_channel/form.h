#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ime::input_channel {

// One way of typing a syllable on one layout, as the closed uniform baseline
// lists it: its keys, which key closes the syllable and its share among the
// syllable's forms.
struct Form {
  std::string keys;
  std::vector<double> closing;  // one per key: 1 for the last key, else 0
  double probability = 0;
  std::uint32_t index = 0;  // the form's position in its group

  // Whether the keys can be read as a typed encoding: ASCII, one byte for
  // each per-key value.
  bool valid_encodings() const;
};

// A form of the input domain; the baseline's forms are the only ones.
using DomainForm = Form;

// The forms of one syllable split by event kind; `abbreviations` only when
// the syllable has any.
struct ClosedUniformBaseline {
  std::vector<Form> full;
  std::optional<std::vector<Form>> abbreviations;
};

}  // namespace ime::input_channel
