#pragma once

#include <string>
#include <string_view>

namespace ime::menksoft {

// Conversions between Unicode traditional Mongolian and the Menksoft legacy
// glyph codes (U+E234 to U+E34F). All take and return UTF-8, never fail and
// copy what they do not know unchanged.

// Unicode to Menksoft glyph codes, word by word.
std::string unicode_to_menksoft(std::string_view text);

// Menksoft glyph codes to Unicode. A suffix still starts with MVS; pass the
// result through `mvf_suffix_sep_to_nnbsp` for standard text.
std::string menksoft_to_unicode(std::string_view text);

// Writes each MVS that opens a suffix as NNBSP; an MVS before a lone final A
// or E stays.
std::string mvf_suffix_sep_to_nnbsp(std::string_view text);

// Encodings found in the text: 1 for Unicode Mongolian (U+1800 to U+18AF),
// plus 2 for Menksoft codes; 0 for neither.
int detect(std::string_view text);

// Appends the decoding of one glyph word to `out`.
void _appendMenksoftWord(std::u32string& out, std::u32string_view glyph_word);

}  // namespace ime::menksoft
