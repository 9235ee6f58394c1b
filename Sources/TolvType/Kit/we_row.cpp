/*
 * Lays out a settings row from left to right: icon, title over caption, then the trailing control.
 * A control can later find its row's title by climbing its parents, which depends on the row
 * having adopted it as the trailing widget.
 */
#include "TolvType/Kit/we_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

WeRow::WeRow(QString title, Options options, QWidget* trailing, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), options_(std::move(options)), trailing_(trailing) {
  auto* row = new QHBoxLayout(this);
  // hasCaption reads options_, which is already filled here; the `options` parameter has been
  // moved from and must not be used in this body.
  const int vertical = hasCaption() ? 10 : 13;
  row->setContentsMargins(16, vertical, 16, vertical);
  row->setSpacing(10);

  if (options_.icon) {
    icon_ = new WeSymbol(*options_.icon, 15, &ZaRI::ShellPalette::textPrimary);
    icon_->setFixedWidth(22);
    row->addWidget(icon_);
  }

  // Stretches above and below keep title and caption together, centred.
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  column->addStretch();
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(5);
  titleText_ = new WeText(title_, ZaRI::uiFont(13, QFont::Normal), &ZaRI::ShellPalette::textPrimary);
  titleText_->setWraps(true);
  titleText_->setPrefersOneLine(true);
  titleLine->addWidget(titleText_);
  if (!options_.tip.isEmpty()) {
    infoTip_ = new WeInfoTip(options_.tip, 12);
    titleLine->addWidget(infoTip_);
  }
  // Takes up the spare width, so the info tip stays beside the title.
  titleLine->addStretch(1);
  column->addLayout(titleLine);
  if (hasCaption()) {
    captionText_ =
        new WeText(options_.caption, ZaRI::uiFont(11, QFont::Normal), &ZaRI::ShellPalette::textSecondary);
    captionText_->setWraps(true);
    captionText_->setPrefersOneLine(true);
    column->addWidget(captionText_);
  }
  column->addStretch();
  row->addLayout(column, 1);
  row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  // Adding the control makes the row its parent. Until then, as in the control's own constructor,
  // weRowTitle cannot find this row through it.
  if (trailing_ != nullptr) row->addWidget(trailing_);
}

// Climbs from `widget` until a parent is a row and the step just below it is that row's trailing
// control. Widgets elsewhere in a row, such as its info tip, do not match there and the climb goes
// on; with nested rows the innermost match wins.
QString weRowTitle(const QWidget* widget) {
  for (const QWidget* child = widget; child != nullptr; child = child->parentWidget()) {
    if (const auto* row = dynamic_cast<const WeRow*>(child->parentWidget());
        row != nullptr && row->trailing() == child)
      return row->title();
  }
  return {};
}

}  // namespace tolv::app
