#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"
#include "Platform/InputMethod/mirrored_text_client.h"
#include "Platform/InputMethod/text_mirror.h"

namespace tolv::platform {

// The client of one fcitx5 input context: writes become updates for the
// add-on (commits, deletions around the caret, preedit, candidate lists in
// fcitx5's panel), collected until the host sends them; reads answer from
// what the application last reported through fcitx5, which counts the text
// around the caret in characters as IBus does, and the writes sent since.
// Ends when the context does.
class Fcitx5ContextClient final : public MirroredTextClient {
 public:
  // `updatesPending` runs after a write made updates; `holdStarted` when
  // updates begin to wait for a caret move (see holdsUpdates).
  explicit Fcitx5ContextClient(std::function<void()> updatesPending, std::function<void()> holdStarted = {})
      : updatesPending_(std::move(updatesPending)), holdStarted_(std::move(holdStarted)) {}

  // The context is gone: the client stops speaking the protocol.
  void detach() { attached_ = false; }

  // The field reported its text; updates held for a caret move go out once
  // the report shows the move.
  void reportSurrounding(std::u16string_view text, std::int64_t cursorChars, std::int64_t anchorChars);
  // A key fcitx5 forwards reaches the client on another path than commits
  // and preedit, later than those sent after it: once a caret move is sent
  // to a field that reports its text, the updates after it wait until the
  // field shows the move, or until releaseHeldUpdates (the host's time
  // limit, a change of focus). A composition shown before the move landed
  // would be moved with the caret, or dropped by a field that resets.
  bool holdsUpdates() const { return holding_; }
  void releaseHeldUpdates();
  void setCursorRect(ScreenRect rect) { cursorRect_ = rect; }
  void setApplicationIdentifier(std::string identifier) { application_ = std::move(identifier); }
  // fcitx5 (or the application) committed the preedit itself, as on a
  // focus change, and shows none any more.
  void preeditTakenByHost() { mirror_.setPreedit({}, 0); }
  // The add-on applied every update sent while the field had the focus,
  // which leaves it before the field reports the text they made: the field
  // holds that text.
  void updatesApplied() { mirror_.editsApplied(); }
  // While the focus leaves the context fcitx5 commits the preedit; at
  // other times (a reset, a switch to another input method) the input
  // method commits its composition itself.
  void setHostCommitsMarkedText(bool commits) { hostCommits_ = commits; }
  // The client (a browser) keeps the preedit it shows and commits that copy
  // itself whenever the composition ends without the input method: at a
  // click, a reset, a switch of window.
  void setCommitsShownPreedit(bool commits) { commitsShownPreedit_ = commits; }
  // Whether the client takes a forwarded key as a key, after the commits
  // sent before it.
  void setMovesCaret(bool moves) { movesCaret_ = moves; }

  // The updates made since the last call, in order.
  std::vector<fcitx5::WireUpdate> takeUpdates() { return std::exchange(updates_, {}); }

  bool speaksTextInput() const override { return attached_; }
  void insertText(std::u16string_view text, TextRange replacementRange) override;
  // fcitx5 reports the caret's rectangle only.
  ScreenRect firstRect(TextRange range) const override;
  // A context that reaches fcitx5 through the compositor's text input, or
  // gives a rectangle relative to its window, tells no place on the screen.
  void setCaretOnScreen(bool onScreen) { caretOnScreen_ = onScreen; }
  bool reportsCaretOnScreen() const override { return caretOnScreen_; }
  CharacterHit characterIndex(ScreenPoint) const override { return {}; }
  std::string applicationIdentifier() const override { return application_; }
  bool commitsMarkedTextItself() const override { return attached_ && (hostCommits_ || commitsShownPreedit_); }
  bool movesCaret() const override { return attached_ && movesCaret_; }
  // fcitx5 always has a panel: its own window, the desktop's or the client's.
  bool showsCandidateLists() const override { return attached_; }
  void showCandidateList(const HostCandidateList& list) override;
  void hideCandidateList() override;

 private:
  void add(fcitx5::WireUpdate update);
  void showPreedit() override;
  void deleteAroundCaret(const TextMirror::SurroundingEdit& edit) override;
  void moveCaret(std::int64_t distance) override;
  void holdUntilShown(std::uint64_t edits) override;

  std::function<void()> updatesPending_;
  std::function<void()> holdStarted_;
  bool holding_ = false;
  // The edit the held updates wait for the field to show.
  std::uint64_t holdUntil_ = 0;
  std::vector<fcitx5::WireUpdate> held_;
  bool attached_ = true;
  bool hostCommits_ = false;
  bool commitsShownPreedit_ = false;
  bool caretOnScreen_ = true;
  bool movesCaret_ = true;
  ScreenRect cursorRect_;
  std::string application_;
  std::vector<fcitx5::WireUpdate> updates_;
};

}  // namespace tolv::platform
