#pragma once

#include <functional>
#include <vector>

#include "TolvType/Kit/Dropdown/dropdown_button.h"

namespace tolv::app {

// A bordered button titled `title` with a down chevron that opens a menu of
// actions, at least 220 points wide and without a check mark. The actions are
// asked of `itemsProvider` at every opening; picking one calls `onPick` once
// with its id, after the keyboard focus has come back to the button. A
// provider without actions opens nothing. Announced as a button named by the
// title.
class WeActionDropdown final : public DropdownButton {
 public:
  struct Action {
    QString id;
    QString label;
  };
  static constexpr qreal kMinimumListWidth = 220;

  WeActionDropdown(QString title, std::function<std::vector<Action>()> itemsProvider,
                   std::function<void(const QString& id)> onPick, QWidget* parent = nullptr);

  QString accessibleTitle() const override { return title_; }

 protected:
  void presentItems() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  std::function<std::vector<Action>()> itemsProvider_;
  std::function<void(const QString&)> onPick_;
};

}  // namespace tolv::app
