/*
 * Lends a view to an off-screen window for as long as a host lives, and uses such a host to take a
 * settled picture. The constructor puts the view in and shows the window, the main loop then lays
 * out and paints, and the destructor gives the view back.
 */
#include "TolvType/RenderModes/offscreen_host.h"

#include <chrono>

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/RenderModes/view_capture.h"

namespace tolv::app {

OffscreenHost::OffscreenHost(QWidget& view, QSize size, bool dark)
    : view_(view), window_(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  window_.setAttribute(Qt::WA_TranslucentBackground);
  window_.setAttribute(Qt::WA_ShowWithoutActivating);
  window_.setPalette(
      ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
  view_.setParent(&window_);
  view_.setGeometry(0, 0, size.width(), size.height());
  window_.setGeometry(-10000, -10000, size.width(), size.height());
  window_.show();
}

OffscreenHost::~OffscreenHost() {
  window_.hide();
  // Without this the window would delete the view as its child, although the caller owns it.
  view_.setParent(nullptr);
}

void OffscreenHost::layOut() {
  if (auto* layout = view_.layout()) layout->activate();
}

void layOutPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

std::optional<ViewCaptureFailure> captureInOffscreenWindow(QWidget& view, QSize size, bool dark,
                                                           const std::filesystem::path& file,
                                                           const std::function<bool()>& ready) {
  using namespace std::chrono_literals;
  OffscreenHost host(view, size, dark);
  platform::runMainLoopFor(300ms);
  // The result is dropped on purpose: after 4 s the view is captured as it stands.
  if (ready) (void)platform::waitOnMainLoop(ready, 4s);
  host.layOut();
  return writeViewImage(view, file);
}

}  // namespace tolv::app
