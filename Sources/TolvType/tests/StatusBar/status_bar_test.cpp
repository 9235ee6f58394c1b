/*
 * Drives a real StatusBar through an environment made of fakes: its lambdas read the fixture's
 * fields, its actions append names to `calls`, and time passes only when a test advances the
 * manual clock. A test usually sets fields or settings, shows the bar with activate(), triggers
 * hover, focus, click or drag callbacks directly, then checks the frame, the expanded state, the
 * saved origin or the recorded calls. Changed settings reach the bar once the clock runs its
 * pending work, while changed fields are seen when the bar next asks for them, often through
 * refresh().
 */
#include "TolvType/StatusBar/status_bar.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/Dropdown/we_dropdown_session.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/StatusBar/status_bar_geometry.h"
#include "TolvType/StatusBar/status_bar_views.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;
using core::Language;
using core::SettingsKey;
using Phase = VoiceModel::Phase;

// Two screens side by side; the bar's own input source is selected, the
// pointer rests on the second screen and the left button is up. Every
// action the buttons lead to is recorded by name.
class StatusBarTest : public core::testing::SettingsTest {
 protected:
  // The order matters: make() hands the settings from the base SetUp to the bar, and the tests
  // compare English texts, so the UI language is set before the bar is built.
  void SetUp() override {
    SettingsTest::SetUp();
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::en);
    make();
  }
  // The bar goes first because it only borrows the settings; the base class tears down after its
  // last user is gone.
  void TearDown() override {
    bar.reset();
    SettingsTest::TearDown();
  }

  // Builds a new bar over the same settings, clock and dropdown and replaces the previous one. A
  // test may call it again to get a bar without the old one's hover, drag or expanded state;
  // whatever was saved in the settings carries over.
  void make() {
    StatusBar::Environment environment;
    // The empty deleter makes this a non-owning pointer, so dropping the environment does not
    // delete the fixture's settings.
    environment.settings = std::shared_ptr<core::ImeSettings>(settings.get(), [](core::ImeSettings*) {});
    environment.mainQueue = &clock;
    environment.screens = {[this] { return screens; }, [this] { return mouse; }};
    environment.leftButtonDown = [this] { return leftButtonDown; };
    // Uptime comes from the same manual clock as the scheduled work, so both move together and
    // exact limits such as 699 ms against 700 ms can be tested.
    environment.uptime = [this] { return std::chrono::duration<double>(clock.now()).count(); };
    environment.reduceMotion = [this] { return reduceMotion; };
    environment.latinModeOn = [this] { return latinOn; };
    environment.voice = [this] { return voice; };
    environment.dropdown = &dropdown;
    environment.selectedInputSourceID = [this] { return selectedSource; };
    // Keeps the callback so that a test can announce a screen change by calling screensChanged()
    // after editing `screens`. The function handed back does nothing.
    environment.observeScreens = [this](std::function<void()> changed) {
      screensChanged = std::move(changed);
      return std::function<void()>([] {});
    };
    auto& actions = environment.actions;
    // The two controller actions report whether a controller took the request. On false the bar
    // has to act by itself, as the punctuation test shows.
    actions.controllerTogglesPunctuation = [this] { return record(controllerPresent, "punct.controller"); };
    actions.controllerTogglesLatinMode = [this] { return record(controllerPresent, "latin.controller"); };
    actions.selectInputLanguage = [this](Language language) {
      calls.push_back("language:" + std::string(core::languageCode(language)));
    };
    actions.flashHint = [this](const std::string& text) { calls.push_back("hint:" + text); };
    actions.toggleEmojiPanel = [this] { calls.push_back("emoji"); };
    actions.togglePhrasePanel = [this] { calls.push_back("phrases"); };
    actions.recognizeScreenRegion = [this] { calls.push_back("ocr"); };
    actions.showBatchOcr = [this] { calls.push_back("batchOcr"); };
    actions.toggleTranslateWindow = [this] { calls.push_back("translate"); };
    actions.toggleVoice = [this] { calls.push_back("voice"); };
    actions.showSettings = [this](SettingsTab tab) {
      calls.push_back("settings:" + std::string(core::rawValue(tab)));
    };
    bar = std::make_unique<StatusBar>(std::move(environment));
  }

  // Logs the name only when `present` is true and returns the flag unchanged, so a refused request
  // leaves no trace in `calls`.
  bool record(bool present, const std::string& name) {
    if (present) calls.push_back(name);
    return present;
  }

  // Shows the bar as the input controller does and lets a layout finish.
  void activate() {
    bar->setActive(true);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
    // hidden bar.
    ASSERT_TRUE(bar->isVisible());
  }
  // Converted to QRectF because its right() is x plus width, while QRect's right() is one less.
  // The edge comparisons with the screens' QRectF frames depend on that.
  QRectF frame() const { return QRectF(bar->panel()->geometry()); }
  QRectF visible(int screen) const { return screens[static_cast<std::size_t>(screen)].visibleFrame; }
  // Lets the resize animation run to its end, not the collapse.
  void finishAnimation() { clock.advance(250ms); }
  // The buttons laid out, in order from the bar's left edge.
  std::vector<QWidget*> itemsLeftToRight() const {
    std::vector<QWidget*> items;
    for (QObject* child : bar->container()->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // isHidden() looks at the widget's own state, not at its ancestors'. The tint is skipped
      // because it is a child of the container but not an item of the row.
      if (widget != nullptr && !widget->isHidden() && widget != bar->tintView()) items.push_back(widget);
    }
    std::ranges::sort(items, {}, [](QWidget* widget) { return widget->x(); });
    return items;
  }
  void pressKey(int key) {
    // The event goes straight to the dropdown, so no window needs keyboard focus.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    dropdown.handleKey(event);
  }
  // Picks the row at `index` of the open language menu with the keyboard.
  void pickFromMenu(int index) {
    // Ten steps up exceed the seven rows of the menu, so the selection ends on the first row
    // wherever it began; this relies on it stopping there instead of wrapping. Index 5 then takes
    // five steps down.
    for (int i = 0; i < 10; ++i) pressKey(Qt::Key_Up);
    for (int i = 0; i < index; ++i) pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
  }

  std::vector<CandidatePanel::Screen> screens{{{0, 0, 1920, 1080}, {0, 25, 1920, 985}},
                                              {{1920, 0, 1280, 800}, {1920, 0, 1280, 800}}};
  QPointF mouse{2500, 300};
  bool leftButtonDown = false;
  bool reduceMotion = false;
  bool latinOn = false;
  bool controllerPresent = false;
  StatusBar::VoiceState voice{false, Phase::ready, "Voice Input"};
  // An empty value stands for an input source that cannot be told; the bar treats it like a
  // foreign one.
  std::optional<std::string> selectedSource{std::string(StatusBar::kInputSourceID)};
  std::function<void()> screensChanged;
  std::vector<std::string> calls;
  platform::ManualScheduler clock;
  WeDropdownPresenter dropdown;
  // Declared last, so it would also be destroyed before the clock and the dropdown, whose
  // addresses it was given.
  std::unique_ptr<StatusBar> bar;
};

