#pragma once

#include <functional>

#include <QAbstractButton>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

class SettingsModel;

// A row of one-of-many choices: `content` fills it, a 16-point radio mark
// (a filled accent circle with a check when selected, an outlined circle
// otherwise) ends it, and a click anywhere on it runs `action`. Whether it
// is selected is asked of `isSelected` whenever the model changes. One
// button to assistive technologies, named by `title`, selected when
// selected.
class RadioRow final : public QAbstractButton, public KitAccessible {
 public:
  RadioRow(QString title, QWidget* content, std::function<bool()> isSelected, std::function<void()> action,
           SettingsModel& model, QWidget* parent = nullptr);

  bool isSelected() const { return isSelected_(); }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return title_; }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = isSelected(); }
  bool ignoresAccessibleChildren() const override { return true; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  QString title_;
  std::function<bool()> isSelected_;
  QWidget* mark_;
};

}  // namespace tolv::app
