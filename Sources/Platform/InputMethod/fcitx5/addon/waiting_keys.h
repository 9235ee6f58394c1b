#pragma once

#include <cstdint>
#include <deque>
#include <optional>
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

// fcitx5's monotonic clock mapped onto the key times of a client (its own
// clock, in milliseconds, modulo 2^32): the least delay seen between a
// key's time and its arrival stands for the offset of the two clocks, so a
// moment of fcitx5's maps onto a key time at most that delay early.
class KeyClock {
 public:
  void keyArrived(std::uint32_t keyTime, std::uint64_t arrivedMilliseconds);
  // The key time of a moment of the monotonic clock; none before a key with
  // a time arrived.
  std::optional<std::uint32_t> keyTimeAt(std::uint64_t milliseconds) const;
  static bool typedAfter(std::uint32_t keyTime, std::uint32_t moment) {
    return static_cast<std::int32_t>(keyTime - moment) > 0;
  }

 private:
  std::optional<std::uint32_t> offset_;
};

}  // namespace tolv::fcitx5addon