TEST_F(StatusBarTest, FirstShowingIsCompactInTheBottomRightCornerOfTheScreenUnderThePointer) {
  activate();
  EXPECT_FALSE(bar->expanded());
  EXPECT_TRUE(bar->anchorsRight());
  EXPECT_EQ(frame().size(), bar->compactSize());
  // The second screen ends at x 3200 and y 800, so the bar's right edge is at 3184 and its bottom
  // at 784.
  EXPECT_EQ(frame().right(), visible(1).right() - 16);
  EXPECT_EQ(frame().bottom(), visible(1).bottom() - 16);
  // Anchored right, the drag handle takes the right end, the edge that stays put when the bar
  // grows.
  EXPECT_EQ(itemsLeftToRight(), (std::vector<QWidget*>{bar->modeButton(), bar->dragHandle()}));
  // The compact width is the one its layout gives.
  EXPECT_EQ(frame().width(), 2 * StatusBar::Layout::hPadding() + StatusBar::Layout::dragHandleWidth() +
                                 StatusBar::Layout::gap() + bar->modeButton()->width());
  EXPECT_EQ(settings->statusBarOrigin(), std::nullopt) << "showing saves nothing";
}

TEST_F(StatusBarTest, AnchoredRightTheBarGrowsLeftwardsAndCollapses700MillisecondsAfterThePointerLeaves) {
  activate();
  const QRectF compact = frame();
  bar->container()->onHover(true);
  EXPECT_TRUE(bar->expanded());
  finishAnimation();
  // Growing left means a wider frame with an unchanged right edge, so the left edge must have
  // moved.
  EXPECT_GT(frame().width(), compact.width());
  EXPECT_EQ(frame().right(), compact.right());
  const auto items = itemsLeftToRight();
  EXPECT_EQ(items.back(), bar->dragHandle());
  EXPECT_EQ(items.front(), bar->settingsButton());

  bar->container()->onHover(false);
  clock.advance(600ms);
  bar->container()->onHover(true);  // back within the delay: stays
  // Leaving again starts a full new delay. The 600 ms from the first leave do not count, or the
  // bar would collapse 100 ms into the next wait.
  bar->container()->onHover(false);
  clock.advance(699ms);
  EXPECT_TRUE(bar->expanded());
  clock.advance(1ms);
  EXPECT_FALSE(bar->expanded());
  // The expanded flag falls at once, but the frame still has to shrink, so the clock runs on
  // before the frames are compared.
  finishAnimation();
  EXPECT_EQ(frame(), compact);
}

