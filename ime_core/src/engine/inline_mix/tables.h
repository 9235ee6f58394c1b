#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "chinese/input_events/keyboard_layouts.h"
#include "chinese/pinyin/syllable_table.h"
#include "engine/inline_mix/line_index.h"

namespace ime::inline_mix {

// How far typed keys read as pinyin.
enum class ReadingClass : std::uint8_t {
  kWhole = 0,    // complete syllables
  kPartial = 1,  // complete syllables, then the start of one more
  kNone = 2,     // no reading
};

// An English word of the word table. The display text lies in the table.
struct EnglishWord {
  std::string_view display;
  bool override_entry = false;  // a hand-kept name, brand or acronym (rank 0)
};

// The emoji of one keyword line: its value split at each SPACE, read in place.
// An empty value is one empty piece.
class EmojiPieces {
 public:
  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;  // past the last piece
    explicit Iterator(std::string_view rest) : rest_(rest), done_(false) {}
    std::string_view operator*() const { return rest_.substr(0, rest_.find(' ')); }
    Iterator& operator++();
    Iterator operator++(int);
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.done_ == b.done_ && a.rest_.data() == b.rest_.data();
    }

   private:
    std::string_view rest_;  // the current piece and everything after it
    bool done_ = true;
  };

  explicit EmojiPieces(std::string_view value) : value_(value) {}
  Iterator begin() const { return Iterator(value_); }
  Iterator end() const { return {}; }

 private:
  std::string_view value_;
};

// The lookups of the inline mix: the English word table indexed under each
// keyboard layout's fold, the emoji keyword table, and the pinyin syllables
// that decide whether keys read as Chinese. Read-only once built, so any
// thread may use it without locking; the texts must outlive it.
class Tables {
 public:
  Tables(std::string_view english_text, std::string_view emoji_text);

  // The English word typed as `keys` on `layout`: letters a-z on the full
  // keyboard, digits 2-9 on the keypad, dual representatives on the dual
  // layout; two keys at least.
  std::optional<EnglishWord> english(std::string_view keys, std::uint32_t layout) const;
  // The emoji of `text`; an all-ASCII text is looked up in lower case.
  std::optional<EmojiPieces> emoji(std::string_view text) const;
  ReadingClass reading(std::string_view keys, std::uint32_t layout) const;

  const LineIndex& english_index(std::uint32_t layout) const { return english_.at(layout); }
  const LineIndex& emoji_index() const { return emoji_; }

 private:
  pinyin::SyllableTable syllables_;
  std::array<LineIndex, input_events::kLayoutCount> english_;  // by layout
  LineIndex emoji_;
};

// The process-wide tables over the word and keyword tables compiled into the
// program, built by the first caller (concurrent first callers wait for it)
// and never changed or freed afterwards.
const Tables& tables();

}  // namespace ime::inline_mix
