#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/chinese_query_failure.h"

namespace tolv::core {

// The engine's segmentation of typed pinyin keys: which stretch of keys was
// read how, and what is shown for it. Every composition that enters the core
// is validated against the key string it claims to segment before use.
struct ChineseComposition {
  struct Span {
    // How a stretch of keys was read.
    enum class Kind {
      syllable,     // a complete syllable
      open,         // a syllable not yet complete
      abbreviated,  // an abbreviation
      corrected,    // a syllable after a correction of the keys
      raw,          // left as typed; the text repeats the keys
      separator,    // typed apostrophes; the text repeats them
    };

    std::int64_t start = 0;  // UTF-8 byte offset into `keys`
    std::int64_t end = 0;    // one past the last byte
    Kind kind = Kind::syllable;
    std::string text;

    friend bool operator==(const Span&, const Span&) = default;
  };

  std::string keys;
  std::vector<Span> spans;  // in order, tiling `keys` from its first to its last byte

  friend bool operator==(const ChineseComposition&, const ChineseComposition&) = default;

  // Nothing when the composition is a valid segmentation of exactly these
  // key bytes; otherwise invalidNativeResult, whatever the fault.
  Result<void, ChineseQueryFailure> validate(std::string_view givenKeys) const;

  // The marked text: the span texts in order, with an apostrophe between two
  // neighbours unless one of them is raw or a separator.
  std::string displayText() const;
};

template <>
struct RawValues<ChineseComposition::Span::Kind> {
  using Kind = ChineseComposition::Span::Kind;
  static constexpr std::array<std::pair<Kind, std::string_view>, 6> rows{{
      {Kind::syllable, "syllable"},
      {Kind::open, "open"},
      {Kind::abbreviated, "abbreviated"},
      {Kind::corrected, "corrected"},
      {Kind::raw, "raw"},
      {Kind::separator, "separator"},
  }};
};

}  // namespace tolv::core
