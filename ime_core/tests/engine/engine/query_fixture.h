#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"

namespace ime::testing {

// A language folder for the query tests: a version-3 lexicon with its table
// files, opened as the engine opens a folder.
struct QueryFolder {
  explicit QueryFolder(std::string code, std::vector<tolv::tools::WordValue> lexicon_words = {},
                       std::vector<tolv::tools::WordValue> lexicon_phrases = {})
      : lang(std::move(code)), words(std::move(lexicon_words)), phrases(std::move(lexicon_phrases)) {}

  std::string lang;
  std::vector<tolv::tools::WordValue> words;
  std::vector<tolv::tools::WordValue> phrases;
  // File name suffix ("_block.tsv") -> content.
  std::map<std::string, std::string> tables;

  engine::Engine open() {
    tolv::tools::LexiconSource source;
    source.lang = lang;
    source.words = words;
    source.phrases = phrases;
    return open(source);
  }

  // Any lexicon source, with n-grams; its language is this folder's.
  engine::Engine open(tolv::tools::LexiconSource source) {
    source.lang = lang;
    folder.lexicon(source);
    for (const auto& [suffix, text] : tables) folder.write(lang + suffix, text);
    auto opened = engine::open_engine(folder.lexicon_path(lang), 0);
    if (!opened.ok()) ADD_FAILURE() << opened.error().message;
    return std::move(opened).value().engine;
  }

  LanguageFolder folder;
};

using Rows = engine::CandidateList;
using Context = std::vector<std::string>;

inline std::vector<std::string> words_of(const Rows& rows) {
  std::vector<std::string> out;
  for (const auto& [word, score] : rows) out.push_back(word);
  return out;
}

inline bool has_word(const Rows& rows, const std::string& word) {
  for (const auto& [text, score] : rows) {
    if (text == word) return true;
  }
  return false;
}

}  // namespace ime::testing
