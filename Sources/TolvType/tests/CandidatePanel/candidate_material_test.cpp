/*
 * Checks CandidateMaterial, which turns a skin's colours and bubble settings into tints, an
 * outline and painted bubbles. tint() picks the fill and edge for a state, geometry() builds the
 * body and its path, draw() paints one cell and drawSurface() ornaments the panel behind the
 * cells. Tints are compared with a table of known colours, shapes with numbers worked out from a
 * small test spec, and painting by looking at the pixels of an image. Tests that read the shipped
 * skins use the fixture, which installs the bundle first; the others build their own colours or
 * spec.
 */
#include "TolvType/CandidatePanel/candidate_material.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using core::CandidateBubbleSpec;
using core::CandidateSkin;
using State = CandidateMaterial::State;
using RGB = core::SkinColors::RGB;

// Needed by the tests that call core::colors(). The bundle is installed once for the whole suite.
class CandidateMaterialTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { core::testing::installBuildBundle(); }
};

// Fill and edge of every bubble skin's bubble in both appearances and all
// three states, worked out by hand from the shipped skin catalog and rounded
// to 8 bits: resting bubbles move 88-92 % towards white on the light
// backgrounds and towards black on the dark ones.
struct TintCase {
  // One row is a combination of skin, appearance and state, with the two colours tint() should
  // return for it. The colours are packed in the form the RGB constructor takes.
  CandidateSkin skin;
  bool dark;
  State state;
  std::uint32_t fill;
  std::uint32_t edge;
};

// Three skins, two appearances and three states make 18 rows. Another skin with a bubble would
// need six more; until it is listed, the style test below fails for it, because its default case
// expects no bubble.
constexpr TintCase kTints[] = {
    {CandidateSkin::cloudBubble, false, State::resting, 0xFEFFFF, 0xF7FAFD},
    {CandidateSkin::cloudBubble, false, State::hovered, 0xD9E6F8, 0xD8E5F8},
    {CandidateSkin::cloudBubble, false, State::selected, 0x5B8FD9, 0x4E7BBB},
    {CandidateSkin::cloudBubble, true, State::resting, 0x020304, 0x090C10},
    {CandidateSkin::cloudBubble, true, State::hovered, 0x2E3E58, 0x2E3D56},
    {CandidateSkin::cloudBubble, true, State::selected, 0x8DB4EE, 0x7BA8EB},
    {CandidateSkin::mintBubble, false, State::resting, 0xFDFFFE, 0xF4FBF8},
    {CandidateSkin::mintBubble, false, State::hovered, 0xCCE8DE, 0xCAE8DD},
    {CandidateSkin::mintBubble, false, State::selected, 0x23936C, 0x1E7E5D},
    {CandidateSkin::mintBubble, true, State::resting, 0x020404, 0x080F0C},
    {CandidateSkin::mintBubble, true, State::hovered, 0x234B3D, 0x234A3C},
    {CandidateSkin::mintBubble, true, State::selected, 0x71DCB6, 0x5AD6AA},
    {CandidateSkin::berryBubble, false, State::resting, 0xFFFEFE, 0xFCF5F8},
    {CandidateSkin::berryBubble, false, State::hovered, 0xF2D3E0, 0xF2D1DF},
    {CandidateSkin::berryBubble, false, State::selected, 0xC2417A, 0xA73869},
    {CandidateSkin::berryBubble, true, State::resting, 0x040203, 0x0F080B},
    {CandidateSkin::berryBubble, true, State::hovered, 0x54283B, 0x52283B},
    {CandidateSkin::berryBubble, true, State::selected, 0xEB83B1, 0xE86FA4},
};

// The table is rounded to 8 bits while tint() returns fractions, so a channel may be off by half a
// step. An expected byte of 91 accepts anything from 90.5 to 91.5 of 255.
void expectNear(const RGB& actual, std::uint32_t expected) {
  const RGB want(expected);
  // Half of 1/255 is about 0.00196. The tiny addition keeps a value that lies right on the
  // boundary from failing through floating-point rounding.
  constexpr double kHalfStep = 0.5 / 255 + 1e-9;
  EXPECT_NEAR(actual.r, want.r, kHalfStep);
  EXPECT_NEAR(actual.g, want.g, kHalfStep);
  EXPECT_NEAR(actual.b, want.b, kHalfStep);
}

