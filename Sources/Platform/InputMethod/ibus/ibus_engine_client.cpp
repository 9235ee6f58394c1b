#include "Platform/InputMethod/ibus/ibus_engine_client_p.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace tolv::platform {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// IBus texts are UTF-8; the protocol's are UTF-16. A lone surrogate makes no
// UTF-8: it shows as the replacement character, the rest as written.
IBusText* ibusText(std::u16string_view text) {
  std::u16string valid;
  valid.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      valid += text.substr(i++, 2);
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
      valid += u'\uFFFD';
    } else {
      valid += text[i];
    }
  }
  gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(valid.data()),
                                static_cast<glong>(valid.size()), nullptr, nullptr, nullptr);
  auto* converted = ibus_text_new_from_string(utf8 != nullptr ? utf8 : "");
  g_free(utf8);
  return converted;
}

constexpr guint kLeftKeycode = 105;
// How long what follows a caret move waits at most for the field to show
// the move.
constexpr guint kCaretMoveWaitMilliseconds = 500;
constexpr guint kRightKeycode = 106;

}  // namespace

void IBusEngineClient::insertText(std::u16string_view text, TextRange replacementRange) {
  if (engine_ == nullptr) return;
  auto edit = mirror_.editFor(replacementRange);
  if (!edit) {
    // The text to replace cannot be found at the caret: the application
    // reports no text around it, or shows other text than the write was
    // made for. The new text still goes in at the caret, as typed text
    // would, unless it would overwrite a selection the write did not name.
    if (text.empty() || mirror_.showsSelection()) {
      g_warning("TolvType: an edit of text the application does not show at the caret is left out");
      return;
    }
    g_warning("TolvType: the text an edit replaces is not at the caret; the new text goes in at the caret");
    edit = TextMirror::SurroundingEdit{};
  }
  if (!mirror_.preedit().empty()) {
    mirror_.setPreedit({}, 0);
    showPreedit();
  }
  deleteAroundCaret(*edit);
  if (!text.empty()) {
    send([this, committed = std::u16string(text)] { ibus_engine_commit_text(engine_, ibusText(committed)); });
  }
  mirror_.recordCommit(*edit, text);
}

void IBusEngineClient::setCursorRect(ScreenRect rect) {
  cursorRect_ = rect;
  if (!mirror_.preedit().empty() && rect != compositionStartRect_) caretReportedInPreedit_ = true;
}

bool IBusEngineClient::placesMarkedTextAtItsStart() const {
  // An application that follows the caret reports a new rectangle after
  // the preedit's first change; one that stays at the start never does.
  return engine_ != nullptr && !mirror_.preedit().empty() && preeditChanges_ > 1 && !caretReportedInPreedit_;
}

void IBusEngineClient::showPreedit() {
  const auto& preedit = mirror_.preedit();
  if (preedit.empty()) {
    preeditChanges_ = 0;
    caretReportedInPreedit_ = false;
  } else if (preeditChanges_++ == 0) {
    compositionStartRect_ = cursorRect_;
  }
  // The application commits the preedit in its own field when the focus
  // leaves it: the engine learns of the focus change only once IBus has
  // moved it to the next field, where a commit of its own would land. A
  // toolkit that commits its own copy has it committed once, by itself.
  const auto mode = commitsPreeditCopy_ ? IBUS_ENGINE_PREEDIT_CLEAR : IBUS_ENGINE_PREEDIT_COMMIT;
  send([this, preedit, caret = static_cast<guint>(mirror_.preeditCaretChars()), mode] {
    auto* shown = preedit.empty() ? ibus_text_new_from_static_string("") : ibusText(preedit);
    if (!preedit.empty()) {
      ibus_text_append_attribute(shown, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0,
                                 static_cast<gint>(ibus_text_get_length(shown)));
    }
    ibus_engine_update_preedit_text_with_mode(engine_, shown, caret, !preedit.empty(), mode);
  });
}

void IBusEngineClient::applicationReset(const std::function<void()>& endComposition) {
  // A toolkit that commits its own copy has committed it before it resets,
  // in the field it was typed in; the focus may be in the next one already,
  // and its report of its own commit looks like a preedit kept in its text.
  if (engine_ != nullptr && !commitsPreeditCopy_ && !commitsOwnCopyAtReset_ && keepsPreeditInText() &&
      !mirror_.preedit().empty()) {
    committingAtReset_ = true;
    endComposition();
    committingAtReset_ = false;
    return;
  }
  // Whatever the application committed, it shows no preedit any more.
  if (engine_ != nullptr && !mirror_.preedit().empty()) {
    mirror_.setPreedit({}, 0);
    showPreedit();
  }
  endComposition();
}

