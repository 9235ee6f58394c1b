/*
 * Draws the settings window's sidebar and keeps its tabs, picture band and drag area in line with
 * the model. Whether there is a band, and how tall it is, is not stored: bandHeight() works it out
 * from the backdrop, the widget's height and the tabs' size hint, and both place() and
 * paintEvent() ask it. A model change updates the selection or rebuilds the tabs, then places and
 * repaints. Painting goes from the ground colour through the scenery to the brand line.
 */
#include "TolvType/Settings/Pages/settings_sidebar.h"

#include <algorithm>

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "TolvCore/Base/raw_values.h"
#include "TolvType/Backdrops/backdrop_images.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/sidebar_item_view.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/Settings/settings_tab_presentation.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// Where the brand line sits: below the window's buttons, over the band.
constexpr int kBrandTop = 41;
constexpr int kBrandHeight = 22;
constexpr int kBrandLeading = 18;
// Room kept between the tabs and the bottom when the band shrinks.
constexpr double kTabsSpare = 12;

// Moves the window with a press anywhere on it.
class WindowDragArea final : public QWidget {
 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // The window system carries out the move from here on. There is no handle until the window has
    // a native one.
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
  }
};

}  // namespace

SettingsSidebar::SettingsSidebar(SettingsModel& model, const BackdropManifest& manifest, QWidget* parent)
    : QWidget(parent), model_(model), manifest_(manifest), dragArea_(new WindowDragArea) {
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // This must come before buildTabs(), which ends in place() and so uses the drag area.
  dragArea_->setParent(this);
  buildTabs();
  connect(&model, &SettingsModel::changed, this, [this] {
    // While the Welcome tab's presence is unchanged the items are kept and just their selection is
    // updated; otherwise the list itself is out of date.
    if (tabsWithWelcome_ == !model_.setting(Key::onboardingDone)) {
      for (SidebarItemView* item : items_)
        item->setSelected(item->property("tab").toInt() == static_cast<int>(model_.selectedTab()));
    } else {
      buildTabs();
    }
    // Needed even when the tabs were kept, since a change of backdrop moves them.
    place();
    update();
  });
}

std::optional<double> SettingsSidebar::bandHeight(const BackdropManifest::Sidebar& spec,
                                                  core::Backdrop backdrop, double height, double tabsHeight) {
  if (backdrop == core::Backdrop::none) return std::nullopt;
  // For example, with limits of 100 and 200 and a height of 600, tabs of 450 leave 600 - 450 - 12
  // = 138, which is taken as it is. Tabs of 500 leave 88, raised to 100, and tabs of 300 leave
  // 288, cut to 200.
  return std::min(std::max(spec.minBandHeight, height - tabsHeight - kTabsSpare), spec.bandHeight);
}

std::optional<double> SettingsSidebar::bandHeight() const {
  return bandHeight(manifest_.sidebar, model_.setting(Key::backdrop), height(),
                    tabs_ ? tabs_->sizeHint().height() : 0);
}

void SettingsSidebar::buildTabs() {
  if (tabs_) {
    // A tab's own click may be on the stack.
    tabs_->hide();
    tabs_->deleteLater();
  }
  // These pointers belong to the old tabs widget and must not outlast it.
  items_.clear();
  tabsWithWelcome_ = !model_.setting(Key::onboardingDone);
  tabs_ = new QWidget(this);
  auto* column = new QVBoxLayout(tabs_);
  column->setContentsMargins(10, 3, 10, 3);
  column->setSpacing(6);
  for (const SettingsTab tab : core::allCases<SettingsTab>()) {
    if (tab == SettingsTab::welcome && !tabsWithWelcome_) continue;
    auto* item =
        new SidebarItemView(settingsTabIcon(tab), localized(settingsTabTitleKey(tab)),
                            model_.selectedTab() == tab, [this, tab] { model_.setSelectedTab(tab); });
    item->setObjectName(QString::fromUtf8(core::rawValue(tab).data()));
    // The model's change handler reads this number back to find the item of the selected tab.
    item->setProperty("tab", static_cast<int>(tab));
    column->addWidget(item);
    items_.push_back(item);
  }
  tabs_->show();
  place();
}

