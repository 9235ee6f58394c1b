#include "TolvCore/Layout/mongolian_glyph_line.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "TolvCore/Layout/font_fallback.h"
#include "TolvCore/Layout/mongolian_word_layout.h"

namespace tolv::core {
namespace {

using Segment = MongolianGlyphLine::Segment;
using Hidden = MongolianGlyphLine::Hidden;

constexpr int kPixelSize = 40;
const QString kNotoMongolian = QStringLiteral("Noto Sans Mongolian");
const QString kNotoSans = QStringLiteral("Noto Sans");
// A copy of Noto Sans Mongolian whose variation selectors and vowel
// separator are visible boxes 400 units wide (TOLV_TEST_VISIBLE_CONTROLS_FONT).
const QString kVisibleControls = QStringLiteral("Tolv Visible Controls");
constexpr qreal kControlWidth = 0.4 * kPixelSize;

QFont fontOf(const QStringList& families) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(kPixelSize);
  return font;
}

class MongolianGlyphLineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GE(QFontDatabase::addApplicationFont(QStringLiteral(TOLV_TEST_VISIBLE_CONTROLS_FONT)), 0);
  }
  void SetUp() override {
    for (const auto& family : {kNotoMongolian, kNotoSans, kVisibleControls}) {
      ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString() << " missing: run scripts/setup";
    }
  }

  static MongolianGlyphLine line(std::string_view text, const QStringList& families) {
    return MongolianGlyphLine(text, fontOf(families), Qt::black);
  }

  static QImage drawn(const MongolianGlyphLine& line) {
    QImage image(static_cast<int>(line.width()) + 40, 3 * kPixelSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(20, 2 * kPixelSize);
    line.draw(painter);
    return image;
  }
};

TEST_F(MongolianGlyphLineTest, LineWithoutControlsHasOneUnshiftedSegmentPerRun) {
  // The digits are not in the Mongolian font and come from the next family.
  const auto glyphLine = line("\u182E\u1823\u1829\u182D\u1823\u182F 2024", {kNotoMongolian, kNotoSans});
  const auto& runs = glyphLine.line().runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].font.familyName(), kNotoMongolian);
  EXPECT_EQ(runs[1].font.familyName(), kNotoSans);
  EXPECT_EQ(glyphLine.segments(),
            (std::vector<Segment>{{0, 0, runs[0].glyphs.size(), 0}, {1, 0, runs[1].glyphs.size(), 0}}));
  EXPECT_TRUE(glyphLine.hidden().empty());
  EXPECT_GT(glyphLine.width(), 0);
  EXPECT_EQ(glyphLine.width(), glyphLine.line().typographicWidth());
  for (const auto& run : runs) {
    for (const auto glyph : run.glyphs) EXPECT_NE(glyph, 0u);
  }
}

TEST_F(MongolianGlyphLineTest, CharactersNoFamilyHasComeFromTheSystemFallback) {
  // Neither family has ideographs; the system's fallback draws them, and the
  // space after them is the Mongolian font's again.
  const auto glyphLine = line("\u182E\u1823\u1829 中文 \u182A\u1822", {kNotoMongolian, kNotoSans});
  const auto& runs = glyphLine.line().runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font.familyName(), kNotoMongolian);
  EXPECT_TRUE(runs[1].font.familyName().startsWith("Noto Sans CJK"))
      << runs[1].font.familyName().toStdString();
  EXPECT_EQ(runs[1].glyphs.size(), 2u);
  EXPECT_EQ(runs[2].font.familyName(), kNotoMongolian);
  for (const auto& run : runs) {
    for (const auto glyph : run.glyphs) EXPECT_NE(glyph, 0u);
  }
}

// Searching the system's fonts costs milliseconds: each font and script is
// searched once, later lines (and further characters of that script) reuse
// what was found, and a character no font has is not searched for again.
TEST_F(MongolianGlyphLineTest, SearchesTheSystemFontsOncePerFontAndScript) {
  // A first family no other test falls back from, so that nothing is known yet.
  const QStringList families{kVisibleControls};
  const struct {
    const char* text;
    std::size_t searches;  // new searches for the line
  } lines[] = {
      {"\u1820 \u4E2D", 1},        // Han
      {"\u1820 \u4E2D", 0},        // the same line again
      {"\u1820 \u6587\u5B57", 0},  // more Han, from the font found
      {"\u1820 \uD55C", 1},        // Hangul
      {"\u1820 \U0010FFFD", 1},    // a character that no font has
      {"\u1820 \U0010FFFD", 0},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.text);
    const auto before = fallbackSearches();
    const auto glyphLine = line(l.text, families);
    EXPECT_EQ(fallbackSearches() - before, l.searches);
    const auto& last = glyphLine.line().runs().back();
    if (std::string_view(l.text).ends_with("\U0010FFFD")) continue;
    EXPECT_NE(last.font.familyName(), kVisibleControls);
    for (const auto glyph : last.glyphs) EXPECT_NE(glyph, 0u);
  }
}

TEST_F(MongolianGlyphLineTest, HidesStrayControlGlyphsAndShiftsWhatFollows) {
  // Letter, space, FVS1, space, letter, space, vowel separator, space, letter:
  // both controls stand alone, so their boxes are the font's own glyphs.
  const auto glyphLine = line("\u1820 \u180B \u1820 \u180E \u1820", {kVisibleControls});
  ASSERT_EQ(glyphLine.line().runs().size(), 1u);
  EXPECT_EQ(glyphLine.hidden(), (std::vector<Hidden>{{2, kControlWidth}, {6, kControlWidth}}));
  EXPECT_EQ(glyphLine.segments(),
            (std::vector<Segment>{{0, 0, 2, 0}, {0, 3, 3, kControlWidth}, {0, 7, 2, 2 * kControlWidth}}));
  EXPECT_DOUBLE_EQ(glyphLine.width(), glyphLine.line().typographicWidth() - 2 * kControlWidth);
}

