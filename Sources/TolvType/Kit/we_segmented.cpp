/*
 * Draws a row of segments on a shared track and ties them to a selection kept elsewhere. Each
 * segment asks through a callback whether it is selected and reports clicks to the control's
 * virtual select, so no copy of the selection is stored here. When the selection changes, refresh
 * has the segments measured and painted again.
 */
#include "TolvType/Kit/we_segmented.h"

#include <QHBoxLayout>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/soft_shadow.h"

namespace tolv::app {
namespace {

struct Metrics {
  int trackPadding;
  qreal trackRadius;
  qreal titleSize;
  QFont::Weight selectedWeight;
  QMarginsF segmentPadding;
  qreal indicatorRadius;
};

Metrics metrics(SegmentedLook look) {
  // The values follow the order of the fields in Metrics, so the two must be changed together.
  if (look == SegmentedLook::tabs) return {3, 9, 13, QFont::DemiBold, QMarginsF(26, 5, 26, 5), 7};
  return {2, 7, 11.5, QFont::Medium, QMarginsF(10, 3.5, 10, 3.5), 6};
}

}  // namespace

SegmentButton::SegmentButton(SegmentedLook look, const QString& title, std::function<bool()> isSelected,
                             QWidget* parent)
    : QAbstractButton(parent), look_(look), isSelected_(std::move(isSelected)) {
  installKitAccessibility();
  setText(title);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont SegmentButton::titleFont() const {
  const Metrics m = metrics(look_);
  return kitSystemFont(m.titleSize, isSelected() ? m.selectedWeight : QFont::Normal);
}

// Measures with the same font and padding that paintEvent uses; if they differed, the title would
// no longer fit its segment.
QSize SegmentButton::sizeHint() const {
  return paddedTextSize(titleFont(), text(), metrics(look_).segmentPadding);
}

void SegmentButton::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  const Metrics m = metrics(look_);
  const bool selected = isSelected();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath indicator = continuousRoundedRect(QRectF(rect()), m.indicatorRadius);
  QColor title;
  // The tab look draws no indicator for an unselected segment, so the track shows through; the
  // compact look does the same.
  if (look_ == SegmentedLook::tabs) {
    if (selected) {
      fillWithShadow(painter, indicator, resolved(shell.cardBG, *this), QColor::fromRgbF(0, 0, 0, 0.08),
                     QPointF(0, 1), 2);
    }
    title = resolved(selected ? shell.textPrimary : shell.textSecondary, *this);
  } else {
    if (selected) painter.fillPath(indicator, resolved(shell.accent, *this));
    title = resolved(selected ? shell.accentFg : shell.textPrimary, *this);
  }
  painter.setPen(title);
  painter.setFont(titleFont());
  painter.drawText(QRectF(rect()).marginsRemoved(m.segmentPadding), Qt::AlignCenter, text());
}

SegmentedControlBase::SegmentedControlBase(SegmentedLook look, const QStringList& titles, QWidget* parent)
    : QWidget(parent), look_(look) {
  installKitAccessibility();
  auto* row = new QHBoxLayout(this);
  const int padding = metrics(look).trackPadding;
  row->setContentsMargins(padding, padding, padding, padding);
  row->setSpacing(2);
  // The control is fixed to the layout's size hint and so resizes itself whenever a segment's
  // width changes.
  row->setSizeConstraint(QLayout::SetFixedSize);
  for (int index = 0; index < titles.size(); ++index) {
    // isSelected is pure virtual in this class, so the callback must not run before the derived
    // constructor has set up its options. Even a segment's sizeHint calls it, through the title
    // font, so segments must not be measured in this constructor.
    auto* segment = new SegmentButton(look, titles[index], [this, index] { return isSelected(index); });
    // The click only passes the index on; repainting is left to refresh, which the derived control
    // runs when the binding reports a change.
    connect(segment, &QAbstractButton::clicked, this, [this, index] { select(index); });
    row->addWidget(segment);
    segments_.push_back(segment);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControlBase::refresh() {
  // A selected title is heavier, so its segment is wider.
  for (SegmentButton* segment : segments_) {
    // Makes the layout ask for the new size hint; a repaint alone would draw the heavier title in
    // the old width.
    segment->updateGeometry();
    segment->update();
  }
  update();
}

// Paints the track alone. Child widgets are painted after their parent, so the segments land on
// top of it.
void SegmentedControlBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), metrics(look_).trackRadius),
                   resolved(kitPalette().chipBG, *this));
}

}  // namespace tolv::app
