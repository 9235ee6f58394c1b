/*
 * Shared building blocks for settings pages: translated strings, cards, rows, and ModelSlot, a
 * container that replaces its content when a description of it changes. The slot's shape function
 * must cover whatever its build function shows, because equal strings mean the content stays.
 */
#include "TolvType/Settings/Pages/page_support.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {

QString localized(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

QString localized(std::string_view key, std::string_view argument) {
  return QString::fromStdString(core::L10n::t(key, argument));
}

WeCard* cardOf(const std::vector<QWidget*>& rows) {
  auto* card = new WeCard;
  bool first = true;
  for (QWidget* row : rows) {
    // A null row is skipped before the divider is added, so {a, null, b} gives a, divider, b, and
    // a leading null leaves no stray divider.
    if (!row) continue;
    if (!first) card->add(new WeDivider);
    card->add(row);
    first = false;
  }
  return card;
}

QWidget* hStack(const std::vector<QWidget*>& widgets, int spacing) {
  auto* stack = new QWidget;
  auto* layout = new QHBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* widget : widgets) {
    // Here a null entry is a flexible gap that pushes its neighbours apart, unlike in cardOf.
    if (widget) {
      layout->addWidget(widget, 0, Qt::AlignVCenter);
    } else {
      layout->addStretch(1);
    }
  }
  return stack;
}

QWidget* alertText(const QString& text, const QFont& font, const QColor& color) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setWordWrap(true);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, color);
  label->setPalette(colours);
  return label;
}

// The cast is unchecked, so the page's column must have a box layout.
void endPage(WePage& page) { static_cast<QBoxLayout*>(page.column()->layout())->addStretch(1); }

QWidget* switchRow(SettingsModel& model, std::string_view titleKey, core::BoolKey key,
                   std::string_view tipKey) {
  const QString title = localized(titleKey);
  WeRow::Options options;
  if (!tipKey.empty()) options.tip = localized(tipKey);
  return new WeRow(title, options, new WeSwitch(title, model.binding(key)));
}

ModelSlot::ModelSlot(SettingsModel& model, std::function<std::string()> shape,
                     std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), shape_(std::move(shape)), build_(std::move(build)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  rebuild();
  connect(&model, &SettingsModel::changed, this, [this] { follow(); });
}

void ModelSlot::rebuild() {
  built_ = shape_();
  if (content_) {
    layout_->removeWidget(content_);
    content_->hide();
    // Deletion waits for the event loop because a rebuild can start from a signal raised by a
    // control inside this very content. Until then the old widget still exists, hence the removal
    // from the layout and the hide.
    content_->deleteLater();
  }
  content_ = build_();
  if (content_) layout_->addWidget(content_);
}

void ModelSlot::follow() {
  if (shape_() != built_) rebuild();
}

}  // namespace tolv::app