TEST_F(StatusBarTest, AnchoredLeftTheBarGrowsRightwardsWithTheButtonsLeftToRight) {
  // The second screen's middle is at x 2560, so a bar at 1930 lies in its left half and anchors
  // left. It is 10 points from the edge, yet showing it does not snap it as a drop would.
  settings->setStatusBarOrigin(core::ImeSettings::Point{1930, 300});
  // With reduce motion the frame takes its final size immediately, so it can be read without
  // advancing the clock.
  reduceMotion = true;
  activate();
  EXPECT_FALSE(bar->anchorsRight());
  const QRectF compact = frame();
  EXPECT_EQ(compact.topLeft(), QPointF(1930, 300));
  bar->container()->onHover(true);
  EXPECT_EQ(frame().left(), compact.left()) << "in one step with reduce motion";
  EXPECT_GT(frame().width(), compact.width());
  const auto items = itemsLeftToRight();
  EXPECT_EQ(items.front(), bar->dragHandle());
  EXPECT_EQ(items.back(), bar->settingsButton());
}

TEST_F(StatusBarTest, WhileAMenuIsOpenOrAButtonHasFocusTheBarStaysExpanded) {
  activate();
  bar->modeButton()->click();
  EXPECT_TRUE(bar->interaction().menuOpen);
  EXPECT_TRUE(bar->expanded());
  // Two seconds is well past the 700 ms collapse delay, so only the open menu can be holding the
  // bar open.
  clock.advance(2s);
  EXPECT_TRUE(bar->expanded());
  dropdown.dismiss(false);
  EXPECT_FALSE(bar->interaction().menuOpen);
  // No time passes between closing the menu and this focus, so a collapse started by the closing
  // has not come due yet.
  bar->voiceButton()->onFocus(true);
  clock.advance(2s);
  EXPECT_TRUE(bar->expanded());
  bar->voiceButton()->onFocus(false);
  clock.advance(700ms);
  EXPECT_FALSE(bar->expanded());
}

