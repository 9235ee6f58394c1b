#include "TolvCore/Catalogs/emoji_keywords.h"

#include <gtest/gtest.h>

namespace tolv::core::EmojiKeywords {
namespace {

using Strings = std::vector<std::string>;

TEST(EmojiKeywords, TablesHoldTheirRowsAndKeys) {
  EXPECT_EQ(baseRows().size(), 128U);
  EXPECT_EQ(expertRows().size(), 176U);
  EXPECT_EQ(keywordCount(), 664U);
  for (const auto& row : expertRows()) {
    EXPECT_EQ(row.keys.find(' '), std::string_view::npos) << row.keys;
    EXPECT_EQ(row.emojis.find(' '), std::string_view::npos) << row.emojis;
  }
}

TEST(EmojiKeywords, SuggestsByExactWordsWithoutRepeats) {
  struct Case {
    const char* name;
    Strings words;
    std::size_t limit;
    Strings emoji;
  };
  const Case cases[] = {
      {"two words of one row", {"哈哈", "smile"}, 3, {"😄", "😂", "🤣"}},
      {"the limit cuts inside a row", {"哈哈"}, 2, {"😄", "😂"}},
      {"a later word fills up", {"cake", "生日"}, 3, {"🎂", "🍰", "🎉"}},
      {"trimmed and case-insensitive", {" Smile\t"}, 3, {"😄", "😂", "🤣"}},
      {"a prefix finds nothing", {"smi"}, 3, {}},
      {"blank words are skipped", {"", "  ", "茶"}, 3, {"🍵"}},
      {"a key of several rows collects them in order", {"deng"}, 5, {"⏰", "⌛", "💡"}},
      {"Cyrillic Mongolian", {"цай"}, 3, {"🍵"}},
      {"Cyrillic capitals", {"ЦАЙ"}, 3, {"🍵"}},
      {"a variation selector makes a different emoji", {"心", "хайртай"}, 5, {"❤", "💗", "💖", "❤️"}},
      {"the doctor sequence", {"སྨན་པ"}, 1, {"\U0001F468\u200D\u2695\uFE0F"}},
      {"nothing asked", {"哈哈"}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(suggest(c.words, c.limit), c.emoji);
  }
}

}  // namespace
}  // namespace tolv::core::EmojiKeywords
