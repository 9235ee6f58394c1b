/*
 * Checks how register_reading files a user's own reading of a word, when it refuses one, and which
 * surface gives way once the table is full. The fixture parses a small set of static readings into
 * a context, and add() passes that context on with an in-memory store, so a test can compare the
 * returned outcome with the model and the rebuild count left behind. Some tests first change the
 * context or fill the model by hand. The last one puts a store over a real UserModel in place of
 * the in-memory one.
 */
#include "learning/zh_choice/reading_registration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "chinese/pinyin/syllable_table.h"
#include "learning/zh_choice/user_model_choice_store.h"
#include "text/utf8.h"
#include "user/signed_choice/feature.h"
#include "user/user_model/user_model.h"

namespace ime::zh_choice {
namespace {

// A choice store in memory that counts how often the word list was rebuilt.
class MemoryStore final : public ChoiceStore {
 public:
  const choice_model::ChoiceModel& choice() const override { return model; }
  const std::unordered_map<std::string, double>& word_counts() const override { return counts; }
  choice_model::ChoiceModel& choice_mut() override { return model; }
  // Only the call is counted and no word list is built, so a test can tell a registration that
  // changed the model from one that left it alone.
  void refresh_choice_words() override { ++refreshes; }

  choice_model::ChoiceModel model;
  std::unordered_map<std::string, double> counts;
  int refreshes = 0;
};

// Static readings of a generated lexicon: every syllable used below has an
// entry, except "xue", which no word of it reads.
class RegistrationTest : public ::testing::Test {
 protected:
  RegistrationTest() {
    const std::map<std::string, std::uint32_t> lexicon = {{"中国", 0}, {"绿", 1}, {"略", 2}, {"零", 3},
                                                          {"你好", 4}, {"女", 5}, {"中", 6}, {"人", 7}};
    // Captures the local map by reference, so it must not be called after the constructor returns.
    const auto lookup = [&](std::string_view text) -> std::optional<std::uint32_t> {
      const auto at = lexicon.find(std::string(text));
      return at == lexicon.end() ? std::nullopt : std::optional(at->second);
    };
    readings_ = zh_lattice::ZhReadings::parse(
                    "中国\tzhong'guo\t10\n绿\tlv\t3\n略\tlve\t1\n零\tling\t2\n你好\tni'hao\t8\n女\tnv\t1\n"
                    "中\tzhong\t5\n人\tren\t4\n",
                    lookup, table_)
                    .readings;
    // Points into this fixture, so readings_ has to live as long as context_; the member order
    // sees to that.
    context_.static_readings = &readings_;
    context_.learning_allowed = true;
    // Answers yes for just two pairs, the ones the tests expect to come out as kStatic. 你好 has a
    // static reading above but is not listed here.
    context_.lexicon_lists_reading = [](std::string_view surface, std::string_view reading) {
      return (surface == "中国" && reading == "zhong'guo") || (surface == "中" && reading == "zhong");
    };
  }

  Result<RegistrationOutcome> add(std::string_view surface, std::string_view reading) {
    return register_reading(surface, reading, context_, store_);
  }

