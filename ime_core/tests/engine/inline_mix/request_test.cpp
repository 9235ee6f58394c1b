/*
 * Feeds JSON text to read_request() and checks the request or the error message that comes back. A
 * request may be an object with named members or an array of five values in fixed order, and the
 * accepting tests cover both forms. The last test runs a table of refused texts and looks for a
 * fragment of the message in each.
 */
#include "engine/inline_mix/request.h"

#include <gtest/gtest.h>

#include <string>

namespace ime::inline_mix {
namespace {

TEST(InlineMixRequest, ReadsTheObjectInAnyMemberOrder) {
  const auto request =
      read_request(R"({"words": ["你好", "拟好", "\u4f60"], "emoji_suggest": false, "layout": 1,)"
                   "\n"
                   R"( "zh_mixed_english": true, "keys": "nihao"})");
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ(request->keys, "nihao");
  EXPECT_EQ(request->layout, 1u);
  EXPECT_EQ(request->words, (std::vector<std::string>{"你好", "拟好", "你"}));
  EXPECT_TRUE(request->zh_mixed_english);
  EXPECT_FALSE(request->emoji_suggest);
}

TEST(InlineMixRequest, ReadsTheFiveValuesAsAnArray) {
  // Without names the position alone gives the meaning: keys, layout, words, zh_mixed_english,
  // emoji_suggest. The layout here is the largest value that fits in 32 unsigned bits.
  const auto request = read_request(R"(["hang", 4294967295, [], false, true])");
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ(request->keys, "hang");
  EXPECT_EQ(request->layout, 4294967295u);
  EXPECT_TRUE(request->words.empty());
  EXPECT_FALSE(request->zh_mixed_english);
  EXPECT_TRUE(request->emoji_suggest);
}

TEST(InlineMixRequest, AcceptsAnyLayoutThatFitsAndKeepsStringsExact) {
  const auto request = read_request(R"({"keys":"A\u0000'b","layout":7,"words":["\"q\"","\n"],)"
                                    R"("zh_mixed_english":false,"emoji_suggest":false})");
  ASSERT_TRUE(request) << request.error().message;
  // The length is needed because the string has a NUL inside; built from the pointer alone it
  // would stop there and hold just "A".
  EXPECT_EQ(request->keys, std::string("A\0'b", 4));
  EXPECT_EQ(request->layout, 7u);
  EXPECT_EQ(request->words, (std::vector<std::string>{"\"q\"", "\n"}));
}

// Every refusal names the fault and where the reader found it.
TEST(InlineMixRequest, RefusesBadRequestsWithTheFaultAndItsPlace) {
  // Closes an object after its keys and layout, so that a case can spoil just those two. It starts
  // with the 11 characters of the words member and its comma, which substr(11) cuts off where a
  // case supplies its own words.
  const std::string good_tail = R"("words":[],"zh_mixed_english":true,"emoji_suggest":true})";
  // The message is a fragment that may stand anywhere in the error text, so a case can pin down
  // the fault, the place, or both.
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // The column is that of the last character read. A repeated "keys" occupies columns 13 to 18 and
  // is reported at 18; a missing member shows only at the closing brace, column 68 in that case.
  // The layout must be written as a plain integer, so 1e0 is refused although its value is 1. The
  // deeply nested text is refused for the array standing where keys belongs, not for its depth.
  const Case cases[] = {
      {"empty text", "", "unexpected end of input"},
      {"not JSON", "{keys}", "line 1, column 2"},
      {"trailing text", R"(["a",0,[],true,true] x)", "expected end of input"},
      {"number at the top", "5", "expected an object or an array of 5 values, found the integer 5"},
      {"string at the top", R"("keys")", "found a string at line 1, column 6"},
      {"missing words", R"({"keys":"a","layout":0,"zh_mixed_english":true,"emoji_suggest":true})",
       "missing member \"words\" at line 1, column 68"},
      {"repeated keys", R"({"keys":"a","keys":"b","layout":0,)" + good_tail,
       "repeated member \"keys\" at line 1, column 18"},
      {"unknown member", "{\n  \"keys\":\"a\",\n  \"extra\":1,\"layout\":0," + good_tail,
       "unknown member \"extra\" at line 3, column 9"},
      {"member names are case-sensitive", R"({"Keys":"a","layout":0,)" + good_tail,
       "unknown member \"Keys\""},
      {"negative layout", R"({"keys":"a","layout":-1,)" + good_tail,
       "member \"layout\" must be an integer from 0 to 4294967295, found the integer -1"},
      {"fractional layout", R"({"keys":"a","layout":1.5,)" + good_tail, "found the number 1.5"},
      {"layout written with an exponent", R"({"keys":"a","layout":1e0,)" + good_tail, "found the number 1e0"},
      {"layout beyond 32 bits", R"({"keys":"a","layout":4294967296,)" + good_tail,
       "found the integer 4294967296"},
      {"layout as a string", R"({"keys":"a","layout":"0",)" + good_tail, "\"layout\" must be an integer"},
      {"keys as a number", R"({"keys":1,"layout":0,)" + good_tail, "member \"keys\" must be a string"},
      {"flag as a number", R"({"keys":"a","layout":0,"words":[],"zh_mixed_english":1,"emoji_suggest":true})",
       "member \"zh_mixed_english\" must be a boolean, found the integer 1"},
      {"flag as null", R"({"keys":"a","layout":0,"words":[],"zh_mixed_english":true,"emoji_suggest":null})",
       "member \"emoji_suggest\" must be a boolean, found null"},
      {"words as a string", R"({"keys":"a","layout":0,"words":"你",)" + good_tail.substr(11),
       "member \"words\" must be an array of strings, found a string"},
      {"a word that is a number", R"(["a",0,["你",2],true,true])", "member \"words\" holds the integer 2"},
      {"a word that is an array", R"(["a",0,[[]],true,true])", "member \"words\" holds an array"},
      {"an object inside", R"({"keys":{"a":1},"layout":0,)" + good_tail, "found an object"},
      {"four values", R"(["a",0,[],true])", "expected an array of 5 values, found 4"},
      {"six values", R"(["a",0,[],true,true,1])", "found more"},
      {"values out of order", R"([0,"a",[],true,true])", "member \"keys\" must be a string"},
      {"invalid UTF-8 in a word", "[\"a\",0,[\"\xff\"],true,true]", "ill-formed UTF-8"},
      {"nesting beyond any member", std::string(100000, '[') + std::string(100000, ']'),
       "member \"keys\" must be a string, found an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto request = read_request(c.text);
    // An accepted text has no error to read, so the test stops here instead of going on to the
    // message.
    ASSERT_FALSE(request);
    EXPECT_NE(request.error().message.find(c.message), std::string::npos) << request.error().message;
    // Exceptions of the JSON library start their text with this tag; the message has to be the
    // reader's own wording.
    EXPECT_EQ(request.error().message.find("[json.exception"), std::string::npos) << request.error().message;
  }
}

}  // namespace
}  // namespace ime::inline_mix
