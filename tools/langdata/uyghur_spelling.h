#pragma once

#include <string_view>

namespace tolv::langdata {

// Whether a word is spelled in the Uyghur alphabet as Uyghur writes it: only
// its 32 letters and the hamza ئ (no Arabic, Persian or Kurdish letters, no
// vowel marks), at least one vowel (written in every syllable), a vowel
// never first or after another vowel without the hamza between, and the
// hamza always before a vowel. Word lists of Arabic-script text hold
// the words of those other languages too; this keeps the Uyghur ones.
bool is_uyghur_spelling(std::string_view word);

}  // namespace tolv::langdata
