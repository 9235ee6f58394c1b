/*
 * Runs InputEvents on small hand-made syllable lists, whose expected forms can be worked out on
 * paper, and once on the real syllable table. A syllable's SID is its position in the list passed
 * in, and alternative spellings attach to it by name. The tests go from the list of forms, through
 * their split into full and abbreviated groups per keyboard layout, to the digest that identifies
 * the whole set.
 */
#include "chinese/input_events/input_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "chinese/pinyin/syllable_table.h"

namespace ime::input_events {
namespace {

// Flattens a form to text/kind/class/count, so one vector comparison checks the order as well as
// the fields; zh/1/4/2 is the initial zh (kind 1) in class 4, one of 2 forms of that kind.
std::vector<std::string> texts(std::span<const SourceForm> forms) {
  std::vector<std::string> out;
  for (const auto& form : forms)
    out.push_back(form.text + "/" + std::to_string(form.kind) + "/" + std::to_string(form.form_class) + "/" +
                  std::to_string(form.count));
  return out;
}

TEST(InputEvents, ListsFullFormsThenInitials) {
  const std::array<std::string_view, 4> syllables{"a", "ai", "zhang", "lve"};
  // Position in this list decides the class: with the boundary 2, lue at 0 gets class 1 and lvv at
  // 2 gets class 2. The entry for nve matches no listed syllable and shows up in no form.
  const std::array<AlternativeSpelling, 3> alternatives{{{"lue", "lve"}, {"nue", "nve"}, {"lvv", "lve"}}};
  const InputEvents events(syllables, alternatives, 2);
  EXPECT_EQ(texts(events.forms(0)), (std::vector<std::string>{"a/0/0/1"}));
  EXPECT_EQ(texts(events.forms(1)), (std::vector<std::string>{"ai/0/0/1", "a/1/3/1"}));
  EXPECT_EQ(texts(events.forms(2)), (std::vector<std::string>{"zhang/0/0/1", "z/1/3/2", "zh/1/4/2"}));
  EXPECT_EQ(texts(events.forms(3)),
            (std::vector<std::string>{"lve/0/0/3", "lue/0/1/3", "lvv/0/2/3", "l/1/3/1"}));
  EXPECT_EQ(events.forms(3)[2].index, 2u);
  EXPECT_TRUE(events.forms(4).empty());
}

TEST(InputEvents, ClosedUniformBaselineSplitsFullFormsFromInitials) {
  const std::array<std::string_view, 3> syllables{"a", "zhang", "lve"};
  const std::array<AlternativeSpelling, 1> alternatives{{{"lue", "lve"}}};
  const InputEvents events(syllables, alternatives, 2);
  struct Case {
    std::uint16_t sid;
    std::uint32_t layout;
    std::vector<std::string> full;  // keys/probability/index
    std::optional<std::vector<std::string>> abbreviations;
  };
  const auto describe = [](const std::vector<input_channel::Form>& forms) {
    std::vector<std::string> out;
    for (const auto& form : forms) {
      EXPECT_TRUE(form.valid_encodings()) << form.keys;
      EXPECT_EQ(form.closing.back(), 1.0);
      EXPECT_EQ(std::count(form.closing.begin(), form.closing.end(), 0.0), form.closing.size() - 1);
      out.push_back(form.keys + "/" + std::to_string(form.probability).substr(0, 4) + "/" +
                    std::to_string(form.index));
    }
    return out;
  };
  // Each group shares a probability of 1 evenly, so z and zh get 0.50 apiece, and so do lve and
  // lue. On layout 2 the letter v sits on the c key, which turns lve into lce. The syllable a has
  // no initial form, hence nullopt and not an empty list.
  const Case cases[] = {
      {0, 0, {"a/1.00/0"}, std::nullopt},
      {1, 0, {"zhang/1.00/0"}, std::vector<std::string>{"z/0.50/0", "zh/0.50/1"}},
      {1, 1, {"94264/1.00/0"}, std::vector<std::string>{"9/0.50/0", "94/0.50/1"}},
      {2, 2, {"lce/0.50/0", "lue/0.50/1"}, std::vector<std::string>{"l/1.00/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sid) + " on layout " + std::to_string(c.layout));
    const auto baseline = events.closed_uniform_baseline(c.sid, c.layout);
    ASSERT_TRUE(baseline.ok());
    EXPECT_EQ(describe(baseline->full), c.full);
    ASSERT_EQ(baseline->abbreviations.has_value(), c.abbreviations.has_value());
    if (c.abbreviations) {
      EXPECT_EQ(describe(*baseline->abbreviations), *c.abbreviations);
    }
  }
  EXPECT_EQ(events.closed_uniform_baseline(0, 3).error().message, "unknown keyboard layout");
  EXPECT_EQ(events.closed_uniform_baseline(3, 0).error().message, "unknown canonical SID");
  EXPECT_EQ(events.closed_uniform_baseline(3, 7).error().message, "unknown keyboard layout")
      << "the layout is checked first";
}

TEST(InputEvents, SupportIdentityOfTheSyllableTableIsPinned) {
  // Computed by an independent script over the same byte layout.
  const pinyin::SyllableTable table;
  EXPECT_EQ(to_hex(table.input_events().support_identity()),
            "c06679d9dea7a2676a4be796ad674376891ad1062868f92f415ec4d233ebbbc5");
}

TEST(InputEvents, SupportIdentityChangesWithAnyForm) {
  const std::array<std::string_view, 2> syllables{"ai", "zhang"};
  const std::array<AlternativeSpelling, 1> one{{{"zhagn", "zhang"}}};
  const std::array<AlternativeSpelling, 1> other{{{"zhanq", "zhang"}}};
  const std::array<std::string_view, 2> swapped{"zhang", "ai"};
  // With boundary 2 the one alternative falls in class 1 and with boundary 0 in class 2, so only
  // its class differs. Swapping the syllables changes their SIDs.
  const auto base = InputEvents(syllables, one, 2).support_identity();
  EXPECT_NE(base, InputEvents(syllables, other, 2).support_identity());
  EXPECT_NE(base, InputEvents(syllables, one, 0).support_identity()) << "the class is covered";
  EXPECT_NE(base, InputEvents(swapped, one, 2).support_identity());
  EXPECT_EQ(base, InputEvents(syllables, one, 2).support_identity());
}

}  // namespace
}  // namespace ime::input_events
