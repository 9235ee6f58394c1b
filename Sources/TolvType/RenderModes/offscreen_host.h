#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QSize>
#include <QWidget>

#include "TolvType/RenderModes/view_capture.h"

namespace tolv::app {

// Holds a view for the render modes in a see-through borderless window of
// exactly the view's size, in the light or dark appearance, far off every
// screen and shown without being raised or activated, so that it lays out
// and paints as on screen. The view is only lent: it leaves the window,
// hidden, when the host goes.
class OffscreenHost {
 public:
  OffscreenHost(QWidget& view, QSize size, bool dark);
  ~OffscreenHost();
  OffscreenHost(const OffscreenHost&) = delete;
  OffscreenHost& operator=(const OffscreenHost&) = delete;

  // Applies the layout the main loop has not applied yet.
  void layOut();

 private:
  QWidget& view_;
  QWidget window_;
};

// Carries out the layouts still pending, so that a capture shows the widgets
// where they belong.
void layOutPending();

// Hosts `view` at `size` in the appearance, lets the main loop run for 0.3 s
// and then, when `ready` is given, until it holds (4 s at most), and writes
// the view as it draws then into the PNG file `file`: why it was not
// written or is wrong, none when all went well.
std::optional<ViewCaptureFailure> captureInOffscreenWindow(QWidget& view, QSize size, bool dark,
                                                           const std::filesystem::path& file,
                                                           const std::function<bool()>& ready = {});

}  // namespace tolv::app
