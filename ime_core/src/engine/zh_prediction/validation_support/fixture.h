#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ime::engine {
class Engine;
}

namespace ime::zh_prediction::validation_support {

// Puts an engine into an exactly known personal state for validation tools.
// A fixture is lines split at LF (a CR before the LF belongs to the break),
// each of TAB-separated fields whose first is the row key; texts are written
// as hexadecimal UTF-8 bytes and numbers as the 16 hexadecimal digits of a
// double's bit pattern, so that a state reproduces to the last bit:
//
//   mode               mounted | volatile     (first line, once)
//   gamma | cache_n | personal_n   value
//   personal_raw | recent_raw      pair key, value
//   recent_uni                     word, value
//   personal | recent_bi | fallback_personal   context, word, value
//
// A pair key is the context, U+001F, the word. "mounted" attaches a new empty
// Chinese user model reading the block list at `block_list`; "personal" rows
// and "personal_n" go to the attached model when there is one, else to the
// runtime's fallback counts; "fallback_personal" rows always go to the
// runtime.
//
// Called as `configure_fixture(engine, text, block_list)`; its field decoders
// are `configure_fixture.text` and `configure_fixture.value`.
struct ConfigureFixture {
  // Resets the engine's personal state first (detached model, empty fallback
  // counts and recency cache, cache gamma 0), then applies the lines in
  // order. A failure leaves the reset and every line before the failing one
  // applied.
  Status operator()(engine::Engine& engine, std::string_view fixture,
                    const std::optional<std::filesystem::path>& block_list) const;

  // The text whose UTF-8 bytes the field spells in hexadecimal, two digits a
  // byte, either case; "odd fixture UTF-8 hex", "invalid digit found in
  // string" or a UTF-8 message with the byte index of the fault.
  static Result<std::string> text(std::string_view field);
  // The double whose bit pattern the 16 hexadecimal digits spell (an
  // optional leading "+" takes the place of a digit).
  static Result<double> value(std::string_view field);
};

inline constexpr ConfigureFixture configure_fixture{};

}  // namespace ime::zh_prediction::validation_support
