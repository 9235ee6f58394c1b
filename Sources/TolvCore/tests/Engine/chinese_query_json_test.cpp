/*
 * Feeds JSON texts to the syllable and the prediction metadata parsers and compares either the
 * decoded values or the exact error message. The good inputs show that key order, unknown keys and
 * the spelling of whole numbers do not matter. The faulty ones show that a message leads from the
 * kind of text to the item, counted from zero, and on to the key at fault, through nested
 * intervals where needed.
 */
#include "TolvCore/Engine/chinese_query_json.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using ChineseQueryJson::DecodeError;

// A bound is a mantissa times a power of two, so this one is 1.5 × 2^-3 = 0.1875. The interval
// below is spliced from it and runs from 0 to 0.1875.
const std::string kBound = R"({"mantissa":1.5,"exponent2":-3})";
const std::string kInterval = R"({"lo":{"mantissa":0,"exponent2":0},"hi":)" + kBound + "}";

TEST(ChineseQueryJson, SyllablesReadTheirFourKeysAndLeaveOthers) {
  // The first item carries an unknown "rank" that must be skipped. The second has its keys in
  // another order and writes its bounds as 3.0 and 0e0, which count as the integers 3 and 0.
  const auto read = ChineseQueryJson::parseSyllables(
      R"([{"w":"zhong","s":-0.25,"start":0,"end":5,"rank":1},{"end":3.0,"start":0e0,"s":2,"w":"zho"}])");
  ASSERT_TRUE(read.ok()) << read.error().description();
  EXPECT_EQ(*read, (std::vector<ChineseSyllable>{{"zhong", -0.25, 0, 5}, {"zho", 2, 0, 3}}));
  EXPECT_TRUE(ChineseQueryJson::parseSyllables("[]")->empty());
}

TEST(ChineseQueryJson, MetadataReadsItsIntervals) {
  const auto read = ChineseQueryJson::parsePredictionMetadata(
      R"([{"w":"们","probability":)" + kInterval + R"(,"utility":)" + kInterval + R"(,"marginal_gain":)" +
      kInterval + R"(,"extra":[1,{"x":null}]}])");
  ASSERT_TRUE(read.ok()) << read.error().description();
  const ChinesePredictionInterval interval{{0, 0}, {1.5, -3}};
  EXPECT_EQ(*read, (std::vector<ChinesePredictionMetadata>{{"们", interval, interval, interval}}));
}

TEST(ChineseQueryJson, FaultsNameTheTextTheItemAndTheKey) {
  struct Case {
    const char* name;
    std::string json;
    bool metadata;
    std::string message;
  };
  // The object is left open on purpose: a case closes it at once to lack the gain, or first adds a
  // faulty one.
  const std::string metadataHead = R"([{"w":"们","probability":)" + kInterval + R"(,"utility":)" + kInterval;
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. The bad second
  // item is reported as item 1.
  const Case cases[] = {
      {"not JSON", "[{", false, "音节 JSON 不是合法 JSON"},
      {"not UTF-8", "[{\"w\":\"\xFF\"}]", false, "音节 JSON 不是合法 JSON"},
      {"an object at the top", R"({"w":"a"})", false, "音节 JSON 不是数组"},
      {"an item that is no object", R"([{"w":"a","s":1,"start":0,"end":1},2])", false, "音节 JSON 第 1 项不是对象"},
      {"a missing key", R"([{"w":"a","s":1,"end":1}])", false, "音节 JSON 第 0 项: start 缺失"},
      {"a text that is a number", R"([{"w":1,"s":1,"start":0,"end":1}])", false, "音节 JSON 第 0 项: w 不是字符串"},
      {"a score that is text", R"([{"w":"a","s":"1","start":0,"end":1}])", false, "音节 JSON 第 0 项: s 不是数字"},
      {"a fractional bound", R"([{"w":"a","s":1,"start":0.5,"end":1}])", false,
       "音节 JSON 第 0 项: start 不是 64 位整数"},
      {"a bound past 64 bits", R"([{"w":"a","s":1,"start":0,"end":9223372036854775808}])", false,
       "音节 JSON 第 0 项: end 不是 64 位整数"},
      {"a Boolean bound", R"([{"w":"a","s":1,"start":false,"end":1}])", false,
       "音节 JSON 第 0 项: start 不是 64 位整数"},
      {"metadata without its gain", metadataHead + "}]", true, "预测元数据 JSON 第 0 项: marginal_gain 缺失"},
      {"an interval that is a number", metadataHead + R"(,"marginal_gain":1}])", true,
       "预测元数据 JSON 第 0 项: marginal_gain 不是对象"},
      {"an interval without hi", metadataHead + R"(,"marginal_gain":{"lo":)" + kBound + "}}]", true,
       "预测元数据 JSON 第 0 项 marginal_gain: hi 缺失"},
      {"a bound without its exponent", metadataHead + R"(,"marginal_gain":{"lo":{"mantissa":1},"hi":)" + kBound +
       "}}]", true, "预测元数据 JSON 第 0 项 marginal_gain lo: exponent2 缺失"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two parsers return different result types, so each branch reduces its own to an optional
    // error. An empty optional means that the text was wrongly accepted.
    const std::optional<DecodeError> error =
        c.metadata ? [&] {
          auto read = ChineseQueryJson::parsePredictionMetadata(c.json);
          return read ? std::nullopt : std::optional(read.error());
        }()
                   : [&] {
                       auto read = ChineseQueryJson::parseSyllables(c.json);
                       return read ? std::nullopt : std::optional(read.error());
                     }();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description(), c.message);
  }
}

}  // namespace
}  // namespace tolv::core
