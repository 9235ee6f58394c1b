#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QStringList>

#include "TolvType/Kit/Dropdown/dropdown_button.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

// The untyped part of a value picker: the selected label (12.5 points, or a
// vertical column at most 44 points high when it is traditional Mongolian)
// and an up-and-down chevron, on a chip-coloured rounded fill while the
// pointer is over it. Announced as a button named by `label`, the name of the
// setting, whose value is the selected label.
class WeDropdownBase : public DropdownButton {
 public:
  const QString& name() const { return name_; }
  // The options' texts, in order.
  const QStringList& labels() const { return labels_; }
  // The label of the first option equal to the selection; empty when none is.
  QString selectedLabel() const;
  bool isHovering() const { return hovering_; }

  QString accessibleTitle() const override { return name_; }
  QString accessibleValueText() const override { return selectedLabel(); }

 protected:
  WeDropdownBase(QString name, QStringList labels, std::optional<qreal> width, QWidget* parent);

  // The index of the first option equal to the selection.
  virtual std::optional<int> selectedIndex() const = 0;
  virtual bool isMongolOption(int index) const = 0;
  virtual void select(int index) = 0;
  // Shows the selected label anew.
  void refresh();

  void presentItems() override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString name_;
  QStringList labels_;
  QString shown_;
  bool shownMongol_ = false;
  bool hovering_ = false;
};

// A compact picker of one of `options` (value and label, in display order),
// bound to `selection`: picking an option writes its value, once, after the
// keyboard focus has come back to the picker; closing the list otherwise
// changes nothing. `isMongol` tells which options are traditional Mongolian,
// shown vertically here and in the list.
template <class Value>
class WeDropdown final : public WeDropdownBase {
 public:
  using Option = std::pair<Value, QString>;

  WeDropdown(QString name, std::vector<Option> options, WeBinding<Value> selection,
             std::optional<qreal> width = std::nullopt, std::function<bool(const Value&)> isMongol = {},
             QWidget* parent = nullptr)
      : WeDropdownBase(std::move(name), optionLabels(options), width, parent),
        options_(std::move(options)),
        selection_(std::move(selection)),
        isMongol_(std::move(isMongol)) {
    selection_.observe(this, [this] { refresh(); });
    refresh();
  }

 protected:
  std::optional<int> selectedIndex() const override {
    const Value current = selection_.get();
    for (std::size_t index = 0; index < options_.size(); ++index)
      if (options_[index].first == current) return static_cast<int>(index);
    return std::nullopt;
  }
  bool isMongolOption(int index) const override {
    return isMongol_ && isMongol_(options_.at(static_cast<std::size_t>(index)).first);
  }
  void select(int index) override { selection_.set(options_.at(static_cast<std::size_t>(index)).first); }

 private:
  std::vector<Option> options_;
  WeBinding<Value> selection_;
  std::function<bool(const Value&)> isMongol_;
};

}  // namespace tolv::app
