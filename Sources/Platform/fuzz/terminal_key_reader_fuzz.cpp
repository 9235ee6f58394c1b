// Fuzz target of the terminal's key bytes: any bytes read without fault,
// every event names a key of the US keyboard or a cursor key, no more events
// come than bytes allow, and the reading ends exactly at a Control-C or
// Control-D, with no event from the bytes after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/InputMethod/terminal/terminal_key_reader.h"
#include "Platform/InputMethod/us_keyboard.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::InputMethodEvent;

bool isCursorKey(std::uint16_t keyCode) {
  for (const std::uint16_t cursor : {115, 116, 117, 119, 121, 123, 124, 125, 126}) {
    if (keyCode == cursor) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = tolv::fuzz::text_of(data, size);
  const auto keys = tolv::platform::TerminalKeyReader::read(bytes);
  const auto end = bytes.find_first_of(std::string_view("\x03\x04", 2));
  FUZZ_REQUIRE(keys.ended == (end != std::string_view::npos));
  const auto read = keys.ended ? end : bytes.size();
  // A Shift tap is two events from one byte; everything else one at most.
  FUZZ_REQUIRE(keys.events.size() <= 2 * read);
  for (const auto& event : keys.events) {
    if (event.type == InputMethodEvent::Type::flagsChanged) {
      FUZZ_REQUIRE(event.keyCode == 56);
      continue;
    }
    FUZZ_REQUIRE(event.type == InputMethodEvent::Type::keyDown);
    FUZZ_REQUIRE(tolv::platform::usKeyByCode(event.keyCode).has_value() || isCursorKey(event.keyCode));
    FUZZ_REQUIRE(event.characters.size() <= 1 && event.charactersWithoutModifiers.size() <= 1);
  }
  return 0;
}
