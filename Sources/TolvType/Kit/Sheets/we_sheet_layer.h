#pragma once

#include <vector>

#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

class WeSheetCenter;

// The card a sheet's view sits in: a rounded (radius 12) card-coloured panel
// with a soft shadow and a thin border, as large as the view asks. A modal
// group to assistive technologies. Made by the layer.
class WeSheetCard final : public QWidget, public KitAccessible {
 public:
  // Room around the card for its shadow.
  static constexpr int kShadowMargin = 24;

  WeSheetCard(WeSheetCenter& center, const QUuid& id, QWidget* content, QWidget* parent);

  WeSheetCenter& center() const { return *center_; }
  const QUuid& id() const { return id_; }
  QWidget* content() const { return content_; }
  // Puts `content` in place of the view shown (the same sheet presented
  // again).
  void replaceContent(QWidget* content);
  // The card's own rectangle, inside the shadow's room.
  QRect cardRect() const;
  // 0 while entering or leaving, 1 when in place: the card's opacity, and
  // its scale from 0.97.
  void setPresence(qreal presence);
  qreal presence() const { return presence_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
  QString accessibleTitle() const override { return {}; }
  void addAccessibleState(QAccessible::State& state) const override { state.modal = true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<WeSheetCenter> center_;
  QUuid id_;
  QPointer<QWidget> content_;
  qreal presence_ = 1;
};

// Shows the sheet of its center over the whole of the widget it is laid on:
// a black scrim at 30 % that swallows every click, and the sheet's card in
// the middle, sized by its view. Sheets come and go in a 0.14 s ease-out, the
// card growing from 97 % as it fades in; a new sheet replaces the old one
// with the same transition, the same sheet presented again changes its view
// in place. With no sheet shown the layer lets every click through. Tells
// its center the window it shows the sheet in.
class WeSheetLayer final : public QWidget {
 public:
  static constexpr int kTransitionMilliseconds = 140;

  WeSheetLayer(WeSheetCenter& center, QWidget* over);

  // The card of the sheet shown; none while none is.
  WeSheetCard* card() const { return card_; }
  // The scrim's share of its full opacity, 0 to 1.
  qreal scrimPresence() const { return scrim_.currentValue().toReal(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showEntry();
  // Sends the card shown away.
  void leave();
  void placeCards();
  void fadeScrim(qreal to);

  // A card that has left, fading out as a picture of itself.
  struct Leaving {
    QPixmap picture;
    QPoint at;
    QPointer<QVariantAnimation> fade;
  };

  QPointer<WeSheetCenter> center_;
  QPointer<WeSheetCard> card_;
  QVariantAnimation scrim_;
  std::vector<Leaving> leaving_;
};

}  // namespace tolv::app
