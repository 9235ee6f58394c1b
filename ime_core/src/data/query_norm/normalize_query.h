#pragma once

#include <string>
#include <string_view>

namespace ime::query_norm {

// Folds a typed query into the form the lexicon of `lang` stores: Unicode
// normalisation and the language's own character foldings. Pure; any thread.
std::string normalize_query(std::string_view lang, std::string_view query);

// Kazakh typed with the precomposed letters ٵ ٶ ٷ ٸ, spelled as the lexicon
// writes it: each letter its plain partner (ا و ۇ ى), and a word holding
// one of them and none of ە ك گ, which mark a front-vowel word by
// themselves, opens with the mark ٴ unless it opens with ٴ or ء already.
// Everything else stays as it is.
std::string kk_arab_front_spelling(std::string_view text);

// A traditional Mongolian suffix body without free variation selectors, with
// O and OE read as U and UE and a final YA read as I.
std::string mvf_norm_suffix_body(std::string_view text);

}  // namespace ime::query_norm
