/*
 * Renders the candidate view off screen and judges it by its pixels and by the boxes it records. A
 * test sets fields of the view's state, calls render, then reads colours back; since painting is
 * what fills hitBoxes and expandHitBox, those are current only after a render. View geometry is
 * y-up while QImage rows run downward, so the helpers flip between them. Other tests skip the view
 * and drive CandidateBackdropStrip or Theme::drawSelection directly, to check strip caching and
 * small selections.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/CandidatePanel/candidate_backdrop_strip.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/tools/candidate_fixture.h"

namespace tolv::app {
namespace {

using core::CandidateSkin;
using core::Language;
using RGB = core::SkinColors::RGB;

// Whether two colours differ by at most `tolerance` in every 8-bit channel.
bool near(QColor actual, QColor expected, int tolerance = 3) {
  // Alpha is left out, so two pixels that differ only in opacity count as near.
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QColor opaque(const RGB& rgb) { return CandidateCanvas::color(rgb, 1); }

class CandidateDrawingTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture and its view are built. The fonts go to a shared provider,
  // so every test in the suite draws with them.
  static void SetUpTestSuite() {
    core::testing::installBuildBundle();
    FontProvider::shared().registerBundledFonts();
  }

  // Paints at once, without showing the widget. DrawChildren alone leaves out the window
  // background, which would otherwise fill the transparent image and hide the rounded corners.
  QImage render(int width, int height) {
    view.resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
  // The pixel at a point of the view's y-up coordinates.
  static QColor pixel(const QImage& image, double x, double y) {
    // In an image 40 rows high, y = 0 reads row 39 and y = 20 reads row 19. Fractions are cut off,
    // and y must stay below the height.
    return image.pixelColor(static_cast<int>(x), image.height() - 1 - static_cast<int>(y));
  }

  // The test framework builds a new fixture for each test, so state set in one does not reach the
  // next.
  CandidateContentView view;
};

TEST_F(CandidateDrawingTest, WithoutCandidatesOnlyTheSurfaceIsPainted) {
  view.state().skin = CandidateSkin::minimal;
  const QImage image = render(200, 40);
  EXPECT_TRUE(view.state().hitBoxes.empty());
  EXPECT_FALSE(view.state().expandHitBox);
  EXPECT_GT(pixel(image, 100, 20).alpha(), 0);
  EXPECT_EQ(pixel(image, 0, 0).alpha(), 0) << "the corners are rounded off";
}

TEST_F(CandidateDrawingTest, PaintingRecordsTheBoxesTheMouseTests) {
  view.state().candidates = fixture::chineseList();
  // Keeps the first five candidates, so the fixture list must hold at least that many.
  view.state().candidates.erase(view.state().candidates.begin() + 5, view.state().candidates.end());
  view.state().language = Language::zh;
  view.state().pageCount = 2;
  // The fitting size can be fractional; rounding it up keeps the last candidate from being cut at
  // the edge.
  const QSizeF size = view.fittingSize(600);
  render(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
  // The boxes stored while painting must equal those computed from the layout, or clicks would
  // land on a different candidate than the one drawn.
  EXPECT_EQ(view.state().hitBoxes, view.candidateFrames());
  const double side = view.pageControlReserve();
  const double padding = view.state().metrics.hPadding;
  const QRectF button(view.width() - padding - side, view.verticalPad() * 0.5, side, side);
  ASSERT_TRUE(view.state().expandHitBox);
  // The clickable area is the button grown by four units on each side and then clipped to the
  // view, so near an edge it is smaller than the full margin.
  EXPECT_EQ(*view.state().expandHitBox,
            button.adjusted(-4, -4, 4, 4).intersected(QRectF(0, 0, view.width(), view.height())));

  // Right to left, the button moves to the left end.
  view.state().candidates = fixture::uyghurList();
  view.state().language = Language::ug;
  render(500, view.height());
  // The same margin of four applies here, so the box starts at the padding less 4. This holds only
  // while the padding is at least 4, as clipping would otherwise stop it at 0.
  EXPECT_DOUBLE_EQ(view.state().expandHitBox->left(), padding - 4);

  // Every arrangement records its boxes.
  for (const auto& [language, expanded, layout] :
       {std::tuple{Language::zh, true, core::CandidateLayout::horizontal},
        std::tuple{Language::zh, false, core::CandidateLayout::vertical},
        std::tuple{Language::mvf, false, core::CandidateLayout::horizontal}}) {
    SCOPED_TRACE(std::string(core::languageCode(language)) + (expanded ? " expanded" : ""));
    view.state().candidates = fixture::listFor(language);
    view.state().language = language;
    view.state().expanded = expanded;
    view.state().layout = layout;
    // Boxes left by the previous arrangement are cleared, so the checks can pass only on what this
    // render records.
    view.state().hitBoxes.clear();
    const QSizeF fitting = view.fittingSize(420);
    render(static_cast<int>(std::ceil(fitting.width())), static_cast<int>(std::ceil(fitting.height())));
    EXPECT_EQ(view.state().hitBoxes, view.candidateFrames());
    // Guards against both lists being equal but short, as when neither holds a box for some
    // candidate.
    EXPECT_EQ(view.state().hitBoxes.size(), view.state().candidates.size());
  }
}

TEST_F(CandidateDrawingTest, CorrectedEngineCandidatesCarryADot) {
  view.state().candidates = {fixture::candidate("中国"),
                             fixture::candidate("中", core::CandidateOrigin::phrase())};
  view.state().language = Language::zh;
  view.state().skin = CandidateSkin::minimal;
  view.state().source = core::CandidateSource::correct;
  const QSizeF size = view.fittingSize(600);
  const int width = static_cast<int>(std::ceil(size.width()));
  const int height = static_cast<int>(std::ceil(size.height()));
  const auto colors = view.colors();
  // Samples five units in from the box's right and bottom(). With y pointing up, bottom() is the
  // larger y, so this is the upper right corner on screen. It reads hitBoxes when called, so a
  // render must come first.
  const auto dot = [&](const QImage& image, int index) {
    const QRectF& box = view.state().hitBoxes[static_cast<std::size_t>(index)];
    return pixel(image, box.right() - 5, box.bottom() - 5);
  };
  QImage image = render(width, height);
  EXPECT_TRUE(near(dot(image, 0), opaque(colors.highlight)));
  EXPECT_FALSE(near(dot(image, 1), opaque(colors.highlight))) << "only engine candidates";
  // The source is still a correction here, so the flag alone must be enough to remove the dot.
  view.state().showsCorrectionMark = false;
  image = render(width, height);
  EXPECT_FALSE(near(dot(image, 0), opaque(colors.highlight)));
}

TEST_F(CandidateDrawingTest, BeyondTheStripThePlainBackgroundShows) {
  view.state().skin = CandidateSkin::grassland;
  const auto colors = view.colors();
  ASSERT_TRUE(colors.backdrop);
  const double stripWidth = core::surface().strip.width;
  // The extra 100 units leave room to sample 50 past the strip's end, well clear of both the strip
  // and the view's rounded edge.
  const int width = static_cast<int>(stripWidth) + 100;
  const QImage image = render(width, 60);
  const QColor plain = opaque(colors.background);
  EXPECT_TRUE(near(pixel(image, stripWidth + 50, 30), plain));
  EXPECT_FALSE(near(pixel(image, stripWidth / 2, 30), plain, 8)) << "the backdrop shows in the strip";
}

TEST_F(CandidateDrawingTest, ABackdropWithoutAPictureFallsBackToTheSheenedBackground) {
  CandidateBackdropStrip strips;
  auto colors = core::colors(CandidateSkin::paper, false);
  // The colours still name a backdrop, but one with no picture, which is a different case from an
  // empty optional.
  colors.backdrop = core::Backdrop::none;
  colors.sheenTop = 0.5;
  const auto strip = strips.base(colors, 40, 1);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->width(), static_cast<int>(std::ceil(core::surface().strip.width)));
  EXPECT_EQ(strip->height(), 40);
  // The strip is read by its own rows, without the flip: row 39 is the bottom, where the sheen has
  // faded to the plain background, and row 0 is the top.
  const QColor bottom = strip->pixelColor(10, 39);
  const QColor top = strip->pixelColor(10, 0);
  EXPECT_TRUE(near(bottom, opaque(colors.background)));
  EXPECT_GT(top.lightness(), bottom.lightness()) << "the white sheen at the top";
  EXPECT_TRUE(strips.frostedKeys().empty());
}

// The cache holds 16 strips, with keys listed from least to most recently used. After heights 1 to
// 16, asking for 1 again moves it behind 16, so 2 is the oldest and goes when 17 arrives. That
// leaves 3 to 16, then 1, then 17.
TEST_F(CandidateDrawingTest, TheSeventeenthStripEvictsTheLeastRecentlyUsed) {
  CandidateBackdropStrip strips;
  const auto colors = core::colors(CandidateSkin::paper, false);
  for (int height = 1; height <= 16; ++height) ASSERT_TRUE(strips.base(colors, height, 1));
  ASSERT_TRUE(strips.base(colors, 1, 1));  // a use moves it to the end
  ASSERT_TRUE(strips.base(colors, 17, 1));
  std::vector<int> heights;
  for (const auto& key : strips.baseKeys()) heights.push_back(key.height);
  std::vector<int> expected;
  for (int height = 3; height <= 16; ++height) expected.push_back(height);
  expected.push_back(1);
  expected.push_back(17);
  EXPECT_EQ(heights, expected);
}

TEST_F(CandidateDrawingTest, FrostedStripsAreBuiltInHeightSteps) {
  CandidateBackdropStrip strips;
  const auto colors = core::colors(CandidateSkin::snowland, false);
  ASSERT_TRUE(colors.backdrop);
  const double step = core::surface().strip.heightStep;
  // The height is rounded up to a whole step before scaling. With a step of 8, for instance, 22.5
  // becomes 24, and at scale 2 the image has 48 rows.
  const auto first = strips.frosted(*colors.backdrop, colors, step * 3 - 1.5, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->height(), static_cast<int>(step * 3 * 2));
  ASSERT_TRUE(strips.frosted(*colors.backdrop, colors, step * 3, 2));
  EXPECT_EQ(strips.frostedKeys().size(), 1u) << "heights within one step share a strip";
  ASSERT_TRUE(strips.base(colors, step * 3, 2));
  // Asking for the finished strip at the same height and scale adds no second frosted entry.
  EXPECT_EQ(strips.frostedKeys().size(), 1u);
}

TEST_F(CandidateDrawingTest, TinySelectionsDrawNothing) {
  const auto colors = core::colors(CandidateSkin::paper, false);
  const double inset = core::surface().selection.inset;
  const auto draw = [&](double side) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, 20);
    // Together with the translation this maps y to 20 - y, giving the painter the y-up coordinates
    // the view uses.
    painter.scale(1, -1);
    Theme::drawSelection(painter, QRectF(5, 5, side, side), 8, colors);
    painter.end();
    int painted = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return painted;
  };
  // The inset is taken from both sides, so a square of twice the inset has nothing left to fill,
  // while four units more leave a 4 by 4 square.
  EXPECT_EQ(draw(2 * inset), 0);
  EXPECT_GT(draw(2 * inset + 4), 0);
}

// The mean colour of a box of the view's y-up coordinates.
QColor mean(const QImage& image, const QRectF& box) {
  // Averages over whole pixels with the far edges excluded. The box must lie inside the image and
  // cover at least one pixel, since the sums are divided by the count.
  double red = 0, green = 0, blue = 0;
  int count = 0;
  for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y) {
    for (int x = static_cast<int>(box.left()); x < static_cast<int>(box.right()); ++x) {
      const QColor colour = image.pixelColor(x, image.height() - 1 - y);
      red += colour.red();
      green += colour.green();
      blue += colour.blue();
      ++count;
    }
  }
  return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                static_cast<int>(blue / count));
}

TEST_F(CandidateDrawingTest, EverySkinDrawsTheSelectedCandidateApart) {
  view.state().candidates = {fixture::candidate("中"), fixture::candidate("国"), fixture::candidate("人")};
  view.state().language = Language::zh;
  view.state().selectedIndex = 1;
  for (const auto skin : core::allCases<CandidateSkin>()) {
    SCOPED_TRACE(std::string(core::rawValue(skin)));
    view.state().skin = skin;
    const QSizeF size = view.fittingSize(600);
    const QImage image =
        render(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    const auto& boxes = view.state().hitBoxes;
    ASSERT_EQ(boxes.size(), 3u);
    // Box 1 is selected and box 2 is not. Their means must differ by more than 12 in some channel,
    // a margin meant to exceed what two different characters add by themselves.
    EXPECT_FALSE(near(mean(image, boxes[1]), mean(image, boxes[2]), 12));
  }
}

TEST_F(CandidateDrawingTest, HoveredAndPressedCandidatesAreMarked) {
  view.state().candidates = {fixture::candidate("中"), fixture::candidate("国"), fixture::candidate("人")};
  view.state().language = Language::zh;
  view.state().skin = CandidateSkin::paper;
  view.state().selectedIndex = 0;
  const QSizeF size = view.fittingSize(600);
  const int width = static_cast<int>(std::ceil(size.width()));
  const int height = static_cast<int>(std::ceil(size.height()));
  const QImage resting = render(width, height);
  // Copied by value, because each later render records the boxes again.
  const QRectF box = view.state().hitBoxes[2];

  view.state().hoverIndex = 2;
  EXPECT_FALSE(near(mean(render(width, height), box), mean(resting, box), 2));
  view.state().hoverIndex.reset();
  view.state().pressedCandidate = CandidateContentView::PressedCandidate{2, [](int) {}};
  EXPECT_FALSE(near(mean(render(width, height), box), mean(resting, box), 2));
  view.state().pressedCandidate.reset();
  // A tolerance of 0 demands the resting mean exactly, so clearing both marks must leave no trace
  // of them.
  EXPECT_TRUE(near(mean(render(width, height), box), mean(resting, box), 0));

  // The selection shows no hover mark over it.
  const QRectF selected = view.state().hitBoxes[0];
  view.state().hoverIndex = 0;
  EXPECT_TRUE(near(mean(render(width, height), selected), mean(resting, selected), 0));
}

}  // namespace
}  // namespace tolv::app
