/*
 * Builds the system and user messages for a language model from fixed texts, the user's own text
 * and the target language's Chinese name. prompt() branches on the action: translation into
 * Chinese has its own system text, while the other actions share strictSystem() and differ in what
 * stands before the user's text. Nothing is kept between calls.
 */
#include "TolvCore/Service/ai_assistant.h"

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvCore/Service/prompt_texts.h"

namespace tolv::core {
namespace {

std::string join(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

// translateZh and ask give an empty line here because prompt() handles both before it asks for
// one.
std::string_view actionLine(AiAssistant::Action action) {
  using A = AiAssistant::Action;
  switch (action) {
    case A::polish: return prompt_texts::kPolishLine;
    case A::correct: return prompt_texts::kCorrectLine;
    case A::expand: return prompt_texts::kExpandLine;
    case A::shorten: return prompt_texts::kShortenLine;
    case A::continue_: return prompt_texts::kContinueLine;
    case A::rewrite: return prompt_texts::kRewriteLine;
    case A::translateZh:
    case A::ask: break;
  }
  return {};
}

}  // namespace

// The action's numeric value is the index, so the keys must stay in the order of the enum:
// translateZh is 6 and picks "ai.action.translateZh".
std::string AiAssistant::label(Action action) {
  // Title keys follow the case names: "ai.action.translateZh", not the raw value.
  static constexpr std::array<std::string_view, 8> kKeys = {
      "ai.action.polish", "ai.action.correct", "ai.action.expand",      "ai.action.shorten",
      "ai.action.continue", "ai.action.rewrite", "ai.action.translateZh", "ai.action.ask"};
  return L10n::t(kKeys[static_cast<std::size_t>(action)]);
}

std::string AiAssistant::strictSystem(std::string_view languageName) {
  return join({prompt_texts::kStrictOpen, languageName, prompt_texts::kStrictMiddle, languageName,
               prompt_texts::kStrictClose});
}

AiAssistant::Prompt AiAssistant::prompt(Action action, std::string_view text, std::string_view imeLang) {
  // Returned before the language is looked up, so imeLang has no effect on this action.
  if (action == Action::translateZh) return {std::string(prompt_texts::kTranslateZhSystem), std::string(text)};
  const std::string name = LangCodes::llmLangName(imeLang);
  if (action == Action::ask) {
    return {strictSystem(name), join({prompt_texts::kAskOpen, name, prompt_texts::kAskClose, text})};
  }
  return {strictSystem(name), join({actionLine(action), text})};
}

AiAssistant::Prompt AiAssistant::voicePolishPrompt(std::string_view text, std::string_view imeLang) {
  const std::string name = LangCodes::llmLangName(imeLang);
  return {strictSystem(name), join({prompt_texts::kVoicePolishOpen, prompt_texts::kVoicePolishClose, text})};
}

}  // namespace tolv::core
