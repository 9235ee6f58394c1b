#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolv::langdata {

// Writes a Kazakh word spelled in Cyrillic (either case) in the Arabic script
// used in China: each letter by a fixed mapping (ә, ө, ү, і share the letters
// of а, о, ұ, ы; и, й give ي; у gives ۋ; ю, я, ё are ي and a vowel; ц and щ
// take two letters; the soft and hard signs are dropped), and a word with
// one of ә, ө, ү, і whose Arabic letters hold none of ە, ك, گ, which show a
// front-vowel word by themselves, begins with the mark ٴ. A word with any
// other character, or one that is all signs, has no Arabic spelling.
std::optional<std::string> kazakh_arabic_from_cyrillic(std::string_view cyrillic);

// Whether a character is a capital of the Kazakh Cyrillic alphabet.
bool is_kazakh_capital(char32_t c);

}  // namespace tolv::langdata