  pinyin::SyllableTable table_;
  zh_lattice::ZhReadings readings_;
  RegistrationContext context_;
  MemoryStore store_;
};

TEST_F(RegistrationTest, RegistersANewReadingOnceAndRebuildsTheWordsOnce) {
  EXPECT_EQ(*add("中国人", "zhong'guo'ren"), RegistrationOutcome::kAdded);
  EXPECT_EQ(store_.refreshes, 1);
  EXPECT_EQ(*add("中国人", "zhong'guo'ren"), RegistrationOutcome::kExisting);
  EXPECT_EQ(store_.refreshes, 1);
  EXPECT_EQ(*add("中国人", "zhong'guo'ren"), RegistrationOutcome::kExisting);
  // No entry lets 人 read ling, yet this is accepted: 零 supplies the syllable, and support is asked
  // of the syllable, not of the character it stands for.
  EXPECT_EQ(*add("中国人", "zhong'guo'ling"), RegistrationOutcome::kAdded);
  EXPECT_EQ(store_.model.registered_readings.at("中国人"),
            (std::set<std::string>{"zhong'guo'ling", "zhong'guo'ren"}));
  EXPECT_TRUE(arc_registered(store_.model, "中国人"));
  EXPECT_TRUE(word_admitted(store_.model, "中国人"));
  // Admission goes by the registered surface itself: 中国 is a prefix of one but has no registered
  // reading of its own.
  EXPECT_FALSE(word_admitted(store_.model, "中国"));
}

TEST_F(RegistrationTest, TheLexiconsOwnReadingIsStatic) {
  EXPECT_EQ(*add("中国", "zhong'guo"), RegistrationOutcome::kStatic);
  // A single character still gets kStatic when the lexicon lists the reading; with an unlisted
  // one, as in the last check below, it ends in an error.
  EXPECT_EQ(*add("中", "zhong"), RegistrationOutcome::kStatic);
  EXPECT_TRUE(store_.model.registered_readings.empty());
  EXPECT_EQ(store_.refreshes, 0);
  // Another reading of a lexicon word is the user's own.
  EXPECT_EQ(*add("中国", "zhong'ren"), RegistrationOutcome::kAdded);
  // Single characters are never registered.
  EXPECT_EQ(add("中", "ren").error().message, "selected character has no static reading support");
}

TEST_F(RegistrationTest, AcceptsCanonicalSpellingsAndLing) {
  // v after l stays; 〇 (U+3007) is a Chinese character.
  EXPECT_EQ(*add("略中", "lve'zhong"), RegistrationOutcome::kAdded);
  // 〇 has no entry of its own; ling passes because 零 reads it.
  EXPECT_EQ(*add("〇中", "ling'zhong"), RegistrationOutcome::kAdded);
  EXPECT_EQ(*add("女人", "nv'ren"), RegistrationOutcome::kAdded);
  // Eight characters are the most a surface may have.
  EXPECT_EQ(*add("中国人中国人中国", "zhong'guo'ren'zhong'guo'ren'zhong'guo"), RegistrationOutcome::kAdded);
}

TEST_F(RegistrationTest, RefusesEachInvalidInputWithItsText) {
  struct Case {
    const char* surface;
    const char* reading;
    const char* error;
  };
  // The surface cases cover outer spaces, nine characters (one over the limit), a Latin letter,
  // empty text and a stray byte that is not UTF-8. Among the reading cases are empty syllables, a
  // capital letter and counts that differ from the surface: 中国人 needs three syllables, so
  // zhong'guo is one short.
  const Case cases[] = {
      {" 中国", "zhong'guo", "invalid canonical choice surface"},
      {"中国 ", "zhong'guo", "invalid canonical choice surface"},
      {"中国人中国人中国人", "zhong'guo'ren'zhong'guo'ren'zhong'guo'ren", "invalid canonical choice surface"},
      {"中a", "zhong'ren", "invalid canonical choice surface"},
      {"", "", "invalid canonical choice surface"},
      {"中\xff", "zhong'ren", "invalid canonical choice surface"},
      {"中国", "xve'guo", "invalid canonical choice reading"},
      {"中国", "zhong''guo", "invalid canonical choice reading"},
      {"中国人", "zhong'guo", "invalid canonical choice reading"},
      {"中国", "zhong'guo'ren", "invalid canonical choice reading"},
      {"中国", "zhong'", "invalid canonical choice reading"},
      {"中国", "xue'guo", "invalid canonical choice reading"},  // no entry reads xue
      {"中国", "zhong'quo", "invalid canonical choice reading"},
      {"中国", "Zhong'guo", "invalid canonical choice reading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.surface) + " " + c.reading);
    const auto outcome = add(c.surface, c.reading);
    // Stops the test on an unexpected success, because the next line reads error().
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, c.error);
  }
  // The cases share one store, so a single check after the loop shows that no refusal wrote to it.
  EXPECT_TRUE(store_.model.registered_readings.empty());
  EXPECT_EQ(store_.refreshes, 0);
}

// Surface and reading of the first call are both malformed, so its message shows that the learning
// switch is checked before the input. The switch is still off in the second call, so missing
// static readings outrank it in turn.
TEST_F(RegistrationTest, EngineChecksComeFirst) {
  context_.learning_allowed = false;
  EXPECT_EQ(add(" not even Chinese", "x").error().message, "choice learning is disabled for this surface");
  context_.static_readings = nullptr;
  EXPECT_EQ(add("中国人", "zhong'guo'ren").error().message, "reading support requires a Chinese engine");
}

// Spells i in base 64 with two characters: 1500 is 23 * 64 + 28, which gives U+4E17 U+4E1C. Both
// take three bytes in UTF-8, so byte order follows i, and the tie-break below relies on that.
std::string surface_of(int i) {
  std::string text;
  utf8::append(text, 0x4E00 + i / 64);
  utf8::append(text, 0x4E00 + i % 64);
  return text;
}

TEST_F(RegistrationTest, AFullTableEvictsTheLeastValuedUnprotectedSurface) {
  for (int i = 0; i < 2000; ++i) store_.model.registered_readings[surface_of(i)] = {"zhong'guo"};
  // The three smallest surfaces are protected arcs; every surface but two has
  // a learned count above zero.
  auto& state = store_.model.signed_state;
  const std::map<signed_choice::Feature, double> arcs = {{signed_choice::Feature::word(surface_of(0)), 1.0},
                                                         {signed_choice::Feature::word(surface_of(1)), 1.0},
                                                         {signed_choice::Feature::word(surface_of(2)), 1.0}};
  // Without this commit surface 1, whose count is set to 0 below, would be the first to go, having
  // the smallest bytes among the zero counts.
  ASSERT_TRUE(state.commit_local("writer", state.frontier(), arcs));
  for (int i = 0; i < 2000; ++i) store_.counts[surface_of(i)] = 5.0;
  store_.counts[surface_of(1)] = 0.0;     // protected: spared even with the lowest count
  store_.counts.erase(surface_of(1700));  // counts 0
  store_.counts[surface_of(1500)] = 0.0;  // counts 0 too, and has the smaller bytes

  // A reading for a registered surface evicts nothing.
  EXPECT_EQ(*add(surface_of(5), "zhong'ren"), RegistrationOutcome::kAdded);
  EXPECT_EQ(store_.model.registered_readings.size(), 2000u);

  // A new surface needs a place. 1500 and 1700 tie at count 0, one by value and one by a missing
  // entry, and the smaller bytes of 1500 decide.
  EXPECT_EQ(*add("中国人", "zhong'guo'ren"), RegistrationOutcome::kAdded);
  EXPECT_EQ(store_.model.registered_readings.size(), 2000u);
  EXPECT_FALSE(store_.model.registered_readings.contains(surface_of(1500)));
  EXPECT_TRUE(store_.model.registered_readings.contains(surface_of(1)));
  EXPECT_TRUE(store_.model.registered_readings.contains(surface_of(1700)));

  // 中国人 has no count either by now, but 1700 starts with U+4E1A, which sorts before 中 at U+4E2D,
  // so 1700 goes first.
  EXPECT_EQ(*add("你好人", "ni'hao'ren"), RegistrationOutcome::kAdded);
  EXPECT_FALSE(store_.model.registered_readings.contains(surface_of(1700)));
  // A failed registration evicts nothing.
  EXPECT_FALSE(add("你好中", "ni'hao'xue"));
  // No entry reads xue, so the refusal has to come before the eviction: evicting first would leave
  // 1999 surfaces.
  EXPECT_EQ(store_.model.registered_readings.size(), 2000u);
  EXPECT_TRUE(store_.model.registered_readings.contains(surface_of(3)));
}

TEST_F(RegistrationTest, AUserModelChangesOnlyItsOwnCopy) {
  auto created = user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
  ASSERT_TRUE(created);
  user_model::UserModel model = *created;
  // Copied before the store touches model, so it stands for a version that other holders still
  // read and that must not change under them.
  const user_model::UserModel published = model;
  UserModelChoiceStore store(model);
  EXPECT_EQ(*register_reading("中国人", "zhong'guo'ren", context_, store), RegistrationOutcome::kAdded);
  EXPECT_TRUE(model.model().choice.registered_readings.contains("中国人"));
  // Unlike the in-memory store, this one really rebuilds the word list, so the new word can be
  // looked up at once.
  EXPECT_NE(model.model().choice_words.by_text("中国人"), nullptr);
  EXPECT_TRUE(published.model().choice.registered_readings.empty());
  EXPECT_EQ(published.model().choice_words.by_text("中国人"), nullptr);
}

}  // namespace
}  // namespace ime::zh_choice
