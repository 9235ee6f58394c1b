/*
 * Builds the readable weight tables from per-writer exact records and answers lookups on them.
 * Loading and merging both go through rebuild, which sums the contributions per feature, rounds
 * each total once and fills the word, pair and target tables. Lookups then read the rounded
 * weights, and a missing entry counts as 0. A merge replaces the whole object after its rebuild
 * has succeeded, so a failure leaves the old tables in place.
 */
#include "user/signed_choice/signed_choice_state.h"

#include <cmath>

namespace ime::signed_choice {

Result<SignedChoiceState, Error> SignedChoiceState::from_records(std::vector<ActorRecord> records) {
  WriterTable actors;
  for (auto& record : records) {
    IME_TRY(record.validate());
    // Copied because the record is moved in the call that uses this name as key, and the error
    // needs it afterwards.
    std::string writer = record.writer;
    const auto [position, inserted] = actors.try_emplace(writer, std::move(record));
    if (!inserted) return Error{Error::Kind::kDuplicateWriter, std::move(writer), 0};
  }
  return rebuild(std::move(actors));
}

Result<SignedChoiceState, Error> SignedChoiceState::rebuild(WriterTable actors) {
  SignedChoiceState state;
  for (const auto& [writer, record] : actors) {
    for (const auto& [feature, contribution] : record.parameters) {
      Dyadic& total = state.totals_[feature];
      total = total + contribution;
    }
  }
  // Writers can cancel out: +2 and -2 leave a zero total, which must yield neither a weight nor a
  // target. Totals that remain are at least one unit in size, so none rounds to 0.
  std::erase_if(state.totals_, [](const auto& entry) { return entry.second.is_zero(); });
  for (const auto& [feature, total] : state.totals_) {
    IME_TRY_ASSIGN(weight, total.to_f64());
    if (feature.kind == Feature::Kind::kWord) {
      state.targets_.insert(feature.first);
      state.words_[feature.first] = weight;
    } else {
      state.targets_.insert(feature.second);
      state.pairs_[feature.first][feature.second] = weight;
    }
  }
  // Runs after the word table is complete, since two finite weights can still overflow when added.
  for (const auto& [previous, row] : state.pairs_) {
    for (const auto& [next, weight] : row) {
      if (!std::isfinite(state.word(next) + weight)) return Error{Error::Kind::kNonFinite, {}, 0};
    }
  }
  // Moved last because the loops above read the records through it.
  state.actors_ = std::move(actors);
  return state;
}

Result<bool, Error> SignedChoiceState::merge_records(const SignedChoiceState& other) {
  WriterTable merged = actors_;
  for (const auto& [writer, incoming] : other.actors_) {
    const auto own = merged.find(writer);
    if (own == merged.end()) {
      // With own revision 3, an incoming 5 replaces the record and an incoming 2 is ignored. Whole
      // records are exchanged; contributions of the same writer are never added up.
      merged.emplace(writer, incoming);
    } else if (own->second.revision < incoming.revision) {
      own->second = incoming;
    } else if (own->second.revision == incoming.revision && !(own->second == incoming)) {
      return Error{Error::Kind::kWriterFork, writer, incoming.revision};
    }
  }
  if (merged == actors_) return false;
  IME_TRY_ASSIGN(rebuilt, rebuild(std::move(merged)));
  *this = std::move(rebuilt);
  return true;
}

double SignedChoiceState::get(const Feature& feature) const {
  if (feature.kind == Feature::Kind::kWord) return word(feature.first);
  const Row* row = pair_row(feature.first);
  if (row == nullptr) return 0.0;
  const auto entry = row->find(feature.second);
  return entry == row->end() ? 0.0 : entry->second;
}

double SignedChoiceState::word(std::string_view text) const {
  const auto entry = words_.find(text);
  return entry == words_.end() ? 0.0 : entry->second;
}

// The pointer leads into pairs_, so a commit or merge that changes the state invalidates it.
const SignedChoiceState::Row* SignedChoiceState::pair_row(std::string_view previous) const {
  const auto row = pairs_.find(previous);
  return row == pairs_.end() ? nullptr : &row->second;
}

std::vector<SignedChoiceState::Entry> SignedChoiceState::pair_entries(
    std::optional<std::string_view> previous) const {
  if (!previous) return {};
  const Row* row = pair_row(*previous);
  if (row == nullptr) return {};
  return {row->begin(), row->end()};
}

// A text with both a word weight and a pair weight appears twice; the two are not summed.
std::vector<SignedChoiceState::Entry> SignedChoiceState::support(
    std::optional<std::string_view> previous) const {
  std::vector<Entry> entries(words_.begin(), words_.end());
  for (auto& entry : pair_entries(previous)) entries.push_back(std::move(entry));
  return entries;
}

std::pair<std::size_t, std::size_t> SignedChoiceState::parameter_counts() const {
  std::size_t pair_count = 0;
  for (const auto& [previous, row] : pairs_) pair_count += row.size();
  return {words_.size(), pair_count};
}

std::vector<ActorRecord> SignedChoiceState::export_records() const {
  std::vector<ActorRecord> records;
  records.reserve(actors_.size());
  for (const auto& [writer, record] : actors_) records.push_back(record);
  return records;
}

Result<double, Error> SignedChoiceState::delta(std::optional<std::string_view> previous,
                                               std::string_view word_text) const {
  if (words_.empty() && pairs_.empty()) return 0.0;
  return delta_with_word_weight(previous, word_text, word(word_text));
}

// Takes the word weight from the caller and looks up just the pair part. Without a previous word
// or a matching entry that part is 0.
Result<double, Error> SignedChoiceState::delta_with_word_weight(std::optional<std::string_view> previous,
                                                                std::string_view word_text,
                                                                double word_weight) const {
  double pair_weight = 0.0;
  if (previous) {
    if (const Row* row = pair_row(*previous)) {
      if (const auto entry = row->find(word_text); entry != row->end()) pair_weight = entry->second;
    }
  }
  const double sum = word_weight + pair_weight;
  // Stored weights passed this test when the tables were built, but a weight supplied by the
  // caller may not have.
  if (!std::isfinite(sum)) return Error{Error::Kind::kNonFinite, {}, 0};
  return sum;
}

}  // namespace ime::signed_choice