TEST_F(StatusBarTest, ADropNearAnEdgeSnapsToItAndSavesTheCompactOrigin) {
  struct Case {
    const char* name;
    qreal fromLeftEdge;
    qreal expectedLeft;
  };
  const Case cases[] = {{"20 points from the edge", 20, 1920}, {"30 points from the edge", 30, 1950}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new bar but shares the settings, so the second one starts from the origin
    // the first one saved.
    make();
    reduceMotion = true;
    activate();
    // The button must be down before the drag starts: the bar learns of the release by asking
    // leftButtonDown as the clock runs, and with the button up the drag would end at the first
    // check.
    leftButtonDown = true;
    bar->dragHandle()->onDrag();
    EXPECT_TRUE(bar->expanded());
    const QSizeF expanded = frame().size();
    // The window system moves the window with the pointer.
    bar->panel()->move(static_cast<int>(1920 + c.fromLeftEdge), 400);
    // The pointer sits 5 points right of and 10 below the window's corner. In the first case the
    // bar snaps from 1940 to 1920, and the pointer at 1945 is still over it, so it counts as
    // hovering.
    mouse = QPointF(1920 + c.fromLeftEdge + 5, 410);
    clock.advance(200ms);
    EXPECT_TRUE(bar->interaction().dragging) << "the button is still down";
    leftButtonDown = false;
    clock.advance(50ms);
    EXPECT_FALSE(bar->interaction().dragging);
    EXPECT_EQ(frame(), QRectF(QPointF(c.expectedLeft, 400), expanded));
    EXPECT_FALSE(bar->anchorsRight());
    EXPECT_TRUE(bar->interaction().hovering) << "the pointer is over the dropped bar";
    // What is saved is the compact form's origin, though the bar is dropped expanded. Anchored
    // left, x is the snapped edge; y is shifted by the difference in height, so the bottom edge is
    // kept.
    EXPECT_EQ(
        settings->statusBarOrigin(),
        (core::ImeSettings::Point{c.expectedLeft, 400 + expanded.height() - bar->compactSize().height()}));
  }
}

TEST_F(StatusBarTest, ADropInTheRightHalfAnchorsRightAndSavesTheCompactFormsOrigin) {
  reduceMotion = true;
  settings->setStatusBarOrigin(core::ImeSettings::Point{1930, 300});
  activate();
  bar->container()->onDrag();
  const QSizeF expanded = frame().size();
  // The left edge at 2400 is still short of the screen's middle at 2560, yet the bar anchors
  // right, so its left edge alone does not decide the side.
  bar->panel()->move(2400, 300);  // inside the right half
  mouse = QPointF(100, 100);
  // The button is up by default, so the first check ends the drag. With the pointer far away
  // nothing holds the bar open, and the collapse delay starts.
  clock.advance(50ms);
  EXPECT_TRUE(bar->anchorsRight());
  EXPECT_FALSE(bar->interaction().hovering);
  // Anchored right, the compact form is saved flush with the dropped bar's right edge: x is that
  // edge minus the compact width.
  const qreal right = 2400 + expanded.width();
  EXPECT_EQ(settings->statusBarOrigin(), (core::ImeSettings::Point{right - bar->compactSize().width(), 300}));
  clock.advance(700ms);
  EXPECT_FALSE(bar->expanded());
  EXPECT_EQ(frame().right(), right) << "the compact form keeps the right edge";
}

TEST_F(StatusBarTest, ActivationKeepsTheBarAcrossFieldsAndHidesItForAnotherInputSource) {
  activate();
  const QRectF place = frame();
  // Moving between fields deactivates and soon reactivates. Coming back after 100 ms, before the
  // 250 ms check, leaves the bar where it was, and the following second shows that no late hide is
  // pending.
  bar->setActive(false);
  clock.advance(100ms);
  bar->setActive(true);
  clock.advance(1s);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(frame(), place);

  bar->setActive(false);
  clock.advance(249ms);
  EXPECT_TRUE(bar->isVisible()) << "still this input source";
  // At 250 ms the selected input source is checked. It is still the bar's own, so the bar stays
  // although it was told to go inactive.
  clock.advance(1ms);
  EXPECT_TRUE(bar->isVisible());
  bar->modeButton()->click();
  ASSERT_NE(dropdown.session(), nullptr);
  selectedSource = "xkb:us::eng";
  bar->setActive(false);
  clock.advance(250ms);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(bar->isActive());
  EXPECT_EQ(dropdown.session(), nullptr) << "the language menu closes with the bar";
  EXPECT_FALSE(bar->expanded());
  EXPECT_FALSE(bar->interaction().any());

  // Selecting the bar's own source again brings it back through refreshInputSource() alone,
  // without another setActive(true).
  selectedSource = std::string(StatusBar::kInputSourceID);
  bar->refreshInputSource();
  EXPECT_TRUE(bar->isVisible());
  selectedSource = std::nullopt;
  bar->refreshInputSource();
  EXPECT_FALSE(bar->isVisible()) << "an unknown input source counts as another";
}

