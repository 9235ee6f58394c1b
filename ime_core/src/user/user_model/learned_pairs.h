#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace ime::user_model {

// Whether learning `words` in order pairs the word at `at` with the one
// before it. A Chinese character that ends what is learned does not: taught
// as the continuation of that word it would follow it in place of every
// word that begins with its syllable (的配 chosen would turn 的配置 into
// 的配之), so it follows a word only together with a word chosen after it.
bool learns_pair_into(std::span<const std::string> words, std::size_t at);

}  // namespace ime::user_model
