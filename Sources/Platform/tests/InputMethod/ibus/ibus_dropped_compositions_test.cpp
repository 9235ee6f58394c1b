/*
 * Plays sequences of focus changes to IBusDroppedCompositions and checks which texts it returns
 * for committing. A text given at a focus-out waits under its context. The focus-in that follows
 * decides its fate: another real field means the text was dropped and is due when its own field
 * returns, while the fake context or the same field means IBus committed it.
 */
#include "Platform/InputMethod/ibus/ibus_dropped_compositions.h"

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

// One engine's focus changes as IBus reports them, and what the engine
// commits at each focus-in.
TEST(IBusDroppedCompositions, CommitsWhatIBusDroppedOnceTheFieldHasTheFocusAgain) {
  struct Event {
    bool in;
    const char* context;
    const char16_t* typed = u"";  // of a focus-out
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    // The commits at the focus-ins, in order, joined by "|".
    std::u16string committed;
  };
  // The order around "fake" is what the first two cases differ in: right after field 1 it settles
  // "nihao" as committed, but after field 2 has come in it no longer changes anything.
  const Case cases[] = {
      {"the old field's focus-out first: IBus committed it",
       {{false, "1", u"nihao"}, {true, "fake"}, {false, "fake"}, {true, "2"}, {false, "2"}, {true, "1"}},
       u""},
      {"the new field's focus-in first: dropped, committed on the way back",
       {{false, "1", u"nihao"}, {true, "2"}, {false, "2"}, {true, "fake"}, {false, "fake"}, {true, "1"}},
       u"nihao"},
      {"straight back", {{false, "1", u"nihao"}, {true, "2"}, {false, "2"}, {true, "1"}}, u"nihao"},
      {"once only", {{false, "1", u"nihao"}, {true, "2"}, {false, "2"}, {true, "1"}, {false, "1"}, {true, "1"}},
       u"nihao"},
      {"an engine of its own: IBus committed it", {{false, "1", u"nihao"}, {true, "1"}}, u""},
      {"no composition", {{false, "1"}, {true, "2"}, {false, "2"}, {true, "1"}}, u""},
      {"each field its own",
       {{false, "1", u"ni"}, {true, "2"}, {false, "2", u"hao"}, {true, "3"}, {false, "3"}, {true, "2"},
        {false, "2"}, {true, "1"}},
       u"hao|ni"},
  };
  for (const auto& c : cases) {
    IBusDroppedCompositions dropped;
    std::u16string committed;
    for (const auto& event : c.events) {
      if (!event.in) {
        dropped.focusLeft(event.context, event.typed);
      } else if (const auto typed = dropped.focusCame(event.context, std::string(event.context) == "fake")) {
        // The separator makes the order visible too: "hao|ni" because field 2 gets the focus back
        // before field 1.
        committed += (committed.empty() ? u"" : u"|") + *typed;
      }
    }
    EXPECT_EQ(committed, c.committed) << c.name;
  }
}

TEST(IBusDroppedCompositions, KeepsAFewFieldsWaiting) {
  IBusDroppedCompositions dropped;
  for (int field = 0; field < 40; ++field) {
    dropped.focusLeft(std::to_string(field), u"x");
    // Coming into another field is what marks the text as dropped. Adding 1000 keeps these
    // contexts apart from the 40 fields that wait.
    dropped.focusCame(std::to_string(field + 1000), false);
  }
  EXPECT_EQ(dropped.focusCame("0", false), std::nullopt) << "the oldest went";
  EXPECT_EQ(dropped.focusCame("39", false), u"x");
}

}  // namespace
}  // namespace tolv::platform
