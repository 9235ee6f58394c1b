/*
 * Turns edits given as document ranges into what an IBus engine can do: delete around the caret,
 * commit there, show a preedit and forward keys. The mirror translates ranges and answers the
 * queries about text and selection. An edit it cannot translate is dropped whole, and without an
 * engine edits do nothing while queries give empty or not-found results.
 */
#include "Platform/InputMethod/ibus_engine_client_p.h"

#include <cstdlib>
#include <string>

namespace tolv::platform {
namespace {

// IBus texts are UTF-8; the protocol's are UTF-16.
IBusText* ibusText(std::u16string_view text) {
  gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), static_cast<glong>(text.size()),
                                nullptr, nullptr, nullptr);
  // A lone surrogate makes no UTF-8; the text is dropped rather than cut.
  return utf8 != nullptr ? ibus_text_new_from_string(utf8) : nullptr;
}

constexpr guint kLeftKeycode = 105;
constexpr guint kRightKeycode = 106;

}  // namespace

void IBusEngineClient::insertText(std::u16string_view text, TextRange replacementRange) {
  if (engine_ == nullptr) return;
  // What can fail is settled before the first change, so a range without an edit or text that does
  // not convert leaves the composition and the application's text alone.
  const auto edit = mirror_.editFor(replacementRange);
  if (!edit) return;
  auto* committed = text.empty() ? nullptr : ibusText(text);
  if (!text.empty() && committed == nullptr) return;
  // The order counts: the preedit is hidden, the replaced text deleted, and only then the new text
  // committed at the caret. Empty text stops after the deletion.
  if (!mirror_.preedit().empty()) {
    mirror_.setPreedit({}, 0);
    showPreedit();
  }
  deleteAroundCaret(*edit);
  if (committed != nullptr) ibus_engine_commit_text(engine_, committed);
}

void IBusEngineClient::setMarkedText(std::u16string_view text, TextRange selectionRange, TextRange replacementRange) {
  if (engine_ == nullptr) return;
  if (text.empty() && replacementRange.isFound() && replacementRange.length == 0) {
    // An empty composition placed elsewhere moves the caret there.
    mirror_.setPreedit({}, 0);
    showPreedit();
    if (const auto distance = mirror_.caretDistanceTo(replacementRange.location)) moveCaret(*distance);
    return;
  }
  // Only a range other than the current composition needs a deletion; the composition itself is
  // simply replaced by the next preedit.
  if (replacementRange.isFound() && replacementRange != mirror_.markedRange()) {
    const auto edit = mirror_.editFor(replacementRange);
    if (!edit) return;
    mirror_.setPreedit({}, 0);
    deleteAroundCaret(*edit);
  }
  mirror_.setPreedit(text, selectionRange.location);
  showPreedit();
}

void IBusEngineClient::showPreedit() {
  const auto& preedit = mirror_.preedit();
  auto* shown = preedit.empty() ? ibus_text_new_from_static_string("") : ibusText(preedit);
  if (shown == nullptr) return;
  if (!preedit.empty()) {
    ibus_text_append_attribute(shown, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0,
                               static_cast<gint>(ibus_text_get_length(shown)));
  }
  // The controller commits or drops the composition itself when the focus
  // moves; the application must not commit it a second time.
  ibus_engine_update_preedit_text_with_mode(engine_, shown, static_cast<guint>(mirror_.preeditCaretChars()),
                                            !preedit.empty(), IBUS_ENGINE_PREEDIT_CLEAR);
}

void IBusEngineClient::deleteAroundCaret(const IBusTextMirror::SurroundingEdit& edit) {
  // The offset is relative to the caret: -3 with a count of 3 removes the three characters before
  // it.
  if (edit.deleteCount > 0) {
    ibus_engine_delete_surrounding_text(engine_, static_cast<gint>(edit.deleteOffset),
                                        static_cast<guint>(edit.deleteCount));
  }
}

// Sends a press and a release per step, so -2 becomes two strokes of Left and 0 sends nothing.
void IBusEngineClient::moveCaret(std::int64_t distance) {
  const guint keyval = distance < 0 ? IBUS_KEY_Left : IBUS_KEY_Right;
  const guint keycode = distance < 0 ? kLeftKeycode : kRightKeycode;
  for (std::int64_t step = 0; step < std::llabs(distance); ++step) {
    ibus_engine_forward_key_event(engine_, keyval, keycode, 0);
    ibus_engine_forward_key_event(engine_, keyval, keycode, IBUS_RELEASE_MASK);
  }
}

TextRange IBusEngineClient::selectedRange() const {
  return engine_ != nullptr ? mirror_.selectedRange() : TextRange::notFound();
}

TextRange IBusEngineClient::markedRange() const {
  return engine_ != nullptr ? mirror_.markedRange() : TextRange::notFound();
}

std::optional<std::int64_t> IBusEngineClient::length() const {
  if (engine_ == nullptr) return std::nullopt;
  return mirror_.length();
}

std::optional<std::u16string> IBusEngineClient::substring(TextRange range) const {
  if (engine_ == nullptr) return std::nullopt;
  return mirror_.substring(range);
}

// The range is ignored: the answer is the caret's rectangle whatever text is asked about.
ScreenRect IBusEngineClient::firstRect(TextRange) const { return engine_ != nullptr ? cursorRect_ : ScreenRect{}; }

InputMethodClient::CharacterHit IBusEngineClient::characterIndex(ScreenPoint) const { return {}; }

}  // namespace tolv::platform
