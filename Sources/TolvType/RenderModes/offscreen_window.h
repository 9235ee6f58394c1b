#pragma once

#include <filesystem>
#include <functional>

#include <QSize>

class QWidget;

namespace tolv::app {

// Makes `view` a borderless window of exactly `size` that never shows on
// screen, in the dark appearance or the light one, lets the main loop run
// for 0.3 s and then, when `ready` is given, until it holds (4 s at most),
// and writes the view as it draws then into the PNG file `file`. The window
// is hidden again in every case. Whether the file was written.
bool captureInOffscreenWindow(QWidget& view, QSize size, bool dark, const std::filesystem::path& file,
                              const std::function<bool()>& ready = {});

}  // namespace tolv::app
