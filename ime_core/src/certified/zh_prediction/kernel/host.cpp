/*
 * Cuts the text before the insertion point to a bounded window and answers questions about its
 * trailing Chinese run. Every way of building a host ends in `from_utf16`, so the window and
 * surrogate rules hold for all of them. The queries then walk the stored UTF-8 backwards from the
 * end, first over the run and then over what precedes it.
 */
#include "certified/zh_prediction/kernel/host.h"

#include <algorithm>
#include <cstdint>

#include "text/chinese_char.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace ime::zh_prediction::kernel {
namespace {

// The character that ends before `end` in valid UTF-8, and its start.
char32_t previous(std::string_view text, std::size_t& end) {
  // `end` must be above 0, or this wraps around; the callers check it. In "A中" (4 bytes) an `end`
  // of 4 steps back over two continuation bytes to 1.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t at = start;
  const char32_t c = utf8::next(text, at);
  end = start;
  return c;
}

bool ends_sentence(char32_t c) {
  switch (c) {
    case U'\n':
    case U'\r':
    case U'!':
    case U';':
    case U'?':
    case U'\u3002':  // 。
    case U'\u2026':  // …
    case U'\uFF01':  // ！
    case U'\uFF1B':  // ；
    case U'\uFF1F':  // ？
      return true;
    default:
      return false;
  }
}

}  // namespace

Result<Host> Host::from_utf16(std::u16string_view units, bool bos) {
  const std::size_t n = units.size();
  std::size_t start = n >= kWindowUnits ? n - kWindowUnits : 0;
  // 70 units start at 6 and lose the flag; exactly 64 start at 0 and keep it.
  bool flag = bos && n <= kWindowUnits;
  if (start < n && utf16::is_low_surrogate(units[start])) {
    ++start;
    flag = false;
  }
  auto text = utf16::to_utf8(units.substr(start));
  if (!text) return fail(kUnpairedSurrogate);
  return Host(std::move(*text), flag);
}

Result<Host> Host::from_text(std::string_view text, bool bos) {
  return from_utf16(utf16::from_utf8(text), bos);
}

Result<Host> Host::advance(std::string_view word) const {
  std::u16string units = utf16::from_utf8(text_);
  units += utf16::from_utf8(word);
  // A flag once cleared stays cleared, since the next host starts from this one's flag.
  return from_utf16(units, bos_);
}

std::size_t Host::run_start() const {
  std::size_t start = text_.size();
  while (start > 0) {
    // `previous` moves its argument even past a non-Chinese character, so a copy is moved and
    // taken over only on success.
    std::size_t before = start;
    if (!is_chinese_char(previous(text_, before))) break;
    start = before;
  }
  return start;
}

Host::Segment Host::segment() const {
  // The run is a view into `text_`, so it must not outlive this host.
  const std::size_t start = run_start();
  return {std::string_view(text_).substr(start), start == 0 && bos_};
}

bool Host::effective_bos() const {
  std::size_t end = run_start();
  if (end == 0) return bos_;
  while (end > 0) {
    const char32_t c = previous(text_, end);
    // In "好。 再" the space is skipped and 。 gives true; if only blanks precede the run, the result
    // is false.
    if (c == U'\t' || c == U' ' || c == U'\u3000') continue;
    return ends_sentence(c);
  }
  return false;
}

bool Host::after_digit() const {
  std::size_t end = run_start();
  if (end == 0) return false;
  const char32_t c = previous(text_, end);
  return (c >= U'0' && c <= U'9') || (c >= U'\uFF10' && c <= U'\uFF19');
}

}  // namespace ime::zh_prediction::kernel
