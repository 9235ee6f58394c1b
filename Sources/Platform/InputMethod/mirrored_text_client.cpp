/*
 * Keeps the text mirror and the application in step. A composition write consults or changes the
 * mirror and goes out through the virtual functions a framework's client supplies; the reads
 * answer from the mirror alone, or as unknown while the client does not speak text input.
 */
#include "Platform/InputMethod/mirrored_text_client.h"

namespace tolv::platform {

void MirroredTextClient::setMarkedText(std::u16string_view text, TextRange selectionRange,
                                       TextRange replacementRange) {
  if (!speaksTextInput()) return;
  // Nothing to end: the application may already show another field.
  if (text.empty() && !replacementRange.isFound() && mirror_.preedit().empty()) return;
  if (text.empty() && replacementRange.isFound() && replacementRange.length == 0) {
    // An empty composition placed elsewhere moves the caret there.
    mirror_.setPreedit({}, 0);
    showPreedit();
    // Needs the preedit cleared above: the mirror gives no distance during a composition. It
    // counts characters, so crossing a surrogate pair is 1.
    if (const auto distance = mirror_.caretDistanceTo(replacementRange.location)) {
      moveCaret(*distance);
      mirror_.recordCaretMove(*distance);
      if (reportsSurroundingText() && mirror_.knowsSurrounding()) holdUntilShown(mirror_.editsRecorded());
    }
    return;
  }
  if (replacementRange.isFound() && replacementRange != mirror_.markedRange()) {
    // Worked out while the preedit still stands, because the range counts it: with the caret at 5
    // and 2 preedit units, location 7 is 5 in the application's text.
    const auto edit = mirror_.editFor(replacementRange);
    if (!edit) return;
    mirror_.setPreedit({}, 0);
    deleteAroundCaret(*edit);
    // Recorded before the new preedit is set, so that the composition begins in the text after the
    // deletion.
    mirror_.recordCommit(*edit, {});
  }
  mirror_.setPreedit(text, selectionRange.location);
  showPreedit();
}

TextRange MirroredTextClient::selectedRange() const {
  return speaksTextInput() ? mirror_.selectedRange() : TextRange::notFound();
}

TextRange MirroredTextClient::selectionAfterWrites() const {
  return speaksTextInput() ? mirror_.selectionAfterEdits() : TextRange::notFound();
}

TextRange MirroredTextClient::markedRange() const {
  return speaksTextInput() ? mirror_.markedRange() : TextRange::notFound();
}

std::optional<std::int64_t> MirroredTextClient::length() const {
  if (!speaksTextInput()) return std::nullopt;
  return mirror_.length();
}

std::optional<std::u16string> MirroredTextClient::substring(TextRange range) const {
  if (!speaksTextInput()) return std::nullopt;
  return mirror_.substring(range);
}

}  // namespace tolv::platform
