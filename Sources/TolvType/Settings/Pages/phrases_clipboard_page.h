#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "TolvCore/Base/clipboard_entry.h"
#include "TolvCore/Phrases/user_phrase.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::core {
class ClipboardHistory;
}  // namespace tolv::core

namespace tolv::app {

class SettingsModel;

// The page of user phrases and clipboard history, one section at a time
// under a segmented control, with the emoji panel's switch below either.
// Phrases are switched, listed, pinned, deleted, imported, exported and
// dragged into order; adding and editing go through `PhraseAddSheet`. The
// clipboard section switches history, sets how many entries are kept and
// lists, copies, deletes and clears them. Everything goes through the model,
// its phrase store and the clipboard history; the page keeps only which
// section shows, whether the sheet shows, the phrase being dragged and its
// snapshot of the history.
class PhrasesClipPage final : public QWidget {
 public:
  enum class Sub { phrases, clipboard };

  // What the page reaches outside the model.
  struct Services {
    // The history listed; the process's when null.
    core::ClipboardHistory* clipboard = nullptr;
    // Shows the clipboard panel, or hides it while it is shown.
    std::function<void()> toggleClipboardPanel = {};
    // Replaces what the clipboard holds with a plain text; the desktop's
    // clipboard when empty.
    std::function<void(const std::string&)> copy = {};
  };

  // Longest clip text shown in full, in user-perceived characters.
  static constexpr std::size_t kShownClipLength = 120;
  // Most clipboard entries listed.
  static constexpr std::size_t kListedClips = 60;

  PhrasesClipPage(SettingsModel& model, Services services, QWidget* parent = nullptr);
  // With the program's own services.
  explicit PhrasesClipPage(SettingsModel& model, QWidget* parent = nullptr);

  // A clip's text as listed: cut to its first 120 characters followed by
  // "…" when longer; line breaks stay.
  static std::string shownClipText(std::string_view text);
  // "Pinned · Shortcut addr": the pinned mark and the shortcut badge that
  // apply, joined by " · "; empty when neither does.
  static std::string phraseCaption(const core::UserPhrase& phrase);
  // What the shortcut field keeps of a typed text: lower case, only "a"-"z"
  // and "0"-"9", at most 16 of them.
  static std::string shortcutFieldText(std::string_view typed);
  // What the text editor keeps of a typed text: its first 500 characters.
  static std::string phraseFieldText(std::string_view typed);

  WeState<Sub>& sub() const { return *sub_; }
  WeState<bool>& addSheet() const { return *addSheet_; }
  const std::vector<core::ClipboardEntry>& clipItems() const { return clipItems_->value(); }
  const std::optional<core::UserPhrase>& draggingPhrase() const { return dragging_->value(); }

  // The drag reordering of the phrase rows: a drag starts on `phrase`'s row,
  // enters `target`'s row, or is dropped on a row.
  void beginDrag(const core::UserPhrase& phrase);
  void dragEntered(const core::UserPhrase& target);
  void dropped();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void answerSheetRequest();
  void refreshClipItems();
  QWidget* phrasesSection();
  QWidget* clipboardSection();
  QWidget* phraseList();
  QWidget* phraseRow(const core::UserPhrase& phrase);
  QWidget* clipList();
  QWidget* clipRow(const core::ClipboardEntry& entry);

  SettingsModel& model_;
  Services services_;
  core::ClipboardHistory& clipboard_;
  std::shared_ptr<WeState<Sub>> sub_ = std::make_shared<WeState<Sub>>(Sub::phrases);
  std::shared_ptr<WeState<bool>> addSheet_ = std::make_shared<WeState<bool>>(false);
  std::shared_ptr<WeState<std::optional<core::UserPhrase>>> dragging_ =
      std::make_shared<WeState<std::optional<core::UserPhrase>>>();
  std::shared_ptr<WeState<std::vector<core::ClipboardEntry>>> clipItems_ =
      std::make_shared<WeState<std::vector<core::ClipboardEntry>>>();
};

// The sheet that adds a phrase or edits the one the model prepared: the
// text, the shortcut and the model's message when saving failed; it closes
// on Cancel, Escape or a successful save.
class PhraseAddSheet final : public QWidget {
 public:
  explicit PhraseAddSheet(SettingsModel& model, QWidget* parent = nullptr);
};

}  // namespace tolv::app
