// Fuzz target of the Chinese segmentation table: any text parses or is
// refused with a message. An accepted table's counts make up its total; it
// segments the input itself and a few fixed texts into pieces that join back
// into the text, and gives the canonical split a prior of 0 and any other
// split a prior that is never above 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/zh_segmentation/segmentation.h"
#include "fuzz_file.h"
#include "lexicon_writer.h"

namespace {

using namespace ime;
using ime::fuzz::require;

// Words that the seeds list, some that they do not, and longer ones that
// share their first characters; outside the cached range too (U+20164).
const std::vector<std::string> kWords = {"a",  "ab",   "中", "中国", "中国人", "人", "国",   "国人",
                                         "我", "我们", "是", "们",   "好",     "𠅤", "𠅤人", "〇"};

const format::Lexicon& lexicon() {
  static const format::Lexicon opened = [] {
    tolv::tools::LexiconSource source;
    source.version = 3;
    source.lang = "zh";
    for (const std::string& word : kWords) source.words.push_back({word, 1});
    require(tolv::tools::write_lexicon_file(fuzz::input_file(), source).ok());
    auto lexicon = format::Lexicon::open(fuzz::input_file());
    require(lexicon.ok());
    return std::move(lexicon).value();
  }();
  return opened;
}

void check_text(const zh_segmentation::Segmentation& table, std::string_view text) {
  const format::Lexicon& lex = lexicon();
  const auto pieces = table.canonical_controlled(lex, text, nullptr);
  require(pieces.ok());
  std::string joined;
  std::vector<std::string> words;
  for (const zh_segmentation::Piece& piece : *pieces) {
    require(!piece.text.empty() && piece.count == table.count(lex, piece.text));
    joined += piece.text;
    words.push_back(piece.text);
  }
  require(joined == text);
  const auto canonical = table.path_prior_controlled(lex, text, words, nullptr);
  require(canonical.ok() && *canonical == 0.0);

  // The whole text as one word: never more probable than the canonical split.
  const std::vector<std::string> whole = {std::string(text)};
  const auto prior = table.path_prior_controlled(lex, text, whole, nullptr);
  require(prior.ok() && *prior <= 0.0 && std::isfinite(*prior));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const format::Lexicon& lex = lexicon();
  const auto parsed = zh_segmentation::Segmentation::parse(lex, text);
  if (!parsed.ok()) {
    require(!parsed.error().message.empty());
    return 0;
  }
  const zh_segmentation::Segmentation& table = *parsed;
  require(table.max_chars() >= 1);
  // Every listed word is one of kWords: their counts make up the total.
  std::uint64_t total = 0;
  for (const std::string& word : kWords) total += table.count(lex, word);
  require(table.log_total() == std::log(static_cast<double>(total)));
  for (const char* fixed : {"我们是中国人", "ab中国人a", "𠅤人〇中", "好好好好好好好好好好"})
    check_text(table, fixed);
  check_text(table, text.substr(0, 64));
  return 0;
}
