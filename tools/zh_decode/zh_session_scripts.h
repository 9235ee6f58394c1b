#pragma once

// Edit scripts over Chinese keys, as a user types, corrects and pastes them
// into one composition: drawn from a seed, or written down as text so that a
// script that once failed stays a row of a table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "learning/choice_receipt/choice_query.h"

namespace tolv::tools {

// How a composition's pages are asked for; the keys come from the edits.
struct ZhScriptOptions {
  std::uint32_t layout = 0;
  std::uint32_t fuzzy_mask = 0;
  bool traditional = false;
  bool characters_only = false;
  std::uint64_t syllable_top_k = 0;
  std::vector<std::string> context;

  // The request of a page of nine rows for `keys`.
  ime::choice_receipt::ChoiceQuery request(std::string keys) const;
  // "t9,fuzzy=41,traditional,characters,top=6,context=我们|今天": the layout
  // first, then only what differs from the defaults; fuzzy in hex.
  std::string text() const;
  // The options of `text`; none for a text `text()` does not write.
  static std::optional<ZhScriptOptions> parse(std::string_view text);
};

enum class ZhEditKind : std::uint8_t {
  kType,        // one key at the end
  kBackspace,   // the last key removed
  kReplace,     // the key at `at` becomes `keys`
  kApostrophe,  // an apostrophe inserted before the key at `at`
  kPaste,       // `keys` at the end at once
  kClear,       // the composition ends; the next key starts another
  kOptions,     // the same keys asked for with other options (never another layout)
};

struct ZhEdit {
  ZhEditKind kind = ZhEditKind::kType;
  std::size_t at = 0;
  std::string keys;
  ZhScriptOptions options;  // for kOptions
};

// The keys after `edit`, and `options` after a kOptions edit; none when the
// edit's place lies outside the keys.
std::optional<std::string> apply_edit(std::string keys, const ZhEdit& edit, ZhScriptOptions& options);

// One edit as a token without spaces: "+n" types n, "<" is Backspace, "=3x"
// replaces the key at byte 3 by x, "'3" inserts an apostrophe before byte 3,
// ":94664" pastes 94664, "!" clears, "@full,fuzzy=1" changes the options.
std::string edit_text(const ZhEdit& edit);
// The edits of a text of tokens separated by single spaces; none when a
// token is malformed.
std::optional<std::vector<ZhEdit>> parse_edits(std::string_view text);

struct ZhScript {
  ZhScriptOptions options;
  std::vector<ZhEdit> edits;
};

// The script of `seed`, the same on every machine: pinyin sentences of real
// syllables with abbreviations, apostrophes, fuzzy spellings and typos, typed
// on a drawn layout (keypad digits with letters mixed in, shared-letter keys
// with capitals) and edited. Context words are drawn from `context_words`.
// The keys never pass `max_keys` bytes.
ZhScript generate_zh_script(std::uint64_t seed, std::span<const std::string> context_words,
                            std::size_t max_keys);

}  // namespace tolv::tools
