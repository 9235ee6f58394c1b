/*
 * Checks the candidate panel as a user and a host application meet it: where it appears, which
 * page width it takes, and how it answers wheel, hover, clicks and scrolling. The first tests call
 * the placement, wheel and viewport helpers alone, with plain numbers. The rest show a real panel
 * with fake screens, a fake caret client, a fake menu and a hand-run scheduler, so delayed work
 * happens only when a test calls runPending(). A typical test builds a Presentation with page(),
 * calls show(), paints, and then sends events to the content view whose State holds the callbacks.
 */
#include "TolvType/CandidatePanel/candidate_panel.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "Platform/Files/folders.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_menu_presenter.h"
#include "TolvType/CandidatePanel/candidate_panel_client.h"
#include "TolvType/CandidatePanel/candidate_scroll_view.h"
#include "TolvType/CandidatePanel/collapsed_wheel_pager.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/tools/candidate_fixture.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;
using core::Candidate;
using core::CandidateOrigin;
using core::Language;
using fixture::candidate;
using Screen = CandidatePanel::Screen;

// The first rectangle is the whole screen, the second the part the panel may use, which here
// leaves out 25 points at the top. Screen coordinates grow downwards.
const Screen kScreen{{0, 0, 1920, 1080}, {0, 25, 1920, 1055}};

// A client whose caret is a fixed rectangle, counting how often it is asked.
class FakeClient final : public CandidatePanelClient {
 public:
  explicit FakeClient(QRectF caret) : caret(caret) {}
  std::optional<Range> markedRange() const override {
    // Only questions about ranges are counted. They come before a caret lookup, so a count of zero
    // shows that the client was not asked for one.
    ++queries;
    return std::nullopt;
  }
  std::optional<Range> selectedRange() const override {
    ++queries;
    return Range{3, 0};
  }
  // The same rectangle for any range. Tests move the caret by assigning the field below.
  QRectF firstRect(Range) const override { return caret; }
  QRectF lineHeightRect(qsizetype) const override { return {}; }

  QRectF caret;
  mutable int queries = 0;
};

// A menu that records what it was asked to show.
class FakeMenu final : public CandidateMenuPresenter {
 public:
  void present(const QString& title, const WeAnchorHandle& anchor, std::function<void()> onPick) override {
    titles.push_back(title);
    anchors.push_back(anchor);
    // Kept and not called, so a test can make the pick later, or more than once, after the state
    // has changed.
    pick = std::move(onPick);
  }
  void dismiss(const QWidget* view) override {
    // Counts only while the latest menu belongs to that view. The anchors are never cleared, so a
    // repeated dismiss counts again; tests compare with an earlier count and not with a fixed one.
    if (!anchors.empty() && anchors.back().view == view) ++dismissals;
  }

  std::vector<QString> titles;
  std::vector<WeAnchorHandle> anchors;
  std::function<void()> pick;
  int dismissals = 0;
};

std::vector<Candidate> chinese(int count) {
  auto list = fixture::chineseList();
  // Cuts the fixture's list to the count or fills it up with a single character, so every count
  // from zero works.
  list.resize(static_cast<std::size_t>(count), candidate("字"));
  return list;
}

class CandidatePanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    core::testing::installBuildBundle();
    FontProvider::shared().registerBundledFonts();
  }

  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto file = platform::Folders::preferences() / (std::string(test->name()) + ".candidates.ini");
    // Settings left by an earlier run would change paddings and widths, so each test starts
    // without its file. The file carries the test's name, which keeps the tests apart.
    std::filesystem::remove(file);
    settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(file), false);
    previousMenu = CandidateMenuPresenter::install(&menu);
    // The two functions read the fixture's members when they are called, so a test can change the
    // screens or the pointer after the panel has been built.
    panel = std::make_unique<CandidatePanel>(
        settings, CandidatePanel::Environment{[this] { return screens; }, [this] { return mouse; }});
  }
  void TearDown() override {
    // The panel goes before the earlier presenter is put back, so whatever it does while closing
    // still reaches the fake menu. The scheduler and the queue are members and outlive it as well.
    panel.reset();
    CandidateMenuPresenter::install(previousMenu);
  }

  // The simplest presentation: a complete Chinese list with the first candidate selected. Tests
  // add paging, expansion or a query afterwards.
  CandidatePanel::Presentation page(std::vector<Candidate> list, std::optional<int> selected = 0) {
    CandidatePanel::Presentation presentation;
    presentation.candidates = std::move(list);
    presentation.selectedIndex = selected;
    presentation.language = Language::zh;
    presentation.source = core::CandidateSource::complete;
    return presentation;
  }
  CandidateContentView& content() { return panel->content(); }
  // A point inside the candidate's box, in the content view's widget
  // coordinates (y down).
  QPoint centreOf(int index) {
    // The hit boxes are stored with y growing upwards and have to be turned round for mouse
    // events. Tests call paint() first, and at() throws if there is no box for the index.
    const QRectF box = CandidateCanvas::flipped(
        content().state().hitBoxes.at(static_cast<std::size_t>(index)), content().height());
    return box.center().toPoint();
  }
  void paint() {
    // repaint() draws at once, and the event loop then delivers what the drawing has left in the
    // queue.
    content().repaint();
    QApplication::processEvents();
  }

  std::shared_ptr<core::ImeSettings> settings;
  std::vector<Screen> screens{kScreen};
  QPointF mouse{700, 500};
  FakeMenu menu;
  CandidateMenuPresenter* previousMenu = nullptr;
  std::unique_ptr<CandidatePanel> panel;
  FakeClient client{QRectF(400, 300, 2, 20)};
  platform::ManualScheduler scheduler;
  // Refers to the scheduler, so it is declared after it and destroyed before it.
  ScopedKitQueue queue{scheduler};
};

