/*
 * Walks UTF-8 text scalar by scalar and reports the UTF-16 units it would take. Collecting and
 * counting share that walk, so the length always matches the number of units.
 */
#include "TolvCore/Base/utf16.h"

#include "TolvCore/Base/utf8.h"

namespace tolv::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;

// Calls `unit` for each code unit of `text`.
template <class Unit>
void forEachUnit(std::string_view text, Unit&& unit) {
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Step step = decodeUtf8(text, offset);
    offset += step.byteLength;
    const char32_t scalar = step.scalar.value_or(kReplacement);
    if (scalar < kFirstSupplementary) {
      unit(static_cast<std::uint16_t>(scalar));
    } else {
      // U+1F600 leaves 0xF600 here; its upper bits 0x3D give D83D and its lower ten bits 0x200
      // give DE00.
      const char32_t above = scalar - kFirstSupplementary;
      unit(static_cast<std::uint16_t>(0xD800 + (above >> 10)));
      unit(static_cast<std::uint16_t>(0xDC00 + (above & 0x3FF)));
    }
  }
}

}  // namespace

std::vector<std::uint16_t> utf16Units(std::string_view text) {
  std::vector<std::uint16_t> units;
  // No UTF-8 sequence yields more units than it has bytes, so this capacity suffices.
  units.reserve(text.size());
  forEachUnit(text, [&](std::uint16_t unit) { units.push_back(unit); });
  return units;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t length = 0;
  forEachUnit(text, [&](std::uint16_t) { ++length; });
  return length;
}

}  // namespace tolv::core