TEST_F(StatusBarTest, TheSettingTurnsTheBarOffAndOnWhileActive) {
  activate();
  settings->set(SettingsKey::statusBar, false);
  // The bar hears of a changed setting through the main queue, so nothing happens until the queue
  // runs.
  clock.runPending();
  EXPECT_FALSE(bar->isVisible());
  settings->set(SettingsKey::statusBar, true);
  clock.runPending();
  EXPECT_TRUE(bar->isVisible());

  // A foreign source makes the bar inactive. Turning the setting off and on then must not show it,
  // since the setting permits the bar but does not activate it.
  selectedSource = "xkb:us::eng";
  bar->refreshInputSource();
  settings->set(SettingsKey::statusBar, false);
  settings->set(SettingsKey::statusBar, true);
  clock.runPending();
  EXPECT_FALSE(bar->isVisible()) << "inactive, it stays hidden";

  settings->set(SettingsKey::statusBar, false);
  bar->setActive(true);
  // No queue run is needed here: setActive(true) itself respects the setting.
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(StatusBarTest, WhileVoiceRecordsTheBarComesUpExpandedAndCollapsesAfterTheRecording) {
  // Set before the bar is shown, so it has to come up expanded without any hover, focus or menu.
  voice = {true, Phase::recording, "Stop"};
  activate();
  EXPECT_TRUE(bar->expanded());
  EXPECT_EQ(bar->voiceButton()->text(), "Stop");
  EXPECT_EQ(bar->voiceButton()->tipText, "Stop");
  clock.advance(2s);
  EXPECT_TRUE(bar->expanded());

  voice = {false, Phase::finishing, "Finishing…"};
  // The voice state is a plain field that announces nothing, so the bar is told to read it again.
  bar->refresh();
  EXPECT_EQ(bar->voiceButton()->text(), "Finishing…");
  EXPECT_FALSE(bar->voiceButton()->isEnabled());
  voice = {false, Phase::completed, "Voice Input"};
  bar->refresh();
  EXPECT_TRUE(bar->voiceButton()->isEnabled());
  // Once no recording holds the bar open, the ordinary 700 ms collapse delay applies; no time
  // passes between the two refreshes above.
  clock.advance(699ms);
  EXPECT_TRUE(bar->expanded());
  clock.advance(1ms);
  EXPECT_FALSE(bar->expanded());
}

TEST_F(StatusBarTest, EveryButtonReachesItsAction) {
  activate();
  bar->container()->onHover(true);
  finishAnimation();
  struct Case {
    FirstMouseButton* button;
    std::string action;
  };
  const Case cases[] = {
      {bar->emojiButton(), "emoji"},
      {bar->phrasesButton(), "phrases"},
      {bar->ocrButton(), "ocr"},
      {bar->batchOcrButton(), "batchOcr"},
      {bar->translateButton(), "translate"},
      {bar->voiceButton(), "voice"},
      {bar->settingsButton(), "settings:input"},
  };
  // The whole list is compared, so a button that also set off a second action would fail too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    calls.clear();
    c.button->click();
    EXPECT_EQ(calls, std::vector<std::string>{c.action});
  }
}

