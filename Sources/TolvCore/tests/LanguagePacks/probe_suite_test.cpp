/*
 * Checks reading a probe suite from text or a file and choosing the probes for an edition. Text
 * goes through parse() or load(), which yield either a list of probes or an error with a Chinese
 * description; probesForEdition() then validates the list against a set of languages and filters
 * it. The refusal tests start from the stored suite, spoil one thing in a copy and compare the
 * whole message, so rewording a description breaks them.
 */
#include "TolvCore/LanguagePacks/probe_suite.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/LanguagePacks/probe_suite_validation.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core::ProbeGate {
namespace {

namespace fs = std::filesystem;

// A std::set iterates in sorted order whatever order the codes are written in here. The messages
// expected below list languages in that same order.
const std::set<std::string> kFullEdition{"bo", "kk_arab", "mn_cyrl", "mvf", "ug", "zh"};

// The suite stored with the sources.
std::vector<Probe> shippedSuite() {
  // TOLV_TEST_PROBE_SUITE is a path set by the build.
  auto probes = load(TOLV_TEST_PROBE_SUITE);
  EXPECT_TRUE(probes) << probes.error().description();
  // A failed load is recorded as a test failure and gives an empty list, so a caller that indexes
  // the suite has to check for that first.
  return probes ? *probes : std::vector<Probe>{};
}

// Turns the outcome into one string, so that a test can compare success and failure alike:
// "valid", or the description of the error. Any error kind other than invalidSuite fails the test
// as well.
std::string invalidMessage(const std::vector<Probe>& probes, const std::set<std::string>& languages) {
  const auto checked = probesForEdition(probes, languages);
  if (checked) return "valid";
  // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return void.
  EXPECT_EQ(checked.error().kind, LoadError::Case::invalidSuite);
  return checked.error().description();
}

TEST(ProbeSuite, ReadsProbesInFileOrderAndSkipsBlankLines) {
  // The first probe is padded with a tab and a space, the blank lines include one holding just the
  // ideographic space U+3000, and the last probe has its keys in another order and no line feed
  // after it.
  const std::string text =
      "\t{\"lang\":\"zh\",\"op\":\"zh_convert\",\"arg\":\"nihao\",\"top\":[\"你好\",\"拟好\"]} \n"
      "\n   \n\u3000\n"
      "{\"top\":[],\"arg\":\"мон\",\"op\":\"complete\",\"lang\":\"mn_cyrl\"}";
  const auto probes = parse(text);
  ASSERT_TRUE(probes) << probes.error().description();
  EXPECT_EQ(*probes, (std::vector<Probe>{{"zh", "zh_convert", "nihao", {"你好", "拟好"}},
                                         {"mn_cyrl", "complete", "мон", {}}}));
  // Text without a single probe is a valid, empty list and no error.
  const auto none = parse(" \n\n");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(ProbeSuite, ALineThatIsNotOneProbeFailsTheWholeFile) {
  const std::string good = R"({"lang":"bo","op":"complete","arg":"ka","top":["x"]})";
  // In turn: a key too many, a key missing, a wrong type for arg, for an element of top and for
  // top itself, an array in place of the object, and text after the object.
  for (const std::string line : {
           R"({"lang":"bo","op":"complete","arg":"ka","top":["x"],"extra":1})",
           R"({"lang":"bo","op":"complete","top":["x"]})",
           R"({"lang":"bo","op":"complete","arg":5,"top":["x"]})",
           R"({"lang":"bo","op":"complete","arg":"ka","top":["x",1]})",
           R"({"lang":"bo","op":"complete","arg":"ka","top":"x"})",
           R"(["bo","complete","ka",["x"]])",
           R"({"lang":"bo","op":"complete","arg":"ka","top":["x"]} trailing)",
       }) {
    SCOPED_TRACE(line);
    // The bad line stands between two good ones and is indented, so the test also shows that good
    // lines do not rescue the file and that the message quotes the line without its padding.
    const auto probes = parse(good + "\n  " + line + "  \n" + good);
    ASSERT_FALSE(probes);
    EXPECT_EQ(probes.error().description(), "探针行解析失败: " + line);
  }
}

TEST(ProbeSuite, AFileThatCannotBeReadAsTextIsUnreadable) {
  const fs::path folder = core::testing::scratchFolder("probesuite");
  fs::create_directories(folder);
  core::testing::writeFile(folder / "latin1.jsonl",
                           "{\"lang\":\"bo\",\"op\":\"complete\",\"arg\":\"\xe9\",\"top\":[]}");
  // A missing file, a file whose lone byte E9 is not valid UTF-8, and a folder give the same
  // message, which names the path.
  for (const fs::path& file : {folder / "absent.jsonl", folder / "latin1.jsonl", folder}) {
    const auto probes = load(file);
    ASSERT_FALSE(probes);
    EXPECT_EQ(probes.error().description(), "金样读不出来: " + file.string());
  }
  fs::remove_all(folder);
}

TEST(ProbeSuite, TheShippedSuiteHoldsTheBaselineQueriesForBothEditions) {
  const auto suite = shippedSuite();
  const auto full = probesForEdition(suite, kFullEdition);
  ASSERT_TRUE(full) << full.error().description();
  // The full edition takes every probe, in the order of the file.
  EXPECT_EQ(*full, suite);
  const auto mongolian = probesForEdition(suite, mongolianEditionLanguages);
  ASSERT_TRUE(mongolian) << mongolian.error().description();
  std::vector<Probe> expected;
  std::ranges::copy_if(suite, std::back_inserter(expected),
                       [](const Probe& p) { return mongolianEditionLanguages.contains(p.lang); });
  EXPECT_EQ(*mongolian, expected);

  // A Mongolian edition's suite: enough for that edition only.
  EXPECT_EQ(invalidMessage(expected, mongolianEditionLanguages), "valid");
  // The list in the message names the languages the suite has, not the ones it lacks.
  EXPECT_EQ(invalidMessage(expected, kFullEdition),
            "金样校验失败：语种集合不完整：[\"mn_cyrl\", \"mvf\", \"zh\"]");
  // Holding more than the edition asks for does not help here: the suite has both mvf and zh, yet
  // this pair is refused.
  EXPECT_EQ(invalidMessage(suite, {"mvf", "zh"}),
            "金样校验失败：语种集合不完整：[\"bo\", \"kk_arab\", \"mn_cyrl\", \"mvf\", \"ug\", \"zh\"]");
}

TEST(ProbeSuite, ASuiteThatAsksOtherQueriesIsRefused) {
  const auto suite = shippedSuite();
  // Must come before the lookups below, which index into the suite.
  ASSERT_FALSE(suite.empty());
  // Index of the first probe of a language that is, or is not, a conversion. The suite must hold
  // such a probe, since the result is used as an index unchecked.
  const auto first = [&](const std::string& lang, bool conversion) {
    return std::ranges::find_if(
               suite,
               [&](const Probe& p) { return p.lang == lang && (p.op == "zh_convert") == conversion; }) -
           suite.begin();
  };
  const std::size_t mvfQuery = first("mvf", false);
  const std::size_t zhConversion = first("zh", true);
  const Probe& asked = suite[mvfQuery];
  const std::string askedText = asked.lang + " " + asked.op + "(" + asked.arg + ")";
  struct Case {
    const char* name;
    std::function<void(std::vector<Probe>&)> change;
    std::string message;
  };
  // Where a change breaks several rules, the message shows which check reports first: an emptied
  // argument also alters the mvf baseline, but is reported as a malformed query.
  const Case cases[] = {
      {"empty argument", [&](auto& s) { s[mvfQuery].arg.clear(); }, "查询格式有误：mvf " + asked.op + "()"},
      {"argument with NUL", [&](auto& s) { s[mvfQuery].arg += '\0'; },
       "查询格式有误：mvf " + asked.op + "(" + asked.arg + '\0' + ")"},
      {"six expected results", [&](auto& s) { s[mvfQuery].top.assign(6, "x"); },
       "查询格式有误：" + askedText},
      {"unknown operation", [&](auto& s) { s[mvfQuery].op = "lookup"; },
       "查询格式有误：mvf lookup(" + asked.arg + ")"},
      {"conversion under mvf",
       [&](auto& s) {
         s.push_back({"mvf", "zh_convert", "nihao", {}});
       },
       "整句查询的语种有误或键串重复：mvf nihao"},
      {"conversion twice", [&](auto& s) { s.push_back(s[zhConversion]); },
       "整句查询的语种有误或键串重复：zh " + suite[zhConversion].arg},
      {"query twice", [&](auto& s) { s.push_back(s[mvfQuery]); }, "重复查询：" + askedText},
      {"query added",
       [&](auto& s) {
         // One query more, one fewer and one altered give the same message. The altered one leaves
         // the number at 37, so the queries themselves are compared and not just counted.
         s.push_back({"mvf", "complete", "ᠠᠠᠠᠠᠠᠠᠠᠠᠠ", {}});
       },
       "mvf 基线应包含指定的 37 项查询"},
      {"query removed", [&](auto& s) { s.erase(s.begin() + static_cast<std::ptrdiff_t>(mvfQuery)); },
       "mvf 基线应包含指定的 37 项查询"},
      {"argument changed", [&](auto& s) { s[mvfQuery].arg += "ᠠ"; }, "mvf 基线应包含指定的 37 项查询"},
      {"required conversion missing",
       [&](auto& s) {
         std::erase_if(s, [](const Probe& p) { return p.op == "zh_convert" && p.arg == "hgo"; });
       },
       "缺少中文整句查询：[\"hgo\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that changes do not add up and the indexes found above stay
    // right.
    auto changed = suite;
    c.change(changed);
    EXPECT_EQ(invalidMessage(changed, kFullEdition), "金样校验失败：" + c.message);
  }

  // What is expected is not part of the baseline, and neither are further
  // conversions or a key string both converted and completed.
  auto answers = suite;
  answers[mvfQuery].top = {"another"};
  // The argument is one that zh already asks with another operation. Since the operation differs,
  // this is not a repeated query.
  answers.push_back({"zh", "zh_convert", suite[first("zh", false)].arg, {}});
  EXPECT_EQ(invalidMessage(answers, kFullEdition), "valid");
}

}  // namespace
}  // namespace tolv::core::ProbeGate
