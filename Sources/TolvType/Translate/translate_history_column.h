#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Translate/translate_history_item.h"

class QScrollArea;
class QVBoxLayout;

namespace tolv::app {

class MongolVerticalParagraph;
class TranslateModel;
class WeButton;
class WeText;

// One recent translation: its source text above its translation, each at
// most two lines, or vertical Mongolian (at most 120 high) when it is
// traditional Mongolian. Highlighted under the pointer; a click anywhere on
// it calls `action`.
class HistoryRow final : public QAbstractButton, public KitAccessible {
 public:
  HistoryRow(TranslateHistoryItem item, std::function<void()> action, QWidget* parent = nullptr);

  const TranslateHistoryItem& item() const { return item_; }
  bool isHovering() const { return hovering_; }
  // Each line is one of the two: text lines, or vertical Mongolian.
  WeText* inputText() const { return inputText_; }
  WeText* outputText() const { return outputText_; }
  MongolVerticalParagraph* verticalInput() const { return verticalInput_; }
  MongolVerticalParagraph* verticalOutput() const { return verticalOutput_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override;
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  TranslateHistoryItem item_;
  bool hovering_ = false;
  WeText* inputText_ = nullptr;
  WeText* outputText_ = nullptr;
  MongolVerticalParagraph* verticalInput_ = nullptr;
  MongolVerticalParagraph* verticalOutput_ = nullptr;
};

// The column of recent translations beside the translation view: "Recent"
// with its tip and, while there are entries, the two-step clear above the
// list, newest as the model keeps them. A click on an entry restores it in
// the model.
class TranslateHistoryColumn final : public QWidget {
 public:
  explicit TranslateHistoryColumn(TranslateModel& model, QWidget* parent = nullptr);

  bool confirmingClearHistory() const { return confirmingClearHistory_; }
  // The single "Clear" asks; "Cancel" and the second "Clear" answer.
  WeButton* clearButton() const { return clearButton_; }
  WeButton* cancelClearButton() const { return cancelClearButton_; }
  WeButton* confirmClearButton() const { return confirmClearButton_; }
  // None while the history is empty.
  QScrollArea* list() const { return list_; }
  const std::vector<HistoryRow*>& rows() const { return rows_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void showRows();
  void setConfirming(bool confirming);
  void clearHistory();

  TranslateModel& model_;
  bool confirmingClearHistory_ = false;
  WeButton* clearButton_;
  WeButton* cancelClearButton_;
  WeButton* confirmClearButton_;
  QVBoxLayout* column_;
  QScrollArea* list_ = nullptr;
  QWidget* filler_ = nullptr;
  std::vector<HistoryRow*> rows_;
  // The ids of the rows shown, in order.
  std::vector<std::string> shownIds_;
};

}  // namespace tolv::app
