#include "TolvType/Panels/tool_cell.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
namespace {

constexpr int kMinimumSide = 30;
constexpr qreal kCornerRadius = 6;

}  // namespace

ToolCell::ToolCell(const QString& text, const QFont& font, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setFont(font);
  setAccessibleName(text);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setMinimumSize(kMinimumSide, kMinimumSide);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

QSize ToolCell::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  return {std::max(kMinimumSide, text.width()), std::max(kMinimumSide, text.height())};
}

bool ToolCell::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    hovering_ = event->type() == QEvent::HoverEnter;
    update();
  }
  return QAbstractButton::event(event);
}

void ToolCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  if (hovering_)
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), resolved(palette.chipBG, *this));
  painter.setPen(resolved(palette.textPrimary, *this));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace tolv::app
