#pragma once

#include <cstdint>
#include <span>

#include <QRectF>

namespace tolv::app {

// Whether the frontmost application covers a whole screen, as a game does:
// game mode lets that application's keys through untouched.
namespace FullscreenProbe {

// One on-screen window as the desktop lists it.
struct Window {
  std::int64_t processID = 0;
  int layer = 0;  // 0: an ordinary application window
  QRectF bounds;
};

// True when an ordinary window of `processID` starts within 2 points of a
// screen's frame and falls short of its width and height by at most 2.
bool coversAScreen(std::int64_t processID, std::span<const Window> windows, std::span<const QRectF> screens);

// The desktop's own answer, from the X display's window list; false when
// there is no display or no active window.
bool isFrontmostAppFullscreen();

}  // namespace FullscreenProbe

}  // namespace tolv::app
