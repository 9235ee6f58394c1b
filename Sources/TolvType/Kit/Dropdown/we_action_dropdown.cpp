#include "TolvType/Kit/Dropdown/we_action_dropdown.h"

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

WeActionDropdown::WeActionDropdown(QString title, std::function<std::vector<Action>()> itemsProvider,
                                   std::function<void(const QString&)> onPick, QWidget* parent)
    : DropdownButton("chevron.down", QMarginsF(12, 5, 12, 5), parent),
      title_(std::move(title)),
      itemsProvider_(std::move(itemsProvider)),
      onPick_(std::move(onPick)) {
  setLabel(new WeText(title_, kitSystemFont(12), &ZaRI::ShellPalette::textPrimary));
}

void WeActionDropdown::presentItems() {
  // The entries of this opening: a later answer of the provider does not
  // change what a pick means.
  std::vector<Action> actions = itemsProvider_ ? itemsProvider_() : std::vector<Action>{};
  std::vector<WeDropdownItem> items;
  for (const auto& action : actions) items.push_back({action.label, false, false});
  presentList(std::move(items), std::nullopt, kMinimumListWidth,
              [this, actions = std::move(actions)](int index) {
                if (onPick_) onPick_(actions.at(static_cast<std::size_t>(index)).id);
              });
}

void WeActionDropdown::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The border is centred on the outline, half of it inside the bounds.
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
  painter.fillPath(shape, resolved(shell.cardBG, *this));
  painter.strokePath(shape, QPen(resolved(shell.buttonBorder, *this), 1));
}

}  // namespace tolv::app
