/*
 * Exercises a store of user words, each with readings, counts and a time, plus a cached list that
 * joins learned words with registered ones. The tests fill small stores, then compare entries, ids
 * and the reading index after each change. An id is a word's position in entries(), so removals
 * shift ids, while a join given the previous list keeps the registered words it already had in
 * place.
 */
#include "user/user_model/zh_user_words.h"

#include <cmath>

#include <gtest/gtest.h>

#include "user/user_model/zh_word_list.h"

namespace ime::user_model {
namespace {

using Codes = std::vector<std::pair<std::string, double>>;

TEST(ZhUserWords, AddCapsCountsAndKeepsTheIndexesSorted) {
  ZhUserWords words;
  // The two adds to "ni" come to 1000.5 and are held at 1000; the single 2000 for "nii" meets the
  // same cap.
  words.add("w1", "ni", 999.5, 5.0);
  words.add("w1", "ni", 1.0, 3.0);
  words.add("w1", "nii", 2000.0, 7.0);
  words.record("w0", "an", 1.0);
  EXPECT_EQ(words.by_text("w1")->codes, (Codes{{"ni", 1000.0}, {"nii", 1000.0}}));
  EXPECT_EQ(words.by_text("w1")->time, 7.0);
  // The cap holds for a reading, not for the word: 1000 + 1000 gives 2000.
  EXPECT_EQ(words.by_text("w1")->count(), 2000.0);
  EXPECT_EQ(*words.id_by_text("w0"), 1u);
  EXPECT_EQ(words.by_text("missing"), nullptr);
  // The index is ordered by reading, so "an" leads although its word was added second and has id
  // 1.
  const std::vector<ZhUserWords::CodeEntry> index = {{"an", 1}, {"ni", 0}, {"nii", 0}};
  EXPECT_EQ(words.code_index(), index);
  // A word appears once per matching reading, so w1 is listed twice.
  EXPECT_EQ(words.by_code_prefix("ni"), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(words.by_code_prefix(""), (std::vector<std::uint32_t>{1, 0, 0}));
  EXPECT_TRUE(words.has_code_prefix("a"));
  EXPECT_FALSE(words.has_code_prefix("b"));
  // A word without readings sums to negative zero; a comparison with 0.0 could not see the sign.
  EXPECT_TRUE(std::signbit(ZhUserWord{}.count()));
}

TEST(ZhUserWords, DecrementLowersTheLastLargestReading) {
  ZhUserWords words;
  words.add("w", "a", 3.0, 0.0);
  words.add("w", "b", 1.0, 0.0);
  words.add("w", "c", 3.0, 0.0);
  // "a" and "c" tie at 3, and the later one drops to 2.
  EXPECT_TRUE(words.decrement("w"));
  EXPECT_EQ(words.by_text("w")->codes, (Codes{{"a", 3.0}, {"b", 1.0}, {"c", 2.0}}));

  words.add("one", "r", 1.0, 0.0);
  words.add("half", "r", 0.5, 0.0);
  words.add("after", "s", 1.0, 0.0);
  // Taking 1 from 1.0 or 0.5 leaves nothing above zero in the only reading, so the whole word
  // goes.
  EXPECT_TRUE(words.decrement("one"));
  EXPECT_TRUE(words.decrement("half"));
  EXPECT_EQ(words.by_text("one"), nullptr);
  EXPECT_EQ(words.by_text("half"), nullptr);
  // "after" began with id 3; the removal of the two words before it moves it to 1.
  EXPECT_EQ(*words.id_by_text("after"), 1u);
  EXPECT_EQ(words.by_code_prefix("s"), (std::vector<std::uint32_t>{1}));
  EXPECT_FALSE(words.decrement("unknown"));
  EXPECT_FALSE(words.remove("unknown"));
}

TEST(ZhUserWords, BuildsFromReadingSupport) {
  const auto words = ZhUserWords::from_reading_support({{"b", {"y", "x"}}, {"a", {"z"}}});
  ASSERT_EQ(words.entries().size(), 2u);
  EXPECT_EQ(words.entries()[0].text, "a");
  EXPECT_EQ(words.entries()[1].codes, (Codes{{"x", 0.0}, {"y", 0.0}}));
  // Ids follow reading order: x and y belong to "b" (1), z to "a" (0).
  EXPECT_EQ(words.by_code_prefix(""), (std::vector<std::uint32_t>{1, 1, 0}));
}

TEST(ZhUserWords, JoinsRegisteredReadingsAfterTheLearnedWords) {
  ZhUserWords learned;
  learned.add("b", "y", 2, 5);
  learned.add("a", "z", 1, 6);
  const auto registered = ZhUserWords::from_reading_support({{"a", {"w", "z"}}, {"c", {"v"}}, {"d", {"u"}}});
  const ZhUserWords joined = ZhUserWords::with_registered(learned, registered, {});
  ASSERT_EQ(joined.entries().size(), 4u);
  // Learned words stay first and in their own order, "b" before "a".
  EXPECT_EQ(joined.entries()[0], learned.entries()[0]);
  // A learned word keeps its counts and time and gains the registered
  // reading it lacked at count 0.
  EXPECT_EQ(joined.entries()[1].codes, (Codes{{"z", 1.0}, {"w", 0.0}}));
  EXPECT_EQ(joined.entries()[1].time, 6);
  EXPECT_EQ(joined.entries()[2].text, "c");
  EXPECT_EQ(joined.entries()[3].codes, (Codes{{"u", 0.0}}));
  EXPECT_EQ(joined.id_by_text("d"), 3u);
  EXPECT_EQ(joined.by_code_prefix("w"), (std::vector<std::uint32_t>{1}));

  // A word registered later comes after the registered words already
  // listed, although it sorts before them, and a word no longer registered
  // leaves.
  const auto more = ZhUserWords::from_reading_support({{"bb", {"t"}}, {"c", {"v"}}, {"d", {"u"}}});
  const ZhUserWords grown = ZhUserWords::with_registered(learned, more, joined);
  ASSERT_EQ(grown.entries().size(), 5u);
  EXPECT_EQ(grown.id_by_text("c"), 2u);
  EXPECT_EQ(grown.id_by_text("d"), 3u);
  EXPECT_EQ(grown.id_by_text("bb"), 4u);
  // Reading "w" came from the registration of "a" alone, so it leaves with it.
  EXPECT_EQ(grown.entries()[1].codes, (Codes{{"z", 1.0}}));
}

TEST(ZhWordList, JoinsAgainOnlyAfterAChange) {
  ZhUserWords learned;
  learned.add("a", "z", 1, 0);
  ZhUserWords registered = ZhUserWords::from_reading_support({{"c", {"v"}}});
  ZhWordList list;
  const ZhUserWords* first = &list.get(learned, registered);
  EXPECT_EQ(first->entries().size(), 2u);
  registered = ZhUserWords::from_reading_support({{"b", {"v"}}, {"c", {"v"}}});
  EXPECT_EQ(&list.get(learned, registered), first) << "unchanged until invalidated";
  const ZhWordList copy = list;
  list.invalidate();
  const ZhUserWords& joined = list.get(learned, registered);
  // "c" keeps its id from the earlier join even after invalidate(), and the new "b" is appended
  // behind it.
  EXPECT_EQ(joined.id_by_text("c"), 1u);
  EXPECT_EQ(joined.id_by_text("b"), 2u);
  EXPECT_EQ(copy.get(learned, registered).entries().size(), 2u) << "a copy keeps its own list";
}

}  // namespace
}  // namespace ime::user_model
