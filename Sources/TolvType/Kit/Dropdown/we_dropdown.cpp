/*
 * Keeps the button's label in step with the selection and turns the options into list entries. The
 * subclass supplies the selection as an index: refresh() reads it to build the label, and
 * presentItems() passes it on with the entries and hands a picked index back through select().
 * Hovering only sets a flag that paintEvent() reads.
 */
#include "TolvType/Kit/Dropdown/we_dropdown.h"

#include <QPainter>

#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

WeDropdownBase::WeDropdownBase(QString name, QStringList labels, std::optional<qreal> width, QWidget* parent)
    : DropdownButton("chevron.up.chevron.down", QMarginsF(8, 3.5, 8, 3.5), parent),
      name_(std::move(name)),
      labels_(std::move(labels)) {
  setMaximumContentWidth(width);
}

QString WeDropdownBase::selectedLabel() const {
  const auto index = selectedIndex();
  return index ? labels_.at(*index) : QString();
}

// Calls pure virtual methods, so it must first run from the subclass's constructor, once the
// options are stored, and not from the base constructor.
void WeDropdownBase::refresh() {
  const auto index = selectedIndex();
  const QString shown = selectedLabel();
  const bool mongol = (index && isMongolOption(*index)) || ZaRI::containsMongolianScript(shown.toStdString());
  // The null check matters on the first run: with no option selected, the text equals the initial
  // `shown_`, and the button would otherwise get no label.
  if (label() != nullptr && shown == shown_ && mongol == shownMongol_) return;
  shown_ = shown;
  shownMongol_ = mongol;
  if (mongol)
    setLabel(new MongolVerticalText(shown, 12, 44));
  else
    setLabel(
        new WeText(shown, ZaRI::preferredFont(shown.toStdString(), 12.5), &ZaRI::ShellPalette::textPrimary));
}

void WeDropdownBase::presentItems() {
  std::vector<WeDropdownItem> items;
  for (int index = 0; index < labels_.size(); ++index)
    items.push_back({labels_.at(index), isMongolOption(index), false});
  presentList(std::move(items), selectedIndex(), 0, [this](int index) { select(index); });
}

void WeDropdownBase::paintEvent(QPaintEvent*) {
  if (!hovering_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), resolved(kitPalette().chipBG, *this));
}

void WeDropdownBase::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  DropdownButton::enterEvent(event);
}

void WeDropdownBase::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  DropdownButton::leaveEvent(event);
}

}  // namespace tolv::app
