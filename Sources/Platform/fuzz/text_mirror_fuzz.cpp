// Fuzz target of the text an application reports through IBus or fcitx5:
// any text (lone surrogates included), caret and anchor, with any preedit,
// gives ranges inside the document, reads that never outgrow what was asked
// and agree with the whole document, and edits that never delete more than
// the text around the caret holds.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include "Platform/InputMethod/text_mirror.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::TextMirror;
using tolv::platform::TextRange;

std::int64_t characters(const std::u16string& text) {
  std::int64_t count = 0;
  for (const char16_t unit : text) count += unit < 0xDC00 || unit > 0xDFFF ? 1 : 0;
  return count;
}

bool inside(TextRange range, std::int64_t length) {
  return range.location >= 0 && range.length >= 0 && range.end() <= length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::int64_t cursor = data[0];
  const std::int64_t anchor = data[1];
  const std::size_t preeditUnits = data[2] % 8;
  const TextRange probe{data[3] % 64, data[4] % 64};
  const std::int64_t target = data[5] % 64;
  std::u16string units;
  for (std::size_t at = 6; at + 1 < size; at += 2) units.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
  const auto preedit = units.substr(0, std::min(preeditUnits, units.size()));
  const auto text = units.substr(preedit.size());

  TextMirror mirror;
  mirror.setSurrounding(text, cursor, anchor);
  mirror.setPreedit(preedit, static_cast<std::int64_t>(preedit.size()));
  const auto length = mirror.length();
  FUZZ_REQUIRE(length && *length == static_cast<std::int64_t>(text.size() + preedit.size()));
  FUZZ_REQUIRE(inside(mirror.selectedRange(), *length));
  if (!preedit.empty()) FUZZ_REQUIRE(inside(mirror.markedRange(), *length));
  const auto whole = mirror.substring({0, *length});
  FUZZ_REQUIRE(whole && static_cast<std::int64_t>(whole->size()) == *length);
  if (const auto part = mirror.substring(probe)) {
    FUZZ_REQUIRE(static_cast<std::int64_t>(part->size()) <= probe.length);
    FUZZ_REQUIRE(whole->compare(static_cast<std::size_t>(probe.location), part->size(), *part) == 0);
  }
  if (const auto edit = mirror.editFor(probe)) {
    FUZZ_REQUIRE(edit->deleteCount >= 0 && edit->deleteCount <= characters(text));
    FUZZ_REQUIRE(edit->deleteOffset <= 0 && -edit->deleteOffset <= characters(text));
  }
  mirror.setPreedit({}, 0);
  if (const auto distance = mirror.caretDistanceTo(target)) {
    FUZZ_REQUIRE(*distance >= -characters(text) && *distance <= characters(text));
  }
  return 0;
}
