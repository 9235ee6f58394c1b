#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "TolvType/Kit/we_binding.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace tolv::app {

class BatchOcrModel;
class WeDropdownBase;
class WeSheetCenter;
class WeSheetLayer;

// The batch recognition window's content over the job model: the top bar
// (add, page count, language, run button), the empty state or the page list
// beside the preview, the bottom bar (error, copy and export, progress) and
// the confirmation sheet for a language change or a removal. All state but
// the few view choices below is the model's; every change of the model
// redraws. Main thread only.
class BatchOcrView final : public QWidget {
 public:
  // Asks where to save the text, proposing `fileName`; none when cancelled.
  using AskSavePath = std::function<std::optional<std::filesystem::path>(const QString& fileName)>;
  // Opens the settings where a language's recognition files are prepared.
  using PrepareOffline = std::function<void()>;

  BatchOcrView(BatchOcrModel& model, std::function<void()> chooseFiles, QWidget* parent = nullptr);
  ~BatchOcrView() override;

  // Replaces the modal save panel (tests) and the settings opener.
  void setAskSavePath(AskSavePath ask) { askSavePath_ = std::move(ask); }
  void setPrepareOffline(PrepareOffline prepare) { prepareOffline_ = std::move(prepare); }

  // The view's own choices; they live as long as the view.
  bool showingResult() const { return showingResult_->value(); }
  void setShowingResult(bool showing) { showingResult_->set(showing); }
  bool copied() const { return copied_; }
  const std::optional<std::string>& pendingLanguage() const { return pendingLanguage_; }
  const std::optional<std::string>& pendingRemoval() const { return pendingRemoval_; }
  WeSheetCenter& sheetCenter() const { return *sheetCenter_; }

  // The user's actions, as the controls perform them.
  void pickLanguage(const std::string& code);
  void removePage(const std::string& id);
  void confirmSheet();
  void cancelSheet();
  void copyAll();
  // Asks for a file and writes all text into it as UTF-8, atomically; a
  // failed write shows in the bottom bar's error line.
  void exportText();

  // The controls drawn now; none where the state shows none.
  WeButton* runButton() const { return runButton_; }
  WeButton* addButton() const { return addButton_; }
  WeButton* emptyImportButton() const { return emptyImportButton_; }
  WeButton* stopImportButton() const { return stopImportButton_; }
  WeButton* bottomPrepareButton() const { return bottomPrepareButton_; }
  WeButton* copyButton() const { return copyButton_; }
  WeButton* moveUpButton() const { return moveUpButton_; }
  WeButton* moveDownButton() const { return moveDownButton_; }
  WeButton* removeButton() const { return removeButton_; }
  WeDropdownBase* languageDropdown() const { return languageDropdown_; }
  WeText* pageCount() const { return pageCount_; }
  WeText* progressText() const { return progressText_; }

  static constexpr int kPageListWidth = 268;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void refreshTopBar();
  void refreshEmptyState();
  void refreshPageList();
  void refreshPreview();
  void refreshBottomBar();
  QWidget* pageRow(const struct BatchOcrPage& page, int number);
  QWidget* sheet();
  void clearPending();
  void prepareOffline();

  BatchOcrModel& model_;
  std::function<void()> chooseFiles_;
  AskSavePath askSavePath_;
  PrepareOffline prepareOffline_;

  std::shared_ptr<WeState<bool>> showingResult_;
  bool copied_ = false;
  std::optional<std::string> pendingLanguage_;
  std::optional<std::string> pendingRemoval_;
  std::unique_ptr<WeSheetCenter> sheetCenter_;
  std::shared_ptr<WeState<bool>> sheetShown_;
  std::optional<std::string> lastSelected_;
  std::uint64_t accountObserver_ = 0;

  QWidget* content_;
  WeSheetLayer* sheetLayer_ = nullptr;
  WeButton* addButton_ = nullptr;
  WeText* pageCount_ = nullptr;
  WeDropdownBase* languageDropdown_ = nullptr;
  QHBoxLayout* runSlot_ = nullptr;
  QStackedWidget* middle_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QScrollArea* pageList_ = nullptr;
  QWidget* preview_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  QPointer<WeButton> runButton_;
  QPointer<WeButton> emptyImportButton_;
  QPointer<WeButton> stopImportButton_;
  QPointer<WeButton> bottomPrepareButton_;
  QPointer<WeButton> copyButton_;
  QPointer<WeButton> moveUpButton_;
  QPointer<WeButton> moveDownButton_;
  QPointer<WeButton> removeButton_;
  QPointer<WeText> progressText_;
};

}  // namespace tolv::app
