#pragma once

namespace tolv::app {

// Whether the program's floating windows (the status bar, the hint pill,
// the HUD, the candidate and composition windows) may show. Each floats above the other programs' windows
// without taking the keyboard from the one being typed into: an X window can (it asks for no input focus,
// Xwayland's too), a Wayland window cannot (the compositor gives every new window the keyboard, and the text
// being composed in the other window is committed as it loses it). So they show wherever Qt runs on anything
// but Wayland.
bool floatingWindowsMayShow();

}  // namespace tolv::app
