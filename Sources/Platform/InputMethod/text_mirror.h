#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/InputMethod/input_method_client.h"

namespace tolv::platform {

// What the input method knows of a client's document on IBus or fcitx5: the
// text around the caret the application last reported (both count its
// positions in characters) with the engine's own preedit shown at the
// caret, as one document in UTF-16 units. Without a report from the
// application nothing but the preedit is known, and positions are answered
// as not found.
//
// Some applications report their own copy of the preedit inside their
// text; the mirror recognises it as one of the preedits it showed, placed
// where the composition began, and keeps the application's text without it.
// The engine's commits and caret moves reach the application on its own
// time: until a report shows them, the mirror reads the last report, and
// answers separately where the caret will stand once they are applied. A
// composition is shown where they leave the caret, and read in the text it
// began in: a busy application may report nothing new until it has ended.
class TextMirror {
 public:
  // A write of the document expressed as IBus and fcitx5 edit it: delete
  // `deleteCount` characters starting `deleteOffset` characters from the
  // caret (negative: before it), then insert at the caret.
  struct SurroundingEdit {
    std::int64_t deleteOffset = 0;
    std::int64_t deleteCount = 0;
    friend bool operator==(const SurroundingEdit&, const SurroundingEdit&) = default;
  };

  // The application's report: its text and the caret and selection anchor
  // in characters. Positions past the end count as at the end.
  void setSurrounding(std::u16string_view text, std::int64_t cursorChars, std::int64_t anchorChars);
  void forgetSurrounding();
  // A field that never reported its text, taken as empty, as every field
  // starts. No composition is judged against it until the engine's own
  // edits are in it: a toolkit that commits the preedit itself may first
  // report its text right after that commit.
  void assumeEmptySurrounding();
  bool knowsSurrounding() const { return known_; }
  // The focus moved to another field, perhaps of another application.
  void focusMoved();
  // Whether the application was seen to report its own copy of the
  // preedit in its text since the focus came to it.
  bool reportsPreeditInText() const { return reportsPreeditInText_; }
  // Whether the application reported a selection (not just a caret).
  bool showsSelection() const { return known_ && document().cursor != document().anchor; }

  // The preedit and its caret in UTF-16 units from its start.
  void setPreedit(std::u16string_view text, std::int64_t caretUnits);
  const std::u16string& preedit() const { return preedit_; }
  // The preedit caret in characters, as IBus and fcitx5 place it.
  std::int64_t preeditCaretChars() const;

  TextRange selectedRange() const;
  TextRange markedRange() const;
  std::optional<std::int64_t> length() const;
  std::optional<std::u16string> substring(TextRange range) const;

  // How to write over `replacement` (a range of the document; not found:
  // the preedit, else the selection) with the hosts' edits, which all happen at
  // the caret; none when the range does not touch the caret or is not known.
  std::optional<SurroundingEdit> editFor(TextRange replacement) const;

  // The engine sent the application an edit and the text inserted at the
  // caret after it, or moved its caret by `distanceChars` characters.
  // Before the application reported anything, positions count from the
  // start of the engine's first edit: an application reports its text only
  // once it changes, and its later reports match only when it was empty.
  void recordCommit(const SurroundingEdit& edit, std::u16string_view text);
  void recordCaretMove(std::int64_t distanceChars);
  // How many edits and caret moves were recorded, and how many of them the
  // application has shown (or made moot by a change of its own) since.
  std::uint64_t editsRecorded() const { return editsRecorded_; }
  std::uint64_t editsShown() const { return editsRecorded_ - outstanding_.size(); }
  // The application applied every edit sent but will report none of them
  // (the focus left it first): the text they leave is taken as its text.
  void editsApplied();
  // The selection once the application has applied what the engine sent;
  // the selection itself when nothing is outstanding.
  TextRange selectionAfterEdits() const;
  // Characters from the caret, once the application has applied what the
  // engine sent, to `target` (a position of that document outside the
  // preedit); none when unknown or out of the text.
  std::optional<std::int64_t> caretDistanceTo(std::int64_t target) const;

 private:
  // A state of the application's text, positions in UTF-16 units.
  struct Document {
    std::u16string text;
    std::int64_t cursor = 0;
    std::int64_t anchor = 0;
    friend bool operator==(const Document&, const Document&) = default;
  };

  // The text as it will be once the application has applied every edit sent.
  const Document& afterEdits() const { return outstanding_.empty() ? reported_ : outstanding_.back(); }
  // The text the reads answer from: the one a composition began in while it
  // lasts, else the last report.
  const Document& document() const { return composedIn_ ? *composedIn_ : reported_; }
  // Whether `report` is the text the composition began in with one of the
  // shown preedits at its caret.
  bool holdsShownPreedit(const Document& report) const;
  // Drops what lies far before the caret of a text no report made.
  void keepNearCaret(Document& document) const;

  bool known_ = false;
  Document reported_;
  // The states the application passes through as it applies the engine's
  // edits, oldest first; its reports catch up with them one by one.
  std::vector<Document> outstanding_;
  std::uint64_t editsRecorded_ = 0;
  std::u16string preedit_;
  std::int64_t preeditCaret_ = 0;
  // Since the preedit showed: the text it was shown in, and every preedit
  // shown, which a lagging application may still report.
  std::optional<Document> composedIn_;
  std::vector<std::u16string> shownPreedits_;
  bool reportsPreeditInText_ = false;
  bool assumed_ = false;
};

}  // namespace tolv::platform
