#pragma once

#include <string_view>

namespace ime::inline_mix {

// The tables compiled into the program, generated at build time by
// tools/inline_mix_tables from Debian's word lists and emoji annotations
// (inline_mix_tables.sources.txt beside the generated files names them).
std::string_view english_words_text();
std::string_view emoji_keywords_text();

}  // namespace ime::inline_mix
