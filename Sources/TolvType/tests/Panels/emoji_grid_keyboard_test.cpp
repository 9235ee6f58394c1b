// The emoji grid's keys: moves by cells and rows over one reading-order
// list, the mirrored Left and Right of a right-to-left interface, the keys it
// leaves to the search field, and Return's pick.
#include "TolvType/Panels/emoji_grid_keyboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "Platform/InputMethod/input_method_event.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Panels/navigable_emoji_grid.h"
#include "TolvType/Panels/tool_cell.h"

namespace tolv::app {
namespace {

using platform::InputMethodEvent;
using Field = EmojiGridKeyboard::SearchField;

constexpr std::uint16_t kReturn = 36;
constexpr std::uint16_t kKeypadEnter = 76;
constexpr std::uint16_t kLeft = 123;
constexpr std::uint16_t kRight = 124;
constexpr std::uint16_t kDown = 125;
constexpr std::uint16_t kUp = 126;
constexpr std::uint16_t kSpace = 49;
constexpr std::uint32_t kControl = InputMethodEvent::kControl;

// Names each item after its index, so an expected pick can be read off the selection: index 17 is
// \"e17\".
std::vector<std::string> cells(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back("e" + std::to_string(i));
  return items;
}

// The interface language is global state, and it decides which way Left and Right move. Each test
// therefore starts in English, a left-to-right language, and teardown puts Chinese back so that
// later tests don't inherit a change.
class EmojiGridKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::apply(core::UiLanguage::en); }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  // One key press: the selection before it, the key with its modifiers and the state of the search
  // field, then whether the grid used the key and where the selection ends. A key that is not used
  // must leave the selection alone, so such rows have equal from and to.
  struct Case {
    const char* name;
    int from;
    std::uint16_t key;
    std::uint32_t modifiers;
    Field field;
    bool used;
    int to;
  };

  // 25 items in 10 columns: two full rows and five cells.
  static void run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // A fresh keyboard for each row keeps one case's selection from leaking into the next.
      EmojiGridKeyboard keyboard;
      keyboard.display(cells(25), 10, true);
      keyboard.setSelection(c.from);
      bool picked = false;
      // The return value tells the caller whether the key was consumed. The callback must stay
      // silent in these tables, even for Control+Return, which the grid leaves alone.
      EXPECT_EQ(keyboard.handleKeyDown(c.key, c.modifiers, c.field,
                                       [&](const std::string&, bool) { picked = true; }),
                c.used);
      EXPECT_EQ(keyboard.selection(), c.to);
      EXPECT_FALSE(picked);
    }
  }
};

// Moves are index arithmetic over items 0 to 24. Down adds 10 and Up takes 10 away, and a result
// outside the list is held at its end: 22 + 10 = 32 becomes 24, and 5 - 10 becomes 0. Left and
// Right step by one and cross row ends, as from 9 to 10. At either end of the list the key still
// counts as used, though nothing moves.
TEST_F(EmojiGridKeyboardTest, ArrowsMoveByCellsAndRowsWithoutWrapping) {
  run({
      {"Down from 22 has no cell below: the last item", 22, kDown, 0, Field::notFocused, true, 24},
      {"Down moves a whole row", 3, kDown, 0, Field::notFocused, true, 13},
      {"Up from the first row: the first item", 5, kUp, 0, Field::notFocused, true, 0},
      {"Up moves a whole row", 14, kUp, 0, Field::notFocused, true, 4},
      {"Right at a row's end goes on to the next row", 9, kRight, 0, Field::notFocused, true, 10},
      {"Left at the first item stays and is still used", 0, kLeft, 0, Field::notFocused, true, 0},
      {"Right at the last item stays and is still used", 24, kRight, 0, Field::notFocused, true, 24},
      {"Left at a row's start goes back to the row above", 10, kLeft, 0, Field::notFocused, true, 9},
  });
}

// A focused field needs plain Left and Right for its caret, so Control is what sends them to the
// grid. Up and Down go to the grid even from the field. While text is being composed the grid
// takes neither Down nor Control+Left.
TEST_F(EmojiGridKeyboardTest, TheSearchFieldKeepsItsCaretKeysUnlessControlIsHeld) {
  run({
      {"Left in the field moves its caret", 3, kLeft, 0, Field::focused, false, 3},
      {"Right in the field moves its caret", 3, kRight, 0, Field::focused, false, 3},
      {"Control+Left moves the selection", 3, kLeft, kControl, Field::focused, true, 2},
      {"Control+Right moves the selection", 3, kRight, kControl, Field::focused, true, 4},
      {"Control+Right also outside the field", 3, kRight, kControl, Field::notFocused, true, 4},
      {"Down works from the field", 3, kDown, 0, Field::focused, true, 13},
      {"Up works from the field", 13, kUp, 0, Field::focused, true, 3},
      {"a composition takes Down", 3, kDown, 0, Field::composing, false, 3},
      {"a composition takes Control+Left", 3, kLeft, kControl, Field::composing, false, 3},
  });
}