TEST(CandidatePlacement, SitsBelowOrAboveTheCaretInsideTheScreen) {
  const Screen screen{{0, 0, 1440, 900}, {0, 25, 1440, 875}};
  const QSizeF size(300, 60);
  struct Case {
    const char* name;
    QRectF anchor;
    QSizeF size;
    QPointF origin;
  };
  // The panel tries four points under the caret first: 200 + 20 + 4 = 224. At 850 that would end
  // at 934, past 900, so it goes above: 850 - 4 - 60 = 786. With a caret from 40 to 900 neither
  // side has room, and it sits on the bottom edge at 840. Sideways, 1300 moves back to 1440 - 300
  // = 1140.
  const Case cases[] = {
      {"below, 4 points under the caret", QRectF(100, 200, 2, 20), size, QPointF(100, 224)},
      {"near the bottom: above", QRectF(100, 850, 2, 20), size, QPointF(100, 786)},
      {"no room either way: at the bottom", QRectF(100, 40, 2, 860), size, QPointF(100, 840)},
      {"near the right edge", QRectF(1300, 200, 2, 20), size, QPointF(1140, 224)},
      {"wider than the screen", QRectF(100, 200, 2, 20), QSizeF(2000, 60), QPointF(0, 224)},
      {"taller than the screen: the bottom edge wins", QRectF(100, 200, 2, 20), QSizeF(300, 2000),
       QPointF(100, 900 - 2000)},
      {"left of the screen", QRectF(-50, 200, 2, 20), size, QPointF(0, 224)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CandidatePanel::place(c.size, c.anchor, screen), c.origin);
  }
}

TEST(CandidatePlacement, PicksTheScreenOfThePoint) {
  const std::vector<Screen> screens = {{{0, 0, 1000, 800}, {0, 0, 1000, 800}},
                                       {{1000, 0, 1000, 800}, {1000, 0, 1000, 780}},
                                       {{-1000, 0, 1000, 800}, {-1000, 0, 1000, 800}}};
  EXPECT_EQ(CandidatePanel::screen({1500, 100}, screens).frame, screens[1].frame);
  // The point lies on the right edge of the first screen and the left edge of the second; the left
  // edge counts as inside.
  EXPECT_EQ(CandidatePanel::screen({1000, 100}, screens).frame, screens[1].frame) << "a shared edge";
  // No screen holds this point. The centres lie at x = 500, 1500 and -500, so the third is 400
  // away sideways and the nearest.
  EXPECT_EQ(CandidatePanel::screen({-900, 2000}, screens).frame, screens[2].frame) << "the nearest centre";
  // Both the first and the third centre are 500 away sideways and equally far down.
  EXPECT_EQ(CandidatePanel::screen({0, 5000}, screens).frame, screens[0].frame) << "a tie: the earlier";
  // Without screens the result is an empty Screen and not an error, so callers have to check for
  // it.
  EXPECT_TRUE(CandidatePanel::screen({0, 0}, {}).frame.isNull());
}

