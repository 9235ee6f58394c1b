#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tolv::app {

// A modal question of the settings pages, with an optional single-line text
// field. The intent styles the confirm button.
struct ConfirmQuestion {
  enum class Intent { ordinary, destructive, consent };

  std::string title;
  std::string message;
  std::string confirm;
  std::string cancel;
  Intent intent = Intent::ordinary;
  // The field's starting text; none for a question without a field.
  std::optional<std::string> field;
};

// Asks modally: none when the user declines, otherwise the field's text
// (empty for a question without a field).
using ConfirmAsk = std::function<std::optional<std::string>(const ConfirmQuestion&)>;

// The confirmation dialog itself; cancel is the default and the Escape button.
std::optional<std::string> askConfirmDialog(const ConfirmQuestion& question);

}  // namespace tolv::app