// Control is accepted with Left and Right but not with Up, Down or Return. Shift, Option and
// Command each make the arrow they are tried with here fall through, and Space is not a pick key.
TEST_F(EmojiGridKeyboardTest, KeysTheGridDoesNotUse) {
  run({
      {"Shift+Down", 3, kDown, InputMethodEvent::kShift, Field::notFocused, false, 3},
      {"Option+Right", 3, kRight, InputMethodEvent::kOption, Field::notFocused, false, 3},
      {"Command+Left", 3, kLeft, InputMethodEvent::kCommand, Field::notFocused, false, 3},
      {"Control+Down", 3, kDown, kControl, Field::notFocused, false, 3},
      {"Control+Up", 13, kUp, kControl, Field::notFocused, false, 13},
      {"Control+Return", 3, kReturn, kControl, Field::notFocused, false, 3},
      {"Space", 3, kSpace, 0, Field::notFocused, false, 3},
  });
}

// Uyghur is written right to left, so the next item in reading order lies to the left: Left goes
// from 3 to 4 and Right from 3 to 2. The mirroring also holds for Control+Left from the field.
TEST_F(EmojiGridKeyboardTest, ARightToLeftInterfaceMirrorsLeftAndRight) {
  core::L10n::apply(core::UiLanguage::ug);
  run({
      {"Left moves to the next item", 3, kLeft, 0, Field::notFocused, true, 4},
      {"Right moves to the previous item", 3, kRight, 0, Field::notFocused, true, 2},
      {"Control+Left from the field too", 3, kLeft, kControl, Field::focused, true, 4},
  });
}

// Covers both keys with both flag values, four runs in all. The field is focused in each, so
// Return picks even while the user is typing a search.
TEST_F(EmojiGridKeyboardTest, ReturnAndKeypadEnterPickTheSelectedItemWithTheGridsFlag) {
  for (const bool remember : {true, false}) {
    for (const std::uint16_t key : {kReturn, kKeypadEnter}) {
      SCOPED_TRACE(testing::Message() << "remember " << remember << " key " << key);
      EmojiGridKeyboard keyboard;
      keyboard.display(cells(25), 10, remember);
      keyboard.setSelection(17);
      // Stays empty until the callback runs, which tells a missing pick from one with the wrong
      // item or flag.
      std::optional<std::pair<std::string, bool>> picked;
      EXPECT_TRUE(keyboard.handleKeyDown(key, 0, Field::focused, [&](const std::string& item, bool flag) {
        picked = {item, flag};
      }));
      ASSERT_TRUE(picked);
      EXPECT_EQ(picked->first, "e17");
      EXPECT_EQ(picked->second, remember);
    }
  }
}

// With nothing to select, even the pick keys must be reported as unused, and the callback fails
// the test if it is called.
TEST_F(EmojiGridKeyboardTest, WithoutItemsEveryKeyIsLeftToTheClient) {
  EmojiGridKeyboard keyboard;
  keyboard.display({}, 1, true);
  for (const std::uint16_t key : {kReturn, kKeypadEnter, kLeft, kRight, kDown, kUp}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(keyboard.handleKeyDown(key, 0, Field::notFocused, [](const std::string&, bool) { FAIL(); }));
  }
}

// Showing a new list must not keep the old index: 17 would lie outside the 8 new items. The
// selection goes back to 0 with one signal, and Down then moves by the new width, 0 + 4 = 4.
TEST_F(EmojiGridKeyboardTest, ANewGridSelectsItsFirstItemAndTakesItsColumns) {
  EmojiGridKeyboard keyboard;
  keyboard.display(cells(25), 10, true);
  keyboard.setSelection(17);
  QSignalSpy selections(&keyboard, &EmojiGridKeyboard::selectionChanged);
  keyboard.display(cells(8), 4, false);
  EXPECT_EQ(keyboard.selection(), 0);
  EXPECT_EQ(selections.count(), 1);
  EXPECT_EQ(keyboard.columns(), 4);
  EXPECT_FALSE(keyboard.remember());
  // Down doesn't pick, so an empty callback will do.
  EXPECT_TRUE(keyboard.handleKeyDown(kDown, 0, Field::notFocused, {}));
  EXPECT_EQ(keyboard.selection(), 4);

  // A column count below 1 is raised to 1. Otherwise Down would stay in place with 0 columns and
  // go backwards with -3.
  for (const int columns : {1, 0, -3}) {
    SCOPED_TRACE(columns);
    keyboard.display(cells(3), columns, true);
    EXPECT_EQ(keyboard.columns(), 1);
    EXPECT_TRUE(keyboard.handleKeyDown(kDown, 0, Field::notFocused, {}));
    EXPECT_EQ(keyboard.selection(), 1) << "one column: Down is the next item";
  }
}

