#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/result.h"
#include "chinese/zh_lattice/zh_readings.h"
#include "learning/zh_choice/choice_store.h"

namespace ime::zh_choice {

// What registering a reading did.
enum class RegistrationOutcome : std::uint8_t {
  kStatic = 0,    // the lexicon has the surface under exactly this reading; nothing stored
  kExisting = 1,  // the reading was registered already
  kAdded = 2,     // the reading was added and the user's word list rebuilt
};

// At most this many surfaces keep registered readings.
inline constexpr std::size_t kMaxRegisteredSurfaces = 2000;

// What registration reads of the engine it runs in.
struct RegistrationContext {
  // The engine's static readings; absent on an engine that is not Chinese.
  const zh_lattice::ZhReadings* static_readings = nullptr;
  // Whether choice learning is allowed for the surface at all.
  bool learning_allowed = false;
  // Whether the lexicon holds the surface as a word under exactly the
  // reading (syllables joined by apostrophes).
  std::function<bool(std::string_view surface, std::string_view reading)> lexicon_lists_reading;
};

// Registers the reading a multi-character Chinese word was typed with, so
// later queries offer it again under that reading. The surface is 1 to 8
// Chinese characters; the reading one canonical syllable per character, each
// known to the static readings. Checks everything before changing anything;
// a full table first loses its least valued other surface (unprotected
// before protected, lower learned count, smaller bytes).
Result<RegistrationOutcome> register_reading(std::string_view surface, std::string_view reading,
                                             const RegistrationContext& context, ChoiceStore& store);

}  // namespace ime::zh_choice
