// Fuzz target of the caret GNOME's shell reports in bytes with a field's
// text through IBus: any bytes as the text (broken UTF-8 among them) and any
// position give a character offset only where the position starts a
// character of the text or is its end, the characters before it; where the
// unit is not known, only an offset both readings give.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/InputMethod/ibus/ibus_surrounding_positions.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::characterOffset;
using tolv::platform::SurroundingPositionUnit;

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::int64_t characters(std::string_view text) {
  return std::count_if(text.begin(), text.end(), startsCharacter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t position = data[0];
  const auto text = tolv::fuzz::text_of(data + 1, size - 1);
  const bool inText = position <= text.size();
  const bool startsOne = inText && (position == text.size() || startsCharacter(text[position]));

  const auto bytes = characterOffset(text, position, SurroundingPositionUnit::bytes);
  FUZZ_REQUIRE(bytes.has_value() == startsOne);
  if (bytes) FUZZ_REQUIRE(*bytes == characters(text.substr(0, position)));

  FUZZ_REQUIRE(characterOffset(text, position, SurroundingPositionUnit::characters) == position);

  if (const auto either = characterOffset(text, position, SurroundingPositionUnit::charactersOrBytes)) {
    FUZZ_REQUIRE(either == bytes);
    // Read as characters the same position is that place too, or past the end.
    FUZZ_REQUIRE(*either == position || (position == text.size() && position >= characters(text)));
  }
  return 0;
}
