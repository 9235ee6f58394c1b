#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tolv::app {

// What a question is for: it decides which button answers Return (the
// confirm button only for `ordinary`) and whether the confirm button is red
// (`destructive`).
enum class ConfirmationIntent { ordinary, destructive, consent };

// A question as the models ask it: texts already localised, and the
// starting text of a one-line field for questions that take a text.
struct ConfirmQuestion {
  std::string title;
  std::string message;
  std::string confirm;
  std::string cancel;
  ConfirmationIntent intent = ConfirmationIntent::ordinary;
  // None for a question without a field.
  std::optional<std::string> field;
};

// Asks modally: none unless the user confirms, otherwise the field's text
// (empty for a question without a field). Models take one so that tests can
// answer for the user; `ConfirmDialog::ask` is the real one.
using ConfirmAsk = std::function<std::optional<std::string>(const ConfirmQuestion&)>;

}  // namespace tolv::app
