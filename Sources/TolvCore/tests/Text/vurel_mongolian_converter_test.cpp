/*
 * Tests a converter that rewrites text by two rule sets: main rules, run once in file order, then
 * post rules, run in up to three passes. Most tests hand rule text straight to the converter and
 * compare its output and its counts of read and compiled rules. The cache tests write small
 * bundles to disk and go through the one converter shared by the process, which must be evicted
 * before another bundle's rules can take effect. The last test runs the rule files of the built
 * bundle.
 */
#include "TolvCore/Text/vurel_mongolian_converter.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/folders.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Converter = VurelMongolianConverter;

// Builds a new converter for each call, so these tests neither use nor fill the shared one. A
// nullopt argument stands for a rule file that does not exist.
std::string convert(std::optional<std::string_view> main, std::optional<std::string_view> post,
                    std::string_view text) {
  return Converter::fromRuleFiles(main, post)->convert(text);
}

// A bundle whose resources hold the given rule files; `folder` is where they
// go below the resources ("rules" or "").
platform::Bundle bundleWith(const std::string& name, std::optional<std::string> main,
                            std::optional<std::string> post, const std::string& folder = "rules") {
  const auto contents = platform::Folders::applicationSupport() / "bundles" / name / "Contents";
  // Clears what an earlier run left under the same name; otherwise a rule file that this call
  // omits could still be found.
  fs::remove_all(contents);
  fs::create_directories(contents / "Resources" / folder);
  std::ofstream(contents / "Info.json") << "{}";
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the bundle is opened.
  if (main) std::ofstream(contents / "Resources" / folder / "mongolian-vurel-to-standard-rules.txt") << *main;
  if (post) std::ofstream(contents / "Resources" / folder / "mongolian-post-processing-rules.json") << *post;
  return *platform::Bundle::open(contents);
}

// The shared converter outlives a test, so it is dropped on both sides: a test starts with nothing
// loaded and leaves no rules to the next one.
class ConverterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { Converter::evict(); }
  void TearDown() override { Converter::evict(); }
};

