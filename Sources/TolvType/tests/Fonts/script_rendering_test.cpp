// The samples of each script, set in the font the program resolves for their
// language, shape to glyphs of that font: no character falls to another font
// or to a missing-glyph box.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QTextLayout>

#include "TolvCore/Base/language.h"
#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

using core::Language;

// One text with the language used to look up its font and the exact family name that every glyph
// run must report.
struct Sample {
  Language language;
  std::string_view text;
  const char* family;
};

// The Mongolian sample has to stay first, because the column test below takes its text from index
// 0. Its narrow no-break space needs a glyph in the font as well.
constexpr Sample kSamples[] = {
    {Language::mvf, "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠦᠨ ᠦᠰᠦᠭ\u202Fᠦᠨ", "Noto Sans Mongolian"},
    {Language::bo, "བོད་ཡིག་གི་ཡི་གེ་འབྲི་སྟངས། རྒྱ་མཚོ།", "Tibetan Machine Uni"},
    {Language::ug, "ئۇيغۇرچە يېزىق ۋە ھەرپلەر", "Noto Naskh Arabic"},
    {Language::kkArab, "قازاق ٴتىلىنىڭ ارىپتەرى", "Noto Naskh Arabic"},
    {Language::zh, "中文输入法的候选字，标点。", "Noto Sans CJK SC"},
};

class ScriptRenderingTest : public ::testing::Test {
 protected:
  void SetUp() override { core::testing::installBuildBundle(); }
};

TEST_F(ScriptRenderingTest, SamplesShapeToGlyphsOfTheResolvedFont) {
  for (const auto& sample : kSamples) {
    SCOPED_TRACE(std::string(core::languageCode(sample.language)));
    const QFont font = FontProvider::shared().ctFont(sample.language, 24);
    QTextLayout layout(QString::fromUtf8(sample.text.data(), static_cast<qsizetype>(sample.text.size())),
                       font);
    layout.beginLayout();
    // Glyph runs are made per laid-out line, so without this one line the list would be empty.
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    // Qt starts a new run where the font changes, so a fallback shows up as a run of another
    // family. Glyph 0 is the font's missing-glyph box.
    for (const auto& run : runs) {
      EXPECT_EQ(run.rawFont().familyName(), sample.family);
      EXPECT_FALSE(run.glyphIndexes().contains(0u));
    }
  }
}

TEST_F(ScriptRenderingTest, MongolianColumnLineUsesTheMongolianFontOnly) {
  const QFont font = FontProvider::shared().ctFont(Language::mvf, 24);
  // Takes the same sample through the program's own column line instead of QTextLayout, so its
  // runs are checked apart from those above.
  const core::MongolianGlyphLine line(kSamples[0].text, font, Qt::black);
  ASSERT_FALSE(line.line().runs().empty());
  for (const auto& run : line.line().runs()) {
    EXPECT_EQ(run.font.familyName(), "Noto Sans Mongolian");
    for (const auto glyph : run.glyphs) EXPECT_NE(glyph, 0u);
  }
  EXPECT_GT(line.width(), 0);
}

}  // namespace
}  // namespace tolv::app
