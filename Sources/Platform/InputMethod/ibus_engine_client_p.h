#pragma once

#include <functional>
#include <string>
#include <utility>

#include <ibus.h>

#include "Platform/InputMethod/ibus_text_mirror.h"
#include "Platform/InputMethod/input_method_client.h"

namespace tolv::platform {

// The client of one IBus engine instance (one input context of one
// application): writes become the engine's commits, preedit updates and
// surrounding-text deletions; reads answer from what the application last
// reported. Ends when the engine is destroyed.
class IBusEngineClient final : public InputMethodClient {
 public:
  // `desktopPanelShown` tells whether the desktop runs a candidate panel.
  IBusEngineClient(IBusEngine* engine, std::function<bool()> desktopPanelShown)
      : engine_(engine), desktopPanelShown_(std::move(desktopPanelShown)) {}

  // The engine is gone: the client stops speaking the protocol.
  void detach() { engine_ = nullptr; }

  IBusTextMirror& mirror() { return mirror_; }
  void setCursorRect(ScreenRect rect) { cursorRect_ = rect; }
  void setCapabilities(guint capabilities) { capabilities_ = capabilities; }
  void setApplicationIdentifier(std::string identifier) { application_ = std::move(identifier); }
  // The application committed the preedit itself (the focus left it, or it
  // reset its field) and shows none any more.
  void preeditTakenByApplication() { mirror_.setPreedit({}, 0); }

  bool speaksTextInput() const override { return engine_ != nullptr; }
  void insertText(std::u16string_view text, TextRange replacementRange) override;
  void setMarkedText(std::u16string_view text, TextRange selectionRange, TextRange replacementRange) override;
  TextRange selectedRange() const override;
  TextRange markedRange() const override;
  std::optional<std::int64_t> length() const override;
  std::optional<std::u16string> substring(TextRange range) const override;
  ScreenRect firstRect(TextRange range) const override;
  // IBus reports no text geometry but the caret's: never a hit.
  CharacterHit characterIndex(ScreenPoint point) const override;
  std::string applicationIdentifier() const override { return application_; }
  // The preedit shows in the mode in which the application commits it when
  // the focus leaves it or it resets.
  bool commitsMarkedTextItself() const override { return engine_ != nullptr; }
  // A client that draws candidates itself, or the desktop's panel.
  bool showsCandidateLists() const override;
  void showCandidateList(const HostCandidateList& list) override;
  void hideCandidateList() override;

 private:
  void showPreedit();
  void deleteAroundCaret(const IBusTextMirror::SurroundingEdit& edit);
  void moveCaret(std::int64_t distance);

  IBusEngine* engine_;
  std::function<bool()> desktopPanelShown_;
  IBusTextMirror mirror_;
  ScreenRect cursorRect_;
  guint capabilities_ = 0;
  std::string application_;
};

}  // namespace tolv::platform
