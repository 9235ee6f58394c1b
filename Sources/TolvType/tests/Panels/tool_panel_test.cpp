/*
 * Drives a small tool panel from showing to pick and checks what reaches a scripted client text
 * field. Showing a panel makes its content and a pick action that belongs to that showing; picking
 * hides the panel at once, and the text is inserted when the main queue next runs. Both panels
 * share the fixture's queue, settings, pointer position and source of outside clicks, so a test
 * steers them by changing those members before it shows a panel. A check of inserted text
 * therefore needs queue.runPending() first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/non_activating_tool_panel.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using platform::InputMethodEvent;

// A panel whose content is a search field, that takes the Down key, and
// that keeps the pick action of its showing.
class TestPanel final : public NonActivatingToolPanel {
 public:
  using NonActivatingToolPanel::NonActivatingToolPanel;

  // Notes the key before answering, so keys the panel does not take are recorded too. It claims
  // 125, the code the client test sends, and passes on the others.
  bool handleKeyDown(const InputMethodEvent& event) override {
    keys.push_back(event.keyCode);
    return event.keyCode == 125;
  }
  QLineEdit* search() const { return search_; }

  // Overwritten whenever content is made. A test that needs the action of an earlier showing must
  // copy it before calling show() again.
  PanelPickDelivery::PickAction pick;
  bool fieldRefusesToEndEditing = false;
  // Filled by the callback given to makePickAction, so it lists the picks that were delivered, not
  // the calls to pick.
  std::vector<std::string> accepted;
  std::vector<int> keys;
  int contentsMade = 0;

 protected:
  bool finishPanelEditing() override {
    // With the flag set the base class is not asked at all, and the panel sees a field that will
    // not give up its edit.
    return !fieldRefusesToEndEditing && NonActivatingToolPanel::finishPanelEditing();
  }
  QWidget* makeContent() override {
    ++contentsMade;
    // Made anew with the content, which ties the action to this showing.
    pick = makePickAction([this](const std::string& text) { accepted.push_back(text); });
    auto* content = new QWidget;
    // The field is a child of the content and is destroyed with it, so search() is good just for
    // the content made last.
    search_ = new QLineEdit(content);
    return content;
  }

 private:
  QLineEdit* search_ = nullptr;
};

// Clicks in other applications, fired by the test.
class FakeOutsideClicks final : public WeOutsideClickSource {
 public:
  void start(std::function<void()> onClick) override { click = std::move(onClick); }
  // Emptying the function lets a test see that the panel has stopped watching, and that it is
  // watching while the function is set.
  void stop() override { click = nullptr; }
  std::function<void()> click;
};

class ToolPanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    // The base fixture comes first: the lines below use its settings, queue and server.
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    // Runs whatever the language change has queued before a field is connected, so it cannot mix
    // with the work a test waits for.
    queue.runPending();
    id = connect(field);
    server->activate(id);
    // Text already in the field makes the place of an insertion visible: a pick has to follow
    // these five characters.
    field->setText("Сайн ");
    phrases = std::make_unique<TestPanel>("panel.phrases", QSize(320, 400), environmentFor());
    emoji = std::make_unique<TestPanel>("panel.emoji", QSize(360, 300), environmentFor());
  }
  void TearDown() override {
    // The panels hold pointers to members of this fixture and are destroyed before the base class
    // takes its own state down.
    phrases.reset();
    emoji.reset();
    ControllerTest::TearDown();
  }
  NonActivatingToolPanel::Environment environmentFor() {
    NonActivatingToolPanel::Environment environment;
    environment.tracker = &active;
    environment.mainQueue = &queue;
    environment.settings = sharedSettings;
    // Functions rather than values: the pointer and the screens are read when a panel asks, so a
    // test may move the mouse after the panels were built.
    environment.screens = {[this] { return screens; }, [this] { return mouse; }};
    environment.outsideClicks = &outsideClicks;
    return environment;
  }
  static void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
    // Sends the event straight to the widget, which needs neither a focused window nor an event
    // loop. The result can be checked as soon as press returns.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
  }

  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  QPointF mouse{700, 400};
  FakeOutsideClicks outsideClicks;
  std::unique_ptr<TestPanel> phrases;
  std::unique_ptr<TestPanel> emoji;
};

TEST_F(ToolPanelTest, APickLandsAtTheClientsCaretAfterThePanelLeftTheScreen) {
  phrases->show();
  ASSERT_TRUE(phrases->isVisible());
  EXPECT_EQ(ToolPanelCoordinator::activePanel(), phrases.get());
  phrases->pick("你好");
  EXPECT_FALSE(phrases->isVisible());
  EXPECT_EQ(ToolPanelCoordinator::activePanel(), nullptr);
  // The panel is gone, yet the text is unchanged: the insertion waits for the next turn of the
  // queue.
  EXPECT_EQ(field->text(), "Сайн ");
  queue.runPending();
  EXPECT_EQ(field->rendering(), "Сайн 你好|");
  EXPECT_EQ(phrases->accepted, std::vector<std::string>{"你好"});
}

TEST_F(ToolPanelTest, APickIsRejectedOnceTheClientChangedOrWhenThePanelOpenedOverThisProcess) {
  struct Case {
    const char* name;
    std::function<void()> beforeShow;
    std::function<void()> beforePick;
  };
  // Declared before the cases, whose function captures it by reference and fills it when it runs.
  std::shared_ptr<platform::ScriptedTextField> other;
  const Case cases[] = {
      {"another field took the focus", [] {}, [&] { server->activate(connect(other)); }},
      {"opened over our own window", [this] { focus.front = FakeApplicationFocus::ownProcess(); }, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back what the case before may have changed: the active client after the first case, the
    // front application before either.
    server->activate(id);
    focus.front = FakeApplicationFocus::kEditor;
    c.beforeShow();
    phrases->show();
    c.beforePick();
    // The pick is made with the client or the front application already wrong, and must neither
    // insert text nor call the accept callback, even after the queue has run.
    phrases->pick("你好");
    EXPECT_FALSE(phrases->isVisible()) << "the pick still takes the panel away";
    queue.runPending();
    EXPECT_TRUE(field->insertions().empty());
    EXPECT_TRUE(phrases->accepted.empty());
  }
  // The field that took the focus must not get the text in place of the first one.
  EXPECT_TRUE(other->insertions().empty());
}

// The offscreen platform activates every window it shows, whatever it asks:
// what the window asks of the desktop is what can be checked here.
TEST_F(ToolPanelTest, ThePanelAsksNeverToTakeTheFocusFromTheClient) {
  phrases->show();
  QWidget* window = phrases->window();
  ASSERT_NE(window, nullptr);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  // The window type is compared as a whole under the mask, because Qt::Tool is made of bits that
  // other window types use as well. Testing single bits would not tell them apart.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(window->size(), QSize(320, 440)) << "the title bar sits above the content";
}

TEST_F(ToolPanelTest, ThePanelOpensBelowThePointerOrAboveItAndKeepsOffTheScreenEdges) {
  // The top starts at 25, so the eight point margin allows a top of 33 at the least.
  const QRectF visible(0, 25, 1440, 875);  // bottom at 900
  struct Case {
    const char* name;
    QPointF mouse;
    QRectF frame;
  };
  const Case cases[] = {
      {"centred below the pointer", {700, 300}, {540, 312, 320, 440}},
      {"above the pointer near the bottom", {700, 700}, {540, 240, 320, 440}},
      {"eight points from the left edge", {20, 300}, {8, 312, 320, 440}},
      {"eight points from the right edge", {1430, 300}, {1112, 312, 320, 440}},
      {"eight points below the top when above the pointer is too high", {700, 460}, {540, 33, 320, 440}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Placement takes the content size and adds 40 for the title bar. Pointer (700, 300): x is 700
    // - 160 = 540, y is 300 + 12 = 312, and the bottom at 752 fits. From y 700 the bottom would be
    // 1152, so the panel goes above: 700 - 20 - 440 = 240. From y 460 that gives 0, which is
    // raised to 33. At the sides x is held between 8 and 1440 - 8 - 320 = 1112.
    EXPECT_EQ(NonActivatingToolPanel::placement({320, 400}, c.mouse, visible), c.frame);
  }
  // The same case as "above the pointer near the bottom", now through show(), to tie the
  // calculation to the real window.
  mouse = {700, 700};
  phrases->show();
  EXPECT_EQ(phrases->window()->geometry(), QRect(540, 240, 320, 440));
}

// A refusal stops both hide() and a pick, and the refused pick queues nothing. It does not use the
// action up either: the same showing's pick works once the field gives way.
TEST_F(ToolPanelTest, AFieldThatRefusesToEndEditingKeepsThePanelUpAndItsPickCanBeRepeated) {
  phrases->show();
  phrases->fieldRefusesToEndEditing = true;
  phrases->hide();
  EXPECT_TRUE(phrases->isVisible());
  phrases->pick("你好");
  EXPECT_TRUE(phrases->isVisible());
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty());

  phrases->fieldRefusesToEndEditing = false;
  phrases->pick("你好");
  queue.runPending();
  EXPECT_EQ(field->text(), "Сайн 你好");
}

TEST_F(ToolPanelTest, OnlyOnePanelIsUpAndShowingAgainStartsANewShowing) {
  phrases->show();
  // Kept to be called after the other panel has taken this one's place.
  auto firstPick = phrases->pick;
  emoji->show();
  EXPECT_FALSE(phrases->isVisible());
  EXPECT_TRUE(emoji->isVisible());
  EXPECT_EQ(ToolPanelCoordinator::activePanel(), emoji.get());
  firstPick("你好");
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty()) << "the hidden panel's showing was cancelled";

  const int made = emoji->contentsMade;
  // A copy is needed here, since the next show() of the same panel replaces the member with a new
  // action.
  auto earlier = emoji->pick;
  emoji->show();
  EXPECT_EQ(emoji->contentsMade, made + 1) << "the content is refreshed";
  // The panel is up and the client is unchanged, so what rules this pick out is that it belongs to
  // the showing before.
  earlier("😀");
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty());
  emoji->pick("😀");
  queue.runPending();
  EXPECT_EQ(field->text(), "Сайн 😀");
}

TEST_F(ToolPanelTest, KeysOfThePanelWindowHideItOrGoToThePanel) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool visibleAfter;
  };
  const Case cases[] = {
      {"Escape", Qt::Key_Escape, Qt::NoModifier, {}, false},
      {"the close shortcut", Qt::Key_W, Qt::ControlModifier, "w", false},
      {"a key the panel takes", Qt::Key_Down, Qt::NoModifier, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    phrases->show();
    // Cleared in each round, so the check after the loop sees the keys of the last case alone: one
    // 125 for one press, not a second one from the key passing through both window and panel.
    phrases->keys.clear();
    press(phrases->window(), c.key, c.modifiers, c.text);
    EXPECT_EQ(phrases->isVisible(), c.visibleAfter);
  }
  EXPECT_EQ(phrases->keys, std::vector<int>{125}) << "seen once";
}

TEST_F(ToolPanelTest, WhileAFieldOfThePanelComposesItsKeysGoToTheComposition) {
  phrases->show();
  QLineEdit* search = phrases->search();
  search->setFocus();
  // A preedit text with nothing committed puts the field into composition. Escape and Down then
  // belong to the composition, so the panel neither hides nor records a key.
  QInputMethodEvent composing(QStringLiteral("ni"), {});
  QApplication::sendEvent(search, &composing);
  press(search, Qt::Key_Escape);
  press(search, Qt::Key_Down);
  EXPECT_TRUE(phrases->isVisible());
  EXPECT_TRUE(phrases->keys.empty());

  // Commits the text and carries an empty preedit, which ends the composition. The same Escape now
  // hides the panel.
  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("你"));
  QApplication::sendEvent(search, &committed);
  press(search, Qt::Key_Escape);
  EXPECT_FALSE(phrases->isVisible());
}

TEST_F(ToolPanelTest, AClickOutsideThePanelHidesItAndAClickInsideDoesNot) {
  // A window of this same process that is not part of the panel. A click on it hides the panel at
  // once, unlike the reported click further down.
  QWidget elsewhere;
  elsewhere.setGeometry(0, 0, 100, 100);
  elsewhere.show();
  phrases->show();
  QTest::mouseClick(phrases->search(), Qt::LeftButton);
  EXPECT_TRUE(phrases->isVisible());
  QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_FALSE(phrases->isVisible());
  EXPECT_EQ(ToolPanelCoordinator::activePanel(), nullptr);

  phrases->show();
  // Ends the test if no one is watching, since calling an empty std::function throws.
  ASSERT_TRUE(outsideClicks.click);
  outsideClicks.click();
  EXPECT_TRUE(phrases->isVisible()) << "a click in another application hides it on the next turn";
  queue.runPending();
  EXPECT_FALSE(phrases->isVisible());
  EXPECT_FALSE(outsideClicks.click) << "no longer watched";
}

TEST_F(ToolPanelTest, ThePanelsFollowTheAppearanceSetting) {
  // Set before show(), so the window must take up the dark palette when it appears. The call to
  // applyAppearance below covers a panel that is already up.
  settings->set(core::SettingsKey::appearance, core::AppearanceMode::dark);
  phrases->show();
  const QColor dark = ZaRI::appearancePalette(core::AppearanceMode::dark).color(QPalette::Window);
  EXPECT_EQ(phrases->window()->palette().color(QPalette::Window), dark);
  ToolPanelCoordinator::applyAppearance(core::AppearanceMode::light);
  EXPECT_EQ(phrases->window()->palette().color(QPalette::Window),
            ZaRI::appearancePalette(core::AppearanceMode::light).color(QPalette::Window));
  EXPECT_EQ(emoji->window(), nullptr) << "a panel never shown has no window to change";
}

TEST_F(ToolPanelTest, KeysTypedIntoTheClientReachTheVisiblePanelUnlessItIsComposing) {
  // A controller whose hooks reach the panels.
  ToolPanelCoordinator::connect(environment.tools);
  std::shared_ptr<platform::ScriptedTextField> editor;
  const auto editorId = connect(editor);
  server->activate(editorId);
  phrases->show();
  // True means the key was used up by the panel and does not go on to the client as typing.
  EXPECT_TRUE(server->handle(editorId, key(125, "")));
  EXPECT_EQ(phrases->keys, std::vector<int>{125});
  EXPECT_TRUE(phrases->isVisible());
  // Escape hides the panel from here too, although the key was typed into the client and not into
  // the panel's window.
  EXPECT_TRUE(server->handle(editorId, key(53, "\x1b")));
  EXPECT_FALSE(phrases->isVisible());

  phrases->show();
  server->deactivate(editorId);
  EXPECT_FALSE(phrases->isVisible()) << "the client stopped being the active one";
  EXPECT_EQ(ToolPanelCoordinator::activePanel(), nullptr);
}

}  // namespace
}  // namespace tolv::app::testing
