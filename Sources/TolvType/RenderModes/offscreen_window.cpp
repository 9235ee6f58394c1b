/*
 * Turns the caller's view itself into a window that stays off the screen, lets it settle, writes
 * its picture and hides it.
 */
#include "TolvType/RenderModes/offscreen_window.h"

#include <chrono>

#include <QWidget>

#include "TolvType/RenderModes/main_loop_wait.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Settings/ZaRI/appearance_palette.h"

namespace tolv::app {

using namespace std::chrono_literals;

bool captureInOffscreenWindow(QWidget& view, QSize size, bool dark, const std::filesystem::path& file,
                              const std::function<bool()>& ready) {
  view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Set before show(), so the view is laid out and painted without ever appearing.
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setAttribute(Qt::WA_ShowWithoutActivating);
  view.setPalette(ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
  view.setFixedSize(size);
  view.show();
  runMainLoopFor(300ms);
  if (ready) (void)waitOnMainLoop(ready, 4s);
  // writeViewImage() returns a failure or nothing, so the negation makes "no failure" true.
  const bool written = !writeViewImage(view, file);
  // Hidden, not closed: closing the last window would end the main loop.
  view.hide();
  return written;
}

}  // namespace tolv::app
