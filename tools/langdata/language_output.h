#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "lexicon_writer.h"
#include "source_record.h"
#include "staged_folder.h"

namespace tolv::langdata {

// Writes "<lang>.imlx": a count lexicon (version 3) of the words with their
// weights as unigram counts and the word pairs given as bigram rows of
// counts; no trigrams and no phrases.
ime::Status write_word_lexicon(const StagedFolder& folder, const std::string& lang,
                               std::vector<tools::WordValue> words, std::vector<tools::BigramRow> pairs = {});

// Writes the folder's "SOURCES.txt".
ime::Status write_source_record(const StagedFolder& folder, const SourceRecord& record);

// Notes the rule lines of an affix file that were skipped, if any.
void note_malformed_rules(SourceRecord& record, const std::string& affix_file,
                          const std::vector<std::size_t>& lines);

// Writes "<lang>_keymap.tsv" from the keyboard layout, lists it in the
// record and notes where it came from.
ime::Status write_keymap(const StagedFolder& folder, const std::string& lang,
                         const std::filesystem::path& layout, bool vowel_slips, SourceRecord& record);

// Opens the built folder as the engine does, checking the lexicon's checksum
// once here rather than at every open, and writes its cache files
// ("<lang>_core.aux", "<lang>_translit.aux", and for a Chinese probability
// lexicon "<lang>_lattice.aux") so that an open maps them. A folder that does
// not open, whose core or Chinese tables cache cannot be written, or whose
// Chinese tables do not read back from their cache to the bit as the open
// read them from the text tables, fails.
ime::Status write_caches(const StagedFolder& folder, const std::string& lang);

// "name: what it holds" for the record's list of files.
std::string content_line(const std::string& file, const std::string& what);

}  // namespace tolv::langdata