// Up at item 0 leaves the index as it was, yet the signal is still sent once. A listener can't
// take the signal as proof that the index changed.
TEST_F(EmojiGridKeyboardTest, EveryMovePublishesTheSelectionEvenWhenItStays) {
  EmojiGridKeyboard keyboard;
  keyboard.display(cells(5), 10, true);
  QSignalSpy selections(&keyboard, &EmojiGridKeyboard::selectionChanged);
  EXPECT_TRUE(keyboard.handleKeyDown(kUp, 0, Field::notFocused, {}));
  EXPECT_EQ(keyboard.selection(), 0);
  EXPECT_EQ(selections.count(), 1);
}

TEST_F(EmojiGridKeyboardTest, TheGridHandsOverItsItemsHighlightsTheSelectionAndScrollsToIt) {
  EmojiGridKeyboard keyboard;
  // The keyboard starts with another list, width, flag and selection than the grid brings, so each
  // check after show() proves that the grid replaced the old value.
  keyboard.display(cells(3), 1, true);
  keyboard.setSelection(2);
  QScrollArea area;
  area.setWidgetResizable(true);
  area.resize(200, 80);
  auto* grid = new NavigableEmojiGrid(cells(40), 4, false, keyboard, [](const std::string& item) {
    return new ToolCell(QString::fromStdString(item), QFont(), [] {});
  });
  // The scroll area takes ownership of the grid here. The area is declared after the keyboard, so
  // it and the grid are destroyed first, and the grid never outlives the keyboard it refers to.
  area.setWidget(grid);
  area.show();
  // Positions and scroll range depend on a finished layout, so the test waits until the window is
  // really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  EXPECT_EQ(keyboard.items(), cells(40)) << "shown: the keyboard takes the grid";
  EXPECT_EQ(keyboard.columns(), 4);
  EXPECT_FALSE(keyboard.remember());
  EXPECT_EQ(keyboard.selection(), 0);
  EXPECT_EQ(grid->cellAt(5)->y(), grid->cellAt(4)->y()) << "four to a row";
  EXPECT_GT(grid->cellAt(4)->y(), grid->cellAt(3)->y());

  // The highlight lies behind the selected cell, beside its text.
  const auto tint = [&](int index) {
    const QWidget* cell = grid->cellAt(index);
    return grid->grab()
        .toImage()
        .pixelColor(cell->geometry().topLeft() + QPoint(3, cell->height() / 2))
        .rgba();
  };
  // Item 0 is selected and item 1 is not, so a visible highlight has to make the two samples
  // differ. No particular colour is expected.
  const QRgb selectedTint = tint(0);
  EXPECT_NE(selectedTint, tint(1));

  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
  // Nine rows of four take the selection from 0 to 36, the first item of the tenth and last row,
  // which can't fit in an 80-pixel window without scrolling.
  for (int row = 0; row < 9; ++row) keyboard.handleKeyDown(kDown, 0, Field::notFocused, {});
  EXPECT_EQ(keyboard.selection(), 36);
  const QWidget* last = grid->cellAt(36);
  // The cell's y is measured in the grid. Taking away the scroll offset gives its place in the
  // viewport, which must lie between 0 and the viewport's height less the height of the cell.
  const int top = last->y() - area.verticalScrollBar()->value();
  EXPECT_GT(area.verticalScrollBar()->value(), 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(top + last->height(), area.viewport()->height()) << "the selected cell is in view";

  // An equal list must not count as a new one, or a refresh with the same items would throw the
  // user back to the start.
  grid->setItems(cells(40));
  EXPECT_EQ(keyboard.selection(), 36) << "the same content keeps the selection";
  grid->setItems(cells(12));
  EXPECT_EQ(keyboard.selection(), 0) << "new items select the first";
  EXPECT_EQ(keyboard.items(), cells(12));
  // With 12 items the last index is 11, so 12 is the first one out of range and gives null.
  EXPECT_EQ(grid->cellAt(12), nullptr);
}

}  // namespace
}  // namespace tolv::app
