/*
 * Turns the input method's writes into wire updates, which pile up in order until takeUpdates
 * collects them. insertText asks the mirror for the edit, clears a shown preedit, queues the
 * deletion and then the commit, and records the edit in the mirror. After holdUntilShown new
 * updates go into a second queue; reportSurrounding moves them behind the first once the mirror
 * counts enough edits as shown.
 */
#include "Platform/InputMethod/fcitx5/fcitx5_context_client.h"

#include <cstdlib>
#include <utility>

#include <QString>
#include <QtGlobal>

namespace tolv::platform {
namespace {

using fcitx5::UpdateKind;
using fcitx5::WireUpdate;

constexpr std::int32_t kLeftKeysym = 0xff51;
constexpr std::int32_t kRightKeysym = 0xff53;

// fcitx5's texts are UTF-8; a lone surrogate of the protocol's UTF-16
// becomes the replacement character.
std::string utf8Of(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

WireUpdate update(UpdateKind kind, std::string text = {}, std::int32_t first = 0, std::int32_t second = 0) {
  WireUpdate wire;
  wire.kind = static_cast<std::uint32_t>(kind);
  wire.text = std::move(text);
  wire.first = first;
  wire.second = second;
  return wire;
}

}  // namespace

void Fcitx5ContextClient::add(WireUpdate wire) {
  if (holding_) {
    held_.push_back(std::move(wire));
    return;
  }
  updates_.push_back(std::move(wire));
  if (updatesPending_) updatesPending_();
}

void Fcitx5ContextClient::reportSurrounding(std::u16string_view text, std::int64_t cursorChars,
                                            std::int64_t anchorChars) {
  mirror_.setSurrounding(text, cursorChars, anchorChars);
  if (holding_ && mirror_.editsShown() >= holdUntil_) releaseHeldUpdates();
}

void Fcitx5ContextClient::releaseHeldUpdates() {
  if (!holding_) return;
  // Cleared before the callback runs, so an update added from there goes straight into updates_,
  // behind the held ones.
  holding_ = false;
  if (held_.empty()) return;
  for (auto& wire : held_) updates_.push_back(std::move(wire));
  held_.clear();
  if (updatesPending_) updatesPending_();
}

void Fcitx5ContextClient::insertText(std::u16string_view text, TextRange replacementRange) {
  if (!attached_) return;
  auto edit = mirror_.editFor(replacementRange);
  if (!edit) {
    // As on IBus: the text still goes in at the caret, as typed text
    // would, unless it would overwrite a selection the write did not name.
    if (text.empty() || mirror_.showsSelection()) {
      qWarning("TolvType: an edit of text the application does not show at the caret is left out");
      return;
    }
    edit = TextMirror::SurroundingEdit{};
  }
  if (!mirror_.preedit().empty()) {
    // The mirror is emptied first because showPreedit sends whatever the mirror holds, here an
    // empty preedit.
    mirror_.setPreedit({}, 0);
    showPreedit();
  }
  deleteAroundCaret(*edit);
  if (!text.empty()) add(update(UpdateKind::commit, utf8Of(text)));
  // Recorded whether add queued the updates or held them back, so the mirror does not wait for a
  // hold to end.
  mirror_.recordCommit(*edit, text);
}

void Fcitx5ContextClient::showPreedit() {
  add(update(UpdateKind::preedit, utf8Of(mirror_.preedit()),
             static_cast<std::int32_t>(mirror_.preeditCaretChars())));
}

void Fcitx5ContextClient::deleteAroundCaret(const TextMirror::SurroundingEdit& edit) {
  if (edit.deleteCount > 0) {
    add(update(UpdateKind::deleteSurrounding, {}, static_cast<std::int32_t>(edit.deleteOffset),
               static_cast<std::int32_t>(edit.deleteCount)));
  }
}

void Fcitx5ContextClient::moveCaret(std::int64_t distance) {
  // One key update for each step: a distance of -2 adds two Left keys, 0 adds nothing.
  for (std::int64_t step = 0; step < std::llabs(distance); ++step)
    add(update(UpdateKind::forwardKey, {}, distance < 0 ? kLeftKeysym : kRightKeysym));
}

void Fcitx5ContextClient::holdUntilShown(std::uint64_t edits) {
  holdUntil_ = edits;
  // A second caret move during a hold replaces the edit to wait for but does not run holdStarted_
  // again, so the time limit still counts from the first move.
  if (!std::exchange(holding_, true) && holdStarted_) holdStarted_();
}

void Fcitx5ContextClient::showCandidateList(const HostCandidateList& list) {
  if (!attached_) return;
  auto wire = update(UpdateKind::showCandidates, {}, list.pageSize, list.cursor);
  wire.rows = list.candidates;
  wire.labels = list.labels;
  wire.flags = (list.cursorVisible ? fcitx5::kCursorVisible : 0) | (list.vertical ? fcitx5::kVertical : 0) |
               (list.hasMore ? fcitx5::kMoreRows : 0);
  add(std::move(wire));
}

void Fcitx5ContextClient::hideCandidateList() {
  if (attached_) add(update(UpdateKind::hideCandidates));
}

ScreenRect Fcitx5ContextClient::firstRect(TextRange) const { return attached_ ? cursorRect_ : ScreenRect{}; }

}  // namespace tolv::platform