bool IBusEngineClient::showsMarkedText() const {
  if (engine_ == nullptr || (capabilities_ & IBUS_CAP_PREEDIT_TEXT) != 0) return true;
  return desktopPanelShown_ && desktopPanelShown_();
}

bool IBusEngineClient::showsCandidateLists() const {
  if (engine_ == nullptr) return false;
  return (capabilities_ & IBUS_CAP_LOOKUP_TABLE) != 0 || (desktopPanelShown_ && desktopPanelShown_());
}

void IBusEngineClient::showCandidateList(const HostCandidateList& list) {
  if (engine_ == nullptr) return;
  auto* table =
      ibus_lookup_table_new(static_cast<guint>(std::max(list.pageSize, 1)),
                            static_cast<guint>(std::max(list.cursor, 0)), list.cursorVisible, FALSE);
  g_object_ref_sink(table);
  for (const auto& candidate : list.candidates) {
    ibus_lookup_table_append_candidate(table, ibus_text_new_from_string(candidate.c_str()));
  }
  for (std::size_t row = 0; row < list.labels.size(); ++row) {
    ibus_lookup_table_set_label(table, static_cast<guint>(row),
                                ibus_text_new_from_string(list.labels[row].c_str()));
  }
  ibus_lookup_table_set_orientation(table,
                                    list.vertical ? IBUS_ORIENTATION_VERTICAL : IBUS_ORIENTATION_HORIZONTAL);
  ibus_engine_update_lookup_table(engine_, table, TRUE);
  g_object_unref(table);
}

void IBusEngineClient::hideCandidateList() {
  if (engine_ != nullptr) ibus_engine_hide_lookup_table(engine_);
}

void IBusEngineClient::deleteAroundCaret(const TextMirror::SurroundingEdit& edit) {
  if (edit.deleteCount > 0) {
    send([this, edit] {
      ibus_engine_delete_surrounding_text(engine_, static_cast<gint>(edit.deleteOffset),
                                          static_cast<guint>(edit.deleteCount));
    });
  }
}

void IBusEngineClient::moveCaret(std::int64_t distance) {
  send([this, distance] {
    const guint keyval = distance < 0 ? IBUS_KEY_Left : IBUS_KEY_Right;
    const guint keycode = distance < 0 ? kLeftKeycode : kRightKeycode;
    for (std::int64_t step = 0; step < std::llabs(distance); ++step) {
      ibus_engine_forward_key_event(engine_, keyval, keycode, 0);
      ibus_engine_forward_key_event(engine_, keyval, keycode, IBUS_RELEASE_MASK);
    }
  });
}

void IBusEngineClient::passOn(guint keyval, guint keycode, guint modifiers) {
  if (engine_ == nullptr) return;
  send([this, keyval, keycode, modifiers] { ibus_engine_forward_key_event(engine_, keyval, keycode, modifiers); });
}

void IBusEngineClient::send(std::function<void()> output) {
  if (holding_) {
    held_.push_back(std::move(output));
  } else {
    output();
  }
}

void IBusEngineClient::holdUntilShown(std::uint64_t edits) {
  holdUntil_ = edits;
  holding_ = true;
  if (holdTimer_ != 0) return;
  holdTimer_ = g_timeout_add(
      kCaretMoveWaitMilliseconds,
      +[](gpointer client) {
        auto* self = static_cast<IBusEngineClient*>(client);
        self->holdTimer_ = 0;
        self->releaseHeldOutput();
        return G_SOURCE_REMOVE;
      },
      this);
}

void IBusEngineClient::reportSurrounding(std::u16string_view text, std::optional<std::int64_t> cursorChars,
                                         std::optional<std::int64_t> anchorChars) {
  if (!cursorChars || !anchorChars) {
    mirror_.forgetSurrounding();
    return;
  }
  mirror_.setSurrounding(text, *cursorChars, *anchorChars);
  if (holding_ && mirror_.editsShown() >= holdUntil_) releaseHeldOutput();
}

void IBusEngineClient::releaseHeldOutput() {
  if (holdTimer_ != 0) g_source_remove(std::exchange(holdTimer_, 0));
  if (!std::exchange(holding_, false)) return;
  auto held = std::exchange(held_, {});
  for (auto& output : held) {
    if (engine_ == nullptr) break;
    output();
  }
}

void IBusEngineClient::detach() {
  if (holdTimer_ != 0) g_source_remove(std::exchange(holdTimer_, 0));
  holding_ = false;
  held_.clear();
  engine_ = nullptr;
}

ScreenRect IBusEngineClient::firstRect(TextRange) const { return engine_ != nullptr ? cursorRect_ : ScreenRect{}; }

InputMethodClient::CharacterHit IBusEngineClient::characterIndex(ScreenPoint) const { return {}; }

}  // namespace tolv::platform
