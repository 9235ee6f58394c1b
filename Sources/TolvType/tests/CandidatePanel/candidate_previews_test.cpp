/*
 * Checks the preview widgets for candidate skins and the live candidate bar against the catalogs,
 * metrics and paging they draw on. Each widget test feeds in a skin or a preview value, sometimes
 * with a palette or stored settings, then reads back the inner view's state, the chrome's colours
 * and size, or rendered pixels. Expected values come from the same shared functions where
 * possible, so a catalog change moves both sides together. The `settings` store is inherited from
 * the fixture. No test spins an event loop, so a palette change or an `apply` has to take effect
 * before the next expectation.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPalette>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/CandidatePanel/candidate_preview_candidates.h"
#include "TolvType/CandidatePanel/candidate_preview_canvas.h"
#include "TolvType/CandidatePanel/candidate_preview_live.h"
#include "TolvType/CandidatePanel/candidate_preview_sample.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/tests/Settings/Pages/appearance_fixture.h"

namespace tolv::app {
namespace {

using core::AppearanceMode;
using core::CandidateSkin;
using Key = core::SettingsKey;

// Builds the whole palette through the app's own function, so the widgets under test see the light
// or dark look the app would give them.
QPalette look(bool dark) {
  return ZaRI::appearancePalette(dark ? AppearanceMode::dark : AppearanceMode::light);
}

// Keeps order and duplicates, so comparing the result checks the sequence of the list as well as
// its contents.
std::vector<std::string> words(const std::vector<core::Candidate>& candidates) {
  std::vector<std::string> found;
  for (const auto& candidate : candidates) found.push_back(candidate.word);
  return found;
}

using CandidateSkinSampleTest = testing::AppearanceTest;
using CandidatePreviewCanvasTest = testing::AppearanceTest;

TEST(CandidatePreviewCandidates, AreEngineCandidatesInFallingScore) {
  const auto sample = skinSampleCandidates();
  EXPECT_EQ(words(sample), (std::vector<std::string>{"你们", "柠檬"}));
  // These two scores are compared exactly, while the live scores below are computed by subtraction
  // and need a comparison that tolerates the last bits of a double.
  EXPECT_EQ(sample[0].score, 1.0);
  EXPECT_EQ(sample[1].score, 0.9);
  const auto live = livePreviewCandidates();
  EXPECT_EQ(words(live), (std::vector<std::string>{"你好", "Монгол", "བཀྲ་ཤིས", "ياخشى", "输入法", "Сайн",
                                                   "ཐུགས་རྗེ", "رەھمەت", "Қазақ"}));
  // Scores fall by 0.01 per position: index 0 gives 1.0, index 3 gives 0.97 and the ninth word,
  // index 8, gives 0.92. No two are equal, so sorting by score cannot reorder the list.
  for (std::size_t i = 0; i < live.size(); ++i)
    EXPECT_DOUBLE_EQ(live[i].score, 1.0 - 0.01 * static_cast<double>(i));
  // Looping over pointers avoids copying the two vectors into the initializer list.
  for (const auto* list : {&sample, &live}) {
    for (const auto& candidate : *list) {
      SCOPED_TRACE(candidate.word);
      EXPECT_EQ(candidate.consumed, -1);
      EXPECT_EQ(candidate.origin, core::CandidateOrigin::engine());
      // The four optional fields must all be empty; one filled field in either list makes the
      // expression true and fails the check.
      EXPECT_FALSE(candidate.pinyin || candidate.tokens || candidate.display || candidate.chineseSource);
    }
  }
}

TEST_F(CandidatePreviewCanvasTest, WashesTheSkinBackgroundWithItsHighlightInTheViewsAppearance) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    CandidatePreviewCanvas canvas(CandidateSkin::indigo);
    // The palette is set before `grab` paints, because the dark or light colours are taken from
    // the view's own palette rather than passed to the constructor.
    canvas.setPalette(look(dark));
    canvas.resize(120, 60);
    const QImage image = canvas.grab().toImage();
    const auto colors = core::colors(CandidateSkin::indigo, dark);
    const QColor background = CandidateCanvas::color(colors.background, 1);
    // Close to the top left the wash should still be nearly pure background. The margin of 6 per
    // channel leaves room for the little highlight already mixed in at (4, 4).
    const QColor corner = image.pixelColor(4, 4);
    EXPECT_NEAR(corner.red(), background.red(), 6);
    EXPECT_NEAR(corner.green(), background.green(), 6);
    EXPECT_NEAR(corner.blue(), background.blue(), 6);
    // Halfway along the diagonal the highlight shows through.
    const QColor middle = image.pixelColor(60, 30);
    const QColor highlight = CandidateCanvas::color(colors.highlight, 1);
    // Sums the absolute differences of the three channels. For example, (10, 20, 30) and (13, 18,
    // 30) are 3 + 2 + 0 = 5 apart.
    const auto distance = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Compares two distances instead of expecting an exact colour, so the strength of the wash can
    // change as long as the centre lies nearer the highlight than the corner does.
    EXPECT_LT(distance(middle, highlight), distance(corner, highlight));
  }
}

TEST_F(CandidateSkinSampleTest, ShowsTwoChineseCandidatesWithTheFactoryMetricsWhateverTheSettings) {
  // These stored values are set before the samples are built and must not reach them: a radius of
  // 2 here would show up against the 8 expected below, and the padding and font size against
  // default metrics.
  settings->set(Key::panelPadding, 20);
  settings->set(Key::panelCornerRadius, 2);
  settings->setCandidateFontSize(30);
  // Walks the skin catalog itself, so a skin added to `allCases` is covered without touching this
  // test.
  for (const auto skin : core::allCases<CandidateSkin>()) {
    SCOPED_TRACE(std::string(core::rawValue(skin)));
    CandidateSkinSample sample(skin);
    const auto& state = sample.sample().state();
    EXPECT_EQ(state.candidates, skinSampleCandidates());
    EXPECT_EQ(state.selectedIndex, 0);
    EXPECT_EQ(state.language, core::Language::zh);
    EXPECT_EQ(state.source, core::CandidateSource::complete);
    EXPECT_EQ(state.mode, core::CommitMode::intercept);
    EXPECT_EQ(state.pageCount, 1);
    EXPECT_TRUE(state.showsIndexNumbers);
    EXPECT_TRUE(state.centersBackdropStrip);
    EXPECT_EQ(state.metrics, CandidateMetrics{});
    EXPECT_EQ(state.skin, skin);
    const double inset = core::surface().inset;
    const QSizeF bar = sample.sample().fittingSize(CandidateSkinSample::kMaxWidth);
    // The natural size is the bar's fitting size plus the surface inset on both sides, hence twice
    // per axis. With an inset of 10, a 200 by 40 bar would need 220 by 60.
    EXPECT_EQ(sample.naturalSize(), QSizeF(bar.width() + 2 * inset, bar.height() + 2 * inset));
    EXPECT_EQ(sample.chrome().radius(), 8);
    EXPECT_EQ(sample.chrome().colors(), core::colors(skin, false));
  }
}

TEST_F(CandidateSkinSampleTest, FollowsItsSkinAndTheViewsAppearance) {
  QWidget window;
  window.setPalette(look(false));
  // Parented to the window so that Qt passes the window's palette changes down to it; the window
  // also deletes it at the end of the test.
  auto* sample = new CandidateSkinSample(CandidateSkin::paper, &window);
  sample->setSkin(CandidateSkin::pine);
  EXPECT_EQ(sample->sample().state().skin, CandidateSkin::pine);
  EXPECT_EQ(sample->chrome().colors(), core::colors(CandidateSkin::pine, false));
  // Switching to dark and back shows that the colours are looked up again on each palette change,
  // and for the skin set last, not the one given to the constructor.
  window.setPalette(look(true));
  EXPECT_EQ(sample->chrome().colors(), core::colors(CandidateSkin::pine, true));
  window.setPalette(look(false));
  EXPECT_EQ(sample->chrome().colors(), core::colors(CandidateSkin::pine, false));
}

// The scale is the smaller of the width and height ratios, capped at 1, and the leftover space is
// split evenly. For 200 by 50 in 100 by 50 the ratios are 0.5 and 1, giving 100 by 25 with (50 -
// 25) / 2 = 12.5 above. For 100 by 40 in 200 by 80 both ratios are 2, so the cap keeps the size
// and centres it at (50, 20). A zero width must not spoil the result: the height still scales by
// 0.5 and x lands at 25.
TEST(CandidateSkinSampleFit, ScalesDownUniformlyAndCentresButNeverEnlarges) {
  struct Case {
    const char* name;
    QSizeF natural;
    QSizeF bounds;
    QRectF frame;
  };
  const Case cases[] = {
      {"too wide", {200, 50}, {100, 50}, {0, 12.5, 100, 25}},
      {"too tall", {100, 80}, {200, 40}, {75, 0, 50, 40}},
      {"room to spare", {100, 40}, {200, 80}, {50, 20, 100, 40}},
      {"a tiny natural size counts as one point", {0.5, 0.5}, {10, 10}, {4.75, 4.75, 0.5, 0.5}},
      {"no natural width", {0, 100}, {50, 50}, {25, 0, 0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CandidateSkinSample::fitted(c.natural, c.bounds), c.frame);
  }
}

TEST_F(CandidateSkinSampleTest, DrawsTheCandidateBarOfEverySkinScaledIntoItsFrameOnly) {
  for (const auto skin : core::allCases<CandidateSkin>()) {
    SCOPED_TRACE(std::string(core::rawValue(skin)));
    CandidateSkinSample sample(skin);
    sample.resize(60, 24);
    // Read after the resize, so the frame belongs to the 60 by 24 size. The assertion then makes
    // sure real shrinking takes place, without which the pixel counts would say nothing about
    // scaling.
    const QRectF frame = sample.chromeFrame();
    ASSERT_LT(frame.width(), sample.naturalSize().width()) << "the chip is smaller than the bar";
    QImage image(sample.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; afterwards a nonzero alpha
    // means the sample painted there.
    image.fill(Qt::transparent);
    // Without the window's background: only what the sample draws.
    sample.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Pixels are tested at their centres, hence the 0.5. The frame is grown by one on each
        // side because edges at fractional positions can tint neighbouring pixels.
        if (qAlpha(image.pixel(x, y)) == 0) continue;
        (frame.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5)) ? inside : outside)++;
      }
    }
    // A lower bound on coverage: an empty or barely drawn bar fails, while gaps and see-through
    // parts are tolerated up to two thirds of the frame.
    EXPECT_GT(inside, frame.width() * frame.height() / 3);
    EXPECT_EQ(outside, 0);
  }
}

class CandidateLivePreviewTest : public testing::AppearanceTest {
 protected:
  // The pages the candidate window cuts the nine samples into, measured on a
  // view of its own with the preview's metrics.
  std::vector<core::IndexRange> windowPages(const CandidateLivePreview& preview) {
    // An independent view is measured so that the expected pages don't come from the container
    // being tested. Skin, layout, metrics and sample fonts have to match the preview's, since a
    // different font or padding could move the page breaks.
    CandidateContentView view;
    view.state().metrics = CandidateMetrics::from(*settings, static_cast<int>(preview.fontSize));
    view.state().skin = preview.skin;
    view.state().layout = preview.layout;
    view.state().usesMultilingualSampleFonts = true;
    CandidatePanel::Presentation list;
    list.candidates = livePreviewCandidates();
    list.selectedIndex = 0;
    list.language = core::Language::mnCyrl;
    list.source = core::CandidateSource::complete;
    // Goes through the panel's own loading function, so the list enters this view the way the
    // candidate window fills its own.
    CandidatePanel::load(view, list, true);
    return view.collapsedLayout(preview.availableWidth, std::numeric_limits<double>::max(), 0).pages;
  }
};

// The cases cover both outcomes of paging: size 32 must split the nine samples, while size 12 and
// the vertical list at 18 must keep them on one page.
TEST_F(CandidateLivePreviewTest, ShowsTheFirstPageOfTheNineAsTheCandidateWindowCutsThem) {
  struct Case {
    const char* name;
    std::int64_t fontSize;
    core::CandidateLayout layout;
    bool severalPages;
  };
  const Case cases[] = {
      {"large text on the page's width", 32, core::CandidateLayout::horizontal, true},
      {"small text", 12, core::CandidateLayout::horizontal, false},
      {"vertical list", 18, core::CandidateLayout::vertical, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CenteringContainer container;
    const CandidateLivePreview preview{.fontSize = c.fontSize, .layout = c.layout};
    container.apply(preview, *settings);
    const auto pages = windowPages(preview);
    // Stops here when there are no pages, because `pages.front()` below is undefined on an empty
    // vector.
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.size() > 1, c.severalPages);
    const auto& state = container.panel()->state();
    const auto nine = livePreviewCandidates();
    // `upper` is exclusive, as in iterator ranges: a first page from 0 to 4 would hold the samples
    // at indexes 0 to 3.
    EXPECT_EQ(state.candidates, std::vector<core::Candidate>(nine.begin() + pages.front().lower,
                                                             nine.begin() + pages.front().upper));
    EXPECT_EQ(state.pageCount, static_cast<int>(pages.size()));
    EXPECT_EQ(state.pageIndex, 0);
    EXPECT_EQ(state.selectedIndex, 0);
    EXPECT_EQ(state.language, core::Language::mnCyrl);
    EXPECT_EQ(state.source, core::CandidateSource::complete);
    EXPECT_TRUE(state.showsIndexNumbers);
    EXPECT_TRUE(state.usesMultilingualSampleFonts);
    EXPECT_EQ(state.layout, c.layout);
    const double inset = core::surface().inset;
    const QSizeF chrome = container.chrome()->size();
    // The chrome's width includes the inset on both sides, so it is taken off before comparing.
    // The extra 1 allows for rounding to whole widget sizes.
    EXPECT_LE(chrome.width() - 2 * inset, preview.availableWidth + 1);
    // The container adds 24 to the chrome's height but never asks for less than 56: a chrome 30
    // high gives 56, one 40 high gives 64.
    EXPECT_EQ(container.sizeHint().height(), std::max(container.chrome()->height() + 24, 56));
  }
}

// Store and value disagree on purpose so the winner is visible: padding 16 beats 6 and radius 3
// beats 12 from the store, but font size 26 from the value beats the stored 20.
TEST_F(CandidateLivePreviewTest, TakesPaddingAndRadiusFromTheStoreAndTheFontSizeFromItsValue) {
  settings->set(Key::panelPadding, 16);
  settings->set(Key::panelCornerRadius, 3);
  settings->setCandidateFontSize(20);
  CenteringContainer container;
  container.apply({.skin = CandidateSkin::sand,
                   .fontSize = 26,
                   .cornerRadius = 12,
                   .padding = 6,
                   .showCorrectionMark = false},
                  *settings);
  const auto& state = container.panel()->state();
  EXPECT_EQ(state.metrics, CandidateMetrics::from(*settings, 26));
  EXPECT_EQ(state.metrics.hPadding, 16);
  EXPECT_EQ(state.metrics.fontSize, 26);
  EXPECT_EQ(state.skin, CandidateSkin::sand);
  EXPECT_FALSE(state.showsCorrectionMark);
  EXPECT_EQ(container.chrome()->radius(), 3);
}

TEST_F(CandidateLivePreviewTest, ForcesTheChosenAppearanceOrFollowsTheWindows) {
  struct Case {
    AppearanceMode mode;
    bool windowDark;
    bool shownDark;
  };
  // The system mode takes on the window's look in both directions; the fixed modes are each placed
  // in a window of the opposite look, where following it by mistake would show.
  const Case cases[] = {
      {AppearanceMode::system, false, false},
      {AppearanceMode::system, true, true},
      {AppearanceMode::light, true, false},
      {AppearanceMode::dark, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::rawValue(c.mode)) +
                 (c.windowDark ? " in a dark window" : " in a light window"));
    QWidget window;
    window.setPalette(look(c.windowDark));
    auto* container = new CenteringContainer(&window);
    container->apply({.skin = CandidateSkin::starry, .appearance = c.mode}, *settings);
    EXPECT_EQ(container->chrome()->colors(), core::colors(CandidateSkin::starry, c.shownDark));
    EXPECT_EQ(Theme::isDark(container->panel()->palette()), c.shownDark) << "the bar follows its surface";
    // The window turns to the other appearance.
    window.setPalette(look(!c.windowDark));
    // After the switch only the system mode may flip. A preview fixed to dark in a light window,
    // for instance, stays dark once that window turns dark.
    const bool follows = c.mode == AppearanceMode::system;
    EXPECT_EQ(container->chrome()->colors(),
              core::colors(CandidateSkin::starry, follows ? !c.shownDark : c.shownDark));
  }
}

// The container must notice when its panel or chrome is deleted from outside, and a later `apply`
// must neither touch the dead widget nor build a new one.
TEST_F(CandidateLivePreviewTest, DoesNothingOnceItsPartsAreGone) {
  CenteringContainer container;
  container.apply({}, *settings);
  // Remembered while both parts exist. Applying size 32 after the panel is deleted must leave the
  // chrome at this size, which shows that `apply` gave up early.
  const QSize shown = container.chrome()->size();
  delete container.panel();
  container.apply({.fontSize = 32}, *settings);
  ASSERT_NE(container.chrome(), nullptr);
  EXPECT_EQ(container.chrome()->size(), shown);
  delete container.chrome();
  EXPECT_EQ(container.chrome(), nullptr);
  container.apply({.fontSize = 12}, *settings);
  // With no chrome left to measure, the height falls back to a fixed 120 instead of the chrome
  // height plus 24.
  EXPECT_EQ(container.sizeHint().height(), 120);
}

}  // namespace
}  // namespace tolv::app
