#pragma once

namespace tolv::app {

// The Qt platform of the input service: X wherever the desktop offers an X
// display (Xwayland on a Wayland session too), where the service's floating
// windows can stay out of the keyboard's way (see floatingWindowsMayShow);
// Wayland only on a session without one. A platform the user names in
// QT_QPA_PLATFORM stays. Call before the application object exists.
void chooseServicePlatform();

}  // namespace tolv::app
