#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/format/lexicon.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/tsv_text.h"

namespace ime::engine {

// A phrase's space-separated tokens as shown: joined by the language's word
// separator (the text itself when that is a space).
std::string phrase_display(std::string_view tokens, std::string_view word_separator);

// The phrase whitelist of a language from "<lang>_phrase_wl.tsv", and the
// loader of "<lang>_phrase_code.tsv". Both merge what they read into the
// abbreviation index of the main indexes. A missing or unreadable file
// changes nothing.
struct PhraseTables {
  // Codes of the lexicon's multi-word phrases, each scored by its phrase's
  // value; the file only adds to the abbreviation index.
  static LoadCount load_phrase_code(const std::filesystem::path& path, const format::Lexicon& lexicon,
                                    std::string_view word_separator, FlatAbbrev& abbrev_map);
  // For Tibetan the whitelisted forms also join the abbreviation index.
  LoadCount load_phrase_wl(const std::filesystem::path& path, const format::Lexicon& lexicon,
                           std::string_view word_separator, FlatAbbrev& abbrev_map);

  std::unordered_set<std::string> phrase_wl_keys;
  std::unordered_set<std::string> phrase_wl_forms;
  std::vector<std::string> phrase_wl_heads;
};

}  // namespace ime::engine
