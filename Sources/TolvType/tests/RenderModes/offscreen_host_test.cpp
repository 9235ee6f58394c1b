/*
 * Lends a view to an offscreen host and checks both ends of the loan. While the host lives the
 * view sits visible in the host's window with the requested size and palette; when the host's
 * scope ends the window is destroyed and the view comes back hidden and without a parent.
 */
#include "TolvType/RenderModes/offscreen_host.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"

namespace tolv::app {
namespace {

TEST(OffscreenHost, LendsTheViewAtItsSizeAndAppearanceAndGivesItBack) {
  const QColor dark = ZaRI::appearancePalette(core::AppearanceMode::dark).color(QPalette::Window);
  ASSERT_NE(dark, ZaRI::appearancePalette(core::AppearanceMode::light).color(QPalette::Window));
  QWidget view;
  // A QPointer turns null when its widget is destroyed, so the check after the block does not
  // touch a dead window.
  QPointer<QWidget> window;
  {
    OffscreenHost host(view, {120, 48}, true);
    window = view.window();
    ASSERT_NE(window.data(), &view);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.size(), QSize(120, 48));
    EXPECT_EQ(window->size(), QSize(120, 48));
    EXPECT_EQ(view.palette().color(QPalette::Window), dark);
  }
  // The window is gone, the view is not: it is its owner's again, hidden.
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(view.parentWidget(), nullptr);
  EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace tolv::app
