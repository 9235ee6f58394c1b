/*
 * Pins down what the EngineJson readers accept and how they refuse: the candidate list, its
 * Chinese variant, the lenient variant and the composition object. Two tables carry most of the
 * load: broken replies go through readError to compare message and offset, good replies are
 * compared with expected Candidates and then with nlohmann::json as an independent reference. The
 * remaining tests cover absent input, the error description with its shortened input, and the
 * second stage of parseComposition, which rejects a well-formed reply that does not match the
 * caller's keys. The tests share no state, so they can run in any order.
 */
#include "TolvCore/Engine/engine_json.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolv::core {
namespace {

using EngineJson::ParseError;
using Kind = ChineseComposition::Span::Kind;

// Selects the entry point for a table row. The readers return different result types, so readError
// reduces them to one optional error and a single loop can check them all.
enum class Reader { candidates, chinese, composition };

// Runs one reader; the composition is checked against its own keys, so only
// the reading can fail.
std::optional<ParseError> readError(Reader reader, std::string_view json) {
  switch (reader) {
    case Reader::candidates: {
      auto read = EngineJson::parseCandidates(json);
      return read ? std::nullopt : std::optional(read.error());
    }
    case Reader::chinese: {
      auto read = EngineJson::parseChineseCandidates(json);
      return read ? std::nullopt : std::optional(read.error());
    }
    case Reader::composition: {
      // The false argument turns exceptions off, so broken JSON yields a discarded value that is
      // not an object. The keys then fall back to an empty string, which is enough because such a
      // reply should fail on reading before its keys matter.
      const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
      // The conditions must run left to right: indexing a const nlohmann object by an absent key
      // is undefined, and a value that is no string, as in {"keys":{}}, could not be converted.
      const std::string keys =
          parsed.is_object() && parsed.contains("keys") && parsed["keys"].is_string() ? parsed["keys"] : "";
      auto read = EngineJson::parseComposition(json, keys);
      if (read) return std::nullopt;
      // parseComposition fails with either a ParseError or a ChineseQueryFailure. For the latter
      // get_if gives null, which is recorded as a test failure, and the nullopt returned then also
      // trips the caller's has_value check.
      if (const auto* error = std::get_if<ParseError>(&read.error())) return *error;
      ADD_FAILURE() << "the composition was read but did not validate";
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Each row holds one fault, and both the exact message and the exact offset are compared, so
// rewording a message or consuming input in a different order in the reader shows up here.
TEST(EngineJson, RefusesWithTheMessageAndScalarOffsetOfTheFault) {
  struct Case {
    const char* name;
    Reader reader;
    // A std::string rather than a C string, because the NUL row has a zero byte in the middle and
    // passes its length of 18 explicitly; a plain literal would end at that byte.
    std::string json;
    std::string message;
    // Counted in Unicode scalars from 0. With 你好 as the word, the value of the unknown key x sits
    // at 15; a byte count would give 19, since each of the two characters takes three bytes.
    std::size_t offset;
  };
  const Reader plain = Reader::candidates;
  const Reader chinese = Reader::chinese;
  const Reader composition = Reader::composition;
  // The second bracket is already refused at offset 1, because a candidate list may hold only
  // objects. The depth therefore costs nothing; a reader that recursed into nested arrays could
  // exhaust the stack on this input.
  const std::string deep(100000, '[');
  // Where an offset lands depends on the fault. A wrong token is reported where it starts. A
  // repeated key is reported just past its closing quote (the second "w" ends at 12, giving 13),
  // an unknown key one step later, past the colon ([{"x": gives 6). A bad value is reported after
  // the whole value (an n of -1 starts at 20, giving 22), and an absent field after the closing
  // brace ([{"s":1} gives 8).
  const Case cases[] = {
      // Array shape.
      {"content after an empty array", plain, "[] x", "数组后有多余内容", 3},
      {"content after the array", plain, R"([{"w":"a","s":1}]])", "数组后有多余内容", 17},
      {"comma before the closing bracket", plain, R"([{"w":"a","s":1},])", "期望 '{'", 17},
      {"unclosed array", plain, R"([{"w":"a","s":1})", "期望 ']'", 16},
      {"object at the top", plain, R"({"w":"a","s":1})", "期望 '['", 0},
      {"empty Chinese reply", chinese, "", "期望 '['", 0},
      {"nested arrays go no deeper", plain, deep, "期望 '{'", 1},
      {"array inside an object", plain, R"([{"w":"a","s":1,"t":["a"]}])", "期望字符串", 20},
      // Candidate objects.
      {"empty object", plain, "[{}]", "期望字符串", 2},
      {"trailing comma in an object", plain, R"([{"w":"a","s":1,}])", "期望字符串", 16},
      {"repeated key", plain, R"([{"w":"a","w":"b","s":1}])", "重复键", 13},
      {"repeated key written as an escape", plain, R"([{"w":"a","\u0077":"b","s":1}])", "重复键", 18},
      {"unknown key", plain, R"([{"x":1}])", "未知键 x", 6},
      {"offsets count scalars, not bytes", plain, R"([{"w":"你好","x":1}])", "未知键 x", 15},
      {"missing w", plain, R"([{"s":1}])", "缺 w", 8},
      {"missing s", plain, R"([{"w":"a"}])", "缺 s", 10},
      {"missing source in Chinese rows", chinese, R"([{"w":"a","s":1}])", "缺 source", 16},
      {"unknown source", plain, R"([{"w":"a","s":1,"source":"web"}])", "未知中文候选来源", 30},
      {"source is case-sensitive", chinese, R"([{"w":"a","s":1,"source":"Native"}])", "未知中文候选来源", 33},
      {"fractional consumed length", plain, R"([{"w":"a","s":1,"n":1.5}])", "非法消费长度", 23},
      {"negative consumed length", plain, R"([{"w":"a","s":1,"n":-1}])", "非法消费长度", 22},
      {"consumed length of 2^63", plain, R"([{"w":"a","s":1,"n":9223372036854775808}])", "非法消费长度", 39},
      {"null word", plain, R"([{"w":null,"s":1}])", "期望字符串", 6},
      {"Boolean score", plain, R"([{"w":"a","s":true}])", "期望数字", 14},
      {"missing colon", plain, R"([{"w" "a"}])", "期望 ':'", 6},
      // Strings.
      {"raw tab", plain, "[{\"w\":\"a\tb\",\"s\":1}]", "字符串包含未转义控制字符", 9},
      {"raw line feed", plain, "[{\"w\":\"a\nb\",\"s\":1}]", "字符串包含未转义控制字符", 9},
      {"NUL byte", plain, std::string("[{\"w\":\"a\0\",\"s\":1}]", 18), "字符串包含未转义控制字符", 9},
      {"ill-formed UTF-8", plain, "[{\"w\":\"a\xFF\",\"s\":1}]", "字符串包含非法 UTF-8", 9},
      {"cut-off UTF-8 counts once", plain, "[{\"w\":\"\xE4\xBD\",\"s\":1}]", "字符串包含非法 UTF-8", 8},
      {"UTF-8 surrogate", plain, "[{\"w\":\"\xED\xA0\x80\",\"s\":1}]", "字符串包含非法 UTF-8", 8},
      {"unclosed string", plain, R"([{"w":"abc)", "字符串未闭合", 10},
      {"backslash at the end", plain, R"([{"w":"a\)", "转义未完成", 9},
      {"unknown escape", plain, R"([{"w":"\q","s":1}])", "未知转义", 9},
      {"short unicode escape at the end", plain, R"([{"w":"\u12)", "\\u 不足 4 位", 9},
      {"non-hex unicode escape", plain, R"([{"w":"\u12G4","s":1}])", "非法 Unicode 转义", 9},
      {"unicode escape cut by the quote", plain, R"([{"w":"\u12"}])", "非法 Unicode 转义", 9},
      {"lone high surrogate", plain, R"([{"w":"\uD83D","s":1}])", "缺少低代理项", 13},
      {"high surrogate before a letter", plain, R"([{"w":"\uD83Dx","s":1}])", "缺少低代理项", 13},
      {"high surrogate before another escape", plain, R"([{"w":"\uD83D\n","s":1}])", "缺少低代理项", 13},
      {"high surrogate before a non-surrogate", plain, R"([{"w":"\uD83D\u0041","s":1}])", "非法低代理项", 19},
      {"two high surrogates", plain, R"([{"w":"\uD83D\uD83D","s":1}])", "非法低代理项", 19},
      {"lone low surrogate", plain, R"([{"w":"\uDE00","s":1}])", "非法 Unicode 标量", 13},
      // Numbers.
      {"plus sign", plain, R"([{"w":"a","s":+1}])", "期望数字", 14},
      {"minus without digits", plain, R"([{"w":"a","s":-x}])", "期望数字", 15},
      {"number as text", plain, R"([{"w":"a","s":"1"}])", "期望数字", 14},
      {"point without digits", plain, R"([{"w":"a","s":1.}])", "小数缺少数字", 16},
      {"leading point", plain, R"([{"w":"a","s":.5}])", "期望数字", 14},
      {"exponent without digits", plain, R"([{"w":"a","s":1e}])", "指数缺少数字", 16},
      {"signed exponent without digits", plain, R"([{"w":"a","s":1E+}])", "指数缺少数字", 17},
      {"leading zero", plain, R"([{"w":"a","s":01}])", "期望 '}'", 15},
      {"overflow to infinity", plain, R"([{"w":"a","s":1e999}])", "非法数字", 19},
      {"NaN", plain, R"([{"w":"a","s":NaN}])", "期望数字", 14},
      // Compositions.
      {"empty composition reply", composition, "", "期望 '{'", 0},
      {"empty composition object", composition, "{}", "期望字符串", 1},
      {"repeated composition key", composition, R"({"keys":"a","spans":[],"keys":"b"})",
       "重复 composition 键", 29},
      {"unknown composition key", composition, R"({"keys":"a","extra":1})", "未知 composition 键", 20},
      {"missing spans", composition, R"({"keys":"a"})", "composition 字段缺失或尾部多余内容", 12},
      {"missing keys", composition, R"({"spans":[]})", "composition 字段缺失或尾部多余内容", 12},
      {"content after the composition", composition, R"({"keys":"","spans":[]} x)",
       "composition 字段缺失或尾部多余内容", 23},
      {"spans not an array", composition, R"({"keys":"","spans":{}})", "期望 '['", 19},
      {"fractional span bound", composition,
       R"({"keys":"a","spans":[{"start":1.5,"end":2,"kind":"raw","text":"a"}]})", "非法 span 边界", 33},
      {"negative span bound", composition,
       R"({"keys":"a","spans":[{"start":0,"end":-1,"kind":"raw","text":"a"}]})", "非法 span 边界", 40},
      {"unknown span kind", composition, R"({"keys":"a","spans":[{"kind":"word"}]})", "未知 span kind", 35},
      {"repeated span key", composition, R"({"keys":"a","spans":[{"start":0,"start":0}]})", "重复 span 键",
       39},
      {"unknown span key", composition, R"({"keys":"a","spans":[{"w":"a"}]})", "未知 span 键", 26},
      {"span missing its text", composition, R"({"keys":"a","spans":[{"start":0,"end":1,"kind":"raw"}]})",
       "span 字段缺失", 53},
      {"comma before the closing bracket of spans", composition,
       R"({"keys":"a","spans":[{"start":0,"end":1,"kind":"raw","text":"a"},]})", "期望 '{'", 65},
      {"empty span object", composition, R"({"keys":"a","spans":[{}]})", "期望字符串", 22},
      {"nested objects go no deeper", composition, R"({"keys":{"keys":{"keys":{}}}})", "期望字符串", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ParseError> error = readError(c.reader, c.json);
    // Must be an ASSERT, since the next lines dereference the optional. It also ends the whole
    // test at the first reply that is wrongly accepted, while a wrong message or offset lets the
    // later rows run.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->offset, c.offset);
  }
}

// Compares complete Candidate lists, so a field that leaks from one row into the next, or a
// default that changes, fails as surely as a wrong word.
TEST(EngineJson, ReadsCandidatesWithEveryFieldAndEscape) {
  struct Case {
    const char* name;
    Reader reader;
    std::string json;
    std::vector<Candidate> expected;
  };
  // Builds an expected row. The defaults state what the reader must deliver for keys the reply
  // leaves out: -1 for "n", and no value for "p", "t" and "source".
  const auto engine = [](std::string word, double score, std::int64_t consumed = -1,
                         std::optional<std::string> pinyin = std::nullopt,
                         std::optional<std::vector<std::string>> tokens = std::nullopt,
                         std::optional<ChineseRowSource> source = std::nullopt) {
    return Candidate(std::move(word), score, consumed, std::move(pinyin), std::move(tokens),
                     CandidateOrigin::engine(), std::nullopt, source);
  };
  // Edge values worth keeping: 9223372036854774784 is 2^63 - 1024, the largest double below 2^63,
  // and is accepted while 2^63 itself is refused. 1E-999 underflows to 0 and is accepted, while
  // 1e999 is refused as infinite. Tokens are split at U+001F with empty pieces kept, so "" gives
  // one empty token and "a" plus a trailing separator gives "a" and "". In the raw literals the
  // JSON escapes reach the reader undecoded, whereas the compiler decodes those in the expected
  // words.
  const Case cases[] = {
      {"empty array", Reader::candidates, "[]", {}},
      {"empty array with white space", Reader::candidates, " \r\n[ \t\n ]\n ", {}},
      {"empty Chinese array", Reader::chinese, "[]", {}},
      {"word and score only", Reader::candidates, R"([{"w":"a","s":1}])", {engine("a", 1)}},
      {"every key, any order",
       Reader::chinese,
       R"([{"source":"overlay","t":"ni\u001fhao","p":"ni'hao","n":5,"s":-1.5,"w":"你好"}])",
       {engine("你好", -1.5, 5, "ni'hao", std::vector<std::string>{"ni", "hao"}, ChineseRowSource::overlay)}},
      {"white space everywhere",
       Reader::chinese,
       " [ { \"w\" : \"a\" , \"s\" : 1 , \"source\" : \"raw\" } "
       ",\n{\"w\":\"b\",\"s\":2,\"source\":\"native\"} ] ",
       {engine("a", 1, -1, std::nullopt, std::nullopt, ChineseRowSource::raw),
        engine("b", 2, -1, std::nullopt, std::nullopt, ChineseRowSource::native)}},
      {"source optional outside Chinese rows",
       Reader::candidates,
       R"([{"w":"a","s":1,"source":"raw"}])",
       {engine("a", 1, -1, std::nullopt, std::nullopt, ChineseRowSource::raw)}},
      {"integral consumed lengths",
       Reader::candidates,
       R"([{"w":"a","s":1,"n":3.0},{"w":"b","s":1,"n":-0},{"w":"c","s":1,"n":1e2},{"w":"d","s":1,"n":9223372036854774784}])",
       {engine("a", 1, 3), engine("b", 1, 0), engine("c", 1, 100), engine("d", 1, 9223372036854774784)}},
      {"tokens keep empty pieces",
       Reader::candidates,
       R"([{"w":"a","s":1,"t":""},{"w":"b","s":1,"t":"a\u001Fb"},{"w":"c","s":1,"t":"a\u001f"}])",
       {engine("a", 1, -1, std::nullopt, std::vector<std::string>{""}),
        engine("b", 1, -1, std::nullopt, std::vector<std::string>{"a", "b"}),
        engine("c", 1, -1, std::nullopt, std::vector<std::string>{"a", ""})}},
      {"escapes",
       Reader::candidates,
       R"([{"w":"\"\\\/\b\f\n\r\t\u00e9\u4F60\uD83D\uDE00","s":0}])",
       {engine("\"\\/\b\f\n\r\t\u00e9\u4F60\U0001F600", 0)}},
      {"escaped NUL", Reader::candidates, R"([{"w":"a\u0000b","s":0}])", {engine(std::string("a\0b", 3), 0)}},
      {"raw non-ASCII text", Reader::candidates, R"([{"w":"ᠮᠣᠩᠭᠣᠯ 😀","s":0}])", {engine("ᠮᠣᠩᠭᠣᠯ 😀", 0)}},
      {"number forms",
       Reader::candidates,
       R"([{"w":"a","s":-0.5e1},{"w":"b","s":1E-999},{"w":"c","s":1.7976931348623157e308},{"w":"d","s":0.1}])",
       {engine("a", -5), engine("b", 0), engine("c", 1.7976931348623157e308), engine("d", 0.1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = c.reader == Reader::chinese ? EngineJson::parseChineseCandidates(c.json)
                                            : EngineJson::parseCandidates(c.json);
    // The streamed text is evaluated only on failure, so error() is not called on a result that
    // holds a value.
    ASSERT_TRUE(read.ok()) << read.error().description();
    EXPECT_EQ(*read, c.expected);
    // These fields are checked by name, so the test does not depend on which of them Candidate's
    // equality compares.
    for (const Candidate& candidate : *read) {
      EXPECT_EQ(candidate.origin, CandidateOrigin::engine());
      EXPECT_FALSE(candidate.display);
      EXPECT_FALSE(candidate.nativeChoiceRow);
    }
    // What the reader accepts, any JSON reader accepts, with the same values.
    ASSERT_TRUE(nlohmann::json::accept(c.json));
    // This parse throws on invalid input, so the accept check has to come first to give a plain
    // test failure instead.
    const nlohmann::json reference = nlohmann::json::parse(c.json);
    // Guards the indexing below, which walks both lists by the same index.
    ASSERT_EQ(reference.size(), read->size());
    for (std::size_t index = 0; index < reference.size(); ++index) {
      EXPECT_EQ(reference[index]["w"].get<std::string>(), (*read)[index].word);
      // Exact comparison is intended: both readers must arrive at the same double, even for 0.1 or
      // 1.7976931348623157e308.
      EXPECT_EQ(reference[index]["s"].get<double>(), (*read)[index].score);
    }
  }
}

// An absent or empty reply is a success with no rows for the plain reader. The Chinese reader
// differs: the refusal table expects an error at offset 0 for the same empty text.
TEST(EngineJson, AbsentOrEmptyRepliesAreEmptyListsAndTheLenientReaderHidesFaults) {
  EXPECT_TRUE(EngineJson::parseCandidates(std::nullopt)->empty());
  EXPECT_TRUE(EngineJson::parseCandidates("")->empty());
  EXPECT_TRUE(EngineJson::parseCandidatesLenient(std::nullopt).empty());
  EXPECT_TRUE(EngineJson::parseCandidatesLenient("").empty());
  EXPECT_TRUE(EngineJson::parseCandidatesLenient("[{").empty());
  // The first row is complete and the second lacks "s". The lenient reader drops both, so callers
  // never see a list cut short by an error.
  EXPECT_TRUE(EngineJson::parseCandidatesLenient(R"([{"w":"a","s":1},{"w":"b"}])").empty())
      << "no partial list";
  EXPECT_EQ(EngineJson::parseCandidatesLenient(R"([{"w":"a","s":1}])").size(), 1u);
}

TEST(EngineJson, ErrorDescriptionCarriesTheOffsetAndOnlyTheFirst200Scalars) {
  // The fault (a number where the word belongs) is scalar 7 of 500.
  std::string reply = R"([{"w": 1)";
  // The opening text is 8 scalars long, and 492 more make 500, well past the limit of 200.
  std::string tail;
  for (int index = 0; index < 492; ++index) tail += "好";
  reply += tail;
  const auto read = EngineJson::parseCandidates(reply);
  ASSERT_FALSE(read.ok());
  // 8 + 192 = 200 scalars, which is 584 bytes. A cut at 200 bytes would keep only 64 of the
  // three-byte characters and fail the comparison.
  std::string first200 = R"([{"w": 1)";
  for (int index = 0; index < 192; ++index) first200 += "好";
  EXPECT_EQ(read.error(), (ParseError{"期望字符串", 7, first200}));
  EXPECT_EQ(read.error().description(), "引擎 JSON 解析失败@7: 期望字符串; 输入=" + first200);

  // The stray byte stands where an object should begin, so reading fails, and the snippet must
  // still come out as valid UTF-8.
  const auto invalid = EngineJson::parseCandidates("[\xFF");
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().snippet, "[\uFFFD") << "ill-formed bytes show as replacement characters";
}

TEST(EngineJson, CompositionsAreValidatedAgainstTheGivenKeys) {
  // Spans are half-open ranges into the keys: in xi'an, 0-2 is xi, 2-3 the apostrophe and 3-5 an.
  // The second span lists its members in another order to show that order does not matter.
  const std::string json =
      R"({"keys":"xi'an","spans":[{"start":0,"end":2,"kind":"syllable","text":"xi"},)"
      R"({"text":"'","kind":"separator","end":3,"start":2},{"start":3,"end":5,"kind":"syllable","text":"an"}]})";
  const auto read = EngineJson::parseComposition(json, "xi'an");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read,
            (ChineseComposition{
                "xi'an",
                {{0, 2, Kind::syllable, "xi"}, {2, 3, Kind::separator, "'"}, {3, 5, Kind::syllable, "an"}}}));
  EXPECT_EQ(read->displayText(), "xi'an");
  ASSERT_TRUE(nlohmann::json::accept(json));

  const auto otherKeys = EngineJson::parseComposition(json, "xian");
  ASSERT_FALSE(otherKeys.ok());
  // std::get throws if the error holds a ParseError, so this also proves that the reply was read
  // and only the comparison with the keys failed.
  EXPECT_EQ(std::get<ChineseQueryFailure>(otherKeys.error()), ChineseQueryFailure::invalidNativeResult);

  // No keys and no spans form a valid composition, not a failure.
  const auto empty = EngineJson::parseComposition(R"( {"spans":[ ],"keys":""} )", "");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->spans.empty());
}

}  // namespace
}  // namespace tolv::core
