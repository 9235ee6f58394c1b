#include "mongolian/gb2010/gb2010_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "mongolian/gb2010/gb2010.h"
#include "mongolian_text.h"

namespace ime::gb2010 {
namespace {

using ime::testing::hex;
using ime::testing::text;

// A table with a rule that matches none of the test words, so the I rule runs.
const std::string kRuleTable = "w\tzzz\tyyy\n";

TEST(Gb2010Table, IRuleAddsTheGlideBeforeConsonants) {
  const Gb2010Table table = Gb2010Table::parse(kRuleTable);
  struct Case {
    const char* name;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"S A I N", "SA A I NA", "SA A YA FVS1 I NA"},
      {"I before a vowel", "SA A I A", "SA A I A"},
      {"I at the token end", "SA A I", "SA A I"},
      {"I after a consonant", "SA I NA", "SA I NA"},
      {"marks between vowel and I", "SA A FVS1 NIRUGU I ZWJ NA", "SA A FVS1 NIRUGU YA FVS1 I ZWJ NA"},
      {"ZWNJ between I and consonant", "O I ZWNJ NA", "O YA FVS1 I ZWNJ NA"},
      {"I after I", "A I I NA", "A I I NA"},
      {"OE without a context switch", "NA OE I NA", "NA OE I NA"},
      {"text around tokens stays", "61 SA A I NA 20 4E2D", "61 SA A YA FVS1 I NA 20 4E2D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(table.convert(text(c.from))), hex(text(c.to)));
  }
}

TEST(Gb2010Table, ContextSwitchesDecideAfterOeAndUe) {
  const std::string context = text("NA OE I NA");
  // Only the value 1 turns a context on; the same line with yes leaves the word as it was.
  const Gb2010Table on = Gb2010Table::parse("f\t" + context + "\t1\n");
  const Gb2010Table off = Gb2010Table::parse("f\t" + context + "\tyes\n");
  EXPECT_EQ(hex(on.convert(context)), hex(text("NA OE YA FVS1 I NA")));
  EXPECT_EQ(hex(off.convert(context)), hex(context));
  // The context runs from two characters before the vowel to three after I.
  const std::string longer = text("BA NA OE I NA A RA GA");
  // The window here is BA NA OE I NA A RA, seven characters, with GA outside it. The key NA OE I
  // NA is merely part of that window, and a context has to match it whole.
  EXPECT_EQ(hex(on.convert(longer)), hex(longer));
  const Gb2010Table exact = Gb2010Table::parse("f\t" + text("BA NA OE I NA A RA") + "\t1\n");
  EXPECT_EQ(hex(exact.convert(longer)), hex(text("BA NA OE YA FVS1 I NA A RA GA")));
}

TEST(Gb2010Table, ReplacementsComeFirstThenUnchangedAndProtected) {
  const std::string sain = text("SA A I NA");
  const std::string suffixed = text("SA A I NA NNBSP U NA");
  // The suffixed word contains the protected SA A and also has a replacement of its own, so its
  // result shows which is looked up first. Its key runs across NNBSP, so word and suffix are
  // looked up together.
  const Gb2010Table table =
      Gb2010Table::parse("p\t" + text("SA A") + "\n" + "w\t" + suffixed + "\t" + text("SA A YA I NA") + "\n" +
                         "n\t" + text("BA E I RA") + "\n");
  EXPECT_EQ(hex(table.convert(sain)), hex(sain)) << "protected substring";
  EXPECT_EQ(hex(table.convert(suffixed)), hex(text("SA A YA I NA"))) << "replacement beats protection";
  EXPECT_EQ(hex(table.convert(text("BA E I RA"))), hex(text("BA E I RA"))) << "unchanged word";
  EXPECT_EQ(hex(table.convert(text("DA A I RA"))), hex(text("DA A YA FVS1 I RA")));
}

TEST(Gb2010Table, ParsingSkipsMalformedLines) {
  const std::string sain = text("SA A I NA");
  struct Case {
    const char* name;
    std::string table;
    bool has_rules;
    bool converts;
  };
  const Case cases[] = {
      {"empty", "", false, false},
      {"only p and n lines", "p\tx\nn\ty\n", false, false},
      {"w with two fields", "w\tx\n", false, false},
      {"f with two fields", "f\tx\n", false, false},
      {"kind of two bytes", "ww\tx\ty\n", false, false},
      {"comment", "#w\tx\ty\n", false, false},
      {"CR LF line", "w\tx\ty\r\n", true, true},
      {"fields after the third ignored", "f\tx\t1\textra\n", true, true},
      {"p with three fields ignored", "p\t" + sain + "\tz\nw\tq\tr\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gb2010Table table = Gb2010Table::parse(c.table);
    EXPECT_EQ(table.has_rules(), c.has_rules);
    EXPECT_EQ(table.convert(sain) != sain, c.converts);
  }
  const Gb2010Table crlf = Gb2010Table::parse("w\t" + sain + "\tX\r\n");
  EXPECT_EQ(crlf.convert(sain), "X") << "the CR is not part of the replacement";
}

TEST(Gb2010Table, AndroidRewritesSeparators) {
  const Gb2010Table empty;
  struct Case {
    const char* name;
    const char* from;
    const char* to;
  };
  // After NNBSP an A takes FVS1 and a U gets ZWJ in front, while a letter with its own selector is
  // left alone. MVS stays before a final A or E, and a following NNBSP also makes the vowel final.
  // Before a non-final A it turns into NNBSP, and the A is then treated like a suffix: NA MVS A RA
  // becomes NA NNBSP A FVS1 RA.
  const Case cases[] = {
      {"NNBSP then A", "NA A NNBSP A RA", "NA A NNBSP A FVS1 RA"},
      {"NNBSP then U", "NA A NNBSP U NA", "NA A NNBSP ZWJ U NA"},
      {"NNBSP then DA with its own selector", "NA NNBSP DA FVS2 A", "NA NNBSP DA FVS2 A"},
      {"MVS before a final A stays", "NA A MVS A", "NA A MVS A"},
      {"selector after the final A is dropped", "NA A MVS A FVS2", "NA A MVS A"},
      {"MVS before a non-final A", "NA MVS A RA", "NA NNBSP A FVS1 RA"},
      {"MVS A before NNBSP", "NA MVS E NNBSP U", "NA MVS E NNBSP ZWJ U"},
      {"U U word", "U U", "ZWJ U U"},
      {"UE UE word", "UE UE", "ZWJ UE UE"},
      {"NNBSP at the end", "NA NNBSP", "NA NNBSP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(empty.convert_android(text(c.from))), hex(text(c.to)));
  }
}

// Needs a process in which nothing has been loaded yet, so it has to run ahead of
// LoadsSwapWhileConversionsRun, which loads tables too.
TEST(Gb2010, ProcessTableStartsEmptyAndIsReplacedWhole) {
  // The only test touching the process-wide table, so the order is known.
  const std::string sain = text("SA A I NA");
  EXPECT_FALSE(is_loaded());
  EXPECT_EQ(to_gb2010(sain), sain);
  EXPECT_EQ(hex(to_android(text("NNBSP A"))), hex(text("NNBSP A FVS1")));
  EXPECT_TRUE(load_from_str(kRuleTable));
  EXPECT_TRUE(is_loaded());
  EXPECT_EQ(hex(to_gb2010(sain)), hex(text("SA A YA FVS1 I NA")));
  EXPECT_EQ(hex(to_android(sain + text("NNBSP U"))), hex(text("SA A YA FVS1 I NA NNBSP ZWJ U")));
  // Text without rules returns false but still replaces the table: the word converted above now
  // comes back unchanged, and is_loaded() stays true.
  EXPECT_FALSE(load_from_str(""));
  EXPECT_TRUE(is_loaded());
  EXPECT_EQ(to_gb2010(sain), sain);
}

TEST(Gb2010, LoadsSwapWhileConversionsRun) {
  // Readers see either the whole old table or the whole new one, never a mix
  // or a freed table.
  const std::string sain = text("SA A I NA");
  const std::string with_glide = text("SA A YA FVS1 I NA");
  const std::string replaced = "X";
  // Has to come before the readers start: with a table that has no rules the word would come back
  // unchanged, which they count as bad.
  ASSERT_TRUE(load_from_str(kRuleTable));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string out = to_gb2010(sain);
        if (out != with_glide && out != replaced) ++bad;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    load_from_str(i % 2 == 0 ? "w\t" + sain + "\tX\n" : kRuleTable);
  }
  // Must be set before the joins, or the readers would loop forever.
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace ime::gb2010
