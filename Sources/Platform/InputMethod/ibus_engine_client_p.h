#pragma once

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
  explicit IBusEngineClient(IBusEngine* engine) : engine_(engine) {}

  // The engine is gone: the client stops speaking the protocol.
  void detach() { engine_ = nullptr; }

  IBusTextMirror& mirror() { return mirror_; }
  void setCursorRect(ScreenRect rect) { cursorRect_ = rect; }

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
  // IBus does not name the application behind an input context.
  std::string applicationIdentifier() const override { return {}; }

 private:
  void showPreedit();
  void deleteAroundCaret(const IBusTextMirror::SurroundingEdit& edit);
  void moveCaret(std::int64_t distance);

  IBusEngine* engine_;
  IBusTextMirror mirror_;
  ScreenRect cursorRect_;
};

}  // namespace tolv::platform
