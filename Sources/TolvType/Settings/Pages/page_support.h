#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "TolvCore/Settings/settings_keys.h"
#include "TolvType/Kit/we_binding.h"

class QBoxLayout;

namespace tolv::app {

class SettingsModel;
class WeCard;
class WePage;

// The interface text of `key`, with every "%@" replaced by `argument` when
// one is given.
QString localized(std::string_view key);
QString localized(std::string_view key, std::string_view argument);

// A card of `rows` in order, with the kit's divider between each two
// neighbours and none before the first or after the last. Null rows are left
// out.
WeCard* cardOf(const std::vector<QWidget*>& rows);

// A row of widgets side by side, centred vertically, `spacing` points apart;
// a null entry is a flexible space.
QWidget* hStack(const std::vector<QWidget*>& widgets, int spacing);

// A wrapping text in a fixed colour, for failures (red) and warnings
// (orange), which the themes' palettes do not carry.
QWidget* alertText(const QString& text, const QFont& font, const QColor& color);

// Ends a page shorter than its window: the space left over stays below the
// last card instead of stretching single-row cards.
void endPage(WePage& page);

// A kit row titled by the text of `titleKey`, with the info tip of `tipKey`
// when given, whose trailing control is a switch bound to the model's
// setting `key`.
QWidget* switchRow(SettingsModel& model, std::string_view titleKey, core::BoolKey key,
                   std::string_view tipKey = {});

// A part of a page whose shape follows the model: it is built by `build` and
// built again after a change of the model that changes `shape` (a text that
// names everything the built part depends on beyond its own bound controls).
class ModelSlot final : public QWidget {
 public:
  ModelSlot(SettingsModel& model, std::function<std::string()> shape, std::function<QWidget*()> build,
            QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  // Builds the part again whatever its shape.
  void rebuild();
  // Builds the part again when its shape changed: for changes that are not
  // the model's own.
  void follow();

 private:
  std::function<std::string()> shape_;
  std::function<QWidget*()> build_;
  std::string built_;
  QBoxLayout* layout_;
  QWidget* content_ = nullptr;
};

// A slot that is also built again when one of the page's own states
// changes.
template <class... States>
ModelSlot* followingSlot(SettingsModel& model, std::function<std::string()> shape,
                         std::function<QWidget*()> build, States&... states) {
  auto* slot = new ModelSlot(model, std::move(shape), std::move(build));
  (states.observe(slot, [slot] { slot->follow(); }), ...);
  return slot;
}

}  // namespace tolv::app