TEST(CollapsedWheelPager, PagesOncePerGestureOrNotch) {
  using Event = CollapsedWheelPager::Event;
  struct Step {
    Event event;
    // True pages forward, false pages back, and an empty value means that the event pages nothing.
    std::optional<bool> page;
  };
  struct Case {
    const char* name;
    bool rtl;
    std::vector<Step> steps;
  };
  // A trackpad event that belongs to a gesture. The flag marks the gesture's first event, which
  // starts a new sum.
  const auto precise = [](double dy, double t, bool begins = false) {
    return Event{.dy = dy, .precise = true, .begins = begins, .hasPhase = true, .timestamp = t};
  };
  // The sum has to reach 18 points: three times -6 pages, and the gesture then ignores even -30.
  // After a turn from -10 the count starts again, so 5 + 12 = 17 is not enough and 2 more pages
  // back. Events without a phase are grouped by time: 0.1 apart they belong together, while the
  // gap from 0.2 to 0.5 starts a new sum, which pages at -20.
  const Case cases[] = {
      {"a trackpad sums 18 points, then pages no more",
       false,
       {{precise(-6, 0, true), std::nullopt},
        {precise(-6, 0.01), std::nullopt},
        {precise(-6, 0.02), true},
        {precise(-30, 0.03), std::nullopt},
        {precise(40, 0.04, true), false}}},
      {"a change of direction starts over",
       false,
       {{precise(-10, 0, true), std::nullopt},
        {precise(5, 0.01), std::nullopt},
        {precise(12, 0.02), std::nullopt},
        {precise(2, 0.03), false}}},
      {"each notch pages",
       false,
       {{{.dy = -1, .timestamp = 0}, true},
        {{.dy = -1, .timestamp = 0.05}, true},
        {{.dy = 1, .timestamp = 0.1}, false},
        {{.timestamp = 0.2}, std::nullopt}}},
      {"momentum and cancelled events never page",
       false,
       {{{.dy = -50, .precise = true, .hasPhase = true, .momentum = true}, std::nullopt},
        {{.dy = -50, .precise = true, .hasPhase = true, .cancelled = true}, std::nullopt}}},
      {"a pause between phase-less events starts a new sum",
       false,
       {{{.dy = -10, .precise = true, .timestamp = 0}, std::nullopt},
        {{.dy = -10, .precise = true, .timestamp = 0.1}, true},
        {{.dy = -10, .precise = true, .timestamp = 0.2}, std::nullopt},
        {{.dy = -10, .precise = true, .timestamp = 0.5}, std::nullopt},
        {{.dy = -10, .precise = true, .timestamp = 0.6}, true}}},
      {"sideways: left pages forward", false, {{{.dx = -1}, true}, {{.dx = 1}, false}}},
      {"sideways, right to left: right pages forward", true, {{{.dx = 1}, true}, {{.dx = -1}, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pager remembers its sum and whether it has paged, so each case needs a new one, while
    // the steps of a case share it.
    CollapsedWheelPager pager;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pager.handle(c.steps[i].event, c.rtl), c.steps[i].page);
    }
  }
}

TEST(CandidatePanelViewport, AnchorsAtTheFirstVisibleCandidate) {
  const std::vector<QRectF> frames = {{0, 200, 100, 50}, {0, 150, 100, 50}, {0, 100, 100, 50}};
  // Here y grows upwards and the visible part runs from 90 to 190. The first box starts at 200 and
  // is out of sight; the second, from 150 to 200, is the topmost one still partly shown.
  const auto anchor = CandidatePanelViewport::anchor(frames, QRectF(0, 90, 100, 100));
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->index, 1);
  // The second box's upper edge is 10 points above the visible part, a fifth of its height of 50.
  // Index and fraction together are enough to find the same place after the layout has changed.
  EXPECT_DOUBLE_EQ(anchor->fraction, (200.0 - 190) / 50);
  // This viewport touches none of the boxes, so there is nothing to hold on to.
  EXPECT_FALSE(CandidatePanelViewport::anchor(frames, QRectF(0, 0, 100, 50)));
}