TEST_F(MongolianGlyphLineTest, HidesEveryControlTheFontShowsAsItsOwnGlyph) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Hidden> hidden;
  };
  const Case cases[] = {
      {"vowel separator between letters", "\u1820\u180E\u1820", {{1, kControlWidth}}},
      {"fourth selector", "\u1820\u180F\u1820", {{1, kControlWidth}}},
      {"selector absorbed into its letter", "\u182D\u180B\u1820", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line(c.text, {kVisibleControls}).hidden(), c.hidden);
  }
}

TEST_F(MongolianGlyphLineTest, HiddenGlyphAtTheStartOfARunAddsNoEmptySegment) {
  const auto glyphLine = line("\u180B\u1820", {kVisibleControls});
  EXPECT_EQ(glyphLine.hidden(), (std::vector<Hidden>{{0, kControlWidth}}));
  EXPECT_EQ(glyphLine.segments(), (std::vector<Segment>{{0, 1, 1, kControlWidth}}));
}

TEST_F(MongolianGlyphLineTest, SegmentsOfLaterRunsKeepTheShift) {
  const auto glyphLine = line("\u1820 \u180B 12", {kVisibleControls, kNotoSans});
  ASSERT_EQ(glyphLine.line().runs().size(), 2u);
  EXPECT_EQ(glyphLine.segments(),
            (std::vector<Segment>{{0, 0, 2, 0}, {0, 3, 1, kControlWidth}, {1, 0, 2, kControlWidth}}));
}

TEST_F(MongolianGlyphLineTest, ZeroWidthControlGlyphsAreHiddenWithoutChangingTheWidth) {
  // Noto's own selector glyph has no advance: hidden, nothing to close.
  const auto glyphLine = line(" \u180B ", {kNotoMongolian});
  EXPECT_EQ(glyphLine.hidden(), (std::vector<Hidden>{{1, 0}}));
  EXPECT_EQ(glyphLine.width(), glyphLine.line().typographicWidth());
}

TEST_F(MongolianGlyphLineTest, ControlNoFontMapsLeavesNoMissingGlyph) {
  // Noto Sans Mongolian has no U+180F and no system font does either.
  const auto glyphLine = line("\u1820\u180F\u1820", {kNotoMongolian});
  for (const auto& run : glyphLine.line().runs()) {
    for (std::size_t index = 0; index < run.glyphs.size(); ++index) {
      EXPECT_NE(run.glyphs[index], 0u) << "glyph " << index;
      if (run.utf16Indices[index] == 1) {
        EXPECT_EQ(run.advances[index].x(), 0);
      }
    }
  }
  EXPECT_TRUE(glyphLine.hidden().empty());
}

TEST_F(MongolianGlyphLineTest, EmptyTextHasNothingToDraw) {
  const auto glyphLine = line("", {kNotoMongolian});
  EXPECT_TRUE(glyphLine.segments().empty());
  EXPECT_TRUE(glyphLine.hidden().empty());
  EXPECT_EQ(glyphLine.width(), 0);
}

TEST_F(MongolianGlyphLineTest, DrawsAsIfTheStrayControlWereNotThere) {
  const auto withControl = line("\u182E\u1823\u1829 \u180B \u182A\u1822", {kVisibleControls});
  const auto without = line("\u182E\u1823\u1829  \u182A\u1822", {kVisibleControls});
  ASSERT_EQ(withControl.hidden().size(), 1u);
  EXPECT_DOUBLE_EQ(withControl.width(), without.width());
  const QImage image = drawn(withControl);
  EXPECT_EQ(image, drawn(without));
  bool ink = false;
  for (int y = 0; y < image.height() && !ink; ++y) {
    for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != qRgb(255, 255, 255);
  }
  EXPECT_TRUE(ink);
}

TEST_F(MongolianGlyphLineTest, ColumnsBreakWhereTheMeasuredLinesStopFitting) {
  const QFont font = fontOf({kNotoMongolian});
  const MongolianWordLayout::Measure measure = [&font](std::string_view text) {
    return static_cast<double>(MongolianGlyphLine(text, font, Qt::black).width());
  };
  const std::string text =
      "\u182E\u1823\u1829\u182D\u1823\u182F \u182A\u1822\u1834\u1822\u182D "
      "\u1824\u1828\u202F\u1824\u1828";
  const double together = measure(
      "\u182E\u1823\u1829\u182D\u1823\u182F \u182A\u1822\u1834\u1822\u182D "
      "\u1824\u1828\u202F\u1824\u1828");
  EXPECT_EQ(MongolianWordLayout::columns(text, together, measure).size(), 1u);
  EXPECT_EQ(MongolianWordLayout::columns(text, together - 1, measure),
            (std::vector<std::string>{"\u182E\u1823\u1829\u182D\u1823\u182F \u182A\u1822\u1834\u1822\u182D",
                                      "\u1824\u1828\u202F\u1824\u1828"}));
  // The suffix stays with its stem: three words, the longest of them the
  // shortest column that holds each whole.
  const double minimum = MongolianWordLayout::minimumHeight(text, measure);
  double longest = 0;
  for (const auto& word : MongolianWordLayout::words(text)) longest = std::max(longest, measure(word));
  EXPECT_EQ(minimum, longest);
  EXPECT_EQ(MongolianWordLayout::columns(text, minimum, measure).size(), 3u);
}

}  // namespace
}  // namespace tolv::core
