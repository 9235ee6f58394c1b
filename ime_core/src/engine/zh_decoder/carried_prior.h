#pragma once

// The segmentation prior of a sentence carried word by word along its path,
// so that a sentence extends its parent's state by one word instead of
// splitting its whole text again. The table's own split of the text is
// followed from the text's start, one column per character: each column
// keeps the best split of the text up to it, and the pieces that may still
// grow past it narrow their range of words a character at a time, as the
// table's split does from each start. Where no two splits of a text come
// within rounding of each other, the best is one split, which the table's
// own search from the end finds too, so the prior is bit for bit the
// table's. A text with a near tie, or with any character that is not
// Chinese, leaves the prior to the table's own computation.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/format/lexicon.h"
#include "data/zh_segmentation/segmentation.h"

namespace ime::zh_decoder {

class CarriedPrior {
 public:
  CarriedPrior(const format::Lexicon& lexicon, const zh_segmentation::Segmentation& table);

  // The state of the empty text.
  static constexpr std::uint32_t kRoot = 0;
  // The state of the text of `state` followed by `word`.
  std::uint32_t extend(std::uint32_t state, std::string_view word);
  // The prior of the state's text split into its words, as
  // `Segmentation::path_prior_controlled` gives it; none when the text
  // leaves it to that computation.
  std::optional<double> prior(std::uint32_t state) const;

  // Keeps the first `states` states (those made before a point).
  void truncate(std::size_t states);
  std::size_t size() const { return states_.size(); }

 private:
  // The best split of the text up to a character: its score, the column its
  // last piece starts at and that piece's listed count.
  struct Column {
    double best = 0;
    std::uint32_t start = 0;
    std::uint32_t count = 0;
  };
  // A piece that may still grow: its start column, its text and the range
  // of words that begin with it.
  struct Growing {
    std::uint32_t start = 0;
    std::uint32_t text = 0;  // into texts_
    std::uint32_t bytes = 0;
    std::uint32_t chars = 0;
    std::uint32_t first = 0;  // word range
    std::uint32_t last = 0;
  };
  struct State {
    double path = 0;  // the words' scores, summed in order
    std::uint32_t column = 0;
    std::uint32_t growing = 0;  // into growing_
    std::uint32_t growing_count = 0;
    bool whole = false;  // the table's own computation decides
  };
  struct Marks {
    std::size_t columns = 0;
    std::size_t growing = 0;
    std::size_t texts = 0;
  };

  const format::Lexicon* lexicon_;
  const zh_segmentation::Segmentation* table_;
  std::vector<State> states_;
  std::vector<Marks> marks_;  // per state, the arenas' sizes before it
  std::vector<Column> columns_;
  std::vector<Growing> growing_;
  std::string texts_;
  // Scratch of one extension: the pieces growing before and after a
  // character, and a piece's text.
  std::vector<Growing> scratch_;
  std::vector<Growing> grown_;
  std::string piece_;
};

}  // namespace ime::zh_decoder
