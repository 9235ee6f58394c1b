#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QFont>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

class QBoxLayout;
class QLabel;
class QScrollArea;

namespace tolv::app {

class MongolVerticalParagraph;
class SegmentedControlBase;
class TranslateHistoryColumn;
class TranslateModel;
class WeButton;
class WeDropdownBase;
class WeSheetCenter;
class WeSheetLayer;
class WeSpinner;
class WeText;
class WeTextEditor;

// The push-to-talk control of voice mode: pressing it starts a recording and
// releasing it ends one. When the model's cancel generation moves while it is
// held (the recording was stopped elsewhere), the press is forgotten and the
// release reports nothing.
class TranslateHoldButton final : public QAbstractButton, public KitAccessible {
 public:
  TranslateHoldButton(const QString& title, std::function<std::uint64_t()> cancelGeneration,
                      QWidget* parent = nullptr);

  std::function<void()> onPress;
  std::function<void()> onRelease;

  QSize sizeHint() const override { return {96, 28}; }
  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<std::uint64_t()> cancelGeneration_;
  std::optional<std::uint64_t> heldAt_;
};

// The image mode's drop zone: the picture when there is one, else a hint,
// outlined dashed until a picture is set and in the accent while something
// is dragged over the view.
class TranslateDropZone final : public QWidget {
 public:
  explicit TranslateDropZone(const TranslateModel& model, QWidget* parent = nullptr);

  WeText* hint() const { return hint_; }
  // Shows the model's picture and drag state.
  void refresh();
  // The outline as drawn now: its width, and whether it is dashed.
  qreal borderWidth() const;
  bool dashed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TranslateModel& model_;
  QWidget* hintColumn_;
  WeText* hint_;
};

// The translation user interface over one model: the mode switch and the
// language pickers, the input of the current mode (typed, spoken or from a
// picture) above the result card, and the recent translations on the
// trailing side. It holds no translation logic: it shows the model's state
// and every control calls one model operation; it is redrawn whenever the
// model changes. Without insertion (the settings page) the result card has
// no insert button. Files and pictures may be dropped anywhere on it.
// Mirrored in a right-to-left interface.
class TranslateView final : public QWidget {
 public:
  TranslateView(TranslateModel& model, bool allowsInsertion, QWidget* parent = nullptr);
  ~TranslateView() override;

  // The language the input is taken to be in: the chosen source, else the
  // detected one, else the current input language.
  static std::string effectiveSourceLang(const TranslateModel& model);
  // The font of the result: the target language's own at 15 points.
  static QFont resultFont(const std::string& targetLang);

  bool allowsInsertion() const { return allowsInsertion_; }
  WeSheetCenter& sheetCenter() const { return *sheetCenter_; }

  SegmentedControlBase* modeSwitch() const { return modeSwitch_; }
  WeDropdownBase* sourcePicker() const { return sourcePicker_; }
  WeDropdownBase* targetPicker() const { return targetPicker_; }
  QAbstractButton* swapButton() const { return swapButton_; }

  // The input area of each mode; one is shown.
  QWidget* textInput() const { return textInput_; }
  QWidget* voiceInput() const { return voiceInput_; }
  QWidget* imageInput() const { return imageInput_; }
  WeTextEditor* editor() const { return editor_; }
  // The border over the editor shown while something is dragged over the view.
  QWidget* editorDropBorder() const { return editorDropBorder_; }
  WeButton* clearButton() const { return clearButton_; }
  WeButton* translateButton() const { return translateButton_; }

  QWidget* micIndicator() const { return micIndicator_; }
  TranslateHoldButton* holdButton() const { return holdButton_; }
  QWidget* transcriptBox() const { return transcriptBox_; }
  // The transcript shown: one of the two while the box is.
  QLabel* transcriptText() const { return transcriptText_; }
  MongolVerticalParagraph* verticalTranscript() const { return verticalTranscript_; }

  WeButton* screenshotButton() const { return screenshotButton_; }
  WeButton* openImageButton() const { return openImageButton_; }
  WeButton* pasteImageButton() const { return pasteImageButton_; }
  WeButton* openPdfButton() const { return openPdfButton_; }
  WeSpinner* recognizingSpinner() const { return recognizingSpinner_; }
  TranslateDropZone* dropZone() const { return dropZone_; }
  // Shown while a PDF is open: page navigation, translating every page and
  // the export of the results.
  QWidget* pdfRow() const { return pdfRow_; }
  WeButton* previousPageButton() const { return previousPageButton_; }
  WeText* pageLabel() const { return pageLabel_; }
  WeButton* nextPageButton() const { return nextPageButton_; }
  // "Translate all", or "Stop" while every page is being translated.
  WeButton* translateAllButton() const { return translateAllButton_; }
  WeButton* exportButton() const { return exportButton_; }

