/*
 * Sends JSON requests to ime_zh_inline_mix and checks both ways it answers: a plan the caller
 * frees, or NULL with a message in the error slot.
 */
#include <gtest/gtest.h>

#include <string>

#include "ime_core.h"

namespace {

TEST(InlineMixCApi, PlansARequestAndLeavesTheLastErrorAlone) {
  // Fails on purpose to fill the error slot; the last check then shows that the successful call
  // left this message standing.
  ime_zh_inline_mix(nullptr);
  char* plan = ime_zh_inline_mix(
      R"({"keys":"IPHONE","layout":0,"words":["我","iPhone"],"zh_mixed_english":true,"emoji_suggest":false})");
  ASSERT_NE(plan, nullptr);
  EXPECT_STREQ(plan, R"({"rows":[{"text":"iPhone","kind":"english","index":0}],"remove":[1]})");
  ime_free_string(plan);
  EXPECT_STREQ(ime_last_error(), "inline mix request is NULL");
}

TEST(InlineMixCApi, RefusesBadRequestsWithTheirMessage) {
  struct Case {
    const char* name;
    const char* request;
    std::string message;
  };
  const Case cases[] = {
      {"null", nullptr, "inline mix request is NULL"},
      {"not UTF-8", "[\"\xC3\",0,[],true,true]", "inline mix request is not UTF-8"},
      {"missing member", R"({"keys":"a"})", "inline mix request: missing member \"layout\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ime_zh_inline_mix(c.request), nullptr);
    ASSERT_NE(ime_last_error(), nullptr);
    // Only the start is compared, so a message may go on with further detail.
    EXPECT_TRUE(std::string(ime_last_error()).starts_with(c.message)) << ime_last_error();
  }
}

}  // namespace
