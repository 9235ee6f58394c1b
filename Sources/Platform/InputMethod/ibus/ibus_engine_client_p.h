#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <ibus.h>

#include "Platform/InputMethod/mirrored_text_client.h"
#include "Platform/InputMethod/text_mirror.h"

namespace tolv::platform {

// The client of one IBus engine instance (one input context of one
// application): writes become the engine's commits, preedit updates and
// surrounding-text deletions; reads answer from what the application last
// reported. Ends when the engine is destroyed.
class IBusEngineClient final : public MirroredTextClient {
 public:
  // `desktopPanelShown` tells whether the desktop runs a candidate panel.
  IBusEngineClient(IBusEngine* engine, std::function<bool()> desktopPanelShown)
      : engine_(engine), desktopPanelShown_(std::move(desktopPanelShown)) {}
  ~IBusEngineClient() override { detach(); }
  IBusEngineClient(const IBusEngineClient&) = delete;
  IBusEngineClient& operator=(const IBusEngineClient&) = delete;

  // The engine is gone: the client stops speaking the protocol.
  void detach();

  // The field reported its text; what waits for a caret move goes out once
  // the report shows the move. A caret or anchor that is no place in the
  // text (none) leaves the text unknown.
  void reportSurrounding(std::u16string_view text, std::optional<std::int64_t> cursorChars,
                         std::optional<std::int64_t> anchorChars);
  // Some toolkits (GTK's module) hand a forwarded key to the field on
  // another path than commits and preedit, later than those sent after it:
  // once a caret move is sent to a field that reports its text, what
  // follows waits until the field shows the move, half a second at most,
  // or until releaseHeldOutput (a reset, a change of focus). A composition
  // shown before the move landed would be moved with the caret, or
  // committed by the reset the move brings.
  bool holdsOutput() const { return holding_; }
  void releaseHeldOutput();
  // The caret rectangle the application reports.
  void setCursorRect(ScreenRect rect);
  void setCapabilities(guint capabilities) { capabilities_ = capabilities; }
  void setApplicationIdentifier(std::string identifier) { application_ = std::move(identifier); }
  // The toolkit commits its own copy of the preedit when the focus moves
  // between its fields or a click lands in one, and then resets (Qt does):
  // IBus must not commit it as well.
  void setCommitsPreeditCopy(bool commits) { commitsPreeditCopy_ = commits; }
  // The application reset its field; `endComposition` ends the composition.
  // Toolkits commit the preedit they show when a click lands or the focus
  // leaves, and GTK's keeps showing it after the reset; an application that
  // keeps the preedit in its own text (LibreOffice) commits nothing then,
  // and the input method commits the composition.
  void applicationReset(const std::function<void()>& endComposition);
  // Firefox keeps the preedit in its own text as LibreOffice does, but
  // commits it itself at a reset (or GTK's module does, as the focus leaves
  // right after): the input method must not commit it as well.
  void setCommitsOwnCopyAtReset(bool commits) { commitsOwnCopyAtReset_ = commits; }
  // The application is known to keep its own copy of the preedit in its
  // text (LibreOffice), which it is not seen to do until it reports that
  // text in the field: busy, it may reset the field before.
  void setKeepsPreeditInText(bool keeps) { keepsPreeditInText_ = keeps; }
  bool keepsPreeditInText() const { return keepsPreeditInText_ || mirror_.reportsPreeditInText(); }
  // Whether the key the engine forwards to move the caret reaches the field
  // as a key, in order with the engine's commits and preedit (or, in a
  // field that reports its text, with what waits for the move).
  void setMovesCaret(bool moves) { movesCaret_ = moves; }
  // Hands a key the engine does not take back to the application as the
  // engine's own output, behind what was sent before it.
  void passOn(guint keyval, guint keycode, guint modifiers);
  // The application committed the preedit itself (the focus left it) and
  // shows none any more.
  void preeditTakenByApplication() {
    mirror_.setPreedit({}, 0);
    preeditChanges_ = 0;
    caretReportedInPreedit_ = false;
  }
  // The focus came to a field, perhaps of another application.
  void focusArrived() {
    preeditTakenByApplication();
    mirror_.focusMoved();
  }

  // Whether the application shows the preedit in its own field; one that
  // cannot (a terminal through X's input methods) has IBus commit it when
  // its focus leaves.
  bool showsPreeditInField() const { return (capabilities_ & IBUS_CAP_PREEDIT_TEXT) != 0; }

  bool speaksTextInput() const override { return engine_ != nullptr; }
  void insertText(std::u16string_view text, TextRange replacementRange) override;
  // IBus reports one rectangle, the caret's: some applications report the
  // composition's start all along (Firefox), others the caret inside it.
  ScreenRect firstRect(TextRange range) const override;
  bool placesMarkedTextAtItsStart() const override;
  // IBus reports no text geometry but the caret's: never a hit.
  CharacterHit characterIndex(ScreenPoint point) const override;
  std::string applicationIdentifier() const override { return application_; }
  // Without the surrounding-text capability (terminals, programs typing
  // through XIM) the application never reports its text.
  bool movesCaret() const override { return engine_ != nullptr && movesCaret_; }
  bool reportsSurroundingText() const override {
    return engine_ != nullptr && (capabilities_ & IBUS_CAP_SURROUNDING_TEXT) != 0;
  }
  // An application without a preedit of its own leaves it to the desktop's
  // panel, when one runs.
  bool showsMarkedText() const override;
  // The preedit shows in the mode in which the application commits it when
  // the focus leaves it (and at a reset, unless the input method does).
  bool commitsMarkedTextItself() const override { return engine_ != nullptr && !committingAtReset_; }
  // A client that draws candidates itself, or the desktop's panel.
  bool showsCandidateLists() const override;
  void showCandidateList(const HostCandidateList& list) override;
  void hideCandidateList() override;

 private:
  void showPreedit() override;
  void deleteAroundCaret(const TextMirror::SurroundingEdit& edit) override;
  void moveCaret(std::int64_t distance) override;
  // Sends an edit, preedit or key to the application, or keeps it while
  // output is held.
  void send(std::function<void()> output);
  // Holds output, half a second at most.
  void holdUntilShown(std::uint64_t edits) override;

  IBusEngine* engine_;
  std::function<bool()> desktopPanelShown_;
  ScreenRect cursorRect_;
  // Since the preedit showed: the caret rectangle reported before it, how
  // often the preedit changed, and whether the application reported
  // another rectangle since.
  ScreenRect compositionStartRect_;
  int preeditChanges_ = 0;
  bool caretReportedInPreedit_ = false;
  guint capabilities_ = 0;
  std::string application_;
  bool commitsPreeditCopy_ = false;
  bool commitsOwnCopyAtReset_ = false;
  bool keepsPreeditInText_ = false;
  bool committingAtReset_ = false;
  bool movesCaret_ = true;
  bool holding_ = false;
  std::uint64_t holdUntil_ = 0;
  std::vector<std::function<void()>> held_;
  guint holdTimer_ = 0;
};

}  // namespace tolv::platform
