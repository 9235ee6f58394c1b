#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QStringList>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

// The two looks of the kit's segmented control: the larger tab switcher at
// the top of pages and panels, and the compact one inside rows.
enum class SegmentedLook { tabs, compact };

// One segment: its padded title over the selection indicator; a click
// anywhere on it selects it. Announced as a button named by its title,
// selected while its value is the selection.
class SegmentButton final : public QAbstractButton, public KitAccessible {
 public:
  SegmentButton(SegmentedLook look, const QString& title, std::function<bool()> isSelected,
                QWidget* parent = nullptr);

  QSize sizeHint() const override;
  bool isSelected() const { return isSelected_(); }
  // The font of the title as selected or not.
  QFont titleFont() const;

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text(); }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = isSelected(); }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SegmentedLook look_;
  std::function<bool()> isSelected_;
};

// The untyped part of a segmented control: the track and its row of
// segments, each as wide as its own title. The control keeps its natural
// width; it does not stretch.
class SegmentedControlBase : public QWidget {
 public:
  int count() const { return static_cast<int>(segments_.size()); }
  SegmentButton* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }

 protected:
  SegmentedControlBase(SegmentedLook look, const QStringList& titles, QWidget* parent);

  virtual bool isSelected(int index) const = 0;
  virtual void select(int index) = 0;
  // Re-reads the selection: the look and the widths of the segments.
  void refresh();

  void paintEvent(QPaintEvent* event) override;

 private:
  SegmentedLook look_;
  std::vector<SegmentButton*> segments_;
};

// A segmented control over the options' values. Clicking a segment writes
// its value into `selection`, also when it is selected already; a selection
// that equals no option leaves every segment unselected. The values must be
// distinct.
template <class Value>
class WeSegmentedControl : public SegmentedControlBase {
 public:
  using Option = std::pair<Value, QString>;

  WeSegmentedControl(SegmentedLook look, std::vector<Option> options, WeBinding<Value> selection,
                     QWidget* parent = nullptr)
      : SegmentedControlBase(look, optionLabels(options), parent),
        options_(std::move(options)),
        selection_(std::move(selection)) {
    selection_.observe(this, [this] { refresh(); });
    refresh();
  }

 protected:
  bool isSelected(int index) const override {
    return selection_.get() == options_.at(static_cast<std::size_t>(index)).first;
  }
  void select(int index) override { selection_.set(options_.at(static_cast<std::size_t>(index)).first); }

 private:
  std::vector<Option> options_;
  WeBinding<Value> selection_;
};

// The tab switcher: 13-point titles, the selected one semibold on a
// card-coloured indicator with a faint shadow.
template <class Value>
class WeSegmented final : public WeSegmentedControl<Value> {
 public:
  WeSegmented(std::vector<typename WeSegmentedControl<Value>::Option> options, WeBinding<Value> selection,
              QWidget* parent = nullptr)
      : WeSegmentedControl<Value>(SegmentedLook::tabs, std::move(options), std::move(selection), parent) {}
};

// The compact control: 11.5-point titles, the selected one medium in the
// accent's foreground on an accent indicator.
template <class Value>
class WeInlineSegmented final : public WeSegmentedControl<Value> {
 public:
  WeInlineSegmented(std::vector<typename WeSegmentedControl<Value>::Option> options,
                    WeBinding<Value> selection, QWidget* parent = nullptr)
      : WeSegmentedControl<Value>(SegmentedLook::compact, std::move(options), std::move(selection), parent) {}
};

}  // namespace tolv::app
