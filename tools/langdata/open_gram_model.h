#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "kenlm_model.h"

namespace tolv::langdata {

// The words of a pinyin lexicon file of sunpinyin's (pydict_sc.bin of
// sunpinyin-data) by word id: after the header and the pinyin trie, a table
// holds each id's text as UTF-32 code points, each text ended by a 0; ids the
// model reserves are empty. The header's first 32-bit word counts the texts
// and its third gives where the table starts. Fails on a header that does
// not fit, a table that does not end where the file ends or holds another
// count of texts, and on a code point that is no character.
ime::Result<std::vector<std::string>> parse_open_gram_words(std::span<const std::uint8_t> bytes);

// The unigrams and bigrams of a threaded back-off model as `tslminfo -v -p`
// of sunpinyin-utils prints it: sections "\N-gram\COUNT" for N = 0 to 3, in
// order, each line the word ids of its n-gram, its probability, its back-off
// weight and the model's node link in parentheses; the trigrams are counted,
// not read. `words` names the ids' texts. Word 0, the model's sentence
// boundary, stays word 0, without text, as the unknown word of a KenLM model
// does; a word without a unigram has probability 0. Fails on a section out
// of order or with another count of lines, a line of other fields, an id with
// no text (but 0), a probability outside (0, 1], a back-off that is not
// finite and positive, and on unigrams or bigrams out of order.
ime::Result<BackoffModel> parse_open_gram_model(std::istream& printed, std::span<const std::string> words);

// The model of sunpinyin-data: `model` (lm_sc.t3g) printed by tslminfo into
// a temporary folder, with the words of `lexicon` (pydict_sc.bin).
ime::Result<BackoffModel> read_open_gram_model(const std::filesystem::path& model,
                                               const std::filesystem::path& lexicon);

}  // namespace tolv::langdata
