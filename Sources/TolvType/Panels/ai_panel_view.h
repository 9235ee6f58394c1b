#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "TolvCore/Service/ai_assistant.h"
#include "TolvType/Kit/kit_accessibility.h"

class QLabel;
class QScrollArea;

namespace tolv::app {

class AiPanelModel;
class MongolVerticalParagraph;
class SegmentedControlBase;
class WeButton;
class WeDropdownBase;
class WeText;
class WeTextEditor;

// One writing action of the grid: its label on a rounded chip, accent-filled
// while it is the chosen action. A click chooses it; it runs nothing.
class AiActionChip final : public QAbstractButton, public KitAccessible {
 public:
  AiActionChip(const QString& label, std::function<bool()> isSelected, QWidget* parent = nullptr);

  bool isSelected() const { return isSelected_(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text(); }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = isSelected(); }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  std::function<bool()> isSelected_;
};

// The AI panel's content, over its model: the mode switch, the writing
// actions or the translation languages, the input, Run and Cancel with the
// account line, the status line with its follow-up, and the result with
// Copy. A traditional Mongolian result, or any translation into it, is
// shown in vertical columns; an Arabic-script result, or a translation into
// Uyghur or Kazakh, is set right to left. Mirrored in a right-to-left
// interface.
class AiPanelView final : public QWidget {
 public:
  // `textBeforeCursor` gives the client's text before the caret (empty when
  // there is none to take).
  AiPanelView(AiPanelModel& model, std::function<std::string()> textBeforeCursor, QWidget* parent = nullptr);

  SegmentedControlBase* modeSwitch() const { return modeSwitch_; }
  QWidget* actionGrid() const { return actionGrid_; }
  const std::vector<AiActionChip*>& actionChips() const { return chips_; }
  QWidget* languageRow() const { return languageRow_; }
  WeDropdownBase* sourcePicker() const { return sourcePicker_; }
  WeDropdownBase* targetPicker() const { return targetPicker_; }
  WeText* inputLabel() const { return inputLabel_; }
  WeButton* grabButton() const { return grabButton_; }
  WeTextEditor* editor() const { return editor_; }
  WeButton* runButton() const { return runButton_; }
  WeButton* cancelButton() const { return cancelButton_; }
  WeText* accountText() const { return accountText_; }
  QWidget* statusRow() const { return statusRow_; }
  QLabel* statusText() const { return statusText_; }
  WeButton* signInButton() const { return signInButton_; }
  WeButton* retryButton() const { return retryButton_; }
  QWidget* resultSection() const { return resultSection_; }
  // The shown result: one of the two is set while there is a result.
  MongolVerticalParagraph* verticalResult() const { return verticalResult_; }
  QLabel* resultText() const { return resultText_; }
  WeButton* copyButton() const { return copyButton_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeActionGrid();
  QWidget* makeLanguageRow();
  QWidget* makeStatusRow();
  QWidget* makeResultSection();
  void refresh();
  // Rebuilds the result box when the result or the way it is shown changed.
  void showResult();

  AiPanelModel& model_;
  std::function<std::string()> textBeforeCursor_;
  SegmentedControlBase* modeSwitch_;
  QWidget* actionGrid_ = nullptr;
  std::vector<AiActionChip*> chips_;
  QWidget* languageRow_ = nullptr;
  WeDropdownBase* sourcePicker_ = nullptr;
  WeDropdownBase* targetPicker_ = nullptr;
  WeText* inputLabel_;
  WeButton* grabButton_;
  WeTextEditor* editor_;
  WeButton* runButton_;
  WeButton* cancelButton_;
  WeText* accountText_;
  QWidget* statusRow_ = nullptr;
  QLabel* statusText_ = nullptr;
  WeButton* signInButton_ = nullptr;
  WeButton* retryButton_ = nullptr;
  QWidget* resultSection_ = nullptr;
  QWidget* resultBox_ = nullptr;
  MongolVerticalParagraph* verticalResult_ = nullptr;
  QLabel* resultText_ = nullptr;
  WeButton* copyButton_ = nullptr;
  // What the result box shows now: the text, vertical, right to left.
  std::string shownOutput_;
  bool shownVertical_ = false;
  bool shownRTL_ = false;
};

}  // namespace tolv::app