TEST(CandidatePanelViewport, ScrollsOnlyAsFarAsTheWantedBoxNeeds) {
  struct Case {
    const char* name;
    QRectF wanted;
    int value;
    int expected;
  };
  // A viewport 100 high over a longer document.
  const Case cases[] = {
      {"already shown", {0, 120, 50, 40}, 100, 100},
      {"above: its top edge at the top", {0, 30.5, 50, 40}, 100, 30},
      {"below: its bottom edge at the bottom", {0, 180, 50, 40.5}, 100, 121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The results are whole numbers rounded so that the box is fully shown: 30.5 goes down to 30
    // at the top, and 180 + 40.5 - 100 = 120.5 goes up to 121 at the bottom.
    EXPECT_EQ(CandidatePanelViewport::revealingValue(c.wanted, c.value, 100), c.expected);
  }
}

TEST_F(CandidatePanelTest, NeverTakesTheFocusFromTheHost) {
  QWidget host;
  auto* field = new QLineEdit(&host);
  host.setGeometry(100, 100, 300, 80);
  host.show();
  QApplication::setActiveWindow(&host);
  field->setFocus();
  // The host has to be active with its field focused before the panel appears, otherwise the
  // checks at the end would say nothing about the panel.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  ASSERT_EQ(QApplication::focusWidget(), field);

  panel->show(page(chinese(5)), nullptr, &client);
  QWidget* window = panel->window();
  ASSERT_TRUE(window->isVisible());
  QApplication::processEvents();
  const auto flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  // The window type is a value made of several bits that overlap with other types, so it is masked
  // and compared whole; testFlag() would not tell them apart.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::ToolTip);
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(content().focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(panel->scrollView().focusPolicy(), Qt::NoFocus);

  int picked = -1;
  content().state().onSelect = [&](int index) { picked = index; };
  paint();
  // A click is the moment when a window would normally take the focus. The candidate must be
  // picked while the host stays active and its field keeps the focus.
  QTest::mouseClick(&content(), Qt::LeftButton, {}, centreOf(2));
  QApplication::processEvents();
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(QApplication::activeWindow(), &host);
  EXPECT_EQ(QApplication::focusWidget(), field);
  panel->hide();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(CandidatePanelTest, ShowsBelowTheCaretWithTheSkinSurfaceAround) {
  panel->show(page(chinese(5)), nullptr, &client);
  const double inset = core::surface().inset;
  const QRect frame = panel->window()->geometry();
  // The window is larger than the list by the surface's inset on each side. The list lines up with
  // the caret, so the window itself begins further left and higher.
  EXPECT_EQ(frame.left() + inset, 400);
  EXPECT_EQ(frame.top() + inset, 300 + 20 + 4);
  EXPECT_EQ(panel->scrollView().geometry(),
            QRect(inset, inset, frame.width() - 2 * inset, frame.height() - 2 * inset));
  EXPECT_GE(content().height(), 24);
  EXPECT_EQ(content().width(), frame.width() - 2 * inset);

  // At the bottom of the screen it goes above the caret.
  client.caret = QRectF(400, 1040, 2, 20);
  panel->show(page(chinese(5)), nullptr, &client);
  // QRect::bottom() is the last row inside the rectangle, hence the 1. Below the caret the list
  // would start at 1064, and with a height of at least 24 it would run past 1080.
  EXPECT_EQ(panel->window()->geometry().bottom() + 1 - inset, 1040 - 4);

  // An empty list hides it.
  panel->show(page({}), nullptr, &client);
  // The same window is still there but no longer visible.
  EXPECT_FALSE(panel->window()->isVisible());
}

TEST_F(CandidatePanelTest, WithoutACaretItStaysAtTheLastOneOrComesToThePointer) {
  // An empty rectangle stands for a client that cannot tell where its caret is.
  FakeClient blind{QRectF()};
  panel->show(page(chinese(3)), nullptr, &blind);
  const double inset = core::surface().inset;
  // No caret has been seen yet, so the pointer at (700, 500) serves instead, with 18 points for
  // its height and the usual gap of 4.
  EXPECT_EQ(panel->window()->geometry().topLeft() + QPoint(inset, inset), QPoint(700, 500 + 18 + 4));
  panel->show(page(chinese(3)), nullptr, &client);
  panel->show(page(chinese(3)), nullptr, &blind);
  // Now there is an earlier caret, and it wins over the pointer: 300 + 20 + 4 = 324.
  EXPECT_EQ(panel->window()->geometry().topLeft() + QPoint(inset, inset), QPoint(400, 324));
}

// A composing client whose caret rectangle follows the place asked for.
class ComposingClient final : public CandidatePanelClient {
 public:
  std::optional<Range> markedRange() const override { return Range{3, 10}; }
  std::optional<Range> selectedRange() const override { return Range{8, 0}; }
  // The x position gives away which index was asked for: the composition's start at 3 would be
  // 330, the caret at 8 is 380.
  QRectF firstRect(Range range) const override { return QRectF(300 + 10 * range.location, 300, 2, 20); }
  QRectF lineHeightRect(qsizetype index) const override { return firstRect({index, 0}); }
};

TEST_F(CandidatePanelTest, InsideTheCompositionTheCaretIsTheAnchor) {
  ComposingClient composing;
  EXPECT_EQ(panel->caretAnchor(&composing), QRectF(380, 300, 2, 20))
      << "the caret, not the composition's start";
  // The panel itself has to use the same anchor, not only the method that computes it.
  panel->show(page(chinese(3)), nullptr, &composing);
  EXPECT_EQ(panel->window()->geometry().left() + core::surface().inset, 380);
}

TEST_F(CandidatePanelTest, PagePlansMeasureForTheRoomOfTheCaretsScreen) {
  screens = {kScreen, {{1920, 0, 1920, 1080}, {1920, 25, 1920, 1055}}};
  auto plan = panel->capturePagePlan(Language::zh, core::CommitMode::intercept, 0, false, &client);
  ASSERT_TRUE(plan);
  EXPECT_EQ(client.queries, 0) << "screens alike: the caret is not looked up";
  // The width is limited to 900, although the screen would allow more. The height is the usable
  // 1055 less 24.
  EXPECT_EQ(plan->room, QSizeF(900, 1055 - 24));

  screens = {kScreen, {{1920, 0, 800, 600}, {1920, 0, 800, 600}}};
  // The caret is now on the smaller screen. The screens differ in size, so the plan depends on
  // which one it is, and the client has to be asked.
  client.caret = QRectF(2000, 100, 2, 20);
  plan = panel->capturePagePlan(Language::zh, core::CommitMode::intercept, 0, false, &client);
  EXPECT_GT(client.queries, 0);
  // On a screen of 800 the limit of 900 no longer matters: the room is 776 by 576.
  EXPECT_EQ(plan->room, QSizeF(800 - 24, 600 - 24));

  screens.clear();
  // With no screen there is no room to measure for, so no plan comes back and callers have to
  // check.
  EXPECT_FALSE(panel->capturePagePlan(Language::zh, core::CommitMode::intercept, 0, false, &client));
}

TEST_F(CandidatePanelTest, ShowsPagesAsTheyWereMeasured) {
  const auto list = chinese(18);
  // The plan takes in the settings as they are now. Measuring then uses a view of its own, so the
  // panel on the screen is not touched.
  auto plan = panel->capturePagePlan(Language::zh, core::CommitMode::intercept, 0, false, &client);
  CandidateContentView measuring;
  const auto pages = plan->measure(list, core::CandidateSource::complete, measuring);
  ASSERT_GE(pages.size(), 2u);
  // After measuring, the plan holds the list it was measured for and the width of the selected
  // page.
  EXPECT_EQ(plan->pool, list);
  ASSERT_TRUE(plan->width);

  // The range is half-open, so its upper end is just past the last candidate of the page.
  auto first = page({list.begin(), list.begin() + pages[0].upper});
  first.pageCount = static_cast<int>(pages.size());
  settings->set(core::ImeSettings::Key::panelPadding, 16);  // after the plan: the plan's looks win
  panel->show(first, plan.get(), &client);
  EXPECT_EQ(content().width(), std::ceil(*plan->width));
  // The changed padding must not slip in between: a page measured with one padding and drawn with
  // another would not fit its width.
  EXPECT_EQ(content().state().metrics, plan->metrics);
  EXPECT_EQ(content().state().showsIndexNumbers, true);

  // Without a plan, after hiding, the width is measured afresh.
  panel->hide();
  panel->show(first, nullptr, &client);
  // Without a plan the settings are read again, and the padding of 16 takes effect.
  EXPECT_EQ(content().state().metrics.hPadding, 16);
  EXPECT_EQ(content().width(), std::ceil(content().fittingSize(900).width()));
}

TEST_F(CandidatePanelTest, PageRangesRecordTheWidthOfTheNextShow) {
  const auto list = chinese(18);
  // Measures inside the panel and leaves the width behind for the following show(). The index 9
  // chooses the page that the width is for.
  const auto pages = panel->pageRanges(list, core::CandidateSource::complete, Language::zh,
                                       core::CommitMode::intercept, 9, false, false, &client);
  ASSERT_GE(pages.size(), 2u);
  CandidateContentView measuring;
  // A second plan with the same arguments, measured apart from the panel, supplies the width to
  // expect.
  auto plan = panel->capturePagePlan(Language::zh, core::CommitMode::intercept, 9, false, &client);
  plan->measure(list, core::CandidateSource::complete, measuring);
  auto second = page({list.begin() + pages[1].lower, list.begin() + pages[1].upper});
  second.pageIndex = 1;
  second.pageCount = static_cast<int>(pages.size());
  // No plan is passed, so the width can only match if pageRanges() has left it for this page.
  panel->show(second, nullptr, &client);
  EXPECT_EQ(content().width(), std::ceil(*plan->width));
}

TEST_F(CandidatePanelTest, TheWheelPagesACollapsedList) {
  std::vector<bool> steps;
  panel->scrollView().onPage = [&](bool forward) { steps.push_back(forward); };
  auto shown = page(chinese(5));
  shown.pageCount = 3;
  panel->show(shown, nullptr, &client);
  const auto wheel = [&](int dy) {
    // In Qt an angle of 120 is one notch of an ordinary wheel, and a negative one turns towards
    // the user. The pixel distance is empty, so the event is not taken for a trackpad.
    QWheelEvent event(QPointF(10, 10), QPointF(410, 334), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A scroll area receives its wheel events through the viewport, not through its own widget.
    QApplication::sendEvent(panel->scrollView().viewport(), &event);
  };
  wheel(-120);
  wheel(-120);
  wheel(120);
  // Each notch pages at once, two forward and one back; they are not added up.
  EXPECT_EQ(steps, (std::vector<bool>{true, true, false}));
  // Paging replaces scrolling here, so the scroll bar must not have moved as well.
  EXPECT_EQ(panel->scrollView().verticalScrollBar()->value(), 0);
}

TEST_F(CandidatePanelTest, HoverMarksTheCandidateUnderThePointer) {
  panel->show(page(chinese(5)), nullptr, &client);
  paint();
  QTest::mouseMove(&content(), centreOf(3));
  EXPECT_EQ(content().state().hoverIndex, 3);
  EXPECT_FALSE(content().state().hoverExpand);
  // Delivers the paint caused by the first hover before counting starts, otherwise it would be
  // counted below.
  QApplication::processEvents();

  // Moving within the candidate asks for no paint.
  int paints = 0;
  struct Counter : QObject {
    int& count;
    explicit Counter(int& count) : count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      // Returning false lets the event go on to the view, so the counter only watches.
      return false;
    }
  } counter(paints);
  content().installEventFilter(&counter);
  QTest::mouseMove(&content(), centreOf(3) + QPoint(1, 0));
  QApplication::processEvents();
  // One pixel further is still the same candidate, so the hover state does not change and nothing
  // needs drawing.
  EXPECT_EQ(paints, 0);
  QTest::mouseMove(&content(), centreOf(1));
  QApplication::processEvents();
  EXPECT_EQ(content().state().hoverIndex, 1);
  EXPECT_GT(paints, 0);
  content().removeEventFilter(&counter);

  // Hover follows only the controller's gate, not the window's visibility.
  content().state().canInteract = [] { return false; };
  // setHover() takes the view's own coordinates with y upwards, so the box's centre is passed
  // without turning it round. The closed gate clears the hover that was there before.
  content().setHover(QPointF(content().state().hitBoxes[2].center()));
  EXPECT_FALSE(content().state().hoverIndex);
  content().state().canInteract = nullptr;
  // The override is false, but no gate is set, and hover goes on working. Clicks behave
  // differently, as the next test shows.
  content().state().interactionVisibilityOverride = false;
  content().setHover(QPointF(content().state().hitBoxes[2].center()));
  EXPECT_EQ(content().state().hoverIndex, 2);
  // No point at all means that the pointer has left the view.
  content().setHover(std::nullopt);
  EXPECT_FALSE(content().state().hoverIndex);
}

TEST_F(CandidatePanelTest, AClickSelectsTheCandidateItWasPressedAndReleasedOn) {
  panel->show(page(chinese(5)), nullptr, &client);
  paint();
  std::vector<int> picked;
  content().state().onSelect = [&](int index) { picked.push_back(index); };

  QTest::mouseClick(&content(), Qt::LeftButton, {}, centreOf(1));
  EXPECT_EQ(picked, (std::vector<int>{1}));

  // Press, move and release are sent one by one so that the release falls on another candidate
  // than the press.
  QTest::mousePress(&content(), Qt::LeftButton, {}, centreOf(2));
  ASSERT_TRUE(content().state().pressedCandidate);
  QTest::mouseMove(&content(), centreOf(3));
  QTest::mouseRelease(&content(), Qt::LeftButton, {}, centreOf(3));
  EXPECT_EQ(picked, (std::vector<int>{1})) << "released over another candidate";
  // The press is forgotten even though it picked nothing, so it cannot join up with a later
  // release.
  EXPECT_FALSE(content().state().pressedCandidate);

  // The gate: a false override stops clicks on a shown panel.
  content().state().interactionVisibilityOverride = false;
  QTest::mouseClick(&content(), Qt::LeftButton, {}, centreOf(1));
  // Taken back before the gate is closed, so that the second click tests the gate alone.
  content().state().interactionVisibilityOverride.reset();
  content().state().canInteract = [] { return false; };
  QTest::mouseClick(&content(), Qt::LeftButton, {}, centreOf(1));
  EXPECT_EQ(picked, (std::vector<int>{1}));
}

TEST_F(CandidatePanelTest, AClickOnAReplacedPageSelectsNothing) {
  const auto chars = [](std::initializer_list<const char*> texts) {
    std::vector<Candidate> list;
    for (const char* text : texts) list.push_back(candidate(text));
    return list;
  };
  auto first = page(chars({"一", "二", "三", "四", "五"}));
  first.pageCount = 2;
  panel->show(first, nullptr, &client);
  paint();
  std::vector<int> picked;
  content().state().onSelect = [&](int index) { picked.push_back(index); };
  // Kept as a point, because on the new page the same place belongs to a different candidate.
  const QPoint target = centreOf(1);
  QTest::mousePress(&content(), Qt::LeftButton, {}, target);
  ASSERT_TRUE(content().state().pressedCandidate);

  // The session moves to its next page before the button comes up.
  auto next = page(chars({"六", "七", "八", "九", "十"}));
  next.pageIndex = 1;
  next.pageCount = 2;
  panel->show(next, nullptr, &client);
  // The press is dropped as soon as the other page is shown, so the release below finds nothing to
  // complete.
  EXPECT_FALSE(content().state().pressedCandidate);
  QTest::mouseRelease(&content(), Qt::LeftButton, {}, target);
  EXPECT_TRUE(picked.empty());

  // A longer list of the same presentation keeps the press.
  paint();
  QTest::mousePress(&content(), Qt::LeftButton, {}, target);
  // The page index and the first five candidates stay the same and one is added at the end, so
  // index 1 still means the candidate that was pressed.
  auto longer = next;
  longer.candidates.push_back(candidate("又"));
  panel->show(longer, nullptr, &client);
  EXPECT_TRUE(content().state().pressedCandidate);
  QTest::mouseRelease(&content(), Qt::LeftButton, {}, target);
  // The release completes the press that was made before the list grew.
  EXPECT_EQ(picked, (std::vector<int>{1}));
}

TEST_F(CandidatePanelTest, TheExpandButtonTogglesOnlyWhenReleasedOnIt) {
  auto shown = page(chinese(5));
  shown.pageCount = 2;
  panel->show(shown, nullptr, &client);
  paint();
  int toggles = 0;
  content().state().onExpand = [&] { ++toggles; };
  const auto box = content().state().expandHitBox;
  // The button exists here because the presentation has a second page.
  ASSERT_TRUE(box);
  const QPoint button = CandidateCanvas::flipped(*box, content().height()).center().toPoint();
  // toolTipText() uses the same upward coordinates as the stored box; only the mouse events below
  // need the turned point.
  EXPECT_EQ(content().toolTipText(box->center()), QString("展开全部候选"));

  QTest::mousePress(&content(), Qt::LeftButton, {}, button);
  EXPECT_TRUE(content().state().pressedExpand);
  // Released far outside the view: the button does nothing, but its pressed state has to go.
  QTest::mouseRelease(&content(), Qt::LeftButton, {}, QPoint(-40, -40));
  EXPECT_EQ(toggles, 0);
  EXPECT_FALSE(content().state().pressedExpand);
  QTest::mouseClick(&content(), Qt::LeftButton, {}, button);
  EXPECT_EQ(toggles, 1);
}

TEST_F(CandidatePanelTest, ARightClickOffersToUnlearnOnlyLearnedCandidates) {
  auto list = chinese(4);
  // The plain candidates count as learned, the phrase does not, and the emoji does, which the
  // clicks below check one after the other.
  list[1] = candidate("常用语", CandidateOrigin::phrase());
  list[2] = candidate("😀", CandidateOrigin::emoji());
  panel->show(page(list), nullptr, &client);
  paint();
  std::vector<int> unlearned;
  content().state().onUnlearn = [&](int index) { unlearned.push_back(index); };

  QTest::mouseClick(&content(), Qt::RightButton, {}, centreOf(1));
  EXPECT_TRUE(menu.titles.empty()) << "a phrase is not learned";
  QTest::mouseClick(&content(), Qt::RightButton, {}, centreOf(0));
  ASSERT_EQ(menu.titles.size(), 1u);
  EXPECT_EQ(menu.titles[0], QString("不再推荐「中国」"));
  EXPECT_EQ(menu.anchors[0].view, &content());
  // The menu opens where the click was, as a point without size in the widget's coordinates, not
  // along the candidate's box.
  EXPECT_EQ(menu.anchors[0].rect, QRectF(centreOf(0), QSizeF(0, 0)));
  QTest::mouseClick(&content(), Qt::RightButton, {}, centreOf(2));
  ASSERT_EQ(menu.titles.size(), 2u);

  // The pick arrives later: the gate is asked again.
  content().state().canInteract = [] { return false; };
  // The menu can stay open for a while, so the gate is asked when the pick arrives and not only
  // when the menu opens.
  menu.pick();
  EXPECT_TRUE(unlearned.empty());
  content().state().canInteract = nullptr;
  // The same pick goes through once the gate is open, with the index of the candidate that was
  // clicked.
  menu.pick();
  EXPECT_EQ(unlearned, (std::vector<int>{2}));

  // A new list closes the menu on this view.
  const int before = menu.dismissals;
  // The index in an open menu belongs to the old list, so the menu has to close when the list is
  // replaced.
  panel->show(page(chinese(3)), nullptr, &client);
  EXPECT_GT(menu.dismissals, before);
}

TEST_F(CandidatePanelTest, OverlappingBoxesGoToTheFirst) {
  panel->show(page(chinese(3)), nullptr, &client);
  paint();
  std::vector<int> picked;
  auto& state = content().state();
  state.onSelect = [&](int index) { picked.push_back(index); };
  // Written after the paint, so that these boxes are in place when the click arrives. They share
  // the strip from x = 20 to 50, and the click at 30 lies in both.
  state.hitBoxes = {QRectF(0, 0, 50, 30), QRectF(20, 0, 50, 30)};
  const QPoint overlap =
      CandidateCanvas::flipped(QRectF(30, 10, 1, 1), content().height()).topLeft().toPoint();
  QTest::mouseClick(&content(), Qt::LeftButton, {}, overlap);
  EXPECT_EQ(picked, (std::vector<int>{0}));
}

TEST_F(CandidatePanelTest, ExpandedChineseGridsAskForMoreAtTheEnd) {
  std::vector<std::pair<QUuid, int>> demands;
  // Records the query along with the count, so the test can see which list a demand was made for.
  panel->onDemand = [&](const QUuid& id, int count) { demands.emplace_back(id, count); };
  std::vector<Candidate> list;
  for (int i = 0; i < 40; ++i) list.push_back(candidate("中国人民银行总行营业部"));
  auto grid = page(list);
  grid.expanded = true;
  grid.hasMore = true;
  grid.queryID = QUuid::createUuid();
  panel->show(grid, nullptr, &client);
  // Demands are posted to the queue and not made during show(), so without this call the next
  // check would hold for any panel.
  scheduler.runPending();
  EXPECT_TRUE(demands.empty()) << "the top of a full grid wants nothing";

  auto* bar = panel->scrollView().verticalScrollBar();
  // The grid has to be higher than its viewport, otherwise it could not be scrolled to the end.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  scheduler.runPending();
  ASSERT_EQ(demands.size(), 1u);
  EXPECT_EQ(demands[0].first, *grid.queryID);
  // The count is the total wanted, so it must be more than the 40 already there.
  EXPECT_GT(demands[0].second, 40);

  // A demand that finds another query drops out.
  bar->setValue(bar->maximum() - 1);
  // Moved away by one and back, since a scroll bar reports only a change of its value. The demand
  // is now waiting while the query below is replaced.
  bar->setValue(bar->maximum());
  grid.queryID = QUuid::createUuid();
  panel->show(grid, nullptr, &client);
  demands.clear();
  bar->setValue(0);
  bar->setValue(bar->maximum());
  // The new query has been scrolled to its end too. Hiding the panel before the queue runs has to
  // stop that demand as well.
  panel->hide();
  scheduler.runPending();
  EXPECT_TRUE(demands.empty());
}

TEST_F(CandidatePanelTest, ALongerListOfTheQueryKeepsTheTopRowInPlace) {
  std::vector<Candidate> list;
  for (int i = 0; i < 30; ++i) list.push_back(candidate("中国人民银行总行营业部"));
  auto grid = page(list, 0);
  // Expanded and with a query, because the place is kept only for a list that continues the same
  // query. The id stays the same in the second show().
  grid.expanded = true;
  grid.hasMore = true;
  grid.queryID = QUuid::createUuid();
  panel->show(grid, nullptr, &client);
  auto* bar = panel->scrollView().verticalScrollBar();
  // The middle is used because the position could also be right by chance at the top or the
  // bottom.
  bar->setValue(bar->maximum() / 2);
  const int before = bar->value();

  for (int i = 0; i < 10; ++i) grid.candidates.push_back(candidate("中国人民银行总行营业部"));
  panel->show(grid, nullptr, &client);
  // The new rows come after the old ones, so the distance from the top to the row in view is
  // unchanged and the scroll value must be the same.
  EXPECT_EQ(bar->value(), before);
}

}  // namespace
}  // namespace tolv::app