TEST(VurelMongolianConverter, ReadsMainRuleLines) {
  const auto converter = Converter::fromRuleFiles(
      "# comment=with equals\n"
      "\n"
      "no equals sign\n"
      "=starts with equals\n"
      "x=y=z\n"
      "\\.=<dot>\n"
      "\\d=<digit>\n"
      "(=<broken>\n"
      "q =Q\n"
      "w=\n",
      std::nullopt);
  // Six lines count as rules: x, \., \d, (, "q " and w. The comment, the empty line, the line
  // without an equals sign and the one that starts with it are skipped. The lone bracket does not
  // compile, which leaves five.
  EXPECT_EQ(converter->stats(), (Converter::Stats{6, 5, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(converter->stats().mainCompileRate(), 5.0 / 6.0);
  // The first equals sign splits a rule, so x becomes "y=z". The bracket stays because its rule
  // failed, "q " matches twice with its space, and w is deleted by its empty replacement.
  EXPECT_EQ(converter->convert("x.7(q q w"), "y=z<dot><digit>(QQ");
}

// Covers how the left side of a rule is read, as plain text or as an expression, and that the
// right side is put in as written, without group references.
TEST(VurelMongolianConverter, LiteralAndRegularExpressionRules) {
  struct Case {
    const char* name;
    const char* rule;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"an escaped full stop is a plain search", "a\\.b=X", "a.b axb", "X axb"},
      {"a bare full stop matches any character", "a.b=X", "a.b axb", "X X"},
      {"escaped brackets and a backslash", "\\[\\\\\\]=X", "[\\] [\\]", "X X"},
      {"a class escape makes an expression", "\\d+=#", "a12b3", "a#b#"},
      {"a letter after a backslash is a class even in another script", "\\p{Mongolian}+=M", "ᠮᠣᠩᠭᠣᠯ ok",
       "M ok"},
      {"the replacement is literal", "(a)(b)=$1\\2", "ab", "$1\\2"},
      {"literal replacement of a plain rule", "ab=$1", "abab", "$1$1"},
      {"left to right without overlap", "aa=b", "aaaaa", "bba"},
      {"spaces belong to the rule", " x=y", "x x", "xy"},
      {"an empty replacement deletes", "\\u200B=", "a\u200Bb", "ab"},
      {"rules never see a line feed", "a\\sb=X", "a\nb a b", "a\nb X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto converter = Converter::fromRuleFiles(std::string(c.rule) + "\n", std::nullopt);
    // A rule that is a plain search counts as compiled too, so this holds for both kinds.
    EXPECT_EQ(converter->stats().mainCompiled, 1);
    EXPECT_EQ(converter->convert(c.input), c.output);
  }
}

TEST(VurelMongolianConverter, MainRulesRunOnceInOrderAndPostRulesUpToThreePasses) {
  // The second rule sees the output of the first: a becomes b, then c. With the order reversed
  // below, the rule for b has already run when b appears, so b stays.
  EXPECT_EQ(convert("a=b\nb=c\n", std::nullopt, "a"), "c");
  EXPECT_EQ(convert("b=c\na=b\n", std::nullopt, "a"), "b");
  // Each pass doubles the text: only three passes run.
  EXPECT_EQ(convert(std::nullopt, R"([["x", "xx"]])", "x"), "xxxxxxxx");
  // Two rules that undo each other leave the text as it was after one pass.
  EXPECT_EQ(convert(std::nullopt, R"([["ab", "ba"], ["ba", "ab"]])", "ab"), "ab");
  // Each pass halves the run: 16, 8, 4, 2. A fourth pass would leave a single letter.
  EXPECT_EQ(convert(std::nullopt, R"([["aa", "a"]])", std::string(16, 'a')), "aa");
  // The main rule empties the text before the post rules run. The entry with an empty search text
  // is dropped on reading, so it cannot insert its x.
  EXPECT_EQ(convert("a=\n", R"([["", "x"], ["b", "c"]])", "a"), "");
}

// Entries with fewer than two texts or an empty search text are skipped one by one, but an entry
// of the wrong type voids the whole file, valid entries included.
TEST(VurelMongolianConverter, PostFileMustBeAnArrayOfTextArrays) {
  struct Case {
    const char* post;
    std::int64_t total;
  };
  const Case cases[] = {
      {R"([["a", "b"], ["c", "d", "ignored"], ["e"], ["", "f"], []])", 2},
      {R"([["a", "b"], ["c", 1]])", 0},
      {R"([["a", "b"], "c"])", 0},
      {R"({"a": "b"})", 0},
      {R"([["a", "b"])", 0},
      {R"([["(", "b"]])", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.post);
    const auto converter = Converter::fromRuleFiles(std::nullopt, c.post);
    EXPECT_EQ(converter->stats().postTotal, c.total);
  }
  // The lone bracket is a well-formed entry, so it counts in the total, but it is no valid
  // expression and does not count as compiled.
  EXPECT_EQ(Converter::fromRuleFiles(std::nullopt, R"([["(", "b"]])")->stats().postCompiled, 0);
  EXPECT_EQ(convert(std::nullopt, R"([["c", "d", "x"]])", "abc"), "abd");
}

// One bad byte discards the whole file, including the valid rule on the line before it.
TEST(VurelMongolianConverter, MainFileThatIsNotUtf8GivesNoRules) {
  const auto converter = Converter::fromRuleFiles("a=b\n\xff=c\n", std::nullopt);
  EXPECT_EQ(converter->stats(), Converter::Stats{});
  // With no rules the rate is defined as 1.0 rather than zero divided by zero.
  EXPECT_DOUBLE_EQ(converter->stats().mainCompileRate(), 1.0);
  EXPECT_EQ(converter->convert("a"), "a");
}

TEST(VurelMongolianConverter, KeepsLineBreaksAndEmptyLines) {
  // The carriage return survives beside its line feed, and the empty lines at the end are neither
  // dropped nor merged.
  EXPECT_EQ(convert("a=b\n", std::nullopt, "a\n\na\r\n\n"), "b\n\nb\r\n\n");
  EXPECT_EQ(convert(std::nullopt, std::nullopt, "a\nb"), "a\nb");
  EXPECT_EQ(convert("a=b\n", std::nullopt, ""), "");
}

TEST(VurelMongolianConverter, LongLinesAreConvertedInChunksCutAfterSpaces) {
  // The first rule matches within a word; the other two need text on both sides of a separator, so
  // they fail when a chunk ends right after it.
  const std::string pattern = "ab=X\na b=Y\na\u202Fc=Z\n";
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  // In the first row the pair ab lies across units 300 and 301 and is still replaced, as a stretch
  // without separators is not cut. In the second row the chunk ends after the space, so "a " and
  // "b" are apart and "a b" finds nothing.
  const Case cases[] = {
      {"600 units without a separator are one chunk", std::string(299, 'c') + "ab" + std::string(299, 'c'),
       std::string(299, 'c') + "X" + std::string(299, 'c')},
      {"a rule does not match across the chunk border", std::string(299, 'c') + "a b" + std::string(298, 'c'),
       std::string(299, 'c') + "a b" + std::string(298, 'c')},
      {"the same pair inside a short line", "ca bc", "cYc"},
      {"a narrow no-break space also ends a segment",
       std::string(299, 'c') + "a\u202F" + std::string(300, 'c'),
       std::string(299, 'c') + "a\u202F" + std::string(300, 'c')},
      {"the same pair across a narrow no-break space in a short line", "a\u202Fc", "Z"},
      {"chunks of one line keep their order", std::string(400, 'c') + " ab " + std::string(400, 'd') + " ab",
       std::string(400, 'c') + " X " + std::string(400, 'd') + " X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(pattern, std::nullopt, c.input), c.output);
  }
}

// The nested repeats can divide forty letters in 2^39 ways before the match fails at the
// exclamation mark. Such a rule must not stop the conversion: the text passes on unchanged and the
// next rule still turns each a into b.
TEST(VurelMongolianConverter, ARunawayExpressionLeavesTheTextAsItWas) {
  const std::string input = std::string(40, 'a') + "!";
  EXPECT_EQ(convert("(a+)+$=X\na=b\n", std::nullopt, input), std::string(40, 'b') + "!");
}

TEST_F(ConverterCacheTest, NormalisesOnlyNonEmptyTraditionalMongolian) {
  // The two bundles map the same letter differently, so the output tells whose rules were loaded.
  const auto first = bundleWith("first", "a=b\n", std::nullopt);
  const auto second = bundleWith("second", "a=c\n", std::nullopt);
  EXPECT_EQ(Converter::normalizeUpstream("", "mvf", first), "");
  EXPECT_EQ(Converter::normalizeUpstream("a", "mn_cyrl", first), "a");
  // The language code is compared with its case, so MVF is not taken for mvf.
  EXPECT_EQ(Converter::normalizeUpstream("a", "MVF", first), "a");
  // Neither call loaded the first bundle's rules.
  EXPECT_EQ(Converter::normalizeUpstream("a", "mvf", second), "c");
  // One converter for the process, whatever bundle comes later.
  EXPECT_EQ(Converter::normalizeUpstream("a", "mvf", first), "c");
  EXPECT_EQ(Converter::shared(first), Converter::shared(second));
  // Only after this can the first bundle's rules be loaded in place of the second's.
  Converter::evict();
  EXPECT_EQ(Converter::normalizeUpstream("a", "mvf", first), "b");
}

TEST_F(ConverterCacheTest, FindsRuleFilesInTheRulesFolderOrAtTheTop) {
  // The c proves that both files were found at the top: the main rule gives b and the post rule
  // turns it into c.
  EXPECT_EQ(Converter::load(bundleWith("top", "a=b\n", R"([["b", "c"]])", ""))->convert("a"), "c");
  const auto both = bundleWith("both", "a=x\n", std::nullopt, "");
  fs::create_directories(both.resources() / "rules");
  std::ofstream(both.resources() / "rules" / "mongolian-vurel-to-standard-rules.txt") << "a=y\n";
  // With a main rule file in both places, the one in the rules folder is used, so a becomes y and
  // not x.
  EXPECT_EQ(Converter::load(both)->convert("a"), "y");
  EXPECT_EQ(Converter::load(bundleWith("none", std::nullopt, std::nullopt))->stats(), Converter::Stats{});
  // A default-made bundle still yields a usable converter, one without rules that returns its
  // input.
  EXPECT_EQ(Converter::load(platform::Bundle())->convert("a"), "a");
}

// The fixture has evicted the converter, so the eight threads compete for the first load and must
// still end up with the same object.
TEST_F(ConverterCacheTest, OneConverterForEveryThread) {
  const auto bundle = bundleWith("threads", "a=b\n", R"([["bb", "c"]])");
  // Sized before the threads start: each thread writes only its own slot and nothing reallocates,
  // so no lock is needed.
  std::vector<std::shared_ptr<const Converter>> seen(8);
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      seen[i] = Converter::shared(bundle);
      // The main rule makes "bbbb" of "aaab", and the post rule then makes "cc".
      results[i] = seen[i]->convert("aaab");
    });
  }
  // The results may be read only after the joins.
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(results[i], "cc");
  }
}

TEST(VurelMongolianConverter, ShippedRulesAllCompileAndStandardiseSuffixes) {
  const auto bundle = platform::Bundle::open(fs::path(TOLV_TEST_BUILD_BUNDLE) / "Contents");
  ASSERT_TRUE(bundle);
  const auto converter = Converter::load(*bundle);
  const auto& stats = converter->stats();
  // A lower bound keeps the equality below from passing with zero rules when the files are not
  // found.
  EXPECT_GT(stats.mainTotal, 40);
  EXPECT_EQ(stats.mainCompiled, stats.mainTotal);
  EXPECT_GT(stats.postTotal, 0);
  EXPECT_EQ(stats.postCompiled, stats.postTotal);
  struct Case {
    const char* input;
    const char* output;
  };
  // Commas and full stops change only in the Mongolian row; the Latin row with 1.5 must come back
  // as it was. The zero-width characters differ: a joiner before a suffix becomes a narrow
  // no-break space, a zero-width space vanishes, and a non-joiner before the final vowel becomes
  // U+180E.
  const Case cases[] = {
      {"ᠮᠣᠩᠭᠣᠯ ᠤᠨ ᠪᠢᠴᠢᠭ", "ᠮᠣᠩᠭᠣᠯ\u202Fᠤᠨ ᠪᠢᠴᠢᠭ"},
      {"ᠬᠡᠯᠡ\u200Dᠶᠢ", "ᠬᠡᠯᠡ\u202Fᠶᠢ"},
      {"ᠮᠣᠩᠭᠣᠯ\u202F\u202Fᠤᠨ", "ᠮᠣᠩᠭᠣᠯ\u202Fᠤᠨ"},
      {"ᠨᠢᠭᠡ,ᠬᠣᠶᠠᠷ.", "ᠨᠢᠭᠡ\u1802ᠬᠣᠶᠠᠷ\u1803"},
      {"ᠮᠣᠩ\u200Bᠭᠣᠯ", "ᠮᠣᠩᠭᠣᠯ"},
      {"ᠬᠠᠨ\u200Cᠠ", "ᠬᠠᠨ\u180Eᠠ"},
      {"Latin, stays. 1.5", "Latin, stays. 1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(converter->convert(c.input), c.output);
  }
}

}  // namespace
}  // namespace tolv::core
