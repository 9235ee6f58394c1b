/*
 * Pins the exact Chinese prompt texts that AiAssistant builds, so a change of wording shows up as
 * a failed comparison. A prompt is a pair: the system part fixes the output language and the
 * rules, the user part holds an instruction followed by the input text. The tests pass an action,
 * a text and a language code to prompt() and compare the halves. voicePolishPrompt() is held to
 * the same strict system part.
 */
#include "TolvCore/Service/ai_assistant.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using Action = AiAssistant::Action;

constexpr const char* kMvfStrict =
    "你是精通传统蒙古文(老蒙文)的母语级语言专家。\n【严格要求】\n1. 必须且只能使用传统蒙古文(老蒙文)的原生文字符号输出。\n"
    "2. 严禁夹杂任何中文或英文。\n3. 绝对不可使用拉丁字母拼写或音译。\n4. 只输出最终结果本身,不要任何解释,不要加引号或多余标点。";

// The input "T" has to follow the last line break of each instruction directly, so each user text
// ends in "\nT".
TEST(AiAssistant, GoldenPromptsForTraditionalMongolian) {
  struct Case {
    Action action;
    const char* user;
  };
  const Case cases[] = {
      {Action::polish, "请润色以下文本,使其更通顺自然、用词得体,保持原意不变:\nT"},
      {Action::correct, "请校对并改正以下文本中的拼写、语法与用词错误,保持原意不变:\nT"},
      {Action::expand, "请围绕以下文本的核心意思适度扩写,补充细节使其更加丰满自然,保持原意与语体一致:\nT"},
      {Action::shorten, "请精简缩写以下文本,提炼核心要点、去掉冗余表述,保持原意不变:\nT"},
      {Action::continue_, "请承接以下文本自然续写一到两句话,保持风格与语境一致,只输出续写的内容(不重复原文):\nT"},
      {Action::rewrite, "请在保持原意的前提下,换一种表达方式改写以下文本:\nT"},
      {Action::ask, "请用传统蒙古文(老蒙文)简洁回答以下问题:\nT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.action)));
    EXPECT_EQ(AiAssistant::prompt(c.action, "T", "mvf"), (AiAssistant::Prompt{kMvfStrict, c.user}));
  }
  EXPECT_EQ(AiAssistant::voicePolishPrompt("T", "mvf").user,
            "以下是语音识别得到的口述文本,请整理成通顺的书面表达:去掉口头语与重复啰嗦,补上必要的断句标点,纠正明显的识别错误。"
            "不要增加或删减信息,不要改变语气,只输出整理后的文本:\nT");
  EXPECT_EQ(AiAssistant::voicePolishPrompt("T", "mvf").system, kMvfStrict);
}

// Translation takes another path: the input goes through with its outer spaces and without an
// instruction in front.
TEST(AiAssistant, TranslateToChineseIgnoresTheInputLanguage) {
  for (const char* lang : {"mvf", "zh", "ru"}) {
    const auto prompt = AiAssistant::prompt(Action::translateZh, " text ", lang);
    EXPECT_EQ(prompt.system, "你是专业翻译。把用户提供的文本翻译成中文,只输出译文本身,不要解释、不要加引号。");
    EXPECT_EQ(prompt.user, " text ");
  }
}

TEST(AiAssistant, ChineseAndUnknownLanguagesStillGetTheStrictPrompt) {
  const std::string zh = AiAssistant::strictSystem("中文");
  EXPECT_EQ(AiAssistant::prompt(Action::rewrite, "x", "zh").system, zh);
  // "ru" falls back to the Chinese prompt.
  EXPECT_EQ(AiAssistant::prompt(Action::polish, "x", "ru").system, zh);
  // Empty input still yields the full instruction, which then ends at its line break.
  EXPECT_TRUE(AiAssistant::prompt(Action::ask, "", "bo").user.ends_with(":\n"));
  EXPECT_TRUE(AiAssistant::prompt(Action::polish, "", "bo").user.ends_with(":\n"));
}

TEST(AiAssistant, ActionsHaveExactRawValuesAndLocalisedTitles) {
  EXPECT_EQ(fromRawValue<Action>("translate_zh"), Action::translateZh);
  EXPECT_EQ(fromRawValue<Action>("translate"), std::nullopt);
  // The raw value is "translate_zh"; neither the enumerator's own name nor a prefix of the value
  // matches.
  EXPECT_EQ(fromRawValue<Action>("translateZh"), std::nullopt);
  EXPECT_EQ(allCases<Action>().size(), 8u);
  EXPECT_EQ(AiAssistant::label(Action::translateZh), "译成中文");
  EXPECT_EQ(AiAssistant::label(Action::continue_), "续写");
}

}  // namespace
}  // namespace tolv::core
