#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/InputMethod/host_candidate_list.h"

namespace tolv::platform {

// A stretch of a client's document in UTF-16 code units.
struct TextRange {
  // The "no location" marker (the largest signed integer). As a replacement
  // range it means "at the current selection".
  static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

  std::int64_t location = kNotFound;
  std::int64_t length = 0;

  static constexpr TextRange notFound() { return TextRange{kNotFound, 0}; }
  constexpr bool isFound() const { return location != kNotFound; }
  constexpr std::int64_t end() const { return location + length; }
  friend constexpr bool operator==(const TextRange&, const TextRange&) = default;
};

// Screen coordinates in device-independent pixels, y growing downwards as
// on the desktops the hosts run on.
struct ScreenPoint {
  double x = 0;
  double y = 0;
  friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One client connection of the input-method server: the text field of an
// application that has the focus or had it. Every position, length and
// range counts UTF-16 code units of the client's document; text crosses as
// UTF-16. The marked text (the composition) is part of the document while it
// shows. Writes are requests: a host may apply them on a later turn of its
// loop, or not at all, so a read right after a write may not show it yet.
// A client whose connection ended stops speaking the protocol and answers
// every read as unknown. Main thread only.
class InputMethodClient {
 public:
  virtual ~InputMethodClient() = default;

  // Whether the client takes text input at all (a connection that ended, or
  // a field that is no text field, does not).
  virtual bool speaksTextInput() const = 0;

  // Inserts `text` in place of `replacementRange` (not found: the marked
  // text, else the selection); the marked text ends.
  virtual void insertText(std::u16string_view text, TextRange replacementRange) = 0;
  // Shows `text` as marked text in place of `replacementRange` (not found:
  // the current marked text, else the selection), with `selectionRange`
  // relative to the start of the marked text. Empty text ends the marked
  // text; with a found replacement range of length 0 it places the caret
  // there.
  virtual void setMarkedText(std::u16string_view text, TextRange selectionRange, TextRange replacementRange) = 0;

  // Not found when the client cannot tell.
  virtual TextRange selectedRange() const = 0;
  // The selection once the client has applied the writes handed to it: a
  // client whose reads lag behind its writes knows where they leave the
  // caret before it can read it there.
  virtual TextRange selectionAfterWrites() const { return selectedRange(); }
  // Not found when nothing is marked or the client cannot tell.
  virtual TextRange markedRange() const = 0;
  // The document's length; none when the client cannot tell.
  virtual std::optional<std::int64_t> length() const = 0;
  // The document's text in `range` as far as the client has it (possibly
  // shorter than asked near the end); none when it has none.
  virtual std::optional<std::u16string> substring(TextRange range) const = 0;

  // The screen rectangle of the first line of `range`, for panels placed at
  // the text; a zero rectangle when the client cannot tell.
  virtual ScreenRect firstRect(TextRange range) const = 0;
  // Whether the client tells where its caret is on the screen at all; one
  // on a Wayland compositor's text input tells nothing a window of the
  // input method's own could be placed by.
  virtual bool reportsCaretOnScreen() const { return true; }
  // Whether the client answers every range inside the marked text with the
  // rectangle of the marked text's start: the caret inside it is then as
  // far to the right as the text before it is wide.
  virtual bool placesMarkedTextAtItsStart() const { return false; }
  // The document index at a screen point, and whether the point lies on the
  // marked text; index not found when there is no text there.
  struct CharacterHit {
    std::int64_t index = TextRange::kNotFound;
    bool inMarkedText = false;
  };
  virtual CharacterHit characterIndex(ScreenPoint point) const = 0;

  // The identifier of the client's application (its bundle or desktop file
  // id); empty when unknown.
  virtual std::string applicationIdentifier() const = 0;

  // Whether a caret move (a forwarded arrow key) reaches the application in
  // order with the commits and composition sent before and after it.
  virtual bool movesCaret() const { return true; }

  // Whether the client reports the text around the caret at all; a terminal
  // may not, and never shows what the input method's writes did.
  virtual bool reportsSurroundingText() const { return true; }

  // Whether the host shows the marked text, in its field or in a window of
  // its own; one that cannot leaves the input method to show it.
  virtual bool showsMarkedText() const { return true; }

  // Whether the host itself commits the marked text when a composition ends
  // without the input method (the focus moves away, the client resets its
  // field): the input method then only forgets the composition.
  virtual bool commitsMarkedTextItself() const { return false; }

  // Whether the host can show candidate lists in a window of its own (the
  // desktop's candidate panel); hosts that cannot ignore the two calls below.
  virtual bool showsCandidateLists() const { return false; }
  virtual void showCandidateList(const HostCandidateList& list) { (void)list; }
  virtual void hideCandidateList() {}
};

}  // namespace tolv::platform
