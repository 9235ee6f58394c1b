#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QWidget>

#include "TolvCore/Settings/settings_keys.h"

class QBoxLayout;

namespace tolv::app {

class SettingsModel;
class WeCard;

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

}  // namespace tolv::app
