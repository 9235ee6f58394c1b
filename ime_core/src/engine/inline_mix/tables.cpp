/*
 * Answers which English word some keys type, which emoji belong to a text, and how far keys read
 * as pinyin. The English text is indexed once for each layout with that layout's fold, and
 * english() checks the keys before it probes the matching index. Words and emoji come back as
 * views into the table texts, with no copies made. reading() uses no line table; it walks a graph
 * of pinyin syllables built from the keys.
 */
#include "engine/inline_mix/tables.h"

#include <algorithm>
#include <vector>

#include "base/lazy_slot.h"
#include "chinese/pinyin/syl_dag.h"
#include "engine/inline_mix/embedded_tables.h"
#include "text/ascii.h"

namespace ime::inline_mix {
namespace {

using input_events::kLayoutDual;
using input_events::kLayoutFull;
using input_events::kLayoutT9;

LazySlot<Tables> TABLES;

// Lower case only, so a caller must lower full-keyboard keys first or they fit no layout.
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Whether every key is one that `layout` carries for an English word.
bool keys_fit_layout(std::string_view keys, std::uint32_t layout) {
  switch (layout) {
    case kLayoutFull:
      return std::all_of(keys.begin(), keys.end(), is_letter);
    case kLayoutT9:
      return std::all_of(keys.begin(), keys.end(), [](char c) { return c >= '2' && c <= '9'; });
    case kLayoutDual:
      return std::all_of(keys.begin(), keys.end(), [](char c) {
        return is_letter(c) && fold_dual(static_cast<std::uint8_t>(c)) == static_cast<std::uint8_t>(c);
      });
    default:
      return false;
  }
}

}  // namespace

EmojiPieces::Iterator& EmojiPieces::Iterator::operator++() {
  // "a b" yields "a", then "b", then the end. A space at the very end leaves one empty piece,
  // which users of the pieces must expect.
  const std::size_t space = rest_.find(' ');
  if (space == std::string_view::npos) {
    *this = Iterator();
  } else {
    rest_.remove_prefix(space + 1);
  }
  return *this;
}

EmojiPieces::Iterator EmojiPieces::Iterator::operator++(int) {
  Iterator before = *this;
  ++*this;
  return before;
}

// english() uses the layout number as the subscript, so the three indexes must stand in the order
// of those numbers.
Tables::Tables(std::string_view english_text, std::string_view emoji_text)
    : english_{LineIndex(english_text, fold_identity), LineIndex(english_text, fold_t9),
               LineIndex(english_text, fold_dual)},
      emoji_(emoji_text, fold_identity) {}

std::optional<EnglishWord> Tables::english(std::string_view keys, std::uint32_t layout) const {
  if (layout >= english_.size() || keys.size() < 2 || !keys_fit_layout(keys, layout)) return std::nullopt;
  const std::optional<std::string_view> value = english_[layout].get(keys);
  if (!value) return std::nullopt;
  // A value of "Name", TAB, "0" displays "Name" and is an override entry. Without a TAB the whole
  // value is displayed and ranks last, so it is none.
  return EnglishWord{value->substr(0, value->find('\t')), rank(*value) == 0};
}

std::optional<EmojiPieces> Tables::emoji(std::string_view text) const {
  const std::optional<std::string_view> value =
      is_ascii(text) ? emoji_.get(lower_ascii(text)) : emoji_.get(text);
  if (!value) return std::nullopt;
  return EmojiPieces(*value);
}

ReadingClass Tables::reading(std::string_view keys, std::uint32_t layout) const {
  const std::optional<pinyin::SylDag> dag = pinyin::build_dag(syllables_, keys, layout, 0);
  if (!dag) return ReadingClass::kNone;
  // Nodes reachable from the start over whole syllables; an initial typed
  // for its syllable reads nothing whole.
  const std::size_t end = dag->end_node();
  // The marks spread in one ascending pass, which relies on edges leading to later nodes.
  std::vector<bool> reachable(end + 1, false);
  reachable[0] = true;
  for (std::size_t node = 0; node < end; ++node) {
    if (!reachable[node]) continue;
    for (const pinyin::SylEdge& edge : dag->edges_from(node)) {
      if (edge.abbreviated == 0 && edge.fuzzy == 0) reachable[edge.to] = true;
    }
  }
  if (reachable[end]) return ReadingClass::kWhole;
  // Tried only after a whole reading has failed. Node 0 counts as reachable, so keys that merely
  // start a first syllable are partial too.
  for (std::size_t node = 0; node < end; ++node) {
    if (reachable[node] && !pinyin::tail_expansions(syllables_, *dag, node).empty())
      return ReadingClass::kPartial;
  }
  return ReadingClass::kNone;
}

const Tables& tables() {
  return TABLES.get([] { return Tables(english_words_text(), emoji_keywords_text()); });
}

}  // namespace ime::inline_mix
