#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "TolvType/Settings/Pages/pages_environment.h"
#include "TolvType/Settings/settings_tab.h"

namespace tolv::app {

class SettingsModel;
class SettingsSidebar;
class WeSheetCenter;
class WeSheetLayer;

// The whole content of the settings window: the sidebar on the leading side
// and the page of the selected tab beside it, with the layer that draws the
// pages' in-window sheets over both. It reads right to left for the Uyghur
// and Kazakh interfaces. Everything inside is built afresh when the app
// theme, the appearance mode or the interface language changes, and the
// page when another tab is selected, so a page's own state starts over.
class SettingsRootView final : public QWidget {
 public:
  static constexpr int kMinimumWidth = 880;
  static constexpr int kMinimumHeight = 600;

  SettingsRootView(SettingsModel& model, PagesEnvironment environment, QWidget* parent = nullptr);
  ~SettingsRootView() override;

  // The text that names what the content was built for: the app theme, the
  // appearance mode and the interface language, joined by "-".
  static std::string identity(const SettingsModel& model);

  SettingsSidebar* sidebar() const { return sidebar_; }
  // The page shown, and its tab.
  QWidget* page() const { return page_; }
  std::optional<SettingsTab> pageTab() const { return pageTab_; }
  WeSheetCenter& sheetCenter() const { return *sheets_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  void rebuild();
  void showPage();
  QWidget* makePage(SettingsTab tab);

  SettingsModel& model_;
  PagesEnvironment environment_;
  std::unique_ptr<WeSheetCenter> sheets_;
  std::string builtFor_;
  bool rebuildQueued_ = false;
  QWidget* content_ = nullptr;
  SettingsSidebar* sidebar_ = nullptr;
  QWidget* page_ = nullptr;
  std::optional<SettingsTab> pageTab_;
  WeSheetLayer* sheetLayer_ = nullptr;
};

}  // namespace tolv::app
