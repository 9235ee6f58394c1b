#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/scalar.h"

namespace ime::zh_prediction::numeric {

// The masses that candidate words give to their next character: either over
// every character seen (sorted by strictly increasing code point, zero masses
// allowed until `remove_zeros`), or for one requested character only, whose
// mass is then its single entry and whose other arrivals are dropped. The
// form never changes after creation. After any failed operation the
// projection is in an unspecified state and callers abandon it.
template <ScalarNumber N>
class Projection {
 public:
  struct Entry {
    char32_t character;
    N mass;
  };

  // Without a character: empty over every character. With one: that
  // character alone, at mass zero.
  explicit Projection(std::optional<char32_t> requested = std::nullopt) : requested_(requested) {
    if (requested_) entries_.push_back({*requested_, Scalar<N>::zero()});
  }

  bool single() const { return requested_.has_value(); }
  std::optional<char32_t> requested() const { return requested_; }
  // Sorted by character; a single projection holds exactly its one entry.
  const std::vector<Entry>& entries() const { return entries_; }
  // The entries that carry mass for their character: all of a projection
  // over every character, the single entry only when it is not zero.
  std::size_t held_count() const {
    if (!single()) return entries_.size();
    return Scalar<N>::is_zero(entries_.front().mass) ? 0 : 1;
  }

  Status add(char32_t character, N mass, Arithmetic& arithmetic) {
    IME_TRY(arithmetic.check());
    if (single()) {
      if (character != *requested_) return {};
      return accumulate(entries_.front().mass, mass, arithmetic);
    }
    // Characters mostly arrive in increasing order: append without a search.
    if (entries_.empty() || entries_.back().character < character) {
      entries_.push_back({character, std::move(mass)});
      return {};
    }
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), character,
                                     [](const Entry& entry, char32_t c) { return entry.character < c; });
    if (at != entries_.end() && at->character == character) return accumulate(at->mass, mass, arithmetic);
    entries_.insert(at, {character, std::move(mass)});
    return {};
  }

  // `batch` must be sorted by strictly increasing character.
  Status add_sorted(std::vector<Entry> batch, Arithmetic& arithmetic) {
    IME_TRY(arithmetic.check());
    if (batch.empty()) return {};
    if (single()) {
      for (auto& entry : batch) IME_TRY(add(entry.character, std::move(entry.mass), arithmetic));
      return {};
    }
    if (entries_.empty()) {
      entries_ = std::move(batch);
      return {};
    }
    std::vector<Entry> own = std::move(entries_);
    entries_.clear();
    std::vector<Entry> merged;
    merged.reserve(own.size() + batch.size());
    auto left = own.begin();
    auto right = batch.begin();
    while (left != own.end() || right != batch.end()) {
      IME_TRY(arithmetic.check());
      if (right == batch.end() || (left != own.end() && left->character < right->character)) {
        merged.push_back(std::move(*left++));
      } else if (left == own.end() || right->character < left->character) {
        merged.push_back(std::move(*right++));
      } else {
        IME_TRY_ASSIGN(sum, Scalar<N>::plus(left->mass, right->mass, arithmetic));
        merged.push_back({left->character, std::move(sum)});
        ++left;
        ++right;
      }
    }
    entries_ = std::move(merged);
    return {};
  }

  Status scale(const N& factor, Arithmetic& arithmetic) {
    for (auto& entry : entries_) {
      if (!single()) IME_TRY(arithmetic.check());
      IME_TRY_ASSIGN(scaled, Scalar<N>::times(factor, entry.mass, arithmetic));
      entry.mass = std::move(scaled);
    }
    return {};
  }

  // Adds factor × every mass of `other`.
  Status merge(Projection other, const N& factor, Arithmetic& arithmetic) {
    if (other.single()) {
      IME_TRY_ASSIGN(scaled, Scalar<N>::times(factor, other.entries_.front().mass, arithmetic));
      return add(other.entries_.front().character, std::move(scaled), arithmetic);
    }
    for (auto& entry : other.entries_) {
      IME_TRY_ASSIGN(scaled, Scalar<N>::times(factor, entry.mass, arithmetic));
      entry.mass = std::move(scaled);
    }
    return add_sorted(std::move(other.entries_), arithmetic);
  }

  // Drops the zero masses of a projection over every character; a single
  // projection keeps its entry.
  Status remove_zeros(Arithmetic& arithmetic) {
    if (single()) return {};
    // Swapping keeps every entry when a check fails halfway.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      IME_TRY(arithmetic.check());
      if (Scalar<N>::is_zero(entries_[i].mass)) continue;
      if (kept != i) std::swap(entries_[kept], entries_[i]);
      ++kept;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    return {};
  }

 private:
  static Status accumulate(N& mass, const N& addend, Arithmetic& arithmetic) {
    IME_TRY_ASSIGN(sum, Scalar<N>::plus(mass, addend, arithmetic));
    mass = std::move(sum);
    return {};
  }

  std::optional<char32_t> requested_;
  std::vector<Entry> entries_;
};

// Adds a mass at a key of an ordered map (the kernel keys its forward masses
// by lattice state): inserted when absent, summed when present. On failure
// the entry keeps its old mass.
template <class Map>
Status add_entry(Map& map, const typename Map::key_type& key, typename Map::mapped_type mass,
                 Arithmetic& arithmetic) {
  using N = typename Map::mapped_type;
  const auto found = map.find(key);
  if (found == map.end()) {
    map.emplace(key, std::move(mass));
    return {};
  }
  IME_TRY_ASSIGN(sum, Scalar<N>::plus(found->second, mass, arithmetic));
  found->second = std::move(sum);
  return {};
}

}  // namespace ime::zh_prediction::numeric
