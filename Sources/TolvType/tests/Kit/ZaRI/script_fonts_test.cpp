/*
 * Checks how a font is chosen from the script of a text or from the interface language, and how
 * Mongolian and right-to-left letters are found. preferredFont looks only at the text it is given,
 * while uiFont follows the language set in L10n, which the whole process shares. The expected
 * system family is asked of Qt when the test runs, so the tests do not depend on one desktop font.
 */
#include "TolvType/Kit/ZaRI/script_fonts.h"

#include <string>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app::ZaRI {
namespace {

// The family the system font resolves to (it is named by an alias).
QString systemFamily() { return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family(); }

class ScriptFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::zh);
  }
  // The language outlives a test, so it is put back for whichever test runs next.
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }
};

TEST_F(ScriptFontsTest, ChoosesTheFontByTheScriptOfTheText) {
  struct Case {
    const char* name;
    std::string text;
    QString family;
  };
  // Mongolian letters win over Chinese in the same text. Arabic script needs a letter that marks
  // the language: U+06D0 for Uyghur or U+0674 for Kazakh. With both or neither the language stays
  // open, and the system font is taken.
  const Case cases[] = {
      {"empty", "", systemFamily()},
      {"Mongolian letters with Chinese", "\u182E\u1823\u1829中文", "Noto Sans Mongolian"},
      {"Chinese only", "中文输入", systemFamily()},
      {"Tibetan", "བོད་ཡིག", "Tibetan Machine Uni"},
      {"Uyghur marker", "\u0628\u06D0\u0644", "Noto Naskh Arabic"},
      {"Kazakh marker", "\u0674\u0633\u0627", "Noto Naskh Arabic"},
      {"both markers", "\u06D0\u0674", systemFamily()},
      {"Arabic without a marker", "سلام", systemFamily()},
      {"Cyrillic", "Монгол", systemFamily()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QFont font = preferredFont(c.text, 13);
    EXPECT_EQ(QFontInfo(font).family(), c.family);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
  }
  EXPECT_EQ(preferredFont("", 13).weight(), QFont::Normal);
}

TEST_F(ScriptFontsTest, InterfaceFontIsTibetanOnlyForTheTibetanInterface) {
  core::L10n::apply(core::UiLanguage::bo);
  const QFont tibetan = uiFont(22, QFont::Bold);
  EXPECT_EQ(QFontInfo(tibetan).family(), "Tibetan Machine Uni");
  EXPECT_EQ(tibetan.weight(), QFont::Bold);
  EXPECT_EQ(QFontInfo(tibetan).pixelSize(), 22);

  core::L10n::apply(core::UiLanguage::ug);
  const QFont system = uiFont(22, QFont::Bold);
  EXPECT_EQ(QFontInfo(system).family(), systemFamily());
  // The weight is kept on the system font as well, not just on the Tibetan one.
  EXPECT_EQ(system.weight(), QFont::Bold);
}

TEST(ScriptPredicates, FindMongolianAndRightToLeftScript) {
  struct Case {
    const char* name;
    std::string text;
    bool mongolian;
    bool rtl;
  };
  const Case cases[] = {
      {"empty", "", false, false},
      {"vowel separator alone", "a\u180Eb", true, false},
      {"Mongolian Supplement", "\U00011660", true, false},
      {"Cyrillic Mongolian", "Монгол", false, false},
      {"Arabic presentation form", "x\uFEFB", false, true},
      {"Arabic Supplement", "\u0750", false, true},
      {"Hebrew", "שלום", false, false},
      {"Syriac", "\u0710", false, false},
      {"Mongolian and Uyghur", "\u1820 ئۇ", true, true},
      {"ill-formed bytes", "\xE1\xA0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(containsMongolianScript(c.text), c.mongolian);
    EXPECT_EQ(containsRTLScript(c.text), c.rtl);
  }
}

}  // namespace
}  // namespace tolv::app::ZaRI
