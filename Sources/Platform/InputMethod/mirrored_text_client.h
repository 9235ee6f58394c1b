#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/InputMethod/input_method_client.h"
#include "Platform/InputMethod/text_mirror.h"

namespace tolv::platform {

// A client on a framework that edits the application's text at its caret
// and reports it back (IBus, fcitx5): the composition and the reads work on
// the mirror of the application's text; the framework's client sends the
// preedit, the deletions and the caret keys, and holds what follows a
// caret move until the field shows it.
class MirroredTextClient : public InputMethodClient {
 public:
  TextMirror& mirror() { return mirror_; }

  void setMarkedText(std::u16string_view text, TextRange selectionRange, TextRange replacementRange) final;
  TextRange selectedRange() const final;
  // Where the commits and caret moves sent leave the caret, which the
  // application reports only later, if at all: an application that never
  // reports its text (a terminal) is counted from where the first commit
  // began, and still takes a caret move relative to the engine's commits.
  TextRange selectionAfterWrites() const final;
  TextRange markedRange() const final;
  std::optional<std::int64_t> length() const final;
  std::optional<std::u16string> substring(TextRange range) const final;

 protected:
  // Sends the mirror's preedit.
  virtual void showPreedit() = 0;
  virtual void deleteAroundCaret(const TextMirror::SurroundingEdit& edit) = 0;
  // Sends the keys that move the caret `distance` characters.
  virtual void moveCaret(std::int64_t distance) = 0;
  // Holds what follows until the field shows the first `edits` edits.
  virtual void holdUntilShown(std::uint64_t edits) = 0;

  TextMirror mirror_;
};

}  // namespace tolv::platform
