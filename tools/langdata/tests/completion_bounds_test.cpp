// Completion bounded by the page against completion that reads every source
// whole, on the built folders: the same rows, scores included, for prefixes
// of the folders' own words, as typed, capitalised and with a letter
// mistyped or dropped.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine/completion_p.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "text/lower_case.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

using ime::engine::Engine;

// Prefixes of random words of the lexicon, some changed as a typist would.
std::vector<std::string> typed_prefixes(const Engine& engine, std::size_t words) {
  const auto& lexicon = engine.assets().lexicon;
  std::mt19937 random(58);
  std::uniform_int_distribution<std::uint32_t> any_word(0, lexicon.word_count() - 1);
  std::vector<std::string> out;
  for (std::size_t n = 0; n < words; ++n) {
    const std::u32string word = ime::utf8::decode(lexicon.word(any_word(random)));
    for (std::size_t length = 1; length <= word.size(); ++length) {
      std::u32string typed = word.substr(0, length);
      out.push_back(ime::utf8::encode(typed));
      if (length < 3) continue;
      const std::size_t at = random() % length;
      std::u32string mistyped = typed;
      mistyped[at] = word[(at + 1) % length];
      out.push_back(ime::utf8::encode(mistyped));
      typed.erase(at, 1);
      out.push_back(ime::utf8::encode(typed));
    }
    out.push_back(ime::upper_first(ime::utf8::encode(word)));
  }
  return out;
}

TEST(CompletionBounds, BoundedPagesEqualUnboundedOnTheBuiltFolders) {
  for (const char* lang : {"latin", "mn_cyrl", "bo"}) {
    SCOPED_TRACE(lang);
    const auto path = lexicon_argument(lang);
    ASSERT_TRUE(path.ok()) << path.error().message;
    auto opened = ime::engine::open_engine(*path, ime::engine::kOpenSkipChecksum);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    const Engine& engine = opened->engine;
    std::size_t compared = 0;
    for (const std::string& typed : typed_prefixes(engine, 150)) {
      for (const std::uint32_t count : {1u, 2u, 9u, 30u}) {
        const auto bounded = ime::engine::complete_query(engine, typed, {}, count, nullptr, true);
        const auto whole = ime::engine::complete_query(engine, typed, {}, count, nullptr, false);
        ASSERT_TRUE(bounded.ok() && whole.ok());
        ASSERT_EQ(bounded.value(), whole.value()) << typed << ", " << count << " rows";
        ++compared;
      }
    }
    EXPECT_GT(compared, 1000u);
  }
}

}  // namespace
}  // namespace tolv::langdata
