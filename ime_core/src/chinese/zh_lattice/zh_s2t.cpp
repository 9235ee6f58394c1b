/*
 * Lines of text become two ordered maps, which are laid out as one byte block and then read back
 * through the same checks that a block from outside must pass. A finished table therefore holds
 * only views into the block, plus the owner that keeps its bytes alive. Forward conversion looks
 * up whole strings in a keyed block, while the reverse direction does a binary search over
 * fixed-size character pairs.
 */
#include "chinese/zh_lattice/zh_s2t.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/little_endian.h"
#include "chinese/zh_lattice/text_table_load.h"
#include "text/utf8.h"

namespace ime::zh_lattice {
namespace {

// Byte offsets of every character start, and the text size at the end.
std::vector<std::size_t> char_starts(std::string_view text) {
  // For a one-byte character followed by a three-byte one this gives 0, 1, 4. The closing entry
  // lets the caller cut character i as starts[i] to starts[i + 1] with no special case for the
  // last one; empty text gives just 0.
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  while (at < text.size()) {
    starts.push_back(at);
    utf8::next(text, at);
  }
  starts.push_back(text.size());
  return starts;
}

// The names of the block's parts.
constexpr std::string_view kBackwardPart = "backward";
constexpr std::string_view kForwardPart = "forward";
constexpr std::string_view kLongestPart = "longest";
constexpr std::size_t kPairSize = 8;

// Surrogates are code points that UTF-8 cannot encode, so they are refused along with values above
// the Unicode range.
bool is_scalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

std::shared_ptr<const std::vector<std::uint8_t>> conversion_block(
    const std::map<std::string, std::string>& forward, const std::map<char32_t, char32_t>& backward,
    std::uint64_t longest) {
  KeyedBlock::Builder keyed;
  for (const auto& [simplified, traditional] : forward) keyed.add(simplified, traditional);
  std::vector<std::uint8_t> pairs;
  // The map yields traditional characters in strictly rising order, which from_block demands and
  // simplified_of's binary search relies on.
  for (const auto& [traditional, simplified] : backward) {
    append_le(pairs, static_cast<std::uint32_t>(traditional));
    append_le(pairs, static_cast<std::uint32_t>(simplified));
  }
  std::vector<std::uint8_t> longest_bytes;
  append_le(longest_bytes, longest);
  KeyedBlock::Builder block;
  block.add(kBackwardPart, pairs);
  block.add(kForwardPart, keyed.finish());
  block.add(kLongestPart, longest_bytes);
  return std::make_shared<const std::vector<std::uint8_t>>(block.finish());
}

}  // namespace

ZhS2T::ZhS2T(std::shared_ptr<const void> owner, std::span<const std::uint8_t> block, KeyedBlock forward,
             std::span<const std::uint8_t> backward, std::size_t longest)
    : owner_(std::move(owner)), block_(block), forward_(forward), backward_(backward), longest_(longest) {}

ZhS2T::Parsed ZhS2T::parse(std::string_view text) {
  Parsed parsed;
  std::map<std::string, std::string> forward;
  std::map<char32_t, char32_t> backward;
  // Starting at 1 lets a table without entries pass the check in from_block that refuses a zero
  // length.
  std::size_t longest = 1;
  for (std::string_view line : table_lines(text)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      ++parsed.skipped;
      continue;
    }
    const std::string_view simplified = line.substr(0, tab);
    std::string_view traditional = line.substr(tab + 1);
    // With no second tab, find gives npos and substr keeps the whole rest of the line.
    traditional = traditional.substr(0, traditional.find('\t'));
    if (simplified.empty() || traditional.empty()) {
      ++parsed.skipped;
      continue;
    }
    const std::u32string simplified_chars = utf8::decode(simplified);
    const std::u32string traditional_chars = utf8::decode(traditional);
    longest = std::max(longest, simplified_chars.size());
    // Only one-to-one lines can be reversed. Given 发→發 and then 发→髮, the forward map ends with 髮
    // alone, but the reverse map holds both 發→发 and 髮→发, and accepted counts 2.
    if (simplified_chars.size() == 1 && traditional_chars.size() == 1) {
      backward.try_emplace(traditional_chars[0], simplified_chars[0]);
    }
    forward.insert_or_assign(std::string(simplified), std::string(traditional));
    ++parsed.accepted;
  }
  const auto bytes = conversion_block(forward, backward, longest);
  // The vector serves as both the viewed bytes and their owner, so the views stay valid after the
  // local pointer goes.
  auto table = from_block(*bytes, bytes);
  if (!table) fatal("conversion table laid out an unreadable block");
  parsed.table = std::move(*table);
  return parsed;
}

