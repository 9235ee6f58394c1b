/*
 * Checks how AiError turns a failed reply into a message, a status, an optional service code and a
 * follow-up action. In fromResponse() a non-blank "detail" string in a JSON object becomes the
 * message; otherwise the status picks a localised text. The action hangs on the status instead:
 * 401 asks for a new login, the other statuses tried here offer a retry. Failures without a reply
 * come from named factories.
 */
#include "TolvCore/Service/ai_error.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"

namespace tolv::core {
namespace {

TEST(AiError, FromResponsePrefersTheServiceDetailThenTheStatusTable) {
  struct Case {
    const char* name;
    int status;
    std::optional<std::string_view> body;
    std::string expectedKeyOrText;  // "key:" prefix means a localisation key
    AiErrorAction action;
  };
  // A blank detail counts as absent, but a usable one is kept untrimmed, spaces included. In
  // "detail_beats_401" the detail replaces the message while 401 still decides the action.
  const Case cases[] = {
      {"blank_detail_500", 500, R"({"detail":"   "})", "key:ai.err.server", AiErrorAction::retryOnly},
      {"detail_beats_401", 401, R"({"detail":" 账号已停用 "})", " 账号已停用 ", AiErrorAction::reLogin},
      {"plain_401", 401, std::nullopt, "key:ai.err.401", AiErrorAction::reLogin},
      {"plain_429", 429, "", "key:ai.err.429", AiErrorAction::retryOnly},
      {"array_body", 500, R"(["detail"])", "key:ai.err.server", AiErrorAction::retryOnly},
      {"not_json", 502, "<html>", "key:ai.err.server", AiErrorAction::retryOnly},
      {"detail_not_string", 429, R"({"detail":42})", "key:ai.err.429", AiErrorAction::retryOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AiError error = AiError::fromResponse(c.status, c.body);
    // substr(4) cuts off "key:", so "key:ai.err.401" is looked up as "ai.err.401".
    const std::string expected =
        c.expectedKeyOrText.starts_with("key:") ? L10n::t(c.expectedKeyOrText.substr(4)) : c.expectedKeyOrText;
    EXPECT_EQ(error.message, expected);
    EXPECT_EQ(error.statusCode, c.status);
    EXPECT_EQ(error.tolvCode, std::nullopt);
    EXPECT_EQ(error.action(), c.action);
  }
}

// The header value is trimmed at both ends, and a value of spaces alone gives no code.
TEST(AiError, ServiceCodeComesFromTheFirstCaseInsensitiveHeader) {
  EXPECT_EQ(AiError::fromResponse(500, std::nullopt, {{"x-tolv-code", "  quota_exceeded \n"}}).tolvCode,
            "quota_exceeded");
  EXPECT_EQ(AiError::fromResponse(500, std::nullopt, {{"X-TOLV-CODE", "   "}}).tolvCode, std::nullopt);
  EXPECT_EQ(AiError::fromResponse(500, std::nullopt, {{"X-Tolv-Code", " "}, {"x-tolv-code", "second"}}).tolvCode,
            std::nullopt)
      << "only the first matching header is looked at";
  EXPECT_EQ(AiError::fromResponse(500, std::nullopt, {{"Content-Type", "a"}}).tolvCode, std::nullopt);
}

// The expected texts are Chinese, so the test holds only while L10n yields Chinese.
TEST(AiError, StaticErrorsAreLocalisedDeviceErrors) {
  EXPECT_EQ(AiError::parse().message, "结果无法读取,请重试");
  EXPECT_EQ(AiError::cancelled().message, "已取消");
  EXPECT_EQ(AiError::network().message, "网络连接失败,请检查网络后重试");
  EXPECT_EQ(AiError::noContent().message, "没有可处理的内容");
  EXPECT_EQ(AiError::emptyResult().message, "没有结果,请重试");
  EXPECT_EQ(AiError::parse().statusCode, 0);
  EXPECT_EQ(AiError::fromResponse(401, std::nullopt).message, "登录已过期,请重新登录");
}

// An optional that holds an empty string differs from an empty optional, so the two errors must
// not compare equal.
TEST(AiError, EqualityTellsAnEmptyCodeFromNone) {
  const AiError none{"m", 500, std::nullopt};
  const AiError empty{"m", 500, std::string()};
  EXPECT_NE(none, empty);
  EXPECT_EQ(none, (AiError{"m", 500, std::nullopt}));
}

// buttonTitle() returns an empty optional for retryOnly, so callers have to handle the case
// without a title.
TEST(AiErrorAction, OnlyReLoginHasAButton) {
  EXPECT_EQ(AiErrorAction::of(401, "bo"), AiErrorAction::reLogin);
  EXPECT_EQ(AiErrorAction::of(403), AiErrorAction::retryOnly);
  EXPECT_EQ(AiErrorAction(AiErrorAction::reLogin).buttonTitle(), "重新登录");
  EXPECT_EQ(AiErrorAction(AiErrorAction::retryOnly).buttonTitle(), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