  QWidget* statusRow() const { return statusRow_; }
  WeSpinner* statusSpinner() const { return statusSpinner_; }
  QLabel* statusText() const { return statusText_; }
  WeButton* signInButton() const { return signInButton_; }
  WeButton* retryButton() const { return retryButton_; }
  // The result area shows one of these three.
  WeText* emptyResult() const { return emptyResult_; }
  QLabel* resultText() const { return resultText_; }
  MongolVerticalParagraph* verticalResult() const { return verticalResult_; }
  QScrollArea* resultScroll() const { return resultScroll_; }
  WeButton* copyButton() const { return copyButton_; }
  // None without insertion.
  WeButton* insertButton() const { return insertButton_; }
  TranslateHistoryColumn* historyColumn() const { return historyColumn_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeTextInput();
  QWidget* makeVoiceInput();
  QWidget* makeImageInput();
  QWidget* makePdfRow();
  QWidget* makeFooter();
  QWidget* makeResultCard();
  QWidget* makeStatusRow();
  void refresh();
  // Moves the editor and the footer into the area of the current mode.
  void placeSharedInput();
  void showTranscript();
  void refreshPdfRow();
  // Moves the shown PDF page by `delta` unless work is running, and shows
  // the page it moved to.
  void stepPdfPage(long long delta);
  void showResult();
  // Grey while work runs, else the warning orange.
  void applyStatusInk();
  // The language chosen in a picker is in the model; translate at once.
  void languagePicked();

  TranslateModel& model_;
  bool allowsInsertion_;
  std::unique_ptr<WeSheetCenter> sheetCenter_;
  WeSheetLayer* sheetLayer_ = nullptr;

  SegmentedControlBase* modeSwitch_ = nullptr;
  WeDropdownBase* sourcePicker_ = nullptr;
  WeDropdownBase* targetPicker_ = nullptr;
  QAbstractButton* swapButton_ = nullptr;

  QWidget* textInput_ = nullptr;
  QWidget* voiceInput_ = nullptr;
  QWidget* imageInput_ = nullptr;
  // Where the editor and the footer go in each area.
  QBoxLayout* textSlot_ = nullptr;
  QBoxLayout* voiceSlot_ = nullptr;
  QBoxLayout* imageEditorSlot_ = nullptr;
  QBoxLayout* imageFooterSlot_ = nullptr;
  WeTextEditor* editor_ = nullptr;
  QWidget* editorDropBorder_ = nullptr;
  QWidget* footer_ = nullptr;
  // The mode whose area holds the editor and the footer.
  std::optional<int> placedFor_;
  WeButton* clearButton_ = nullptr;
  WeButton* translateButton_ = nullptr;

  QWidget* micIndicator_ = nullptr;
  TranslateHoldButton* holdButton_ = nullptr;
  QWidget* transcriptBox_ = nullptr;
  QLabel* transcriptText_ = nullptr;
  MongolVerticalParagraph* verticalTranscript_ = nullptr;
  // The transcript the box shows now.
  QString shownTranscript_;

  WeButton* screenshotButton_ = nullptr;
  WeButton* openImageButton_ = nullptr;
  WeButton* pasteImageButton_ = nullptr;
  WeButton* openPdfButton_ = nullptr;
  WeSpinner* recognizingSpinner_ = nullptr;
  TranslateDropZone* dropZone_ = nullptr;
  QWidget* pdfRow_ = nullptr;
  WeButton* previousPageButton_ = nullptr;
  WeText* pageLabel_ = nullptr;
  WeButton* nextPageButton_ = nullptr;
  WeButton* translateAllButton_ = nullptr;
  WeButton* exportButton_ = nullptr;

  QWidget* statusRow_ = nullptr;
  WeSpinner* statusSpinner_ = nullptr;
  QLabel* statusText_ = nullptr;
  WeButton* signInButton_ = nullptr;
  WeButton* retryButton_ = nullptr;
  QWidget* resultBox_ = nullptr;
  WeText* emptyResult_ = nullptr;
  QLabel* resultText_ = nullptr;
  MongolVerticalParagraph* verticalResult_ = nullptr;
  QScrollArea* resultScroll_ = nullptr;
  // What the result area shows now: the text and the target it is for.
  std::string shownOutput_;
  std::string shownTarget_;
  bool resultShown_ = false;
  WeButton* copyButton_ = nullptr;
  WeButton* insertButton_ = nullptr;
  TranslateHistoryColumn* historyColumn_ = nullptr;
};

}  // namespace tolv::app
