#pragma once

#include <string_view>

namespace ime::zh_probability {

// The sentence-start token of a context.
inline constexpr std::string_view kSentenceStart = "<s>";

// A context token written with ASCII letters or digits somewhere in it (not
// the empty token, not the sentence start): what follows it is no longer
// plain Chinese text.
bool is_foreign_ctx(std::string_view token);

// A number: at least one ASCII or Mongolian digit, and otherwise only digits
// and the signs "%+,-./:" (not the empty token, not the sentence start).
bool is_num_ctx(std::string_view token);

}  // namespace ime::zh_probability
