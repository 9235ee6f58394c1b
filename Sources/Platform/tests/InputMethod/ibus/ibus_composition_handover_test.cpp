/*
 * Tells IBusCompositionHandover which keys an engine instance handled, moves the focus away and
 * back, and checks which keys it returns for typing again. They come back only to a different
 * instance of the same engine, in the same context, and only while the composition was still open
 * when the focus left.
 */
#include "Platform/InputMethod/ibus/ibus_composition_handover.h"

#include <vector>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using Key = IBusCompositionHandover::Key;

// Only the addresses of these two are used, as the identities of two engine instances.
const int first = 1;
const int second = 2;
const Key n{'n', 49, 0};
const Key i{'i', 23, 0};
const std::vector<Key> ni{n, i};

// Types `keys` into `instance`, a composition open after each.
void compose(IBusCompositionHandover& handover, const void* instance, const std::vector<Key>& keys) {
  for (const Key& key : keys) handover.keyHandled(instance, key, true);
}

TEST(IBusCompositionHandover, TheNextInstanceOfTheSameEngineTypesTheOpenCompositionAgainOnce) {
  IBusCompositionHandover handover;
  compose(handover, &first, ni);
  handover.focusLeft(&first, "zh", "/context/1");
  // Asking for another context must not use up the kept keys: the next call still gets them.
  EXPECT_TRUE(handover.focusCame(&second, "zh", "/context/2").empty()) << "another field";
  EXPECT_EQ(handover.focusCame(&second, "zh", "/context/1"), ni);
  EXPECT_TRUE(handover.focusCame(&second, "zh", "/context/1").empty()) << "typed again twice";
}

TEST(IBusCompositionHandover, NothingIsTypedAgainWhereTheCompositionIsNotLost) {
  struct Case {
    const char* name;
    const void* comingBack;
    const char* engine;
    bool endedBeforeLeaving;
  };
  for (const Case& c : {Case{"the same instance comes back", &first, "zh", false},
                        Case{"another engine's instance", &second, "mn", false},
                        Case{"the composition ended", &second, "zh", true}}) {
    SCOPED_TRACE(c.name);
    IBusCompositionHandover handover;
    compose(handover, &first, ni);
    // The last argument says that no composition is open after this key, so nothing is left to
    // hand over.
    if (c.endedBeforeLeaving) handover.keyHandled(&first, {' ', 57, 0}, false);
    handover.focusLeft(&first, "zh", "/context/1");
    EXPECT_TRUE(handover.focusCame(c.comingBack, c.engine, "/context/1").empty());
  }
}

TEST(IBusCompositionHandover, ACompositionOfMoreKeysThanAreKeptIsHandedOverByNobody) {
  IBusCompositionHandover handover;
  // Typing only part of the keys again would make a different composition, so one that is too long
  // returns nothing at all.
  compose(handover, &first, std::vector<Key>(513, n));
  handover.focusLeft(&first, "zh", "/context/1");
  EXPECT_TRUE(handover.focusCame(&second, "zh", "/context/1").empty());
  // Once that composition ends, the next one is kept again.
  handover.keyHandled(&first, {' ', 57, 0}, false);
  compose(handover, &first, ni);
  handover.focusLeft(&first, "zh", "/context/1");
  EXPECT_EQ(handover.focusCame(&second, "zh", "/context/1"), ni);
}

}  // namespace
}  // namespace tolv::platform
