#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/InputMethod/input_method_client.h"

namespace tolv::platform {

// What the input method knows of an IBus client's document: the text
// around the caret the application last reported (IBus counts its positions
// in characters) with the engine's own preedit shown at the caret, as one
// document in UTF-16 units. Without a report from the application nothing
// but the preedit is known, and positions are answered as not found.
class IBusTextMirror {
 public:
  // A write of the document expressed as IBus edits it: delete `deleteCount`
  // characters starting `deleteOffset` characters from the caret (negative:
  // before it), then insert at the caret.
  struct SurroundingEdit {
    std::int64_t deleteOffset = 0;
    std::int64_t deleteCount = 0;
    friend bool operator==(const SurroundingEdit&, const SurroundingEdit&) = default;
  };

  // The application's report: its text and the caret and selection anchor
  // in characters. Positions past the end count as at the end.
  void setSurrounding(std::u16string_view text, std::int64_t cursorChars, std::int64_t anchorChars);
  void forgetSurrounding();
  bool knowsSurrounding() const { return known_; }
  // Whether the application reported a selection (not just a caret).
  bool showsSelection() const { return known_ && cursor_ != anchor_; }

  // The preedit and its caret in UTF-16 units from its start.
  void setPreedit(std::u16string_view text, std::int64_t caretUnits);
  const std::u16string& preedit() const { return preedit_; }
  // The preedit caret in characters, as IBus places it.
  std::int64_t preeditCaretChars() const;

  TextRange selectedRange() const;
  TextRange markedRange() const;
  std::optional<std::int64_t> length() const;
  std::optional<std::u16string> substring(TextRange range) const;

  // How to write over `replacement` (a range of the document; not found:
  // the preedit, else the selection) with IBus's edits, which all happen at
  // the caret; none when the range does not touch the caret or is not known.
  std::optional<SurroundingEdit> editFor(TextRange replacement) const;
  // Characters from the caret to `target` (a document position outside the
  // preedit); none when unknown or out of the text.
  std::optional<std::int64_t> caretDistanceTo(std::int64_t target) const;

 private:
  bool known_ = false;
  std::u16string surrounding_;
  std::int64_t cursor_ = 0;  // UTF-16 units into `surrounding_`
  std::int64_t anchor_ = 0;
  std::u16string preedit_;
  std::int64_t preeditCaret_ = 0;
};

}  // namespace tolv::platform
