// "mvf" from the ibus-table traditional Mongolian table. That table is a
// keyboard: each row gives one letter, digit or mark for one key, so the
// lexicon holds those characters, not words. Their Latin codes are the
// engine's own romanisation, not the table's keys, so that a letter typed by
// code is the letter the romanisation of a word spells.

#include <algorithm>
#include <set>

#include "ibus_table.h"
#include "language_builders.h"
#include "language_output.h"
#include "mongolian/mvf_translit/mvf_translit.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// Mongolian punctuation, digits and letters; the free variation selectors and
// the vowel separator (U+180B to U+180F) are controls, not characters to offer.
bool is_mongolian_character(char32_t c) {
  return (c >= 0x1800 && c <= 0x180A) || (c >= 0x1810 && c <= 0x1819) || (c >= 0x1820 && c <= 0x18AA);
}

bool is_latin_key(std::string_view keys) {
  return !keys.empty() && std::all_of(keys.begin(), keys.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

ime::Status build_mvf(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(rows, read_ibus_table(sources[0]));
  std::set<std::string> characters;
  std::size_t left_out = 0;
  bool any_frequency = false;
  for (const TableRow& row : rows) {
    const std::u32string text = ime::utf8::decode(row.text);
    if (!is_latin_key(row.keys) || text.empty() ||
        !std::all_of(text.begin(), text.end(), is_mongolian_character)) {
      ++left_out;
      continue;
    }
    characters.insert(row.text);
    any_frequency |= row.frequency > 0;
  }
  if (characters.empty())
    return ime::fail(sources[0].string() + " has no Mongolian character under a Latin key");
  std::vector<tools::WordValue> words;
  std::string translit_tsv;
  std::size_t code_count = 0;
  std::size_t uncoded = 0;
  for (const std::string& text : characters) {
    words.push_back({text, 1});
    const ime::mvf_translit::CodeList codes = ime::mvf_translit::token_codes(text);
    for (const std::string& code : codes) translit_tsv += text + '\t' + code + '\n';
    code_count += codes.size();
    uncoded += codes.empty();
  }
  const std::size_t word_count = words.size();
  IME_TRY(write_word_lexicon(folder, "mvf", std::move(words)));
  IME_TRY(folder.write_text("mvf_translit.tsv", translit_tsv));

  const SourceRecord record{
      "mvf",
      {{"ibus-table-mongol-bichig", "WTFPL (the mongol_bichig table)", {sources[0].string()}}},
      {content_line("mvf.imlx", std::to_string(word_count) + " characters, no n-grams"),
       content_line("mvf_translit.tsv", std::to_string(code_count) + " Latin codes")},
      {"Words: the package's table maps one key to one character (" + std::to_string(rows.size()) +
           " rows) and lists no words, so the lexicon holds its Mongolian letters, digits and punctuation. "
           "No traditional Mongolian word list ships in Debian.",
       "Transliteration: each letter under every Latin code of the engine's own romanisation of "
       "traditional Mongolian (the codes imetool mvf-codes lists: o for ᠣ and ᠥ, u for ᠤ and ᠦ), not the "
       "table's keys (w for ᠣ, v for ᠤ); the " +
           std::to_string(uncoded) +
           " digits and marks, which the romanisation does not spell, have no code. "
           "Left out of the lexicon: " +
           std::to_string(left_out) +
           " rows of the Cyrillic key layout, of format controls (variation selectors, vowel separator, "
           "narrow "
           "no-break space) and of non-Mongolian marks.",
       any_frequency ? "Weights: the table's frequencies are not used; every character counts 1."
                     : "Weights: the table gives every row frequency 0; every character counts 1."}};
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
