// The settings model's personal-dictionary actions: backup and readable
// exports, merging a backup in, and clearing a language's learning records.
#include "TolvType/Settings/settings_model.h"

#include <system_error>
#include <utility>
#include <variant>

#include <QFileDialog>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/chinese_query_error.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvType/Kit/confirm_dialog.h"

namespace tolv::app {
namespace {

// Filters in Qt's "Description (patterns)" form. The switch has no default, so a compiler that
// warns about unhandled enumerators points here when a type is added; a value without a case gets
// an empty filter.
QString filterOf(SettingsModel::FileType type) {
  switch (type) {
    case SettingsModel::FileType::json:
      return QStringLiteral("JSON (*.json)");
    case SettingsModel::FileType::plainText:
      return QStringLiteral("Text (*.txt)");
    case SettingsModel::FileType::tabSeparated:
      return QStringLiteral("TSV (*.tsv *.txt)");
    case SettingsModel::FileType::textReplacements:
      return QStringLiteral("Text replacements (*.db)");
  }
  return {};
}

// Qt's file dialogs return an empty string when the user cancels. It becomes nullopt here, so
// callers test one thing and never see an empty path.
std::optional<std::filesystem::path> pathOf(const QString& chosen) {
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

// The error is a variant. The generic lambda wraps whichever reason it holds in a
// ChineseQueryError, so every alternative must be able to construct one or this stops compiling.
std::string describe(const core::EngineHandle::ModelError& error) {
  return std::visit([](const auto& reason) { return core::ChineseQueryError(reason).description(); }, error);
}

// The suffix brings its own extension. The export actions pass the returned string on as a
// string_view, which stays valid only until that call returns, so the receiver must not keep it.
std::string fileName(core::Language language, std::string_view suffix) {
  return "TolvType-" + std::string(core::rawValue(language)) + std::string(suffix);
}

}  // namespace

// Fills only the slots left empty, so operations supplied by the caller win. The actions below
// call all three without a check, and an empty std::function throws when called, so this has to
// run before any of them.
void SettingsModel::completeUserModelOperations(Operations& operations) {
  if (!operations.chooseSaveFile) {
    operations.chooseSaveFile = [](std::string_view name, FileType type) {
      // A string_view need not end in a null character, so its length goes along with the pointer.
      return pathOf(QFileDialog::getSaveFileName(nullptr, {}, QString::fromUtf8(name.data(), name.size()),
                                                 filterOf(type)));
    };
  }
  if (!operations.chooseOpenFile) {
    operations.chooseOpenFile = [](FileType type) {
      return pathOf(QFileDialog::getOpenFileName(nullptr, {}, {}, filterOf(type)));
    };
  }
  if (!operations.confirm)
    operations.confirm = [](const ConfirmQuestion& question) { return ConfirmDialog::ask(question); };
}

// A registry supplied with the operations takes precedence over the process-wide one. The choice
// is made anew on each call.
core::EngineRegistry& SettingsModel::engines() const {
  return operations_.engines ? *operations_.engines : *core::EngineRegistry::shared();
}

// The path both exports share: choose the target, read from the engine, write, report. The reader
// is a plain function pointer, so only lambdas without captures fit. Cancelling the dialog ends it
// before the engine is asked for anything.
void SettingsModel::exportUserText(core::Language language, std::string_view name, FileType type,
                                   std::optional<std::string> (*read)(core::EngineHandle&),
                                   std::string_view doneKey, std::string_view missingKey) {
  const auto target = operations_.chooseSaveFile(name, type);
  if (!target) return;
  const auto languageName = core::displayName(language);
  // Two optionals are nested here: the outer comes from the registry, the inner from the reader.
  // If either is empty the missing message appears and no file is written; a present but empty
  // string still counts as text and is written.
  const auto text = engines().withModelEngine(language, read);
  if (!text || !*text) {
    setUserModelMessage(core::L10n::t(missingKey, languageName));
    return;
  }
  std::error_code error;
  if (!platform::writeFileAtomically(*target, **text, &error)) {
    // No text of its own: the system's reason says why the file is missing.
    setUserModelMessage(languageName + ": " + error.message());
    return;
  }
  setUserModelMessage(core::L10n::t(doneKey, languageName));
}

void SettingsModel::exportUserModel(core::Language language) {
  exportUserText(
      language, fileName(language, "-个人词库备份.json"), FileType::json,
      [](core::EngineHandle& engine) { return engine.userSnapshot(); }, "usermodel.msg.exported",
      "usermodel.msg.noModel");
}

void SettingsModel::exportUserWordsReadable(core::Language language) {
  exportUserText(
      language, fileName(language, "-个人词库.txt"), FileType::plainText,
      [](core::EngineHandle& engine) { return engine.userExport(); }, "usermodel.msg.exportedReadable",
      "usermodel.msg.noWords");
}

void SettingsModel::importUserModel(core::Language language) {
  const auto source = operations_.chooseOpenFile(FileType::json);
  if (!source) return;
  const auto text = platform::readFile(*source);
  // An unreadable file or one that is not valid UTF-8 ends the import here, before any engine sees
  // the text, so the dictionary stays as it was.
  if (!text || !core::isValidUtf8(*text)) return;
  const auto outcome = engines().withModelEngine(language, [&text](core::EngineHandle& engine) {
    return engine.importUserSnapshotOutcome(*text, true);
  });
  // Success needs both an outcome from the registry and its restored flag; either one missing
  // gives the failure message.
  const auto restored = outcome && outcome->restored;
  setUserModelMessage(core::L10n::t(restored ? "usermodel.msg.imported" : "usermodel.msg.importFailed",
                                    core::displayName(language)));
}

void SettingsModel::resetUserModel(core::Language language) {
  const auto confirmed = operations_.confirm({
      .title = core::L10n::t("usermodel.reset.title", core::displayName(language)),
      .message = core::L10n::t("usermodel.reset.body"),
      .confirm = core::L10n::t("usermodel.reset.confirm"),
      .cancel = core::L10n::t("common.cancel"),
      .intent = ConfirmationIntent::destructive,
      .field = std::nullopt,
  });
  // Nothing is cleared without the user's consent.
  if (!confirmed) return;
  engines().resetUserModel(language, [life = std::weak_ptr<SettingsModel*>(life_), queue = &mainQueue_,
                                      language](core::Result<void, core::EngineHandle::ModelError> result) {
    // The result is handed to the main queue, and the message is set there instead of in the
    // registry's callback. The weak pointer is locked only inside the posted step, so a model that
    // has gone by then simply gets no message.
    queue->post([life, language, result = std::move(result)] {
      const auto model = life.lock();
      if (!model) return;
      const auto languageName = core::displayName(language);
      (*model)->setUserModelMessage(result.ok() ? core::L10n::t("usermodel.msg.cleared", languageName)
                                                : languageName + ": " + describe(result.error()));
    });
  });
}

}  // namespace tolv::app
