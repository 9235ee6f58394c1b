#include "engine/engine/next_letter_bests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine/engine_fixture.h"
#include "engine/engine/main_indexes.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// Walks the tree along the letters of a text: the best word of the last
// prefix, none when a letter leaves the tree.
std::optional<std::uint32_t> best_of(const NextLetterBests& tree, std::string_view text) {
  NextLetterBests::Node node = NextLetterBests::root();
  std::optional<std::uint32_t> best;
  for (const char32_t letter : utf8::decode(text)) {
    const auto next = tree.after(node, letter);
    if (!next) return std::nullopt;
    best = next->best;
    node = NextLetterBests::node_of(*next);
  }
  return best;
}

// The tree of the prefix index of a real lexicon: every prefix of up to four
// letters leads to the first id of its own list, and a letter no word goes
// on with, or a fifth letter, leaves the tree.
TEST(NextLetterBests, EveryShortPrefixLeadsToTheFirstWordOfItsList) {
  testing::LanguageFolder folder;
  const format::Lexicon lexicon = folder.lexicon(
      "latin",
      {{"cat", 60}, {"car", 30}, {"cart", 90}, {"carts", 5}, {"dog", 70}, {"дом", 40}, {"дома", 45}});
  const FlatStrIdMap prefixes = build_prefix_idx(lexicon);
  const NextLetterBests tree(prefixes);
  for (std::size_t k = 0; k < prefixes.size(); ++k) {
    const std::string key(prefixes.key_at(k));
    SCOPED_TRACE(key);
    EXPECT_EQ(best_of(tree, key), prefixes.values_at(k)[0]);
  }
  struct Case {
    const char* text;
    std::optional<std::string> best;
  };
  for (const Case& c :
       {Case{"c", "cart"}, Case{"ca", "cart"}, Case{"cat", "cat"}, Case{"д", "дома"}, Case{"дом", "дома"},
        Case{"cb", std::nullopt}, Case{"x", std::nullopt}, Case{"carts", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    const auto best = best_of(tree, c.text);
    ASSERT_EQ(best.has_value(), c.best.has_value());
    if (best) {
      EXPECT_EQ(lexicon.word(*best), *c.best);
    }
  }
  EXPECT_TRUE(NextLetterBests(FlatStrIdMap()).empty());
}

}  // namespace
}  // namespace ime::engine
