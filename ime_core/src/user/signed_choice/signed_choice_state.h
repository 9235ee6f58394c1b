#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "user/signed_choice/actor_record.h"
#include "user/signed_choice/dyadic.h"
#include "user/signed_choice/error.h"
#include "user/signed_choice/feature.h"

namespace ime::signed_choice {

// The learnt signed weights of words and word pairs: per-writer exact
// records plus the tables derived from them. Readers see only binary64
// weights; exact totals exist for commits and merges. A failed operation
// leaves the state unchanged: changes are built aside and installed whole.
class SignedChoiceState {
 public:
  using Row = std::map<std::string, double, std::less<>>;
  using Entry = std::pair<std::string, double>;

  SignedChoiceState() = default;

  // Validates the records in list order (before the duplicate test), then
  // derives the tables.
  static Result<SignedChoiceState, Error> from_records(std::vector<ActorRecord> records);
  // Derives totals, weights, pair rows and targets from a writer table.
  static Result<SignedChoiceState, Error> rebuild(WriterTable actors);

  // Takes, per writer, the record of the higher revision from `other`; equal
  // revisions with different records are a fork. Returns whether anything
  // changed (nothing is rebuilt when the writer table stays equal).
  Result<bool, Error> merge_records(const SignedChoiceState& other);

  // Makes the weight of each requested feature exactly the requested value by
  // changing only `writer`'s record, raising its revision by one. `expected`
  // is the writer table the caller worked from (what `frontier` gave).
  // Returns false, changing nothing, when every value already holds.
  Result<bool, Error> commit_local(const std::string& writer, const WriterTable& expected,
                                   const std::map<Feature, double>& requested);

  double get(const Feature& feature) const;
  double word(std::string_view text) const;
  bool contains_word(std::string_view text) const { return words_.find(text) != words_.end(); }
  bool contains_target(std::string_view text) const { return targets_.find(text) != targets_.end(); }
  const Row* pair_row(std::string_view previous) const;
  std::vector<Entry> pair_entries(std::optional<std::string_view> previous) const;
  // Every word weight in text order, then the pair entries of `previous`.
  std::vector<Entry> support(std::optional<std::string_view> previous) const;
  // Entries of the word table, and entries of all pair rows together.
  std::pair<std::size_t, std::size_t> parameter_counts() const;
  WriterTable frontier() const { return actors_; }
  std::vector<ActorRecord> export_records() const;

  // Word weight plus pair weight of (previous, word) in binary64.
  Result<double, Error> delta(std::optional<std::string_view> previous, std::string_view word) const;
  Result<double, Error> delta_with_word_weight(std::optional<std::string_view> previous,
                                               std::string_view word, double word_weight) const;

  const WriterTable& actors() const { return actors_; }
  const std::map<Feature, Dyadic>& totals() const { return totals_; }
  const Row& words() const { return words_; }
  const std::map<std::string, Row, std::less<>>& pairs() const { return pairs_; }
  const std::set<std::string, std::less<>>& targets() const { return targets_; }

  bool operator==(const SignedChoiceState&) const = default;

 private:
  WriterTable actors_;
  std::map<Feature, Dyadic> totals_;
  Row words_;
  std::map<std::string, Row, std::less<>> pairs_;
  std::set<std::string, std::less<>> targets_;
};

}  // namespace ime::signed_choice