TEST_F(CandidateMaterialTest, EveryBubbleSkinResolvesItsTintsInBothAppearances) {
  for (const auto& c : kTints) {
    SCOPED_TRACE(std::string(core::rawValue(c.skin)) + (c.dark ? " dark " : " light ") +
                 std::to_string(static_cast<int>(c.state)));
    const auto colors = core::colors(c.skin, c.dark);
    // The table lists only skins with a bubble, so a missing one points at the catalog and not at
    // the tint.
    ASSERT_TRUE(colors.bubble);
    const auto tint = CandidateMaterial::tint(colors, c.state);
    expectNear(tint.fill, c.fill);
    expectNear(tint.edge, c.edge);
  }
}

TEST_F(CandidateMaterialTest, StylesFollowTheSkinsAndFlatSkinsHaveNoBubble) {
  // Runs through the whole enum, so a new skin is covered without a change here: it falls into the
  // default case and must be flat until it gets a case of its own.
  for (const auto skin : core::allCases<CandidateSkin>()) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(std::string(core::rawValue(skin)) + (dark ? " dark" : " light"));
      const auto bubble = core::colors(skin, dark).bubble;
      switch (skin) {
        case CandidateSkin::cloudBubble:
          ASSERT_TRUE(bubble);
          EXPECT_EQ(bubble->style, CandidateBubbleSpec::Style::cloud);
          break;
        case CandidateSkin::mintBubble:
          ASSERT_TRUE(bubble);
          EXPECT_EQ(bubble->style, CandidateBubbleSpec::Style::glass);
          break;
        case CandidateSkin::berryBubble:
          ASSERT_TRUE(bubble);
          EXPECT_EQ(bubble->style, CandidateBubbleSpec::Style::paper);
          break;
        default:
          EXPECT_FALSE(bubble);
      }
    }
  }
}

TEST(CandidateMaterialTint, ClampsOpacitiesOutsideZeroToOne) {
  core::SkinColors colors;
  // A grey of 192 in 255, about 0.75, which is on the light side. Its distance from white makes a
  // full move and no move easy to tell apart.
  colors.background = RGB(0xC0C0C0);
  colors.highlight = RGB(0x0000FF);
  colors.border = RGB(0x000000);
  colors.bubble = CandidateBubbleSpec{};
  // Both values lie outside the range on purpose: 1.7 has to act as 1 and -0.4 as 0.
  colors.bubble->restingOpacity = 1.7;
  colors.hoverAlpha = -0.4;
  // Light grey counts as light: a full move towards white, and no move at
  // all towards the highlight.
  EXPECT_EQ(CandidateMaterial::tint(colors, State::resting).fill, RGB::white);
  EXPECT_EQ(CandidateMaterial::tint(colors, State::hovered).fill, colors.background);
  // Now the other way round: -1 acts as 0 and leaves the background, and 3 acts as 1 and gives the
  // pure highlight.
  colors.bubble->restingOpacity = -1;
  colors.hoverAlpha = 3;
  EXPECT_EQ(CandidateMaterial::tint(colors, State::resting).fill, colors.background);
  EXPECT_EQ(CandidateMaterial::tint(colors, State::hovered).fill, colors.highlight);
}

// The numbers the geometry tests calculate with. The radius of 14 is larger than half the height
// of the bodies in the two tail tests, so the limit on the corners shows there.
CandidateBubbleSpec spec(CandidateBubbleSpec::Style style) {
  CandidateBubbleSpec result;
  result.style = style;
  result.radius = 14;
  result.tailWidth = 10;
  result.tailHeight = 6;
  result.edgeInset = 3;
  result.ornamentSize = 5;
  result.restingOpacity = 0.9;
  return result;
}

TEST(CandidateMaterialGeometry, CutsTheTailToASixthOfTheHeight) {
  for (const auto style : core::allCases<CandidateBubbleSpec::Style>()) {
    SCOPED_TRACE(std::string(core::rawValue(style)));
    auto bubble = spec(style);
    bubble.tailHeight = 20;
    const QRectF rect(10, 100, 80, 30);
    const auto shape = CandidateMaterial::geometry(rect, bubble);
    // A sixth of 30 is 5, so the tail gets 5 points and not the 20 asked for. It lies at the low
    // y, which leaves the body from 105 to 130.
    EXPECT_EQ(shape.body, QRectF(10, 105, 80, 25));
    // Half the body's height of 25, since the radius of 14 would not fit.
    EXPECT_DOUBLE_EQ(shape.cornerRadius, 12.5);
    // The tail reaches down to the rectangle's lowest edge.
    EXPECT_NEAR(shape.path.boundingRect().top(), 100, 1e-9);
  }
}

