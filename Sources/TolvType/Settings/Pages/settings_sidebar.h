#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Settings/settings_tab.h"

namespace tolv::app {

class SettingsModel;
class SidebarItemView;

// The settings window's sidebar, 224 points wide: the tabs (all but Welcome
// once onboarding is done), and, while a backdrop is chosen, a picture band
// at the top (the backdrop cropped for the sidebar, faded into the sidebar
// colour, veiled in dark appearance) that gives way to the tabs when the
// window is short, with a drag area over it that moves the window. The
// application's name is drawn at the top in a colour that suits the band.
// A click on a tab selects it in the model.
class SettingsSidebar final : public QWidget {
 public:
  static constexpr int kWidth = 224;
  // Where the tabs start without a band.
  static constexpr int kTabsTopWithoutBand = 80;

  SettingsSidebar(SettingsModel& model, const BackdropManifest& manifest, QWidget* parent = nullptr);

  // The band's height for a sidebar `height` points tall whose tabs take
  // `tabsHeight` points: as tall as the band may grow while the tabs fit below
  // it with 12 points to spare, never below its smallest. None without a
  // backdrop.
  static std::optional<double> bandHeight(const BackdropManifest::Sidebar& spec, core::Backdrop backdrop,
                                          double height, double tabsHeight);
  // The brand text colour: white on a dark picture; otherwise dark ink in
  // light appearance and white in dark; the palette's primary text without a
  // picture item.
  QColor brandColor() const;

  std::optional<double> bandHeight() const;
  const std::vector<SidebarItemView*>& items() const { return items_; }
  QWidget* tabs() const { return tabs_; }
  QWidget* dragArea() const { return dragArea_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildTabs();
  void place();
  void paintScenery(QPainter& painter, double band);

  SettingsModel& model_;
  const BackdropManifest& manifest_;
  QWidget* tabs_ = nullptr;
  QWidget* dragArea_;
  std::vector<SidebarItemView*> items_;
  bool tabsWithWelcome_ = true;
};

}  // namespace tolv::app
