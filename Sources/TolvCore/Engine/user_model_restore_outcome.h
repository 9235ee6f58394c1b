#pragma once

#include <optional>

namespace tolv::core {

// How far a committed user-model write is known to have reached the disk.
enum class ModelCommitDurability { durable, unconfirmed };

// What became of a user-model snapshot handed to the engine or the model
// files: restored (with the commit's durability when known), or not taken.
struct UserModelRestoreOutcome {
  bool restored = false;
  std::optional<ModelCommitDurability> durability;

  static UserModelRestoreOutcome notRestored() { return {}; }
  static UserModelRestoreOutcome restoredWith(std::optional<ModelCommitDurability> durability) {
    return {true, durability};
  }
  bool operator==(const UserModelRestoreOutcome&) const = default;
};

}  // namespace tolv::core
