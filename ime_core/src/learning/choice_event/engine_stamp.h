#pragma once

#include <cstdint>
#include <string>

namespace ime::choice_event {

// What an owner-bound value (a query, a native page, a choice trace, an
// accepted choice) was made against: which owner and authority, which
// configuration of the engine. A value whose stamp differs from the owner's
// current one belongs to another owner, authority or configuration. The
// owner makes stamps; pages and traces only compare them.
struct EngineStamp {
  static constexpr std::uint64_t kFormat = 1;

  std::string identity;  // the owner's nonce, ":", then its authority
  std::uint64_t format = kFormat;
  std::uint64_t choice_revision = 0;  // of the choice model in effect
  std::uint64_t generation = 0;       // the authority generation the caller passed
  std::uint32_t recall_flags = 0;     // switch i at bit i, as `Engine::recall_flags`

  // The same owner, authority and engine configuration. The choice revision
  // is left out: learning raises it while a composition is open, and the
  // composition stays valid.
  bool same_authority(const EngineStamp& other) const {
    return identity == other.identity && format == other.format && generation == other.generation &&
           recall_flags == other.recall_flags;
  }

  friend bool operator==(const EngineStamp&, const EngineStamp&) = default;
};

}  // namespace ime::choice_event
