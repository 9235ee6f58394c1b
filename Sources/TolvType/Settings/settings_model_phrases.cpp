// The settings model's phrase actions (imports, export, the add and edit
// sheet, reordering) and the clipboard-history switch with its consent.
#include "TolvType/Settings/settings_model.h"

#include <algorithm>
#include <utility>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Phrases/system_text_replacements.h"

namespace tolv::app {
namespace {

// The consent names the factory size of the history, whatever size is set.
constexpr std::int64_t kConsentEntries = 20;

std::string filled(std::string_view key, std::size_t count) {
  return core::L10n::t(key, std::to_string(count));
}

// Turns a backslash followed by n, as two characters in the localized text, into a real line
// break. Spelled out as four characters, a\nb has its mark at index 1, shrinks to three
// characters, and the search goes on from index 2, just past the new break.
std::string withLineBreaks(std::string text) {
  for (auto at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  return text;
}

}  // namespace

void SettingsModel::completePhraseOperations() {
  if (!operations_.applyClipboardSettings) {
    // The default reads the shared settings, not this model's s_, and acts on the shared history.
    // A model over a private store needs an operation of its own to stay apart from them.
    operations_.applyClipboardSettings = [] {
      const auto settings = core::ImeSettings::shared();
      auto& history = core::ClipboardHistory::shared();
      history.setRecordingEnabled(settings->get(Key::clipboardEnabled));
      history.setLimit(settings->clipboardLimit());
    };
  }
}

// Every phrase action goes through here, so reading and writing stay on the same store, supplied
// or shared.
core::PhraseStore& SettingsModel::phraseStore() const {
  return operations_.phrases != nullptr ? *operations_.phrases : core::PhraseStore::shared();
}

// Publishes the whole list again in the order the setting asks for. Each action that changes the
// store calls this afterwards, or the page would keep showing the old phrases.
void SettingsModel::rereadPhrases() {
  publish(phrases_, phraseStore().ordered(s_->get(Key::phraseRecentFirst)));
}

void SettingsModel::setPhraseMessage(std::string message) { publish(phraseMessage_, std::move(message)); }
void SettingsModel::setNewPhraseText(std::string text) { publish(newPhraseText_, std::move(text)); }
void SettingsModel::setNewPhraseCode(std::string code) { publish(newPhraseCode_, std::move(code)); }
// An empty id means a new phrase is being written; savePhrase chooses between adding and updating
// by it.
void SettingsModel::setEditingPhraseId(std::optional<std::string> id) {
  publish(editingPhraseId_, std::move(id));
}
void SettingsModel::setPhraseSheetRequested(bool requested) { publish(phraseSheetRequested_, requested); }

void SettingsModel::importSystemPhrases() {
  // This system keeps no text replacements of its own: the user chooses a
  // copy of another computer's database, and choosing none finds nothing.
  const auto database = operations_.chooseOpenFile(FileType::textReplacements);
  // The view points into database, which stays alive until the function returns. Cancelling still
  // calls the import, with no path, and its result decides the message.
  const auto summary = core::SystemTextReplacements::importInto(
      phraseStore(), database ? std::optional<std::string_view>(database->native()) : std::nullopt);
  if (!summary.ok()) {
    auto description = summary.error().description();
    setPhraseMessage(description.empty() ? core::L10n::t("phrase.importSys.failed") : std::move(description));
    return;
  }
  rereadPhrases();
  const auto& counts = summary.value();
  // With 10 found, 7 imported, 2 duplicates and 1 invalid, all four parts appear, joined by
  // commas. A zero count of duplicates or invalid entries drops its part, while the first two
  // always stay.
  auto message =
      filled("phrase.importSys.total", counts.total) + "," + filled("phrase.import.done", counts.imported);
  if (counts.skippedDuplicate > 0) message += "," + filled("phrase.importSys.dup", counts.skippedDuplicate);
  if (counts.skippedInvalid > 0) message += "," + filled("phrase.importSys.invalid", counts.skippedInvalid);
  setPhraseMessage(std::move(message));
}

// Cancelling, an unreadable file, text that is not UTF-8 and a store that refuses all return
// quietly, leaving the list and the earlier message as they were.
void SettingsModel::importPhrasesTSV() {
  const auto source = operations_.chooseOpenFile(FileType::tabSeparated);
  if (!source) return;
  const auto text = platform::readFile(*source);
  if (!text || !core::isValidUtf8(*text)) return;
  const auto imported = phraseStore().importTSV(*text, true);
  // A store that could not write keeps its phrases, and nothing was imported.
  if (!imported) return;
  rereadPhrases();
  auto message = filled("phrase.import.done", imported->imported);
  if (imported->skipped > 0) message += filled("phrase.import.skipped", imported->skipped);
  setPhraseMessage(std::move(message));
}

void SettingsModel::exportPhrasesTSV() {
  const auto target =
      operations_.chooseSaveFile(core::L10n::t("phrase.export.filename"), FileType::tabSeparated);
  if (!target) return;
  // A failed write ends without a message, so the count appears only once the file is written.
  if (!platform::writeFileAtomically(*target, phraseStore().exportTSV())) return;
  setPhraseMessage(filled("phrase.export.done", phraseStore().count()));
}

// Clearing the id makes the next savePhrase add instead of overwriting the phrase edited before,
// and clearing the message removes an old validation error.
void SettingsModel::beginAddPhrase(std::string prefill) {
  setEditingPhraseId(std::nullopt);
  setNewPhraseCode({});
  setNewPhraseText(std::move(prefill));
  setPhraseMessage({});
}

// Only the id and copies of the two texts are kept, so the phrase passed in need not outlive the
// call.
void SettingsModel::beginEditPhrase(const core::UserPhrase& phrase) {
  setEditingPhraseId(phrase.id);
  setNewPhraseCode(phrase.shortcut);
  setNewPhraseText(phrase.text);
  setPhraseMessage({});
}

void SettingsModel::movePhrase(const core::UserPhrase& from, const core::UserPhrase& to) {
  // A manual order means something only while phrases show in stored order.
  if (s_->get(Key::phraseRecentFirst)) return;
  // Positions come from the store's own order, matched by id, since the caller's phrases may be
  // older copies with changed text.
  const auto stored = phraseStore().all();
  const auto indexOf = [&stored](const core::UserPhrase& phrase) {
    return std::find_if(stored.begin(), stored.end(), [&](const auto& p) { return p.id == phrase.id; }) -
           stored.begin();
  };
  const auto fromIndex = indexOf(from);
  const auto toIndex = indexOf(to);
  const auto count = static_cast<std::ptrdiff_t>(stored.size());
  // A phrase that is not found gets the index one past the end: with 3 stored, that is 3, equal to
  // count. Moving with it would be out of range, so a phrase deleted meanwhile ends the move.
  if (fromIndex == count || toIndex == count) return;
  phraseStore().move(fromIndex, toIndex);
  rereadPhrases();
}

// On failure the texts and the id are kept so the user can correct them. On success they are
// cleared, which also returns the sheet to adding.
bool SettingsModel::savePhrase() {
  const auto saved = editingPhraseId_
                         ? phraseStore().update(*editingPhraseId_, newPhraseText_, newPhraseCode_)
                         : phraseStore().add(newPhraseText_, newPhraseCode_).has_value();
  if (!saved) {
    // The store reports only that it refused, not why, so the message states both length limits.
    setPhraseMessage(filled("phrase.add.invalidCode", core::PhraseStore::maxShortcutLength) +
                     filled("phrase.add.invalidText", core::PhraseStore::maxTextLength));
    return false;
  }
  setEditingPhraseId(std::nullopt);
  setNewPhraseCode({});
  setNewPhraseText({});
  setPhraseMessage({});
  rereadPhrases();
  return true;
}

// Asks for consent the first time the history is turned on, then stores the switch and applies it.
// Nothing happens while loading_ is set, so loading stored values does not raise the question.
void SettingsModel::applyClipboard() {
  if (loading_) return;
  if (setting(Key::clipboardEnabled) && !s_->get(Key::clipboardPromptShown)) {
    const auto agreed = operations_.confirm({
        .title = core::L10n::t("clip.prompt.title"),
        .message = withLineBreaks(core::L10n::t("clip.prompt.body", std::to_string(kConsentEntries))),
        .confirm = core::L10n::t("common.turnOn"),
        .cancel = core::L10n::t("common.cancel"),
        .intent = ConfirmationIntent::consent,
        .field = std::nullopt,
    });
    if (!agreed) {
      // A refusal switches the model's copy back off and runs this method once more. With the
      // switch off, that pass skips the question, stores false and applies it. The consent flag
      // stays unset, so turning the history on later asks again.
      mirror_[Key::clipboardEnabled.key] = false;
      published();
      applyClipboard();
      return;
    }
    s_->set(Key::clipboardPromptShown, true);
  }
  // The setting is stored before it is applied because the default operation reads the switch from
  // the settings, not from the model.
  s_->set(Key::clipboardEnabled, setting(Key::clipboardEnabled));
  operations_.applyClipboardSettings();
}

}  // namespace tolv::app
