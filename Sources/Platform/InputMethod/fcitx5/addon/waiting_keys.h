#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include <fcitx-utils/key.h>

namespace tolv::fcitx5addon {

// A key typed while the service was late, as fcitx5 gave it, with the
// serial of the call that sent it (0: not sent yet) and the text it shows
// in the composition meanwhile (empty: none).
struct WaitingKey {
  fcitx::Key key;
  bool release = false;
  std::uint32_t serial = 0;
  std::string shown;
};

// The text `key` shows behind the composition while it waits for a late
// service, so that a client that commits its own copy of the composition
// (at a click, before it tells fcitx5) puts it into the field it was typed
// in: that of a printable key pressed with no modifier but Shift or a lock,
// behind waiting keys that each showed their text or change no text (a
// release, a modifier's own key). Empty for any other key.
std::string textShownBy(const std::deque<WaitingKey>& before, const fcitx::Key& key, bool release);

// The text the waiting keys show, in order.
std::string textShown(const std::deque<WaitingKey>& keys);

}  // namespace tolv::fcitx5addon
