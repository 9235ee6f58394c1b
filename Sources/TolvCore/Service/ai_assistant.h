#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The writing assistant's actions and the exact prompts sent for them. The
// target language enters the prompts only through its Chinese name.
struct AiAssistant {
  enum class Action { polish, correct, expand, shorten, continue_, rewrite, translateZh, ask };

  struct Prompt {
    std::string system;
    std::string user;
    bool operator==(const Prompt&) const = default;
  };

  // The localised button title of the action, read anew on every call.
  static std::string label(Action action);
  // The text is used unchanged.
  static Prompt prompt(Action action, std::string_view text, std::string_view imeLang);
  static Prompt voicePolishPrompt(std::string_view text, std::string_view imeLang);
  // Demands output in the native script of `languageName` only.
  static std::string strictSystem(std::string_view languageName);
};

template <>
struct RawValues<AiAssistant::Action> {
  static constexpr std::array<std::pair<AiAssistant::Action, std::string_view>, 8> rows{{
      {AiAssistant::Action::polish, "polish"},
      {AiAssistant::Action::correct, "correct"},
      {AiAssistant::Action::expand, "expand"},
      {AiAssistant::Action::shorten, "shorten"},
      {AiAssistant::Action::continue_, "continue"},
      {AiAssistant::Action::rewrite, "rewrite"},
      {AiAssistant::Action::translateZh, "translate_zh"},
      {AiAssistant::Action::ask, "ask"},
  }};
};

}  // namespace tolv::core