void SettingsSidebar::place() {
  const auto band = bandHeight();
  // The fraction is dropped here and for the drag area below alike, so the tabs start exactly
  // where the drag area ends.
  const int top = band ? static_cast<int>(*band) : kTabsTopWithoutBand;
  tabs_->setGeometry(0, top, kWidth, tabs_->sizeHint().height());
  dragArea_->setVisible(band.has_value());
  if (band) {
    dragArea_->setGeometry(0, 0, kWidth, static_cast<int>(*band));
    // Tabs built later than the drag area would otherwise be stacked over it.
    dragArea_->raise();
  }
}

void SettingsSidebar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

QColor SettingsSidebar::brandColor() const {
  const bool dark = ZaRI::appearanceOf(palette()) == ZaRI::Appearance::darkAqua;
  if (const auto* item = manifest_.item(model_.setting(Key::backdrop))) {
    if (item->tone == "dark" || dark) return Qt::white;
    return QColor(31, 35, 41);
  }
  return resolved(kitPalette().textPrimary, *this);
}

void SettingsSidebar::paintScenery(QPainter& painter, double band) {
  const core::Backdrop backdrop = model_.setting(Key::backdrop);
  const auto* item = manifest_.item(backdrop);
  if (!item) return;
  // The picture reaches below the band by the lower fade length, so it runs out behind the first
  // tabs instead of ending at an edge.
  const double canvas = band + manifest_.sidebar.fadeBelow;
  const auto picture = BackdropImages::shared().cover(backdrop, QSizeF(kWidth, canvas), devicePixelRatioF(),
                                                      item->focusX, item->focusY);
  if (!picture) return;
  const QRectF frame(0, 0, kWidth, canvas);
  painter.drawImage(frame, *picture);
  // The veil goes on before the fade, so the bottom of the picture still ends in the plain sidebar
  // colour.
  if (ZaRI::appearanceOf(palette()) == ZaRI::Appearance::darkAqua)
    painter.fillRect(frame, QColor::fromRgbF(0, 0, 0, static_cast<float>(manifest_.sidebar.darkScrim)));
  const QColor ground = resolved(kitPalette().sidebarBG, *this);
  QLinearGradient fade(0, 0, 0, canvas);
  // Stops are fractions of the canvas. With a band of 200, 60 of fade above and 40 below, the
  // canvas is 240 and the fade starts at 140 / 240, about 0.58. A band shorter than the upper fade
  // starts it at 0 instead of a negative stop.
  fade.setColorAt(std::max(band - manifest_.sidebar.fadeAbove, 0.0) / canvas, withOpacity(ground, 0));
  fade.setColorAt(1, ground);
  painter.fillRect(frame, fade);
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillRect(rect(), resolved(kitPalette().sidebarBG, *this));
  if (const auto band = bandHeight()) paintScenery(painter, *band);

  // The brand: the application's icon and name, on the leading side.
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  const QIcon icon = QApplication::windowIcon();
  QRectF iconBox(kBrandLeading, kBrandTop, kBrandHeight, kBrandHeight);
  QFont font = kitSystemFont(15, QFont::DemiBold);
  const QString name = QStringLiteral("TolvType");
  const qreal nameWidth = QFontMetricsF(font).horizontalAdvance(name);
  QRectF nameBox(iconBox.right() + 8, kBrandTop, nameWidth + 1, kBrandHeight);
  // Left to right, the icon spans 18 to 40 and the name starts at 48. Mirrored in the width of
  // 224, the icon spans 184 to 206 and the name ends at 176.
  if (mirrored) {
    iconBox.moveRight(kWidth - kBrandLeading);
    nameBox.moveRight(iconBox.left() - 8);
  }
  if (!icon.isNull()) icon.paint(&painter, iconBox.toRect());
  painter.setFont(font);
  painter.setPen(brandColor());
  painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, name);
}

}  // namespace tolv::app
