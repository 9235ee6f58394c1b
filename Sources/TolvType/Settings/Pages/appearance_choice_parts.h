#pragma once

#include <functional>

#include <QAbstractButton>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"

namespace tolv::app {

class WeText;

// The pieces every appearance choice card is made of: a thumbnail in a
// selection frame over its name, the whole of it one button.

// Where a card's colours come from, read each time it is drawn: the palette
// of the current app theme, or of the theme a card stands for.
using ChoicePalette = std::function<ZaRI::ShellPalette()>;

// A round 16-point check mark: a `fill` disc with a `mark` tick. Hidden from
// assistive technologies.
class ChoiceCheckBadge final : public QWidget, public KitAccessible {
 public:
  static constexpr int kSize = 16;

  explicit ChoiceCheckBadge(ChoicePalette colors, QWidget* parent = nullptr);

  // The disc and the tick.
  QColor fill() const;
  QColor mark() const;

  QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
  QString accessibleTitle() const override { return {}; }
  bool isAccessibleHidden() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChoicePalette colors_;
};

// A thumbnail with 4 points of room on every side, in which a selected
// choice shows a 2-point accent outline that follows the thumbnail's corners
// (radius + 4); a selected thumbnail also carries the check badge in its
// bottom-trailing corner, 3 points in. Selected or not, the frame has the
// same size.
class ChoiceThumbFrame final : public QWidget {
 public:
  static constexpr int kMargin = 4;

  // Takes `thumbnail` as its child; the accent and its foreground come from
  // `colors`.
  ChoiceThumbFrame(QWidget* thumbnail, double radius, ChoicePalette colors, QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  QWidget* thumbnail() const { return thumbnail_; }
  ChoiceCheckBadge* badge() const { return badge_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeBadge();

  QWidget* thumbnail_;
  double radius_;
  ChoicePalette colors_;
  ChoiceCheckBadge* badge_;
  bool selected_ = false;
};

// The name under a thumbnail: one line of the 12-point system font, in the
// current theme's primary text colour when selected, its secondary one
// otherwise.
WeText* choiceLabel(const QString& text);
void setChoiceLabelSelected(WeText& label, bool selected);

// A card: the framed thumbnail over its name, `spacing` points apart and
// centred, clickable anywhere; a click runs the action. Announced as one
// button named by the choice, selected while it is the current choice.
class ChoiceCard : public QAbstractButton, public KitAccessible {
 public:
  bool isSelected() const { return frame_->isSelected(); }
  void setSelected(bool selected);
  ChoiceThumbFrame* frame() const { return frame_; }
  WeText* label() const { return label_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text(); }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = isSelected(); }
  bool ignoresAccessibleChildren() const override { return true; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  ChoiceCard(const QString& name, ChoiceThumbFrame* frame, int spacing, bool selected,
             std::function<void()> action, QWidget* parent);

  void paintEvent(QPaintEvent* event) override;

 private:
  ChoiceThumbFrame* frame_;
  WeText* label_;
};

}  // namespace tolv::app
