#pragma once

#include <string>
#include <string_view>

namespace ime::query_norm {

// Folds a typed query into the form the lexicon of `lang` stores: Unicode
// normalisation and the language's own character foldings. Pure; any thread.
std::string normalize_query(std::string_view lang, std::string_view query);

// A traditional Mongolian suffix body without free variation selectors, with
// O and OE read as U and UE and a final YA read as I.
std::string mvf_norm_suffix_body(std::string_view text);

}  // namespace ime::query_norm
