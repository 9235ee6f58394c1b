#pragma once

#include <string_view>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "TolvType/Hotkeys/desktop_shortcut.h"

#include "TolvType/Settings/Pages/pages_environment.h"

namespace tolv::app {

class ModelSlot;
class SettingsModel;
class ShortcutRecorder;
class WePage;

// The page of everything started from the keyboard: the English-mode key,
// the eleven desktop shortcuts (each with its on/off check box and a key
// chip that records a new combination), the fixed Control+period toggle and
// the fixed candidate-paging keys. Switches and check boxes with a setting
// of their own are bound to the model; the others, and every recorded
// combination, are written into the shortcut list of the settings. The page
// owns its recorder and stops it when it is hidden.
class HotkeysPage final : public QWidget {
 public:
  HotkeysPage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent = nullptr);

  WePage* page() const { return page_; }
  ShortcutRecorder& recorder() const { return *recorder_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* shortcutRow(DesktopShortcut shortcut, std::string_view tipKey = {});
  void refreshRows();

  SettingsModel& model_;
  ShortcutRecorder* recorder_;
  WePage* page_;
  std::vector<QPointer<ModelSlot>> rows_;
};

}  // namespace tolv::app
