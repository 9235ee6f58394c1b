// The list panels' keyboard: Up, Down, Return and keypad Enter over the rows,
// the modifiers it leaves alone, and how new rows keep or reset the
// highlight.
#include "TolvType/Panels/tool_list_navigation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
#include <QHoverEvent>
#include <QImage>
#include <QSignalSpy>

#include "Platform/InputMethod/input_method_event.h"
#include "TolvType/Panels/tool_cell.h"

namespace tolv::app {
namespace {

using platform::InputMethodEvent;

constexpr std::uint16_t kReturn = 36;
constexpr std::uint16_t kKeypadEnter = 76;
constexpr std::uint16_t kDown = 125;
constexpr std::uint16_t kUp = 126;
constexpr std::uint16_t kLeft = 123;
constexpr std::uint16_t kPageDown = 121;

// Three rows, so the indices that fit are 0 to 2. The tests below use 0 and 2 as the two ends, and
// 7 and -1 as highlights outside the list.
const std::vector<std::string> kRows = {"alpha", "beta", "gamma"};

TEST(ToolListNavigation, ArrowsMoveTheHighlightWithinTheList) {
  struct Case {
    const char* name;
    // An empty optional means that no row is highlighted, which differs from row 0: Down from row
    // 0 goes to row 1, while Down from no highlight goes to row 0.
    std::optional<int> from;
    std::uint16_t key;
    std::uint32_t modifiers;
    // The value handleKeyDown must return. False tells the caller that the key is still free for
    // other use, and such a case also expects an unchanged highlight, so its `to` repeats its
    // `from`.
    bool used;
    std::optional<int> to;
  };
  const Case cases[] = {
      {"Down with nothing highlighted takes the first row", std::nullopt, kDown, 0, true, 0},
      {"Up with nothing highlighted takes the first row", std::nullopt, kUp, 0, true, 0},
      {"Down moves one row", 0, kDown, 0, true, 1},
      {"Up moves one row", 2, kUp, 0, true, 1},
      {"Down on the last row stays", 2, kDown, 0, true, 2},
      {"Up on the first row stays", 0, kUp, 0, true, 0},
      {"Shift+Down moves like Down", 0, kDown, InputMethodEvent::kShift, true, 1},
      {"Caps Lock does not matter", 1, kUp, InputMethodEvent::kCapsLock, true, 0},
      {"Command+Down is not used", 0, kDown, InputMethodEvent::kCommand, false, 0},
      {"Control+Up is not used", 1, kUp, InputMethodEvent::kControl, false, 1},
      {"Option+Down is not used", 1, kDown, InputMethodEvent::kOption, false, 1},
      {"Left is not a list key", 1, kLeft, 0, false, 1},
      {"Page Down is left to the panel", 1, kPageDown, 0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolListNavigation navigation;
    navigation.updateItems(kRows, true);
    // Set after updateItems, because a reset there highlights the first row by itself. In the
    // other order the cases that start with no highlight, or on row 1 or 2, would all start on row
    // 0.
    navigation.setSelectedIndex(c.from);
    // Attached after the setup, so that it counts just the signals of the one key press below.
    QSignalSpy revisions(&navigation, &ToolListNavigation::keyboardRevisionChanged);
    bool confirmed = false;
    EXPECT_EQ(
        navigation.handleKeyDown(c.key, c.modifiers, [&](int, const std::string&) { confirmed = true; }),
        c.used);
    EXPECT_EQ(navigation.selectedIndex(), c.to);
    // Every used arrow counts as a keyboard move, even at either end.
    EXPECT_EQ(navigation.keyboardRevision(), c.used ? 1U : 0U);
    EXPECT_EQ(revisions.count(), c.used ? 1 : 0);
    EXPECT_FALSE(confirmed);
  }
}

TEST(ToolListNavigation, ReturnAndKeypadEnterConfirmTheHighlightedRow) {
  struct Case {
    const char* name;
    std::optional<int> selected;
    std::uint16_t key;
    bool used;
    // The row passed to the callback, or empty where the callback must not run at all.
    std::optional<int> confirmed;
  };
  const Case cases[] = {
      {"Return on a highlighted row", 2, kReturn, true, 2},
      {"keypad Enter on a highlighted row", 1, kKeypadEnter, true, 1},
      {"Return with nothing highlighted takes the first row", std::nullopt, kReturn, true, 0},
      {"a highlight past the end confirms nothing", 7, kReturn, false, std::nullopt},
      {"a negative highlight confirms nothing", -1, kKeypadEnter, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolListNavigation navigation;
    navigation.updateItems(kRows, true);
    navigation.setSelectedIndex(c.selected);
    // Stays empty unless the callback runs, which keeps "nothing confirmed" apart from "row 0
    // confirmed with its text".
    std::optional<std::pair<int, std::string>> confirmed;
    EXPECT_EQ(navigation.handleKeyDown(c.key, 0,
                                       [&](int index, const std::string& text) {
                                         confirmed = {index, text};
                                       }),
              c.used);
    if (c.confirmed) {
      // An assertion that ends the test, since the next lines dereference the optional.
      ASSERT_TRUE(confirmed);
      EXPECT_EQ(confirmed->first, *c.confirmed);
      EXPECT_EQ(confirmed->second, kRows[static_cast<std::size_t>(*c.confirmed)]);
      // Confirming also leaves the highlight on the confirmed row. With nothing highlighted,
      // Return confirms row 0 and the selected index goes from empty to 0.
      EXPECT_EQ(navigation.selectedIndex(), c.confirmed);
    } else {
      EXPECT_FALSE(confirmed);
    }
    EXPECT_EQ(navigation.keyboardRevision(), 0U) << "confirming is not a move";
  }
}

// Without rows there is nothing to move to or confirm, so the four keys that a filled list uses
// are all handed back. The callback fails the test if it is ever run, and neither the highlight
// nor the revision may change.
TEST(ToolListNavigation, AnEmptyListUsesNoKey) {
  ToolListNavigation navigation;
  for (const std::uint16_t key : {kReturn, kKeypadEnter, kDown, kUp}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(navigation.handleKeyDown(key, 0, [](int, const std::string&) { FAIL(); }));
    EXPECT_EQ(navigation.selectedIndex(), std::nullopt);
  }
  EXPECT_EQ(navigation.keyboardRevision(), 0U);
}

TEST(ToolListNavigation, NewRowsKeepResetOrClearTheHighlight) {
  struct Case {
    const char* name;
    std::optional<int> before;
    // The rows that replace kRows. The case moving from row 2 to two rows shows the limit: 2 is no
    // longer below the row count of 2, so the highlight falls back to row 0 even without a reset.
    std::vector<std::string> rows;
    bool reset;
    std::optional<int> after;
  };
  const Case cases[] = {
      {"a highlight that still fits stays", 2, {"a", "b", "c", "d"}, false, 2},
      {"a reset goes to the first row", 2, {"a", "b", "c", "d"}, true, 0},
      {"a shorter list moves an outside highlight to the first row", 2, {"a", "b"}, false, 0},
      {"no highlight becomes the first row", std::nullopt, {"a"}, false, 0},
      {"an empty list clears the highlight", 1, {}, false, std::nullopt},
      {"an empty list clears it even on reset", 1, {}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolListNavigation navigation;
    // The first update just builds the starting state of three rows. The behaviour under test is
    // the second update, made after the highlight has been set and the spy attached.
    navigation.updateItems(kRows, true);
    navigation.setSelectedIndex(c.before);
    QSignalSpy published(&navigation, &ToolListNavigation::selectedIndexChanged);
    navigation.updateItems(c.rows, c.reset);
    EXPECT_EQ(navigation.items(), c.rows);
    EXPECT_EQ(navigation.selectedIndex(), c.after);
    EXPECT_EQ(published.count(), 1) << "published even when unchanged";
    // The revision counts moves made by key. A highlight moved by new rows must not look like one.
    EXPECT_EQ(navigation.keyboardRevision(), 0U);
  }
}

TEST(ToolCell, HoverFillsTheCellAndAClickRunsItsAction) {
  int clicks = 0;
  // The action captures clicks by reference, so the counter is declared before the cell and
  // outlives it.
  ToolCell cell(QStringLiteral("😀"), QFont(), [&] { ++clicks; });
  // No layout holds the cell, so it has to be given its preferred size by hand before its width,
  // height and pixels mean anything.
  cell.resize(cell.sizeHint());
  EXPECT_GE(cell.width(), 30);
  EXPECT_GE(cell.height(), 30);
  EXPECT_EQ(cell.accessibleName(), QStringLiteral("😀"));
  // Not shown: hover comes only from the events below, not from where the
  // pointer happens to be.

  // A point of the cell's rounded rectangle beside its text.
  const QPoint edge(4, cell.height() / 2);
  // Paints the cell afresh into an image at each call, so a changed hover state shows up without
  // the cell being on screen.
  const auto colourAtEdge = [&] { return cell.grab().toImage().pixelColor(edge).rgba(); };
  const QRgb plain = colourAtEdge();
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
  // sendEvent delivers at once, so the state and the colour can be checked on the next line
  // without running an event loop.
  QApplication::sendEvent(&cell, &enter);
  EXPECT_TRUE(cell.isHovering());
  EXPECT_NE(colourAtEdge(), plain) << "the hovered cell draws its fill";
  QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
  QApplication::sendEvent(&cell, &leave);
  EXPECT_FALSE(cell.isHovering());
  // Leaving must bring back the very colour sampled before the hover, not just some other one.
  EXPECT_EQ(colourAtEdge(), plain);

  cell.click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tolv::app
