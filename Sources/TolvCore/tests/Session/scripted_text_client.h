#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "TolvCore/Session/text_client.h"

namespace tolv::platform {
class Scheduler;
}

namespace tolv::core::testing {

// A host text field driven by a script: a UTF-16 document with a selection
// and a marked range, whose writes can be answered `unconfirmed` and land on
// a later turn of the main queue (or never), as some real hosts do.
class ScriptedTextClient final : public TextClient, public std::enable_shared_from_this<ScriptedTextClient> {
 public:
  // When an insertion shows up in the document.
  enum class Delivery { immediate, nextTurn, never };

  explicit ScriptedTextClient(platform::Scheduler& mainQueue) : mainQueue_(mainQueue) {}

  // What insertText and replaceBeforeCursor answer (unless they reject the write).
  HostWriteResult answer = HostWriteResult::accepted;
  Delivery delivery = Delivery::immediate;
  // False: the host reports no selection, marked range or length.
  bool reportsState = true;
  // False: the host tells nothing of the text around the caret.
  bool reportsText = true;
  // Runs inside every insertion, before it returns: a host calling back into
  // the input method.
  std::function<void()> duringWrite;
  // Runs inside every read of code units: a host that changes while it is read.
  std::function<void()> duringUnitsRead;
  // Code-unit reads answer one unit short.
  bool truncatesUnitReads = false;
  // A host that commits the marked text itself when a composition ends
  // without the input method.
  bool commitsMarkedText = false;
  // False: a caret move may reach the host after later writes.
  bool takesCaretMovesInOrder = true;
  int insertions = 0;
  int markedWrites = 0;

  // The user's own edits, outside the input method.
  void setText(std::string_view text);  // caret at the end, nothing marked
  void typeAt(std::int64_t utf16Offset, std::string_view text);
  void placeCaret(std::int64_t utf16Offset) { selection_ = {utf16Offset, 0}; }
  void select(HostTextRange range) { selection_ = range; }
  // The application's own handling of keys the input method passed on.
  void typeAtCaret(std::string_view text);  // in place of the selection
  void deleteBackward();                    // the selection, else the character before the caret
  void deleteForward();                     // the selection, else the character after the caret
  void stepCaret(bool forward);             // one character; the selection collapses

  std::string text() const { return document_.toStdString(); }
  std::string markedText() const;
  // The document with "|" at the caret and "[...]" around the marked text.
  std::string rendering() const;

  HostWriteResult insertText(std::string_view text) override;
  void setMarkedText(std::string_view text) override;
  void unmarkText() override;
  std::string textBeforeCursor(int maxLength) override;
  HostWriteResult replaceBeforeCursor(std::int64_t deleteCount, std::string_view text) override;
  HostWriteResult replaceText(HostTextRange range, std::string_view text) override;
  bool nudgeCaret(std::int64_t offset, std::function<void()> afterMove) override;
  std::string textAfterCursor(int maxLength) override;
  bool hasSelection() const override { return selection_.length > 0; }
  std::optional<HostTextRange> selectionUTF16() const override;
  std::optional<HostTextRange> markedUTF16() const override;
  std::optional<std::int64_t> lengthUTF16() const override;
  std::optional<std::string> textUTF16(HostTextRange range) const override;
  std::optional<std::vector<std::uint16_t>> utf16Units(HostTextRange range) const override;
  bool hostCommitsMarkedText() const override { return commitsMarkedText; }
  bool movesCaret() const override { return takesCaretMovesInOrder; }

 private:
  bool inDocument(HostTextRange range) const;
  HostWriteResult deliver(std::function<void()> edit);
  // Replaces the marked text, else the selection, with `text`, caret after it.
  void replaceComposition(const QString& text);

  platform::Scheduler& mainQueue_;
  QString document_;
  HostTextRange selection_;
  std::optional<HostTextRange> marked_;
};

}  // namespace tolv::core::testing
