#include "engine/zh_decoder/carried_prior.h"

#include <algorithm>
#include <limits>

#include "text/chinese_char.h"
#include "text/utf8.h"

namespace ime::zh_decoder {
namespace {

// Two splits whose scores come this close may be ordered otherwise by the
// table's search from the end, whose sums round differently; far more than
// that rounding, far less than any real difference of counts.
constexpr double kTieReach = 1e-9;

}  // namespace

CarriedPrior::CarriedPrior(const format::Lexicon& lexicon, const zh_segmentation::Segmentation& table)
    : lexicon_(&lexicon), table_(&table) {
  columns_.push_back({});
  states_.push_back({});
  marks_.push_back({1, 0, 0});
}

std::uint32_t CarriedPrior::extend(std::uint32_t state, std::string_view word) {
  const State from = states_[state];
  marks_.push_back({columns_.size(), growing_.size(), texts_.size()});
  State made = from;
  made.path = from.path + table_->piece_score(table_->count(*lexicon_, word));
  made.growing = static_cast<std::uint32_t>(growing_.size());
  made.growing_count = 0;
  if (from.whole) {
    states_.push_back(made);
    return static_cast<std::uint32_t>(states_.size() - 1);
  }
  const std::size_t longest = std::max<std::size_t>(table_->max_chars(), 1);
  scratch_.assign(growing_.begin() + from.growing, growing_.begin() + from.growing + from.growing_count);
  std::vector<Growing>& grown = grown_;
  std::uint32_t column = from.column;
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t begin = at;
    if (!is_chinese_char(utf8::next(word, at))) {
      // Another class of characters starts another run.
      made.whole = true;
      break;
    }
    const std::string_view character = word.substr(begin, at - begin);
    double best = -std::numeric_limits<double>::infinity();
    double second = best;
    Column next;
    const auto candidate = [&](std::uint32_t start, std::uint32_t count) {
      const double score = columns_[start].best + table_->piece_score(count);
      if (score > best) {
        second = best;
        best = score;
        next = {score, start, count};
      } else if (score > second) {
        second = score;
      }
    };
    grown.clear();
    // The pieces that grew up to here take this character.
    for (const Growing& piece : scratch_) {
      std::string& text = piece_;
      text.assign(texts_, piece.text, piece.bytes);
      text += character;
      const format::PrefixRange range = lexicon_->word_prefix_range_in(text, piece.first, piece.last);
      const std::uint32_t count = table_->listed(range.exact);
      if (count > 0) candidate(piece.start, count);
      if (range.start == range.end || piece.chars + 1 >= longest) continue;
      grown.push_back({piece.start, static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size()),
                       piece.chars + 1, range.start, range.end});
      texts_ += text;
    }
    // A single character is always a piece, listed or not.
    const zh_segmentation::FirstCharRange first = table_->first_char_range(*lexicon_, character);
    candidate(column, table_->listed(first.word));
    if (first.start != first.end && longest > 1) {
      grown.push_back({column, static_cast<std::uint32_t>(texts_.size()),
                       static_cast<std::uint32_t>(character.size()), 1, first.start, first.end});
      texts_ += character;
    }
    if (second > best - kTieReach) made.whole = true;
    columns_.push_back(next);
    column = static_cast<std::uint32_t>(columns_.size() - 1);
    scratch_.swap(grown);
  }
  made.column = column;
  if (!made.whole) {
    made.growing_count = static_cast<std::uint32_t>(scratch_.size());
    growing_.insert(growing_.end(), scratch_.begin(), scratch_.end());
  }
  states_.push_back(made);
  return static_cast<std::uint32_t>(states_.size() - 1);
}

std::optional<double> CarriedPrior::prior(std::uint32_t state) const {
  const State& at = states_[state];
  if (at.whole) return std::nullopt;
  // The pieces of the best split, read back from its last column, then
  // summed from the first as the table sums them.
  std::vector<std::uint32_t> counts;
  for (std::uint32_t column = at.column; column != 0; column = columns_[column].start)
    counts.push_back(columns_[column].count);
  double best = 0.0;
  for (std::size_t i = counts.size(); i-- > 0;) best += table_->piece_score(counts[i]);
  return std::min(at.path - best, 0.0);
}

void CarriedPrior::truncate(std::size_t states) {
  states = std::max<std::size_t>(states, 1);  // the empty text's stays
  if (states >= states_.size()) return;
  const Marks& marks = marks_[states];
  columns_.resize(marks.columns);
  growing_.resize(marks.growing);
  texts_.resize(marks.texts);
  states_.resize(states);
  marks_.resize(states);
}

}  // namespace ime::zh_decoder
