#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "TolvType/Kit/kit_symbols.h"

class QAbstractButton;
class QLabel;

namespace tolv::app {

// One row of a list panel (phrases, clipboard history): a rounded
// background in the accent while the row is the keyboard's, in the chip
// colour while the pointer is over it. Entering the row reports the hover so
// that the pointer moves the keyboard's row too; its action buttons show
// only on the selected or hovered row but keep their place.
class ToolListRow final : public QWidget {
 public:
  explicit ToolListRow(std::function<void(bool hovering)> onHoverChange, QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHovering() const { return hovering_; }
  // Buttons whose opacity follows the row.
  void setActions(QWidget* actions);

  // The text of a row: a vertical paragraph for traditional Mongolian, else
  // at most two lines with each line feed shown as a return symbol, aligned
  // to the trailing edge for right-to-left script.
  static QWidget* makeText(const std::string& text);
  static QString displayText(const std::string& text);
  // A borderless button over `label`'s whole area: the row's pick.
  static QWidget* makePickButton(QWidget* label, std::function<void()> action);
  // A small label in `ink` of `size` points, for the row's notes.
  // The one message of a panel without rows, wrapped onto as many lines as
  // it needs.
  static QLabel* makeMessage(const std::string& text);
  // One action of a row or title bar: its symbol, with the localised label
  // as tooltip and name.
  static QAbstractButton* makeAction(KitSymbol symbol, const std::string& labelKey,
                                     std::function<void()> action);
  static QLabel* makeNote(const QString& text, qreal size, QColor ink, bool monospaced = false);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void updateActions();

  bool selected_ = false;
  bool hovering_ = false;
  std::function<void(bool)> onHoverChange_;
  QWidget* actions_ = nullptr;
};

}  // namespace tolv::app
