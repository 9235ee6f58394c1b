#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/engine/engine.h"
#include "learning/choice_event/engine_stamp.h"

namespace ime::engine_owner {

using choice_event::EngineStamp;

// The stamp of an owner's engine: the owner's nonce and authority, the
// revision of the choice model in effect (the attached user model's, else
// the runtime's), the given generation and the engine's recall switches.
EngineStamp make_engine_stamp(const engine::Engine& engine, std::string_view nonce,
                              std::string_view authority, std::uint64_t generation);

// A new owner nonce: 16 bytes of the operating system's random source as 32
// lower-case hex digits, drawn for every owner and every new volatile
// authority. Fails with the random source's error text.
Result<std::string> owner_nonce();

}  // namespace ime::engine_owner
