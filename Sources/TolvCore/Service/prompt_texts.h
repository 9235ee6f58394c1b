// Generated from the writing assistant's prompt table: keep every character,
// the model sees them all.
#pragma once

#include <string_view>

namespace tolv::core::prompt_texts {

// The three kStrict pieces join into one prompt, with a language name fitting after kStrictOpen
// and a script or language name after kStrictMiddle. Each break falls in mid-sentence, so an edit
// to one piece must still read on into the next.
inline constexpr std::string_view kStrictOpen = "你是精通";
inline constexpr std::string_view kStrictMiddle = "的母语级语言专家。\n【严格要求】\n1. 必须且只能使用";
inline constexpr std::string_view kStrictClose = "的原生文字符号输出。\n2. 严禁夹杂任何中文或英文。\n3. 绝对不可使用拉丁字母拼写或音译。\n4. 只输出最终结果本身,不要任何解释,不要加引号或多余标点。";
// Like the lines after it up to kRewriteLine, this ends in a colon and a line break, so the text
// to work on can follow directly.
inline constexpr std::string_view kPolishLine = "请润色以下文本,使其更通顺自然、用词得体,保持原意不变:\n";
inline constexpr std::string_view kCorrectLine = "请校对并改正以下文本中的拼写、语法与用词错误,保持原意不变:\n";
inline constexpr std::string_view kExpandLine = "请围绕以下文本的核心意思适度扩写,补充细节使其更加丰满自然,保持原意与语体一致:\n";
inline constexpr std::string_view kShortenLine = "请精简缩写以下文本,提炼核心要点、去掉冗余表述,保持原意不变:\n";
inline constexpr std::string_view kContinueLine = "请承接以下文本自然续写一到两句话,保持风格与语境一致,只输出续写的内容(不重复原文):\n";
inline constexpr std::string_view kRewriteLine = "请在保持原意的前提下,换一种表达方式改写以下文本:\n";
inline constexpr std::string_view kTranslateZhSystem = "你是专业翻译。把用户提供的文本翻译成中文,只输出译文本身,不要解释、不要加引号。";
inline constexpr std::string_view kAskOpen = "请用";
inline constexpr std::string_view kAskClose = "简洁回答以下问题:\n";
// Ends in a comma: the sentence runs on into kVoicePolishClose, and a further clause can stand
// between them.
inline constexpr std::string_view kVoicePolishOpen = "以下是语音识别得到的口述文本,请整理成通顺的书面表达:去掉口头语与重复啰嗦,补上必要的断句标点,纠正明显的识别错误。不要增加或删减信息,";
inline constexpr std::string_view kVoicePolishClose = "不要改变语气,只输出整理后的文本:\n";

}  // namespace tolv::core::prompt_texts
