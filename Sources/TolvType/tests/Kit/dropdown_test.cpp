/*
 * Exercises the selection lists behind the dropdown controls, from key handling without widgets up
 * to whole controls in a window. A session holds highlight and selection and answers a key with an
 * outcome; the presenter shows the list in a panel and reports through a close handler and a pick
 * handler. Closing is reported before a pick, with a flag telling whether focus returns to the
 * anchor. The presenter is shared by the process, so its list has to be dismissed between tests.
 * Sizes come from the shared metrics, which need the installed bundle.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"
#include "TolvType/Kit/Dropdown/we_action_dropdown.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Dropdown/we_dropdown_list.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/Dropdown/we_dropdown_row.h"
#include "TolvType/Kit/Dropdown/we_dropdown_session.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/kit_queue.h"

namespace tolv::app {
namespace {

using Outcome = WeDropdownSession::Outcome;

const SelectionMenuMetrics& metrics() { return SelectionMenuMetrics::shared(); }

std::vector<WeDropdownItem> plainItems(int count) {
  std::vector<WeDropdownItem> items;
  for (int i = 0; i < count; ++i) items.push_back({QString("Item %1").arg(i)});
  return items;
}

TEST(WeDropdownSession, StartsOnTheSelectedEntryOrTheFirst) {
  // Five entries have the indices 0 to 4, so 7 is no selection, and the highlight falls back to
  // the first entry.
  const WeDropdownSession outside(5, 7);
  EXPECT_EQ(outside.selectedIndex(), std::nullopt);
  EXPECT_EQ(outside.highlightedIndex(), 0);
  const WeDropdownSession inside(5, 3);
  EXPECT_EQ(inside.selectedIndex(), 3);
  EXPECT_EQ(inside.highlightedIndex(), 3);
  const WeDropdownSession negative(5, -1);
  EXPECT_EQ(negative.selectedIndex(), std::nullopt);

  WeDropdownSession empty(0, std::nullopt);
  EXPECT_EQ(empty.highlightedIndex(), std::nullopt);
  // Without entries the arrows are still consumed, so they do not reach the window behind, but
  // they neither set a highlight nor count as a move.
  EXPECT_EQ(empty.keyDown(Qt::Key_Down, {}), Outcome::handled());
  EXPECT_EQ(empty.keyDown(Qt::Key_Up, {}), Outcome::handled());
  EXPECT_EQ(empty.highlightedIndex(), std::nullopt);
  EXPECT_EQ(empty.keyboardNavigationRevision(), 0u);
  // There is no highlight to pick, so Return leaves the list open.
  EXPECT_EQ(empty.keyDown(Qt::Key_Return, {}), Outcome::handled());
  EXPECT_FALSE(empty.isClosed());
}

TEST(WeDropdownSession, ArrowsMoveWithoutWrappingAndCountEveryMove) {
  WeDropdownSession session(3, std::nullopt);
  EXPECT_EQ(session.keyDown(Qt::Key_Up, {}), Outcome::handled());
  EXPECT_EQ(session.highlightedIndex(), 0);
  EXPECT_EQ(session.keyboardNavigationRevision(), 1u) << "counted although the clamp kept the row";
  // Shift and the keypad flag do not turn an arrow into a chord. The three moves go 0, 1, 2 and
  // stay at 2, the last row; with the Up before them the revision is 4.
  session.keyDown(Qt::Key_Down, Qt::ShiftModifier);
  session.keyDown(Qt::Key_Down, {});
  session.keyDown(Qt::Key_Down, Qt::KeypadModifier);
  EXPECT_EQ(session.highlightedIndex(), 2);
  EXPECT_EQ(session.keyboardNavigationRevision(), 4u);

  // Hovering moves the highlight but is no keyboard move.
  session.hover(1);
  EXPECT_EQ(session.highlightedIndex(), 1);
  EXPECT_EQ(session.keyboardNavigationRevision(), 4u);
  // Index 3 is one past the last of three entries; the hover is dropped and not clamped to 2.
  session.hover(3);
  EXPECT_EQ(session.highlightedIndex(), 1) << "outside the entries";
}

TEST(WeDropdownSession, KeysThatEndTheList) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Outcome outcome;
  };
  // An outcome of kind close carries the picked index, if there is one, and whether the key goes
  // on to the window. Row 1 is selected at the start and thus highlighted, hence the 1 in the
  // picking rows. Meta, Alt and Ctrl make a chord, which is ignored even for keys that would
  // otherwise end the list.
  const Case cases[] = {
      {"Return picks the highlight", Qt::Key_Return, {}, Outcome::close(1, false)},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, Outcome::close(1, false)},
      {"Space", Qt::Key_Space, {}, Outcome::close(1, false)},
      {"Tab passes on", Qt::Key_Tab, {}, Outcome::close(std::nullopt, true)},
      {"Shift-Tab as Tab", Qt::Key_Backtab, Qt::ShiftModifier, Outcome::close(std::nullopt, true)},
      {"Escape", Qt::Key_Escape, {}, Outcome::close(std::nullopt, false)},
      {"Meta-Down", Qt::Key_Down, Qt::MetaModifier, Outcome::ignored()},
      {"Alt-Return", Qt::Key_Return, Qt::AltModifier, Outcome::ignored()},
      {"Ctrl-Escape", Qt::Key_Escape, Qt::ControlModifier, Outcome::ignored()},
      {"a letter", Qt::Key_A, {}, Outcome::ignored()},
      {"a digit", Qt::Key_2, {}, Outcome::ignored()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session for each row, since a closed one ignores further keys.
    WeDropdownSession session(3, 1);
    EXPECT_EQ(session.keyDown(c.key, c.modifiers), c.outcome);
    EXPECT_EQ(session.isClosed(), c.outcome.kind == Outcome::Kind::close);
  }

  WeDropdownSession session(3, std::nullopt);
  EXPECT_EQ(session.keyDown(Qt::Key_Escape, {}).kind, Outcome::Kind::close);
  EXPECT_EQ(session.keyDown(Qt::Key_Escape, {}), Outcome::ignored()) << "a second Escape";
  // After closing, hovering has no effect either: the highlight stays on row 0.
  session.hover(2);
  EXPECT_EQ(session.highlightedIndex(), 0);
}

// A window with an anchor button, a second button and a text field, plus a log of the handlers'
// calls. Tests compare the whole log, so a handler called twice or in the wrong order fails them.
class DropdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    window.setGeometry(100, 100, 500, 300);
    auto* layout = new QHBoxLayout(&window);
    anchor = new QPushButton("Open");
    other = new QPushButton("Other");
    field = new QLineEdit;
    layout->addWidget(anchor);
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    // A list closes when its window loses activation, so a list presented before the window is
    // active could be closed by the late change. Focus is set afterwards for the same reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    anchor->setFocus();
  }
  void TearDown() override {
    // The open list holds handlers that point into this fixture. Dismissing it here runs them
    // while the log still exists.
    presenter().dismiss(false);
    QApplication::processEvents();
  }

  static WeDropdownPresenter& presenter() { return WeDropdownPresenter::shared(); }

  // Presents `items` at `view`, recording the handlers' calls in `calls`.
  void present(std::vector<WeDropdownItem> items, QWidget* view, std::optional<int> selected = std::nullopt,
               bool imeMenu = false, qreal minWidth = 0) {
    presenter().present(
        std::move(items), selected, WeAnchorHandle{view, std::nullopt}, minWidth, imeMenu,
        [this](bool restore) { calls.push_back(restore ? "close restoring focus" : "close"); },
        [this](int index) { calls.push_back("pick " + std::to_string(index)); });
  }
  WeDropdownList* list() const {
    // Null once the list is closed, so a test has to check the panel before it uses a row.
    return presenter().panel() != nullptr ? presenter().panel()->findChild<WeDropdownList*>() : nullptr;
  }

  // Members are destroyed in reverse: the window with its widgets first, then the scope, then the
  // queue that the scope was given.
  platform::ManualScheduler queue;
  ScopedKitQueue scope{queue};
  QWidget window;
  QPushButton* anchor = nullptr;
  QPushButton* other = nullptr;
  QLineEdit* field = nullptr;
  std::vector<std::string> calls;
};

TEST_F(DropdownTest, DownDownReturnClosesThenPicksTheThirdRow) {
  present(plainItems(4), anchor);
  // Kept because the presenter forgets the panel on closing. The test still reads it afterwards,
  // so closing has to hide the panel at once and may delete it only later.
  QWidget* panel = presenter().panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->objectName(), "tolv-selection-menu");
  EXPECT_EQ(QApplication::activeWindow(), &window) << "the list never takes activation";
  EXPECT_FALSE(presenter().presentedForIME());

  // The keys go to the anchor, which still has the focus, and the presenter takes them from there.
  // The highlight starts on row 0, so two steps reach row 2.
  QTest::keyClick(anchor, Qt::Key_Down);
  QTest::keyClick(anchor, Qt::Key_Down);
  EXPECT_EQ(list()->row(2)->isHighlighted(), true);
  EXPECT_TRUE(calls.empty());
  QTest::keyClick(anchor, Qt::Key_Return);
  // The order matters to the controls: focus is back on the anchor before the pick is acted on.
  EXPECT_EQ(calls, (std::vector<std::string>{"close restoring focus", "pick 2"}));
  EXPECT_EQ(presenter().panel(), nullptr);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(presenter().anchor(), std::nullopt);
}

TEST_F(DropdownTest, EscapeAndTabCloseWithoutAPickAndOnlyTabReachesTheWindow) {
  // Records the key presses that get as far as the anchor and lets them all through.
  struct KeySpy : QObject {
    std::vector<int> keys;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      const int key = static_cast<QKeyEvent*>(event)->key();
      // For a chord QTest also sends the press of the modifier key itself, which would otherwise
      // clutter the record.
      if (key != Qt::Key_Control && key != Qt::Key_Alt) keys.push_back(key);
      return false;
    }
  } spy;
  anchor->installEventFilter(&spy);

  present(plainItems(3), anchor);
  QTest::keyClick(anchor, Qt::Key_Escape);
  EXPECT_EQ(calls, std::vector<std::string>{"close restoring focus"});
  EXPECT_TRUE(spy.keys.empty()) << "Escape is consumed";

  calls.clear();
  present(plainItems(3), anchor);
  QTest::keyClick(anchor, Qt::Key_Tab);
  EXPECT_EQ(calls, std::vector<std::string>{"close restoring focus"});
  // Tab does both: it closes the list and still moves on through the window.
  EXPECT_EQ(spy.keys, std::vector<int>{Qt::Key_Tab});

  // Chords are left to the window and keep the list open.
  calls.clear();
  spy.keys.clear();
  present(plainItems(3), anchor);
  QTest::keyClick(anchor, Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(anchor, Qt::Key_Return, Qt::AltModifier);
  EXPECT_TRUE(calls.empty());
  // Both chords arrive at the anchor, the log stays empty and the highlight has not moved.
  EXPECT_EQ(spy.keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Return}));
  EXPECT_EQ(list()->row(0)->isHighlighted(), true);
  anchor->removeEventFilter(&spy);
}

TEST_F(DropdownTest, ClicksOnARowPickAndClicksElsewhereCloseAndArriveAtTheirTarget) {
  present(plainItems(3), anchor);
  // A right-click counts as inside, so it does not close the list, but it picks nothing either.
  QTest::mouseClick(list()->row(1), Qt::RightButton);
  EXPECT_NE(presenter().panel(), nullptr) << "a right-click inside the list";
  QTest::mouseClick(list()->row(1), Qt::LeftButton);
  EXPECT_EQ(calls, (std::vector<std::string>{"close restoring focus", "pick 1"}));

  calls.clear();
  int otherClicks = 0;
  QObject::connect(other, &QPushButton::clicked, other, [&] { ++otherClicks; });
  present(plainItems(3), anchor);
  QTest::mouseClick(other, Qt::LeftButton);
  // No focus is restored, because the click itself decides where the focus goes.
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  // The click that closes the list is not swallowed: the button underneath gets it as well.
  EXPECT_EQ(otherClicks, 1);

  calls.clear();
  present(plainItems(3), anchor);
  // The press alone has to close the list; the release follows only after the check.
  QTest::mousePress(field, Qt::RightButton);
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  QTest::mouseRelease(field, Qt::RightButton);
}

TEST_F(DropdownTest, HostWindowChangesCloseWithoutRestoringFocus) {
  // Runs one change against a newly opened list. The window is activated again first, because the
  // change before may have activated another one. An ASSERT in here leaves the lambda, not the
  // test.
  const auto closesWhen = [&](const char* name, const std::function<void()>& change) {
    SCOPED_TRACE(name);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    calls.clear();
    present(plainItems(3), anchor);
    change();
    // Some changes, such as a lost activation, arrive as events and have not been handled when
    // `change` returns.
    QApplication::processEvents();
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
  };
  closesWhen("move", [&] { window.move(window.pos() + QPoint(10, 10)); });
  closesWhen("resize", [&] { window.resize(window.size() + QSize(10, 10)); });
  closesWhen("key in another window", [&] {
    QLineEdit elsewhere;
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_A);
  });
  closesWhen("another window activated", [&] {
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  });
  // Last on purpose: a hidden window cannot become active, so a further round would fail at its
  // start.
  closesWhen("hide", [&] { window.hide(); });
}

TEST_F(DropdownTest, APresentationReplacesTheOpenListAndNothingShowsWithoutItems) {
  present(plainItems(2), anchor);
  QWidget* first = presenter().panel();
  std::vector<std::string> second;
  // Calls the presenter directly to give the second list a log of its own; otherwise it would be
  // unclear which list was closed.
  presenter().present(
      plainItems(3), std::nullopt, {other, std::nullopt}, 0, false, [&](bool) { second.push_back("close"); },
      [&](int) { second.push_back("pick"); });
  // The replaced list closes without restoring focus, since the new list now belongs to another
  // anchor.
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  EXPECT_FALSE(first->isVisible());
  ASSERT_NE(presenter().panel(), nullptr);
  EXPECT_EQ(presenter().anchor()->view, other);

  // Without items the open list closes all the same and nothing new shows.
  calls.clear();
  present({}, anchor);
  EXPECT_EQ(second, std::vector<std::string>{"close"});
  EXPECT_EQ(presenter().panel(), nullptr);
  // The handlers passed with an empty list are never called: nothing was opened, so nothing
  // closes.
  EXPECT_TRUE(calls.empty());

  // Nor for an anchor that is not shown.
  QPushButton hidden("hidden");
  present(plainItems(2), &hidden);
  EXPECT_EQ(presenter().panel(), nullptr);
  // A null anchor is accepted and treated like a hidden one.
  present(plainItems(2), nullptr);
  EXPECT_EQ(presenter().panel(), nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(DropdownTest, TheListOpensBelowTheAnchorAsWideAsItsLabelsAllow) {
  const QRect workArea = window.screen()->availableGeometry();
  present(plainItems(2), anchor);
  QWidget* panel = presenter().panel();
  const QRect anchorOnScreen(anchor->mapToGlobal(QPoint()), anchor->size());
  // Labels such as "Item 0" need less than the minimum, so the minimum decides.
  EXPECT_EQ(panel->width(), static_cast<int>(metrics().minimumWidth));
  EXPECT_EQ(panel->geometry().left(), anchorOnScreen.left());
  // Top plus height is used because QRect::bottom() lies one pixel higher than the true lower
  // edge.
  EXPECT_EQ(panel->geometry().top(), anchorOnScreen.top() + anchorOnScreen.height() + metrics().gap);
  EXPECT_EQ(panel->height(), static_cast<int>(list()->estimatedHeight()));

  present(plainItems(2), anchor, std::nullopt, false, 220);
  // The caller's minimum of 220 wins over the shorter labels.
  EXPECT_EQ(presenter().panel()->width(), 220);

  present({{QString("A label far wider than any screen ").repeated(20)}}, anchor);
  // The width stops at the work area, and a list that wide has to start at its left edge whatever
  // the anchor's position.
  EXPECT_EQ(presenter().panel()->width(), workArea.width());
  EXPECT_EQ(presenter().panel()->geometry().left(), workArea.left());

  // A menu that does not fit below opens above.
  window.move(window.pos() + QPoint(0, workArea.bottom() - anchorOnScreen.bottom() - 20));
  // The move leaves the anchor's lower edge 20 pixels above that of the work area, too little for
  // three rows. The anchor's new place is read after the events.
  QApplication::processEvents();
  present(plainItems(3), anchor);
  const QRect moved(anchor->mapToGlobal(QPoint()), anchor->size());
  // The added 1 makes up for QRect::bottom() being top + height - 1.
  EXPECT_EQ(presenter().panel()->geometry().bottom() + 1, moved.top() - metrics().gap);
}

TEST_F(DropdownTest, InputMethodMenusToggleFromTheirButtonAndCloseOnOutsideClicks) {
  // Stands in for the listener that reports clicks outside the application. A test fires such a
  // click by calling `onClick`, and an empty `onClick` means that nobody is listening.
  struct FakeClicks : WeOutsideClickSource {
    std::function<void()> onClick;
    int stops = 0;
    void start(std::function<void()> callback) override { onClick = std::move(callback); }
    void stop() override {
      onClick = {};
      ++stops;
    }
  } clicks;
  presenter().setOutsideClickSource(&clicks);

  present(plainItems(2), anchor, std::nullopt, true);
  EXPECT_TRUE(presenter().presentedForIME());
  ASSERT_TRUE(clicks.onClick);
  // A click on the anchor button reaches it, and its action closes the menu.
  QTest::mousePress(anchor, Qt::LeftButton);
  // A press on the anchor must leave the menu open. Were it closed here, the button's own action
  // would find no menu and open it again.
  EXPECT_TRUE(calls.empty());
  QTest::mouseRelease(anchor, Qt::LeftButton);
  present(plainItems(2), anchor, std::nullopt, true);
  // Presenting for the same anchor a second time works as a toggle: the menu closes and no new one
  // takes its place.
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  EXPECT_EQ(presenter().panel(), nullptr);
  // Each closed menu has to stop its listener, or clicks would go on arriving for a list that is
  // gone.
  EXPECT_EQ(clicks.stops, 1);

  // From another button it replaces the menu.
  calls.clear();
  present(plainItems(2), anchor, std::nullopt, true);
  present(plainItems(2), other, std::nullopt, true);
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  EXPECT_NE(presenter().panel(), nullptr);

  calls.clear();
  // Reports a click in another application; such a click closes the menu without taking the focus
  // back.
  clicks.onClick();
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  EXPECT_FALSE(presenter().presentedForIME());

  // Application menus do not listen for other applications' clicks.
  present(plainItems(2), anchor);
  EXPECT_FALSE(clicks.onClick);
  // The presenter outlives this local object, so it has to let go of it before the test returns.
  presenter().setOutsideClickSource(nullptr);
}

TEST_F(DropdownTest, RowsAreSizedByScriptAndTheListScrollsPastItsLimit) {
  const auto session = std::make_shared<WeDropdownSession>(3, 0);
  const std::vector<WeDropdownItem> items = {
      {"Plain"}, {"After a separator", false, true}, {QStringLiteral("ᠮᠣᠩᠭᠣᠯ"), false, false}};
  // Padding above and below, two plain rows, the vertical row of 92 and one separator, which
  // belongs to the second item.
  const qreal height = 2 * metrics().padding + 2 * metrics().rowHeight + 92 + metrics().separatorHeight;
  EXPECT_EQ(WeDropdownList::estimatedHeight(items), height);

  // The limit equals the needed height exactly, which still fits; the list below gets one point
  // less and has to scroll.
  WeDropdownList fits(items, session, 200, height, {});
  EXPECT_FALSE(fits.scrolls());
  EXPECT_EQ(fits.height(), static_cast<int>(height));
  EXPECT_EQ(fits.row(2)->height(), 92);
  // The script of the label chooses the widget, although the item itself does not ask for vertical
  // text.
  EXPECT_NE(dynamic_cast<MongolVerticalText*>(fits.row(2)->label()), nullptr);
  EXPECT_EQ(fits.row(0)->height(), static_cast<int>(metrics().rowHeight));

  WeDropdownList scrolls(items, session, 200, height - 1, {});
  EXPECT_TRUE(scrolls.scrolls());
  EXPECT_EQ(scrolls.height(), static_cast<int>(height - 1));
  EXPECT_EQ(scrolls.width(), 200);
}

TEST_F(DropdownTest, KeyboardMovesScrollTheHighlightToTheMiddleButHoverDoesNot) {
  present(plainItems(40), anchor, 20);
  WeDropdownList* shown = list();
  ASSERT_TRUE(shown->scrolls());
  // A cap of 340 applies to the panel however many rows there are.
  EXPECT_EQ(presenter().panel()->height(), 340);
  QScrollBar* bar = shown->scrollArea()->verticalScrollBar();
  // Measured in the viewport and not in the list, so the result changes with scrolling.
  const auto middleOf = [&](int index) {
    const QWidget* row = shown->row(index);
    return row->mapTo(shown->scrollArea()->viewport(), row->rect().center()).y();
  };
  const int viewportMiddle = shown->scrollArea()->viewport()->height() / 2;
  EXPECT_NEAR(middleOf(20), viewportMiddle, 1) << "shown with the selected row in the middle";
  // The index that assistive technology is led to starts at the selected row.
  EXPECT_EQ(shown->accessibilityIndex(), 20);

  const int scrolled = bar->value();
  // Sent by hand, so the test does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), shown->row(24)->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(shown->row(24), &enter);
  EXPECT_TRUE(shown->row(24)->isHighlighted());
  // Scrolling on hover would move the rows under the pointer, hover another row and so scroll on.
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_EQ(shown->accessibilityIndex(), 20) << "the assistive focus follows the keyboard only";

  // The key goes on from the hovered row: 24 becomes 25, not 20 becoming 21.
  QTest::keyClick(anchor, Qt::Key_Down);
  EXPECT_TRUE(shown->row(25)->isHighlighted());
  EXPECT_NEAR(middleOf(25), viewportMiddle, 1);
  EXPECT_EQ(shown->accessibilityIndex(), 25);

  // The first rows cannot reach the middle: the list stops at its top.
  for (int i = 0; i < 40; ++i) QTest::keyClick(anchor, Qt::Key_Up);
  // From row 25 the first 25 steps reach row 0 and the other 15 are clamped. Centring row 0 would
  // need a negative scroll value, so the bar stays at 0.
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(DropdownTest, DropdownShowsTheSelectionAndWritesAPickOnceAfterFocusReturns) {
  // 7 is the value of no option, so the control starts with an empty label.
  auto selection = std::make_shared<WeState<int>>(7);
  auto* dropdown = new WeDropdown<int>("Layout", {{1, "Horizontal"}, {2, "Vertical"}, {2, "Also vertical"}},
                                       WeBinding<int>::to(selection));
  window.layout()->addWidget(dropdown);
  QApplication::processEvents();
  EXPECT_EQ(dropdown->selectedLabel(), "");

  // A selection that is no option: no check mark, the first row highlighted.
  dropdown->click();
  ASSERT_NE(list(), nullptr);
  EXPECT_TRUE(dropdown->hasFocus());
  EXPECT_EQ(presenter().session()->selectedIndex(), std::nullopt);
  EXPECT_TRUE(list()->row(0)->isHighlighted());
  EXPECT_FALSE(list()->row(0)->isSelected());

  bool focusedAtWrite = false;
  // Notes whether the control already has the focus at the moment of the write, so that whatever
  // reacts to the new value finds the focus settled.
  selection->observe(dropdown, [&] { focusedAtWrite = dropdown->hasFocus(); });
  // A baseline, so the checks below count the writes of this pick alone.
  const int writes = selection->writeCount();
  QTest::keyClick(dropdown, Qt::Key_Down);
  QTest::keyClick(dropdown, Qt::Key_Space);
  // Down moves from row 0 to row 1, whose value is 2.
  EXPECT_EQ(selection->value(), 2);
  EXPECT_EQ(selection->writeCount(), writes + 1);
  EXPECT_TRUE(focusedAtWrite);
  EXPECT_EQ(dropdown->selectedLabel(), "Vertical") << "the first of two equal values";

  dropdown->click();
  // Rows 1 and 2 share the value 2, but the check mark goes to the first match and to no other.
  EXPECT_TRUE(list()->row(1)->isSelected());
  EXPECT_FALSE(list()->row(2)->isSelected());
  // Closing without a pick writes nothing, not even the old value again.
  QTest::keyClick(dropdown, Qt::Key_Escape);
  EXPECT_TRUE(dropdown->hasFocus());
  EXPECT_EQ(selection->writeCount(), writes + 1);

  // A click elsewhere closes the list and leaves the focus where it went.
  dropdown->click();
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_EQ(presenter().panel(), nullptr);
  // Restoring focus to the dropdown here would pull the user out of the field just clicked.
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(selection->writeCount(), writes + 1);
}

TEST_F(DropdownTest, MongolianChoicesShowVertically) {
  auto selection = std::make_shared<WeState<QString>>("mvf");
  auto* dropdown =
      new WeDropdown<QString>("Script", {{"mvf", QStringLiteral("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ")}, {"bo", "Tibetan"}},
                              WeBinding<QString>::to(selection));
  // The last argument decides which values are shown vertically. It accepts "a", whose label is
  // Latin, so the script of the text is not the only way to a vertical label.
  auto* marked =
      new WeDropdown<QString>("Marked", {{"a", "a"}, {"b", "b"}}, WeBinding<QString>::to(selection),
                              std::nullopt, [](const QString& value) { return value == "a"; });
  window.layout()->addWidget(dropdown);
  window.layout()->addWidget(marked);
  QApplication::processEvents();
  const auto* vertical = dynamic_cast<MongolVerticalText*>(dropdown->label());
  ASSERT_NE(vertical, nullptr);
  // The column has to fit into the height of the closed control, and the font may shrink from 12
  // to get there.
  EXPECT_LE(vertical->columnHeight(), 44);
  EXPECT_EQ(vertical->shownFontSize() <= 12, true);

  dropdown->click();
  EXPECT_EQ(list()->row(0)->height(), 92);
  EXPECT_EQ(list()->row(1)->height(), static_cast<int>(metrics().rowHeight));
  // The two controls share one presenter, so the first list is closed before the second is opened.
  presenter().dismiss(false);

  // Both controls are bound to the same state. The write from outside has to rebuild the label of
  // the second one, which showed no option before.
  selection->set("a");
  EXPECT_NE(dynamic_cast<MongolVerticalText*>(marked->label()), nullptr);
  marked->click();
  EXPECT_EQ(list()->row(0)->height(), 92);
  EXPECT_EQ(list()->row(1)->height(), static_cast<int>(metrics().rowHeight));
}

TEST_F(DropdownTest, ActionMenusAskForTheirActionsAtEveryOpening) {
  int asked = 0;
  // Captured by reference in the provider below, so changing this vector changes the next answer.
  std::vector<WeActionDropdown::Action> actions = {{"export", "Export"}, {"import", "Import"}};
  std::vector<QString> picked;
  auto* menu = new WeActionDropdown(
      "Backup",
      [&] {
        ++asked;
        return actions;
      },
      [&](const QString& id) { picked.push_back(id); });
  window.layout()->addWidget(menu);
  QApplication::processEvents();

  menu->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(presenter().panel()->width(), 220);
  // Actions have no current value, so no row is marked, yet the first is highlighted for the
  // keyboard.
  EXPECT_EQ(presenter().session()->selectedIndex(), std::nullopt);
  EXPECT_TRUE(list()->row(0)->isHighlighted());
  actions = {{"other", "Other"}};  // a later answer changes nothing for this list
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  // The list keeps the answer it was opened with: row 1 is still "import", although the provider
  // would now name a single other action.
  EXPECT_EQ(picked, std::vector<QString>{"import"});

  actions.clear();
  menu->click();
  // The provider is asked even though its empty answer means that no list opens.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(presenter().panel(), nullptr);
  EXPECT_EQ(picked.size(), 1u);
}

TEST_F(DropdownTest, AControlLeavingTheScreenClosesOnlyItsOwnList) {
  auto selection = std::make_shared<WeState<int>>(1);
  auto* first = new WeDropdown<int>("First", {{1, "One"}, {2, "Two"}}, WeBinding<int>::to(selection));
  auto* second = new WeDropdown<int>("Second", {{1, "One"}, {2, "Two"}}, WeBinding<int>::to(selection));
  window.layout()->addWidget(first);
  window.layout()->addWidget(second);
  QApplication::processEvents();

  // The list belongs to the second control, so hiding and even deleting the first must leave it
  // open. A control has to compare the presenter's anchor with itself before dismissing.
  second->click();
  first->hide();
  EXPECT_NE(presenter().panel(), nullptr);
  delete first;
  EXPECT_NE(presenter().panel(), nullptr);
  second->hide();
  // Without this the list would stay on the screen with nothing to belong to.
  EXPECT_EQ(presenter().panel(), nullptr);
}

TEST_F(DropdownTest, ControlsAreAnnouncedByTheirNameAndValue) {
  auto selection = std::make_shared<WeState<int>>(2);
  WeDropdown<int> dropdown("Candidate layout", {{1, "Horizontal"}, {2, "Vertical"}},
                           WeBinding<int>::to(selection));
  // The widget is never shown here: role, name and value have to be available without a window.
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&dropdown);
  EXPECT_EQ(node->role(), QAccessible::Button);
  EXPECT_EQ(node->text(QAccessible::Name), "Candidate layout");
  EXPECT_EQ(node->text(QAccessible::Value), "Vertical");
  // The visible label inside is hidden from the tree, or the value would be read twice.
  EXPECT_EQ(node->childCount(), 0);

  WeActionDropdown menu("Backup", {}, {});
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&menu)->text(QAccessible::Name), "Backup");

  // The session's selection is row 1, and the rows take their selected state from it.
  const auto session = std::make_shared<WeDropdownSession>(2, 1);
  WeDropdownList list({{"One"}, {"Two"}}, session, 200, 300, {});
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list.row(1));
  EXPECT_EQ(row->role(), QAccessible::Button);
  EXPECT_EQ(row->text(QAccessible::Name), "Two");
  EXPECT_TRUE(row->state().selected);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(list.row(0))->state().selected);
}

}  // namespace
}  // namespace tolv::app
