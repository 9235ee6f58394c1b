#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/engine/engine.h"

namespace ime::engine_owner {

// What an owner-bound value (a query, a native page, a choice trace, an
// accepted choice) was made against: which owner and authority, which
// configuration of the engine. A value whose stamp differs from the owner's
// current one belongs to another owner, authority or configuration.
struct EngineStamp {
  static constexpr std::uint64_t kFormat = 1;

  std::string identity;  // the owner's nonce, ":", then its authority
  std::uint64_t format = kFormat;
  std::uint64_t choice_revision = 0;  // of the choice model in effect
  std::uint64_t generation = 0;       // the authority generation the caller passed
  std::uint32_t recall_flags = 0;     // switch i at bit i, as `Engine::recall_flags`

  // The stamp of an owner's engine: the owner's nonce and authority, the
  // revision of the choice model in effect (the attached user model's, else
  // the runtime's), the given generation and the engine's recall switches.
  static EngineStamp make(const engine::Engine& engine, std::string_view nonce, std::string_view authority,
                          std::uint64_t generation);

  friend bool operator==(const EngineStamp&, const EngineStamp&) = default;
};

// A new owner nonce: 16 bytes of the operating system's random source as 32
// lower-case hex digits, drawn for every owner and every new volatile
// authority. Fails with the random source's error text.
Result<std::string> owner_nonce();

}  // namespace ime::engine_owner
