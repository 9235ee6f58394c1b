// Which strings the installed fonts draw as an emoji or as text, checked on
// the machine's own fonts and against Unicode's emoji test file.
#include "TolvType/Panels/glyph_filter.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

// Looks for the family by exact name among those Qt knows. The name is passed as a plain character
// pointer, so the constant has to end in a null character.
bool emojiFontInstalled() {
  return QFontDatabase::families().contains(QString::fromUtf8(FontProvider::kEmojiFamily.data()));
}

// Every fully-qualified sequence of emoji-test.txt, in file order.
std::vector<std::string> fullyQualifiedEmoji() {
  std::ifstream in(TOLV_TEST_UNICODE_EMOJI_TEST);
  EXPECT_TRUE(in) << TOLV_TEST_UNICODE_EMOJI_TEST;
  // The status must come right after the semicolon, so lines marked unqualified or
  // minimally-qualified don't match, nor do comment lines. From \"1F44D 1F3FD ; fully-qualified
  // #\" the group takes \"1F44D 1F3FD\"; being lazy, it leaves the padding before the semicolon
  // out.
  const std::regex line(R"(^([0-9A-F ]+?)\s*;\s*fully-qualified\s*#)");
  std::vector<std::string> emoji;
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line)) continue;
    std::u32string scalars;
    std::istringstream codes(match[1].str());
    // Reads the codes one by one as hexadecimal numbers. The example above gives two code points,
    // which become a single UTF-8 string and so one entry of the list.
    for (std::string code; codes >> code;)
      scalars.push_back(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
    emoji.push_back(QString::fromUcs4(scalars.data(), static_cast<qsizetype>(scalars.size())).toStdString());
  }
  return emoji;
}

class GlyphFilterTest : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running. Without the colour font each expected
  // emoji would fail, which would say nothing about the filter.
  void SetUp() override {
    if (!emojiFontInstalled()) GTEST_SKIP() << "the colour emoji font is not installed (scripts/setup)";
  }
};

// As an emoji, the whole string must come out as one glyph of the emoji font, so two emoji or an
// emoji beside a letter fail. As text, several glyphs and fonts are fine, but one uncovered
// character is enough to refuse the whole string. The empty string is refused both ways.
TEST_F(GlyphFilterTest, EmojiMustBeOneGlyphOfTheEmojiFontTextAnyRealGlyphs) {
  struct Case {
    const char* name;
    const char* text;
    bool asEmoji;
    bool asText;
  };
  const Case cases[] = {
      {"the empty string", "", false, false},
      {"one emoji", "😀", true, true},
      {"a skin-toned emoji", "👍🏽", true, true},
      {"a family joined into one glyph", "👨‍👩‍👧", true, true},
      {"a flag", "🇨🇳", true, true},
      {"a keycap: the text font has no enclosing keycap", "#️⃣", true, false},
      {"two emoji", "😀😀", false, true},
      {"a letter followed by an emoji", "a😀", false, true},
      {"an emoji followed by a letter", "😀a", false, true},
      {"a joined pair the font does not combine", "😀\u200d🍕", false, true},
      {"a letter: one glyph of another font", "a", false, true},
      {"a Han character", "符", false, true},
      {"a kaomoji from several fonts", "ヽ(・∀・)ﾉ", false, true},
      {"an unassigned code point no font covers", "\u0378", false, false},
      {"a kaomoji with an uncovered character", "(^\u0378^)", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GlyphFilter::renderable(c.text, true), c.asEmoji);
    EXPECT_EQ(GlyphFilter::renderable(c.text, false), c.asText);
  }
}

TEST_F(GlyphFilterTest, TheEmojiOfTheUnicodeTestFileAreDrawnAsOneGlyph) {
  const auto emoji = fullyQualifiedEmoji();
  // Guards the share computed below: a list that was read badly or not at all would have few or no
  // missing entries and pass unnoticed.
  ASSERT_GT(emoji.size(), 3000U);
  std::vector<std::string> missing;
  for (const auto& sequence : emoji)
    if (!GlyphFilter::renderable(sequence, true)) missing.push_back(sequence);
  // The colour font may lag Unicode's latest release by a few sequences, no
  // more.
  EXPECT_LE(missing.size(), emoji.size() / 50)
      << "first missing: " << (missing.empty() ? "" : missing.front());
  // The tolerance must not hide a failure on the very first entry, so that one is checked by
  // itself.
  EXPECT_TRUE(GlyphFilter::renderable(emoji.front(), true)) << emoji.front();
}

// The key alone identifies a stored result. Asking again under \"test.first\" with a different
// list returns the first answer, so a caller needs a new key for each list and each mode, as
// \"test.text\" shows for the same list filtered as text. The order of the input is kept.
TEST_F(GlyphFilterTest, AFilteredListIsKeptUnderItsKey) {
  const std::vector<std::string> first = {"😀", "a😀", "\u0378", "🎉"};
  EXPECT_EQ(GlyphFilter::filter("test.first", first, true), (std::vector<std::string>{"😀", "🎉"}));
  EXPECT_EQ(GlyphFilter::filter("test.first", {"🍕"}, true), (std::vector<std::string>{"😀", "🎉"}))
      << "the first list under a key stays";
  EXPECT_EQ(GlyphFilter::filter("test.text", first, false), (std::vector<std::string>{"😀", "a😀", "🎉"}));
  EXPECT_TRUE(GlyphFilter::filter("test.empty", {}, true).empty());
}

TEST_F(GlyphFilterTest, ThreadsGetTheSameAnswers) {
  const auto emoji = fullyQualifiedEmoji();
  const std::vector<std::string> sample(emoji.begin(), emoji.begin() + 200);
  // Texts that need fallback fonts, looked up by every thread at once.
  const std::vector<std::string> texts = {"ヽ(・∀・)ﾉ", "(๑˃̵ᴗ˂̵)", "ᠮᠣᠩᠭᠣᠯ", "བོད་", "Ω≈ç√", "\u0378"};
  // All four slots exist before the first thread starts. Each thread holds a reference to its own
  // slot, and growing the outer vector later would leave those references dangling.
  std::vector<std::vector<bool>> answers(4);
  std::vector<std::thread> threads;
  for (auto& answer : answers)
    threads.emplace_back([&sample, &texts, &answer] {
      // Texts come before the emoji sample so that the threads reach the fallback fonts at about
      // the same time, while nothing has been looked up by them yet.
      for (const auto& text : texts) answer.push_back(GlyphFilter::renderable(text, false));
      for (const auto& text : sample) answer.push_back(GlyphFilter::renderable(text, true));
    });
  // The answers may be read only after every thread has ended.
  for (auto& thread : threads) thread.join();
  // Compares the threads with each other and not with fixed values, so the test holds whatever the
  // installed fonts cover.
  for (const auto& answer : answers) EXPECT_EQ(answer, answers.front());
}

}  // namespace
}  // namespace tolv::app
