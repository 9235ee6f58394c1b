/*
 * Tests the per-page state of a PDF translation: which page is shown, what is stored for each, and
 * which page to translate next. Pages start without a result and are filled by store; the search
 * for pending work begins at the shown page and wraps round. Indexes out of range are ignored or
 * answered with nullopt. Separate tests cover the export of stored text and the splitting of long
 * text into chunks counted in visible characters.
 */
#include "TolvCore/Translation/pdf_translation_pages.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using Pieces = std::vector<std::string>;

// EXPECT_TRUE does not stop the helper, so callers must pass a count of at least one; make returns
// nullopt for less.
PdfTranslationPages pages(int count) {
  auto made = PdfTranslationPages::make("a.pdf", "key", "mvf", count);
  EXPECT_TRUE(made);
  return *made;
}

PdfPageResult translated(std::string text) { return {std::move(text), "done", "cloud"}; }

TEST(PdfTranslationPages, MadeOnlyWithPages) {
  EXPECT_EQ(PdfTranslationPages::make("a.pdf", "k", "mvf", 0), std::nullopt);
  EXPECT_EQ(PdfTranslationPages::make("a.pdf", "k", "mvf", -1), std::nullopt);
  const auto one = pages(1);
  EXPECT_EQ(one.count(), 1);
  EXPECT_EQ(one.current(), 0);
  EXPECT_FALSE(one.runningAll());
  EXPECT_EQ(one.nextPending(), 0);
  EXPECT_FALSE(one.hasResults());
  EXPECT_EQ(one.name(), "a.pdf");
  EXPECT_EQ(one.fileKey(), "key");
  EXPECT_EQ(one.language(), "mvf");
}

// A step that would leave the pages is refused as a whole, not shortened: from page 1 of three, a
// step of 2 stays on 1. The huge deltas catch narrowing, as 2^40 cut to 32 bits would be 0.
TEST(PdfTranslationPages, StepsAndShowsWithinThePages) {
  struct Case {
    int from;
    long long delta;
    bool moved;
    int current;
  };
  const Case cases[] = {
      {0, 1, true, 1},  {0, 0, false, 0},         {1, 2, false, 1},           {0, -1, false, 0},
      {2, -2, true, 0}, {1, 1LL << 40, false, 1}, {1, -(1LL << 62), false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.delta));
    auto three = pages(3);
    three.show(c.from);
    EXPECT_EQ(three.step(c.delta), c.moved);
    EXPECT_EQ(three.current(), c.current);
  }
  auto three = pages(3);
  three.show(2);
  three.show(3);
  three.show(-1);
  EXPECT_EQ(three.current(), 2);
  three.store(5, translated("x"));
  three.store(-1, translated("x"));
  // Comparing whole objects shows that the refused calls left no trace; only the shown page
  // differs from a new set.
  EXPECT_EQ(three, [] {
    auto expected = pages(3);
    expected.show(2);
    return expected;
  }());
  EXPECT_EQ(three.page(7), std::nullopt);
  // A valid page with nothing stored gives nullopt just like an index out of range.
  EXPECT_EQ(three.page(0), std::nullopt);
}

TEST(PdfTranslationPages, NextPendingWrapsFromTheShownPage) {
  auto four = pages(4);
  four.show(2);
  four.store(0, translated("zero"));
  four.store(1, {"one", "", ""});
  four.store(2, translated("two"));
  // The search order is 2, 3, 0, 1. Page 2 is translated and page 3 has nothing stored, which
  // counts as pending.
  EXPECT_EQ(four.nextPending(), 3);
  four.store(3, translated("three"));
  // The search wraps past page 0, which is translated, to page 1, which has text only.
  EXPECT_EQ(four.nextPending(), 1);
  four.store(1, {"   \n", "", ""});
  EXPECT_EQ(four.nextPending(), std::nullopt);
  four.clearTranslations();
  // Clearing removes translations but keeps the recognised text, so the shown page is pending
  // again.
  EXPECT_EQ(four.nextPending(), 2);
  EXPECT_EQ(four.page(2), (PdfPageResult{"two", "", ""}));
}

TEST(PdfPageResult, BlankPagesNeedNoTranslation) {
  EXPECT_TRUE((PdfPageResult{"   \n", "", ""}).isTranslated());
  // A translation of only a space still counts as one, so the page is not offered again, although
  // the export leaves such a translation out.
  EXPECT_TRUE((PdfPageResult{"abc", " ", ""}).isTranslated());
  EXPECT_FALSE((PdfPageResult{"abc", "", ""}).isTranslated());
}

TEST(PdfTranslationPages, ExportsPagesWithText) {
  auto three = pages(3);
  EXPECT_FALSE(three.hasResults());
  EXPECT_EQ(three.exportText([](int) { return "P"; }), "");
  three.store(1, {" \n\t", "", ""});
  EXPECT_FALSE(three.hasResults());
  three.store(0, {"  Hello  ", "Bonjour", "cloud"});
  three.store(2, {"World", "  ", ""});
  EXPECT_TRUE(three.hasResults());
  // Texts are trimmed, the page of white space is skipped without renumbering, and the blank
  // translation of the last page adds nothing.
  EXPECT_EQ(three.exportText([](int index) { return "P" + std::to_string(index + 1); }),
            "P1\nHello\n\nBonjour\n\nP3\nWorld");
}

TEST(PdfTranslationPages, ChunksPackWholeLines) {
  struct Case {
    const char* text;
    int limit;
    Pieces pieces;
  };
  // Line breaks count toward the limit: "a\nb" takes 3, so c starts a new piece. An overlong line
  // is cut by itself, and its rest is not joined with the next line: g and z stay apart although
  // "g\nz" would fit in 3. A limit of 0 works as 1.
  const Case cases[] = {
      {"a\nb\nc", 3, {"a\nb", "c"}},
      {"a\nb\nc", 5, {"a\nb\nc"}},
      {"abcdefg", 3, {"abc", "def", "g"}},
      {"xy\nabcdefg\nz", 3, {"xy", "abc", "def", "g", "z"}},
      {"ab\nc", 0, {"a", "b", "c"}},
      {"ab\n \nc", 1, {"a", "b", "c"}},
      {"\n\nab", 10, {"ab"}},
      {"ab\n\ncd", 10, {"ab\n\ncd"}},
      {"   ", 3, {}},
      {"", 3, {}},
      {"    ", 3, {"   ", " "}},
      // Characters are what a reader sees: a flag and a combined letter count once.
      {"🇲🇳🇲🇳é\u0301x", 2, {"🇲🇳🇲🇳", "é\u0301x"}},
      {"ᠮᠣᠩᠭᠣᠯ\nᠪᠢᠴᠢᠭ", 11, {"ᠮᠣᠩᠭᠣᠯ", "ᠪᠢᠴᠢᠭ"}},
      {"ᠮᠣᠩᠭᠣᠯ\nᠪᠢᠴᠢᠭ", 12, {"ᠮᠣᠩᠭᠣᠯ\nᠪᠢᠴᠢᠭ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.limit));
    EXPECT_EQ(PdfTranslationPages::chunks(c.text, c.limit), c.pieces);
  }
}

}  // namespace
}  // namespace tolv::core
