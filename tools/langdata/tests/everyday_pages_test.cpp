// The page of 9 rows that completion shows after every keystroke of the
// benchmark's everyday words, on each built folder, held to what
// data/everyday_pages.tsv recorded: a change that only makes completion
// cheaper must leave every page as it was, and so the keys it saves. With
// TOLV_PAGES_RECORD=1 the test writes the table afresh instead, for a change
// that means to alter the pages.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/sha256.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

constexpr const char* kTable = "everyday_pages.tsv";

// The words of a page, one a line, as a short digest.
std::string page_digest(const ime::engine::CandidateList& page) {
  std::string words;
  for (const auto& [word, score] : page) words += word + '\n';
  return ime::to_hex(ime::sha256(words)).substr(0, 16);
}

std::string shown(const ime::engine::CandidateList& page) {
  std::string out;
  for (const auto& [word, score] : page) out += (out.empty() ? "" : " | ") + word;
  return out;
}

// Every prefix of the language's everyday words that ends after a
// character, each once, in the order first typed.
std::vector<std::string> keystrokes(const std::string& lang) {
  std::ifstream in(std::filesystem::path(TOLV_EVERYDAY_WORDS_DIR) / (lang + ".txt"));
  if (!in) throw std::runtime_error("no everyday words of " + lang);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (std::string word; std::getline(in, word);) {
    for (std::size_t end = 0; end < word.size();) {
      ime::utf8::next(word, end);
      if (seen.insert(word.substr(0, end)).second) out.push_back(word.substr(0, end));
    }
  }
  return out;
}

TEST(EverydayPages, EveryKeystrokeShowsTheRecordedPage) {
  const std::string path = std::string(LANGDATA_TEST_DATA) + "/" + kTable;
  const bool recording = std::getenv("TOLV_PAGES_RECORD") != nullptr;
  std::map<std::string, std::string> recorded;  // "lang\ttyped" -> digest
  if (!recording) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path << ": missing";
    for (std::string line; std::getline(in, line);) {
      const std::size_t typed_end = line.find('\t', line.find('\t') + 1);
      if (line.empty() || line.front() == '#' || typed_end == std::string::npos) continue;
      recorded[line.substr(0, typed_end)] = line.substr(typed_end + 1);
    }
  }
  std::map<std::string, std::string> now;
  for (const char* lang : {"latin", "mn_cyrl", "bo", "ug", "kk_arab"}) {
    SCOPED_TRACE(lang);
    const auto lexicon = lexicon_argument(lang);
    ASSERT_TRUE(lexicon.ok()) << lexicon.error().message;
    auto opened = ime::engine::open_engine(*lexicon, ime::engine::kOpenSkipChecksum);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    for (const std::string& typed : keystrokes(lang)) {
      const ime::engine::CandidateList page = opened->engine.complete(typed, {}, 9);
      const std::string key = std::string(lang) + '\t' + typed;
      now[key] = page_digest(page);
      if (recording) continue;
      const auto found = recorded.find(key);
      ASSERT_NE(found, recorded.end()) << key << " is not recorded in " << path;
      EXPECT_EQ(found->second, now[key]) << typed << " now shows " << shown(page);
    }
  }
  if (!recording) return;
  std::ofstream out(path);
  out << "# lang\ttyped\tdigest of the page's words; written by everyday_pages_test with "
         "TOLV_PAGES_RECORD=1\n";
  for (const auto& [key, digest] : now) out << key << '\t' << digest << '\n';
}

}  // namespace
}  // namespace tolv::langdata