TEST_F(StatusBarTest, ThePunctuationToggleGoesThroughTheControllerOrFlipsTheSettingItself) {
  settings->setInputLanguage(Language::zh);
  activate();
  controllerPresent = true;
  bar->punctButton()->click();
  EXPECT_EQ(calls, std::vector<std::string>{"punct.controller"});
  // With a controller present the bar only passes the request on. The fake controller changes
  // nothing, so the setting must still be true.
  EXPECT_TRUE(settings->get(SettingsKey::zhPunctChinese));

  calls.clear();
  // Without a controller the bar flips the setting, updates its label and flashes a hint naming
  // the new state, one hint for each click.
  controllerPresent = false;
  bar->punctButton()->click();
  EXPECT_FALSE(settings->get(SettingsKey::zhPunctChinese));
  EXPECT_EQ(bar->punctButton()->text(), ",.");
  bar->punctButton()->click();
  EXPECT_TRUE(settings->get(SettingsKey::zhPunctChinese));
  EXPECT_EQ(calls, (std::vector<std::string>{"hint:Western punctuation", "hint:Chinese punctuation"}));
}

TEST_F(StatusBarTest, TheLanguageMenuListsTheEditionsLanguagesThenLatin) {
  settings->setInputLanguage(Language::ug);
  activate();
  bar->modeButton()->click();
  ASSERT_NE(dropdown.session(), nullptr);
  // Six languages and, as the last row, Latin: zh is at index 5 and Latin at index 6.
  EXPECT_EQ(dropdown.session()->itemCount(), 7);
  EXPECT_EQ(dropdown.session()->selectedIndex(), 3) << "mvf, mn_cyrl, bo, ug, …";
  pickFromMenu(5);
  // The action is only recorded here, so the input language in the settings stays ug after the
  // pick.
  EXPECT_EQ(calls, std::vector<std::string>{"language:zh"});

  calls.clear();
  controllerPresent = true;
  bar->modeButton()->click();
  pickFromMenu(6);
  EXPECT_EQ(calls, std::vector<std::string>{"latin.controller"});

  calls.clear();
  latinOn = true;
  bar->modeButton()->click();
  EXPECT_EQ(dropdown.session()->selectedIndex(), 6);
  pickFromMenu(6);
  // The controller is still present and would have been recorded, so an empty list shows that no
  // toggle was requested at all.
  EXPECT_TRUE(calls.empty()) << "Latin mode is already on";
}

TEST_F(StatusBarTest, LabelsFollowTheLanguageLatinModeAndPunctuation) {
  const auto palette = ZaRI::palette(settings->get(SettingsKey::appTheme));
  settings->setInputLanguage(Language::zh);
  activate();
  // The compact form lays out only the mode button and the handle, so the bar is expanded to bring
  // the punctuation button into view.
  bar->container()->onHover(true);
  EXPECT_EQ(bar->modeButton()->text(), "中");
  EXPECT_EQ(bar->punctButton()->text(), "，。");
  EXPECT_FALSE(bar->punctButton()->isHidden());
  ASSERT_TRUE(bar->punctButton()->pillColor.has_value());
  EXPECT_EQ(bar->punctButton()->pillColor->light(), palette.accent.light());
  EXPECT_EQ(bar->punctButton()->contentTint()->light(), palette.accentFg.light());

  settings->set(SettingsKey::zhPunctChinese, false);
  clock.runPending();
  EXPECT_EQ(bar->punctButton()->text(), ",.");
  EXPECT_FALSE(bar->punctButton()->pillColor.has_value());
  EXPECT_EQ(bar->punctButton()->contentTint()->light(), palette.textPrimary.light());

  latinOn = true;
  // Latin mode is read through the environment and has no notification here, unlike the settings,
  // which need only the queue run.
  bar->refresh();
  EXPECT_EQ(bar->modeButton()->text(), "En");
  EXPECT_TRUE(
      bar->modeButton()->tipText->endsWith(QString::fromStdString(" · " + core::L10n::t("latin.name"))));
  EXPECT_FALSE(bar->punctButton()->isHidden()) << "the input language is still Chinese";

  latinOn = false;
  settings->setInputLanguage(Language::mvf);
  settings->set(SettingsKey::emojiPanel, false);
  // One queue run covers both changed settings, and the update also picks up the cleared latinOn
  // without a refresh().
  clock.runPending();
  EXPECT_EQ(bar->modeButton()->text(), "MO");
  EXPECT_TRUE(bar->punctButton()->isHidden());
  EXPECT_TRUE(bar->emojiButton()->isHidden());
}

