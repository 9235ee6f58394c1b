/*
 * Checks modal sheets from end to end: a center holds the one current sheet, a layer over the
 * window shows it as a card, and a binding lets a view open it by setting a bool. A sheet can
 * close through Escape, its content's close action, its owner, or another sheet taking its place,
 * and the tests follow who is told each time. Keys go to real widgets in an active window, because
 * the order in which dropdown, text composition and sheet receive Escape matters. Closed content
 * is deleted later, so tests on its lifetime flush deferred deletions.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/Sheets/we_sheet_modifier.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_field.h"

namespace tolv::app {
namespace {

// Counts the key presses a widget receives.
struct KeySpy : QObject {
  int escapes = 0;
  // Returning false lets the event travel on, so the spy does not alter what it counts. Releases
  // are ignored, so one key click counts once.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      ++escapes;
    return false;
  }
};

// A confirmation sheet: a title, a message and two buttons.
QWidget* confirmation() {
  // Starts without a parent and is handed over to the sheet that shows it. The title is added
  // before the message and Cancel before Clear, so findChild() meets the title and Cancel first in
  // the tests below.
  auto* sheet = new QWidget;
  auto* stack = new QVBoxLayout(sheet);
  stack->setContentsMargins(20, 18, 20, 18);
  stack->addWidget(weSheetTitle("Clear the history?"));
  stack->addWidget(new WeText("Every entry is removed.", QFont(), &ZaRI::ShellPalette::textSecondary));
  stack->addWidget(new WeButton("Cancel", WeButtonStyle{}));
  stack->addWidget(new WeButton("Clear", WePrimaryButtonStyle{}));
  return sheet;
}

// Builds a window with a page of two controls, its own sheet center and the layer that draws the
// center's sheet. Callbacks append to calls, which records who was told and in what order.
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    window.setGeometry(100, 100, 500, 400);
    auto* stack = new QVBoxLayout(&window);
    page = new QWidget;
    auto* pageStack = new QVBoxLayout(page);
    under = new QPushButton("Under");
    field = new QLineEdit;
    pageStack->addWidget(under);
    pageStack->addWidget(field);
    stack->addWidget(page);
    // Ties this center to the window, so that lookups from any view inside it reach this one and
    // not the shared center.
    setWeSheetCenter(&window, center);
    layer = new WeSheetLayer(center, &window);
    window.show();
    // Focus and key handling need an active window. A fatal failure here makes the test body be
    // skipped.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
  }
  void TearDown() override {
    // The dropdown presenter is shared by all tests, so an open list must not survive into the
    // next one.
    WeDropdownPresenter::shared().dismiss(false);
    QApplication::processEvents();
  }

  void present(const QUuid& id, const std::string& name) {
    // The name is captured by value because the callback runs long after this call has returned.
    center.present(id, confirmation(), [this, name] { calls.push_back(name + " dismissed"); });
  }

  platform::ManualScheduler queue;
  ScopedKitQueue scope{queue};
  // Declared before window, so the window and the layer in it are destroyed while the center still
  // exists.
  WeSheetCenter center;
  QWidget window;
  QWidget* page = nullptr;
  QPushButton* under = nullptr;
  QLineEdit* field = nullptr;
  WeSheetLayer* layer = nullptr;
  std::vector<std::string> calls;
};

TEST_F(SheetTest, PresentingReplacesTheSheetAndTellsOnlyADifferentPresenter) {
  const QUuid first = QUuid::createUuid();
  const QUuid second = QUuid::createUuid();
  EXPECT_FALSE(center.monitorsKeys());
  present(first, "first");
  EXPECT_TRUE(center.monitorsKeys());
  EXPECT_EQ(center.hostWindow(), &window);
  ASSERT_NE(layer->card(), nullptr);
  EXPECT_EQ(layer->card()->id(), first);

  QUuid shownWhenTold;
  // A different id takes over: the first presenter is told once that its sheet has gone, and the
  // new one hears nothing.
  center.present(second, confirmation(), [this] { calls.push_back("second dismissed"); });
  EXPECT_EQ(layer->card()->id(), second);
  EXPECT_EQ(calls, std::vector<std::string>{"first dismissed"});

  // The same id again: new content in the same card, nobody told.
  WeSheetCard* card = layer->card();
  QWidget* replacement = confirmation();
  // Presenting under the same id also replaces the stored callback, and the old one is dropped
  // without being called.
  center.present(second, replacement, [this] { calls.push_back("second again dismissed"); });
  EXPECT_EQ(layer->card(), card);
  EXPECT_EQ(card->content(), replacement);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(center.monitorsKeys());

  // A stale id changes nothing.
  center.dismiss(first);
  EXPECT_TRUE(center.entry().has_value());
  // Once the current id is dismissed the center stops watching keys and forgets its host window,
  // back to the state before the first sheet.
  center.dismiss(second);
  EXPECT_FALSE(center.entry().has_value());
  EXPECT_EQ(layer->card(), nullptr);
  EXPECT_FALSE(center.monitorsKeys());
  EXPECT_EQ(center.hostWindow(), nullptr);
  EXPECT_EQ(calls.size(), 1u) << "dismissing tells nobody";
}

TEST_F(SheetTest, EscapeInTheHostWindowClosesTheSheetAndGoesNoFurther) {
  KeySpy spy;
  field->installEventFilter(&spy);
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  };
  // Shift does not change the meaning of Escape, but Ctrl and Alt do: those presses must pass
  // through to the field and leave the sheet open.
  for (const auto& c :
       {Case{"Escape", {}, true}, Case{"Shift+Escape", Qt::ShiftModifier, true},
        Case{"Ctrl+Escape", Qt::ControlModifier, false}, Case{"Alt+Escape", Qt::AltModifier, false}}) {
    SCOPED_TRACE(c.name);
    calls.clear();
    spy.escapes = 0;
    present(QUuid::createUuid(), "sheet");
    // The key goes to a field under the sheet, and the spy sits on that field. A count of 0
    // therefore shows the press was taken before it got there.
    QTest::keyClick(field, Qt::Key_Escape, c.modifiers);
    EXPECT_EQ(center.entry().has_value(), !c.closes);
    EXPECT_EQ(calls, c.closes ? std::vector<std::string>{"sheet dismissed"} : std::vector<std::string>{});
    EXPECT_EQ(spy.escapes, c.closes ? 0 : 1);
    // Clears away a sheet the key did not close, so that the next case does not replace it and
    // record an extra dismissal.
    if (center.entry()) center.dismiss(center.entry()->id);
  }

  // Escape in another window is left alone.
  present(QUuid::createUuid(), "sheet");
  QLineEdit elsewhere;
  elsewhere.show();
  QTest::keyClick(&elsewhere, Qt::Key_Escape);
  EXPECT_TRUE(center.entry().has_value());
  field->removeEventFilter(&spy);
}

TEST_F(SheetTest, EscapeClosesAnOpenListBeforeTheSheetUnderIt) {
  auto selection = std::make_shared<WeState<int>>(1);
  // Guards the pointer, since the dropdown belongs to the sheet's content and goes away with it.
  QPointer<WeDropdown<int>> dropdown;
  const QUuid id = QUuid::createUuid();
  auto* content = confirmation();
  dropdown =
      new WeDropdown<int>("Layout", {{1, "Horizontal"}, {2, "Vertical"}}, WeBinding<int>::to(selection));
  content->layout()->addWidget(dropdown);
  center.present(id, content, [this] { calls.push_back("sheet dismissed"); });
  QApplication::processEvents();

  QTest::mouseClick(dropdown, Qt::LeftButton);
  ASSERT_NE(WeDropdownPresenter::shared().panel(), nullptr);
  // Sent to the dropdown and not to the list, as the focus would send it. The open list must take
  // this first press and the sheet must not see it.
  QTest::keyClick(dropdown, Qt::Key_Escape);
  EXPECT_EQ(WeDropdownPresenter::shared().panel(), nullptr);
  EXPECT_TRUE(center.entry().has_value());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(dropdown->hasFocus()) << "the list gave the focus back";

  QTest::keyClick(dropdown, Qt::Key_Escape);
  EXPECT_FALSE(center.entry().has_value());
  EXPECT_EQ(calls, std::vector<std::string>{"sheet dismissed"});
}

TEST_F(SheetTest, EscapeCancelsACompositionInTheSheetFirst) {
  auto text = std::make_shared<WeState<QString>>();
  auto* content = confirmation();
  auto* sheetField = new WeTextField("Name", WeBinding<QString>::to(text), {});
  content->layout()->addWidget(sheetField);
  present(QUuid::createUuid(), "sheet");
  // Reuses the id just presented, so the content is swapped in the same card and no dismissal is
  // recorded.
  center.present(center.entry()->id, content, [this] { calls.push_back("sheet dismissed"); });
  QApplication::processEvents();
  sheetField->lineEdit()->setFocus();

  // Preedit text without a commit leaves the line edit in the middle of a composition.
  QInputMethodEvent composing("ni", {});
  QApplication::sendEvent(sheetField->lineEdit(), &composing);
  KeySpy spy;
  QPointer<QLineEdit> edit = sheetField->lineEdit();
  edit->installEventFilter(&spy);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(center.entry().has_value());
  // The press reached the edit, where an input method would use it to cancel the composition, and
  // the sheet stayed.
  EXPECT_EQ(spy.escapes, 1);

  // An empty preedit ends the composition, so the next Escape belongs to the sheet and the spy's
  // count stays at 1.
  QInputMethodEvent done("", {});
  QApplication::sendEvent(edit, &done);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(center.entry().has_value());
  EXPECT_EQ(spy.escapes, 1);
  // Runs the pending deleteLater() calls now; until then the closed sheet's widgets may still
  // exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(edit.isNull()) << "the sheet's view went with it";
}

TEST_F(SheetTest, ASheetBlocksItsWindowsControlsUntilDismissed) {
  // A control of the window beside the view that owns the sheet.
  auto* beside = new QPushButton("Beside");
  window.layout()->addWidget(beside);
  QApplication::processEvents();
  int clicks = 0;
  QObject::connect(beside, &QPushButton::clicked, beside, [&] { ++clicks; });
  const auto clickThroughTheWindow = [&](QWidget* target) {
    // The click goes to the native window, so Qt itself finds the widget under the point. Aimed at
    // the button directly, it would bypass the layer that is meant to stop it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&window, QPoint(3, 3)));
  };
  auto presented = std::make_shared<WeState<bool>>(false);
  // From here the bool drives the sheet: true builds and presents the content, and closing writes
  // false back.
  weSheet(page, WeBinding<bool>::to(presented), [] { return confirmation(); });

  presented->set(true);
  ASSERT_TRUE(center.entry().has_value());
  EXPECT_FALSE(page->isEnabled()) << "the owner takes no input";
  EXPECT_EQ(layer->geometry(), window.rect());
  clickThroughTheWindow(beside);
  clickThroughTheWindow(layer);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(center.entry().has_value()) << "a click on the scrim closes nothing";

  // The card sits in the middle, as large as its view asks.
  const QRect card = layer->card()->geometry();
  // A tolerance of 1 allows for rounding when the spare space is odd.
  EXPECT_NEAR(card.center().x(), layer->rect().center().x(), 1);
  EXPECT_NEAR(card.center().y(), layer->rect().center().y(), 1);
  EXPECT_EQ(layer->card()->cardRect().size(), layer->card()->content()->sizeHint());

  // The field lies in the disabled page, yet Escape must still close the sheet, write false to the
  // binding and enable the owner again.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(presented->value());
  EXPECT_TRUE(page->isEnabled());
  // Clicks go through again at once, while the scrim still fades.
  clickThroughTheWindow(beside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SheetTest, TheContentsCloseActionClosesTheSheetShownWhenItRuns) {
  // A view outside any sheet gets an action that reports itself unavailable and does nothing when
  // called.
  const WeSheetDismissAction outside = weSheetDismiss(field);
  EXPECT_FALSE(outside.isAvailable);
  outside();

  present(QUuid::createUuid(), "first");
  QWidget* firstContent = layer->card()->content();
  const WeSheetDismissAction action = weSheetDismiss(firstContent->findChild<WeButton*>());
  EXPECT_TRUE(action.isAvailable);
  EXPECT_EQ(&weSheetCenter(firstContent), &center);
  // Without a view there is no window to search, so the lookup falls back to the shared center.
  EXPECT_EQ(&weSheetCenter(nullptr), &WeSheetCenter::shared());

  present(QUuid::createUuid(), "second");
  calls.clear();
  // The action was taken from the first sheet's button, but it closes whichever sheet is current
  // when it runs, here the second.
  action();
  EXPECT_EQ(calls, std::vector<std::string>{"second dismissed"});
  EXPECT_FALSE(center.entry().has_value());

  // The usual Cancel button: the sheet closes from inside the button's click.
  present(QUuid::createUuid(), "third");
  QPointer<WeButton> cancel = layer->card()->content()->findChild<WeButton*>();
  // The button closes the sheet that owns it while its own click is still being delivered. Its
  // deletion has to be deferred, or the click would return into a destroyed object; it is gone
  // only after the flush below.
  QObject::connect(cancel, &QAbstractButton::clicked, cancel,
                   [button = cancel.data()] { weSheetDismiss(button)(); });
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(calls.back(), "third dismissed");
  EXPECT_EQ(layer->card(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(cancel.isNull());
}

TEST_F(SheetTest, TheBindingFollowsEveryWayASheetCloses) {
  auto first = std::make_shared<WeState<bool>>(false);
  auto second = std::make_shared<WeState<bool>>(false);
  int built = 0;
  auto* other = new QWidget(page);
  page->layout()->addWidget(other);
  weSheet(page, WeBinding<bool>::to(first), [&] {
    ++built;
    return confirmation();
  });
  weSheet(other, WeBinding<bool>::to(second), [] { return confirmation(); });

  first->set(true);
  // The second write changes nothing, so the builder must not run again and replace the content on
  // screen.
  first->set(true);
  EXPECT_EQ(built, 1) << "writing the same value presents nothing anew";

  // Leaving the screen removes the sheet and keeps the request.
  page->hide();
  EXPECT_FALSE(center.entry().has_value());
  // Hiding the owner is not a dismissal: the bool stays true, which is why showing the page again
  // presents a newly built sheet and built reaches 2.
  EXPECT_TRUE(first->value());
  page->show();
  EXPECT_TRUE(center.entry().has_value());
  EXPECT_EQ(built, 2);

  // The presenter's own false removes it; another sheet replaces it.
  first->set(false);
  EXPECT_FALSE(center.entry().has_value());
  first->set(true);
  // Only one sheet fits the center, so opening the second takes the first one's place and its
  // binding must fall back to false.
  second->set(true);
  EXPECT_FALSE(first->value());
  EXPECT_TRUE(second->value());
  // Closing from inside the content must reach the binding too, just as Escape and replacement do.
  weSheetDismiss(layer->card()->content())();
  EXPECT_FALSE(second->value());
  EXPECT_FALSE(center.entry().has_value());
}

TEST_F(SheetTest, SheetsAreModalGroupsWithAHeading) {
  present(QUuid::createUuid(), "sheet");
  QAccessibleInterface* card = QAccessible::queryAccessibleInterface(layer->card());
  EXPECT_EQ(card->role(), QAccessible::Dialog);
  EXPECT_TRUE(card->state().modal);
  // The title is the first WeText in the content; the message after it is one as well, so the
  // order in confirmation() matters here.
  QAccessibleInterface* title =
      QAccessible::queryAccessibleInterface(layer->card()->content()->findChild<WeText*>());
  EXPECT_EQ(title->role(), QAccessible::Heading);
  EXPECT_EQ(title->text(QAccessible::Name), "Clear the history?");
}

}  // namespace
}  // namespace tolv::app
