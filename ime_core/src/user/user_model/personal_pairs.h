#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ime::user_model {

// How often one word followed another: the flat table the snapshot stores
// ("bi", keys previous U+001F next) and rows by previous word derived from
// it, holding only finite counts above zero of well-formed keys.
class PersonalPairs {
 public:
  using Flat = std::unordered_map<std::string, double>;
  using Row = std::map<std::string, double, std::less<>>;

  static PersonalPairs from_flat(Flat flat);

  // Derives the rows again from the flat table.
  void rebuild();
  // Sets the flat count always; updates the row entry of a well-formed key.
  void set_flat(const std::string& key, double count);
  // Adds one to the pair's count (a new pair starts at 1), never above `cap`.
  void increment(std::string_view previous, std::string_view next, std::optional<double> cap);
  // Multiplies every count by `factor`, then drops counts below `threshold`
  // (and NaN counts) when one is given.
  void decay(double factor, std::optional<double> threshold);
  // Drops the pair's flat count and its row entry.
  void remove(const std::string& key);
  void clear();

  const Row* exact_row(std::string_view previous) const;
  // The row of the longest suffix of `context` that has a row and consists
  // of Chinese characters only, with that suffix.
  std::optional<std::pair<std::string, const Row*>> longest_suffix_row(std::string_view context) const;

  const Flat& flat() const { return flat_; }
  const std::map<std::string, Row, std::less<>>& rows() const { return rows_; }

 private:
  Flat flat_;
  std::map<std::string, Row, std::less<>> rows_;
};

// The larger of a count and an imported count; a NaN of our own gives way.
inline double larger_count(double own, double imported) {
  return std::isnan(own) || imported > own ? imported : own;
}

// previous U+001F next.
std::string pair_key(std::string_view previous, std::string_view next);

}  // namespace ime::user_model
