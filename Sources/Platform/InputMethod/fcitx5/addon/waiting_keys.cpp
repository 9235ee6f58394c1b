/*
 * Decides which text a key shows while it waits behind others, and maps a monotonic clock onto a
 * client's 32-bit key times by keeping the smallest offset seen between the two.
 */
#include "Platform/InputMethod/fcitx5/addon/waiting_keys.h"

#include <algorithm>

namespace tolv::fcitx5addon {
namespace {

bool changesNoText(const WaitingKey& key) { return key.release || key.key.isModifier(); }

}  // namespace

std::string textShownBy(const std::deque<WaitingKey>& before, const fcitx::Key& key, bool release) {
  const bool behindShownKeys = std::ranges::all_of(
      before, [](const WaitingKey& waiting) { return !waiting.shown.empty() || changesNoText(waiting); });
  const auto commandModifiers = fcitx::KeyStates(fcitx::KeyState::SimpleMask).unset(fcitx::KeyState::Shift);
  if (!behindShownKeys || release || key.isModifier() || (key.states() & commandModifiers) != 0) return {};
  const auto character = fcitx::Key::keySymToUnicode(key.sym());
  // Control characters (Return's, BackSpace's, Tab's) type nothing by themselves.
  if (character < 0x20 || (character >= 0x7f && character < 0xa0)) return {};
  return fcitx::Key::keySymToUTF8(key.sym());
}

std::string textShown(const std::deque<WaitingKey>& keys) {
  std::string text;
  for (const auto& key : keys) text += key.shown;
  return text;
}

void KeyClock::keyArrived(std::uint32_t keyTime, std::uint64_t arrivedMilliseconds) {
  const auto offset = static_cast<std::uint32_t>(arrivedMilliseconds) - keyTime;
  // The difference is read as signed, so the comparison holds across the wrap at 2^32. A key time
  // of 0xfffffff0 arriving at 0x10 gives the offset 0x20; a later offset of 0x18 replaces it, one
  // of 0x30 does not.
  if (!offset_ || static_cast<std::int32_t>(offset - *offset_) < 0) offset_ = offset;
}

std::optional<std::uint32_t> KeyClock::keyTimeAt(std::uint64_t milliseconds) const {
  if (!offset_) return std::nullopt;
  return static_cast<std::uint32_t>(milliseconds) - *offset_;
}

}  // namespace tolv::fcitx5addon
