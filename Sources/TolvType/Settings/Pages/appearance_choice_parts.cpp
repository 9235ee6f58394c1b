/*
 * Assembles a choice card from a thumbnail frame and a label, and keeps the two showing the same
 * selection. ChoiceCard::setSelected() passes the state to the frame, which holds the only copy of
 * it, and to the label's ink. The frame watches its thumbnail's geometry to keep the check badge
 * and the outline in place. A click reaches the card itself, since its parts let mouse events
 * through, and runs the action without changing the selection.
 */
#include "TolvType/Settings/Pages/appearance_choice_parts.h"

#include <utility>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

ChoiceCheckBadge::ChoiceCheckBadge(ChoicePalette colors, QWidget* parent)
    : QWidget(parent), colors_(std::move(colors)) {
  installKitAccessibility();
  setFixedSize(kSize, kSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ChoiceCheckBadge::fill() const { return resolved(colors_().accent, *this); }

QColor ChoiceCheckBadge::mark() const { return resolved(colors_().accentFg, *this); }

void ChoiceCheckBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill());
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  QPainterPath tick(QPointF(4, 8.2));
  tick.lineTo(6.8, 11);
  tick.lineTo(12.2, 5.2);
  QPen pen(mark(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tick);
}

ChoiceThumbFrame::ChoiceThumbFrame(QWidget* thumbnail, double radius, ChoicePalette colors, QWidget* parent)
    : QWidget(parent), thumbnail_(thumbnail), radius_(radius), colors_(std::move(colors)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  // A thumbnail of fixed size sits centred in a wider frame.
  const bool fixedWidth = thumbnail_->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
  layout->addWidget(thumbnail_, 0, fixedWidth ? Qt::AlignHCenter : Qt::Alignment());
  // Clicks go to the card.
  thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The layout moves and resizes the thumbnail without telling the frame, so the filter is how the
  // badge learns its position.
  thumbnail_->installEventFilter(this);
  badge_ = new ChoiceCheckBadge(colors_, this);
  badge_->hide();
}

void ChoiceThumbFrame::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  badge_->setVisible(selected_);
  // The badge and the thumbnail are siblings and overlap, so the badge has to be on top to be
  // seen.
  badge_->raise();
  update();
}

bool ChoiceThumbFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == thumbnail_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    placeBadge();
    update();
  }
  // The event is only observed here: the base result lets it go on to the thumbnail.
  return QWidget::eventFilter(watched, event);
}

void ChoiceThumbFrame::placeBadge() {
  constexpr int kInset = 3;
  const QRect thumbnail = thumbnail_->geometry();
  // QRect::right() and bottom() name the last pixel inside, hence the + 1. A thumbnail at (4, 4)
  // sized 100 by 60 has right() 103 and bottom() 63, which puts the badge at x = 104 - 3 - 16 = 85
  // and y = 64 - 3 - 16 = 45; right to left, x is 4 + 3 = 7.
  const int y = thumbnail.bottom() + 1 - kInset - ChoiceCheckBadge::kSize;
  const int x = layoutDirection() == Qt::RightToLeft
                    ? thumbnail.left() + kInset
                    : thumbnail.right() + 1 - kInset - ChoiceCheckBadge::kSize;
  badge_->move(x, y);
}

void ChoiceThumbFrame::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline is built around the thumbnail rather than the frame's own rectangle, so it stays
  // tight when the frame is wider. A corner radius of 8 becomes 12 here, which keeps both curves
  // concentric.
  const QRectF outline = QRectF(thumbnail_->geometry()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
  strokeInside(painter, continuousRoundedRect(outline, radius_ + kMargin), resolved(colors_().accent, *this),
               2);
}

WeText* choiceLabel(const QString& text) {
  auto* label = new WeText(text, kitSystemFont(12), &ZaRI::ShellPalette::textSecondary);
  label->setElides(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return label;
}

void setChoiceLabelSelected(WeText& label, bool selected) {
  label.setInk(selected ? &ZaRI::ShellPalette::textPrimary : &ZaRI::ShellPalette::textSecondary);
}

ChoiceCard::ChoiceCard(const QString& name, ChoiceThumbFrame* frame, int spacing, bool selected,
                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), frame_(frame), label_(choiceLabel(name)) {
  installKitAccessibility();
  // This text is not drawn by the button; it supplies accessibleTitle(), while the label shows the
  // name.
  setText(name);
  setFocusPolicy(Qt::NoFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(frame_);
  column->addWidget(label_);
  // The whole column is the button.
  for (QWidget* part : {static_cast<QWidget*>(frame_), static_cast<QWidget*>(label_)})
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
  setSelected(selected);
  // The action must be callable, as invoking an empty std::function throws. It does not touch the
  // mark: the owner calls setSelected() once the choice has taken effect.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void ChoiceCard::setSelected(bool selected) {
  frame_->setSelected(selected);
  setChoiceLabelSelected(*label_, selected);
}

// QAbstractButton leaves paintEvent() pure virtual, so an override is required; the frame and the
// label do all the drawing.
void ChoiceCard::paintEvent(QPaintEvent*) {}

}  // namespace tolv::app