TEST(CandidateMaterialGeometry, AZeroTailLeavesTheBodyTheWholeRectangle) {
  auto bubble = spec(CandidateBubbleSpec::Style::glass);
  bubble.tailHeight = 0;
  const QRectF rect(0, 0, 60, 24);
  const auto shape = CandidateMaterial::geometry(rect, bubble);
  EXPECT_EQ(shape.body, rect);
  // Half of 24, again less than the 14 in the spec.
  EXPECT_DOUBLE_EQ(shape.cornerRadius, 12);
  EXPECT_NEAR(shape.path.boundingRect().top(), 0, 1e-9);
}

TEST(CandidateMaterialGeometry, TheCloudBoxFollowsTheOrnamentSizeUpToTheBodyWidth) {
  const auto bubble = spec(CandidateBubbleSpec::Style::cloud);  // box 43.75 × 20
  // The outline starts 29 % of the box's width from the left: a narrow body
  // squeezes the box to its own width.
  const auto narrow = CandidateMaterial::geometry(QRectF(0, 0, 30, 40), bubble);
  // The path's first element is its starting point. The box of 43.75 does not fit into 30, so the
  // start lies at 0.29 * 30 = 8.7.
  EXPECT_DOUBLE_EQ(narrow.path.elementAt(0).x, 0.29 * 30);
  EXPECT_NEAR(narrow.path.boundingRect().right(), 30, 0.5);
  // A wide body keeps the left and right puffs at its edges and stretches
  // the middle.
  const auto wide = CandidateMaterial::geometry(QRectF(0, 0, 200, 40), bubble);
  // Here the box keeps its own width and the start is at 0.29 * 43.75, about 12.69. Scaling with
  // the body would put it at 58.
  EXPECT_DOUBLE_EQ(wide.path.elementAt(0).x, 0.29 * 43.75);
  const QRectF bounds = wide.path.boundingRect();
  EXPECT_GE(bounds.left(), 0);
  // The puffs are curves, so the outline may begin a little inside the body; the bounds allow for
  // that on both sides.
  EXPECT_LT(bounds.left(), 3);
  EXPECT_NEAR(bounds.right(), 200, 0.5);
}

// A y-up painter over a light image, as the candidate view draws.
struct Canvas {
  QImage image{120, 60, QImage::Format_ARGB32_Premultiplied};
  Canvas() { image.fill(Qt::white); }
  // Copies the image as one run of pixels. This relies on the 32-bit format, whose rows of 120
  // pixels need no padding bytes at the end.
  std::vector<QRgb> pixels() const {
    const auto* bits = reinterpret_cast<const QRgb*>(image.constBits());
    return {bits, bits + image.width() * image.height()};
  }
  // Runs the drawing code and checks that it gives the painter back as it got it, with the same
  // transform and no clip. The painter lives only inside this method, so it has finished with the
  // image before the pixels are read.
  template <class Draw>
  void paint(Draw draw) {
    QPainter painter(&image);
    // Moves the origin to the lower left corner and turns the y axis round, so y = 10 in the
    // drawing code is 10 rows above the bottom of the image.
    painter.translate(0, image.height());
    painter.scale(1, -1);
    const auto before = painter.transform();
    draw(painter);
    EXPECT_EQ(painter.transform(), before);
    EXPECT_FALSE(painter.hasClipping());
  }
};

