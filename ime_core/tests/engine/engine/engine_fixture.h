#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "lexicon_writer.h"
#include "temp_dir.h"

namespace ime::testing {

// Every (text, value) under a key of an abbreviation map, in stored order.
inline std::vector<std::pair<std::string, std::uint32_t>> abbrev_values(const engine::FlatAbbrev& map,
                                                                        std::string_view key) {
  const engine::KeySearch found = map.find(key);
  if (!found.found) return {};
  std::vector<std::pair<std::string, std::uint32_t>> out;
  const auto [begin, end] = map.val_range(found.position);
  for (std::uint32_t j = begin; j < end; ++j) {
    const auto [text, value] = map.val_at(j);
    out.emplace_back(text, value);
  }
  return out;
}

// A language folder in a temporary directory: a lexicon written from words
// and phrases, and table files written beside it.
class LanguageFolder {
 public:
  // Writes "<lang>.imlx" (version 3) and opens it.
  format::Lexicon lexicon(const std::string& lang, std::vector<tolv::tools::WordValue> words,
                          std::vector<tolv::tools::WordValue> phrases = {}) {
    tolv::tools::LexiconSource source;
    source.version = 3;
    source.lang = lang;
    source.words = std::move(words);
    source.phrases = std::move(phrases);
    return lexicon(source);
  }

  // Writes "<lang>.imlx" from any source, n-grams and version included.
  format::Lexicon lexicon(const tolv::tools::LexiconSource& source) {
    const auto path = lexicon_path(source.lang);
    const auto written = tolv::tools::write_lexicon_file(path, source);
    if (!written.ok()) ADD_FAILURE() << written.error().message;
    auto opened = format::Lexicon::open(path);
    if (!opened.ok()) ADD_FAILURE() << opened.error().message();
    return std::move(opened).value();
  }

  engine::Engine shell(const std::string& lang, std::vector<tolv::tools::WordValue> words,
                       std::vector<tolv::tools::WordValue> phrases = {}) {
    return engine::Engine::shell(lexicon(lang, std::move(words), std::move(phrases)), true);
  }

  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path lexicon_path(const std::string& lang) const { return dir_ / (lang + ".imlx"); }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

}  // namespace ime::testing
