#include "Platform/InputMethod/ibus/ibus_surrounding_positions.h"

#include <algorithm>
#include <charconv>

namespace tolv::platform {
namespace {

// The major version of GNOME's shell whose senders count in either unit;
// before it all count bytes, after it characters.
constexpr int kShellOfMixedUnits = 46;

bool startsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

std::int64_t charactersIn(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char byte) { return startsCharacter(static_cast<unsigned char>(byte)); });
}

std::optional<int> majorVersion(std::string_view version) {
  int major = 0;
  const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), major);
  if (error != std::errc() || end == version.data()) return std::nullopt;
  return major;
}

}  // namespace

SurroundingPositionUnit surroundingPositionUnit(const std::optional<std::string>& client,
                                                std::string_view shellVersion) {
  if (client && *client != "gnome-shell") return SurroundingPositionUnit::characters;
  const auto major = majorVersion(shellVersion);
  if (!major)
    return client ? SurroundingPositionUnit::charactersOrBytes : SurroundingPositionUnit::characters;
  if (*major > kShellOfMixedUnits) return SurroundingPositionUnit::characters;
  return client && *major < kShellOfMixedUnits ? SurroundingPositionUnit::bytes
                                               : SurroundingPositionUnit::charactersOrBytes;
}

std::optional<std::int64_t> characterOffset(std::string_view utf8, std::uint32_t position,
                                            SurroundingPositionUnit unit) {
  if (unit == SurroundingPositionUnit::characters) return position;
  if (position > utf8.size()) return std::nullopt;
  if (position < utf8.size() && !startsCharacter(static_cast<unsigned char>(utf8[position])))
    return std::nullopt;
  const auto inBytes = charactersIn(utf8.substr(0, position));
  if (unit == SurroundingPositionUnit::bytes) return inBytes;
  // Read as characters, the end in bytes is at or past the end, which IBus
  // takes as the end; before it the readings agree only over ASCII.
  if (position == utf8.size() || inBytes == position) return inBytes;
  return std::nullopt;
}

}  // namespace tolv::platform