std::optional<ZhS2T> ZhS2T::from_block(std::span<const std::uint8_t> block, std::shared_ptr<const void> owner) {
  const auto parts = KeyedBlock::view(block);
  if (!parts) return std::nullopt;
  const auto forward = KeyedBlock::view(parts->get(kForwardPart));
  const auto backward = parts->get(kBackwardPart);
  const auto longest = parts->get(kLongestPart);
  // The size test must come before the load, which reads eight bytes. A length of zero would stop
  // convert from trying any key.
  if (!forward || longest.size() != 8 || load_le<std::uint64_t>(longest.data()) == 0 ||
      backward.size() % kPairSize != 0)
    return std::nullopt;
  // Conversion hands the values out as text.
  for (std::size_t i = 0; i < forward->size(); ++i)
    if (!utf8::is_valid(forward->value_text(i))) return std::nullopt;
  std::uint64_t previous = 0;
  for (std::size_t at = 0; at < backward.size(); at += kPairSize) {
    const auto traditional = load_le<std::uint32_t>(backward.data() + at);
    // Keys must rise strictly, so a repeated character is refused as well as a falling one: 0x767C
    // then 0x9AEE passes, the reverse fails. The first pair has no predecessor, hence the test on
    // `at`.
    if ((at > 0 && traditional <= previous) || !is_scalar(traditional) ||
        !is_scalar(load_le<std::uint32_t>(backward.data() + at + 4)))
      return std::nullopt;
    previous = traditional;
  }
  return ZhS2T(std::move(owner), block, *forward, backward,
               static_cast<std::size_t>(load_le<std::uint64_t>(longest.data())));
}

// The returned view points into the block, so it must not outlive the bytes held by the owner.
std::optional<std::string_view> ZhS2T::find(std::string_view simplified) const {
  const auto at = forward_.find(simplified);
  if (!at) return std::nullopt;
  return forward_.value_text(*at);
}

std::optional<char32_t> ZhS2T::simplified_of(char32_t traditional) const {
  const std::size_t pairs = backward_.size() / kPairSize;
  // The search stops at the first pair whose key is not below the wanted one. That may be the end
  // or a larger key, so both are ruled out before the pair is used.
  const std::size_t at = first_where_not(std::size_t{0}, pairs, [&](std::size_t i) {
    return load_le<std::uint32_t>(backward_.data() + i * kPairSize) < traditional;
  });
  if (at == pairs || load_le<std::uint32_t>(backward_.data() + at * kPairSize) != traditional) return std::nullopt;
  return static_cast<char32_t>(load_le<std::uint32_t>(backward_.data() + at * kPairSize + 4));
}

std::string ZhS2T::convert(std::string_view text) const {
  if (empty()) return std::string(text);
  const std::vector<std::size_t> starts = char_starts(text);
  const std::size_t chars = starts.size() - 1;
  std::string out;
  out.reserve(text.size());
  std::size_t p = 0;
  while (p < chars) {
    bool hit = false;
    // Capping n at the characters left keeps starts[p + n] within the array. With longest_ 3 and
    // two characters left it tries 2, then 1, so a key 头发 wins over 头.
    for (std::size_t n = std::min(chars - p, longest_); n >= 1; --n) {
      const auto replacement = find(text.substr(starts[p], starts[p + n] - starts[p]));
      if (!replacement) continue;
      out += *replacement;
      p += n;
      hit = true;
      break;
    }
    if (!hit) {
      // The source bytes are copied rather than encoded again, so bytes that do not decode survive
      // unchanged.
      out += text.substr(starts[p], starts[p + 1] - starts[p]);
      ++p;
    }
  }
  return out;
}

std::string ZhS2T::to_simplified(std::string_view text) const {
  // This tests the pairs rather than empty(), since a table whose keys are all longer than one
  // character has forward entries but nothing to reverse.
  if (backward_.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const char32_t c = utf8::next(text, at);
    // A character read as the replacement character is never looked up, and its original bytes are
    // copied below.
    const auto simplified = c != utf8::kReplacement ? simplified_of(c) : std::nullopt;
    if (simplified) {
      utf8::append(out, *simplified);
    } else {
      out += text.substr(start, at - start);
    }
  }
  return out;
}

}  // namespace ime::zh_lattice