TEST_F(StatusBarTest, ToolTipsCarryTheShortcutsThatAreOn) {
  StatusBar::State state{Language::zh, false, true};
  auto tips = StatusBar::toolTips(state, *settings);
  EXPECT_EQ(tips.punct, "Chinese / English punctuation (Ctrl+.)");
  EXPECT_EQ(tips.emoji, "Emoji (Super+Shift+E)");
  EXPECT_EQ(tips.batchOcr, core::L10n::t("membership.batchOcr") + " (PDF)");
  EXPECT_EQ(tips.settings, "Settings");

  // Switches shortcuts off without touching the features. The tips then lose their bracketed part,
  // while the one for text recognition keeps its own as a control.
  settings->set(SettingsKey::zhPunctCtrlPeriod, false);
  settings->set(SettingsKey::hotkeyZhPunctEnabled, false);
  settings->set(SettingsKey::hotkeyTranslateEnabled, false);
  settings->set(SettingsKey::shortcutCombos, std::vector<std::string>{"disabled:3", "disabled:2"});
  tips = StatusBar::toolTips(state, *settings);
  EXPECT_EQ(tips.punct, "Chinese / English punctuation");
  EXPECT_EQ(tips.emoji, "Emoji");
  EXPECT_EQ(tips.voice, "Voice Input");
  EXPECT_EQ(tips.translate, "Translate");
  EXPECT_EQ(tips.ocr, "Screenshot text recognition (Super+Shift+O)");
}

TEST_F(StatusBarTest, LosingItsScreenMovesTheBarOntoAnotherAndSavesIt) {
  reduceMotion = true;
  activate();
  screens.pop_back();
  mouse = QPointF(100, 100);
  screensChanged();
  // The bar is pulled flush to x 1920. The default corner would give 1904, so a lost screen moves
  // the bar only as far as needed and does not reset its place.
  EXPECT_EQ(frame().right(), visible(0).right());
  EXPECT_TRUE(visible(0).contains(frame()));
  const auto saved = settings->statusBarOrigin();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(QPointF(saved->x, saved->y), frame().topLeft());
}

TEST_F(StatusBarTest, TheCompactExpandedAndDarkFormsRenderToPNG) {
  QTemporaryDir folder;
  const std::filesystem::path root(folder.path().toStdString());
  const StatusBar::State state{Language::zh, false, true};
  const auto drawn = [&](bool dark, bool expanded, const char* file) -> std::optional<QSize> {
    QWidget* surface = bar->preview(state, dark, core::Backdrop::none, expanded);
    // A result from writeViewImage that tests true counts as failure, so an empty optional means
    // that either drawing or writing went wrong.
    if (surface == nullptr || writeViewImage(*surface, root / file)) return std::nullopt;
    return surface->size();
  };
  const auto compact = drawn(false, false, "compact.png");
  const auto light = drawn(false, true, "light.png");
  const auto dark = drawn(true, true, "dark.png");
  ASSERT_TRUE(compact && light && dark);
  EXPECT_FALSE(bar->isVisible()) << "drawn off screen";
  EXPECT_EQ(QSizeF(*compact), bar->compactSize());
  EXPECT_GT(light->width(), compact->width());
  EXPECT_EQ(*dark, *light);
  // Averages lightness over all pixels, from 0 for black to 1 for white. The size must not be
  // zero, as the sum is divided by the pixel count.
  const auto meanLightness = [](const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) sum += image.pixelColor(x, y).lightnessF();
    }
    return sum / (image.width() * image.height());
  };
  // The files are read back from disk, so the checks cover what was written and not only the
  // widget.
  const QImage lightImage(QString::fromStdString((root / "light.png").string()));
  const QImage darkImage(QString::fromStdString((root / "dark.png").string()));
  ASSERT_FALSE(lightImage.isNull());
  EXPECT_EQ(lightImage.size(), *light);
  // A margin of a fifth of the whole scale keeps small drawing differences from passing as a light
  // and a dark form.
  EXPECT_GT(meanLightness(lightImage), meanLightness(darkImage) + 0.2);
}

}  // namespace
}  // namespace tolv::app