TEST_F(CandidateMaterialTest, DrawsInsideTheCellOnlyAndRestoresThePainter) {
  for (const auto skin :
       {CandidateSkin::cloudBubble, CandidateSkin::mintBubble, CandidateSkin::berryBubble}) {
    for (const auto state : {State::resting, State::hovered, State::selected}) {
      SCOPED_TRACE(std::string(core::rawValue(skin)) + " " + std::to_string(static_cast<int>(state)));
      Canvas canvas;
      // In image rows the cell's y from 10 to 46 becomes 60 - 46 = 14 up to 50, which is the range
      // tested below.
      const QRectF cell(20, 10, 70, 36);
      canvas.paint([&](QPainter& painter) {
        CandidateMaterial::draw(painter, cell, core::colors(skin, false), state);
      });
      int changedInside = 0;
      for (int y = 0; y < canvas.image.height(); ++y) {
        for (int x = 0; x < canvas.image.width(); ++x) {
          const bool inside = x >= 20 && x < 90 && y >= 60 - 46 && y < 60 - 10;
          // Compared exactly with white, because a resting bubble can be as little as one step
          // away from it, such as 0xFEFFFF.
          const bool changed = canvas.image.pixel(x, y) != qRgb(255, 255, 255);
          if (!inside) {
            EXPECT_FALSE(changed) << x << "," << y;
          }
          changedInside += changed ? 1 : 0;
        }
      }
      // Without a least amount of change, a draw() that painted nothing would pass. Half the
      // cell's 2520 pixels leaves room for corners, inset and tail.
      EXPECT_GT(changedInside, 70 * 36 / 2);
    }
  }
}

TEST_F(CandidateMaterialTest, TheSelectedBubbleShadesFromItsTopDownToItsEdgeColour) {
  Canvas canvas;
  const auto colors = core::colors(CandidateSkin::berryBubble, false);
  canvas.paint([&](QPainter& painter) {
    CandidateMaterial::draw(painter, QRectF(10, 4, 100, 52), colors, State::selected);
  });
  // Upper and lower parts of the body, away from the ornaments: the top is
  // nearer the selection's top colour than the bottom is.
  const QColor upper = canvas.image.pixelColor(40, 18);
  // Rows count downwards: row 18 is y = 42 and row 38 is y = 22 in the painter's coordinates, so
  // this is the lower of the two points.
  const QColor lower = canvas.image.pixelColor(40, 38);
  const RGB top = colors.selectionTop;
  // The sum of the differences in the three channels, each from 0 to 1. It only has to rank two
  // colours.
  const auto distance = [&](const QColor& c) {
    return std::abs(c.redF() - top.r) + std::abs(c.greenF() - top.g) + std::abs(c.blueF() - top.b);
  };
  EXPECT_LT(distance(upper), distance(lower));
}

TEST_F(CandidateMaterialTest, DrawsNothingForAFlatSkinOrACellTooSmall) {
  const auto bubbleColors = core::colors(CandidateSkin::cloudBubble, false);
  struct Case {
    const char* name;
    core::SkinColors colors;
    QRectF cell;
  };
  // For the thin cells an eighth of 8/3 is 1/3, and taking that from both sides leaves 8/3 - 2/3 =
  // 2 points, which is still too small for a bubble.
  const Case cases[] = {
      {"flat skin", core::colors(CandidateSkin::paper, false), QRectF(10, 10, 80, 30)},
      // The edge inset takes an eighth of the shorter side from each edge,
      // leaving two points.
      {"two points high", bubbleColors, QRectF(10, 10, 40, 8.0 / 3)},
      {"two points wide", bubbleColors, QRectF(10, 10, 8.0 / 3, 40)},
      {"empty", bubbleColors, QRectF(10, 10, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    const auto before = canvas.pixels();
    canvas.paint([&](QPainter& painter) {
      CandidateMaterial::draw(painter, c.cell, c.colors, State::selected);
      // Every case also draws the surface of a flat skin, which has to leave the image alone just
      // like the bubble.
      CandidateMaterial::drawSurface(painter, QRectF(0, 0, 120, 60),
                                     core::colors(CandidateSkin::paper, true));
    });
    EXPECT_EQ(canvas.pixels(), before);
  }
}

TEST_F(CandidateMaterialTest, EveryBubbleSkinOrnamentsItsSurface) {
  for (const auto skin :
       {CandidateSkin::cloudBubble, CandidateSkin::mintBubble, CandidateSkin::berryBubble}) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(std::string(core::rawValue(skin)) + (dark ? " dark" : " light"));
      const auto colors = core::colors(skin, dark);
      Canvas canvas;
      // The image starts in the skin's own background colour, so a differing pixel comes from an
      // ornament and not from a plain fill.
      canvas.image.fill(QColor::fromRgbF(colors.background.r, colors.background.g, colors.background.b));
      const auto before = canvas.pixels();
      canvas.paint(
          [&](QPainter& painter) { CandidateMaterial::drawSurface(painter, QRectF(0, 0, 120, 60), colors); });
      EXPECT_NE(canvas.pixels(), before);
    }
  }
}

}  // namespace
}  // namespace tolv::app
