#pragma once

namespace tolv::platform {

// Whether fcitx5 owns its name on the session bus.
bool fcitx5OwnsItsName();

}  // namespace tolv::platform
