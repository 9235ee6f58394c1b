#pragma once

#include <cstdint>
#include <string>

namespace tolv::core {

// One saved phrase. `id` is 1-40 printable ASCII characters; `text` 1-500
// characters without blanks or line breaks at its ends; `shortcut` empty or
// 1-16 of "a"-"z" and "0"-"9". `lastUsedAt` is milliseconds since 1970 (0:
// never used) and stays on this device.
struct UserPhrase {
  std::string id;
  std::string text;
  std::string shortcut;
  std::int64_t sortOrder = 0;
  bool pinned = false;
  std::int64_t lastUsedAt = 0;

  // The part other devices see: the phrase with `lastUsedAt` 0, so that a use
  // stamp never counts as a change.
  UserPhrase syncView() const {
    UserPhrase view = *this;
    view.lastUsedAt = 0;
    return view;
  }
  bool operator==(const UserPhrase&) const = default;
};

// One phrase change pulled from the phrase sync service: the store merges
// lists of them, the sync contracts read them from the wire.
struct SyncedPhraseItem {
  std::string id;  // never empty
  std::string text;
  std::string shortcut;
  std::int64_t sortOrder = 0;
  bool pinned = false;
  std::int64_t rev = 0;  // the service revision of this change
  bool deleted = false;
  bool operator==(const SyncedPhraseItem&) const = default;
};

}  // namespace tolv::core
