/*
 * Keeps pair counts in two forms: the flat table, which is the source, and rows by previous word,
 * which are derived from it for lookup. Bulk changes edit the flat table and call rebuild, while
 * set_flat and remove update one entry in both. No row is left empty, so a row that exact_row
 * finds has at least one next word.
 */
#include "user/user_model/personal_pairs.h"

#include <cmath>

#include "text/chinese_char.h"
#include "text/utf8.h"

namespace ime::user_model {
namespace {

constexpr char kSeparator = '\x1f';

// The previous and next word of a key with a nonempty word on each side of
// its first separator.
std::optional<std::pair<std::string_view, std::string_view>> split_key(std::string_view key) {
  const std::size_t separator = key.find(kSeparator);
  if (separator == std::string_view::npos || separator == 0 || separator + 1 == key.size())
    return std::nullopt;
  return std::pair{key.substr(0, separator), key.substr(separator + 1)};
}

bool counts_in_rows(double count) { return std::isfinite(count) && count > 0; }

}  // namespace

std::string pair_key(std::string_view previous, std::string_view next) {
  std::string key(previous);
  key += kSeparator;
  key += next;
  return key;
}

PersonalPairs PersonalPairs::from_flat(Flat flat) {
  PersonalPairs pairs;
  pairs.flat_ = std::move(flat);
  pairs.rebuild();
  return pairs;
}

void PersonalPairs::rebuild() {
  rows_.clear();
  for (const auto& [key, count] : flat_) {
    const auto parts = split_key(key);
    // The tests come first because `operator[]` creates the row; an unusable count would otherwise
    // leave an entry behind.
    if (parts && counts_in_rows(count)) rows_[std::string(parts->first)][std::string(parts->second)] = count;
  }
}

void PersonalPairs::set_flat(const std::string& key, double count) {
  flat_[key] = count;
  const auto parts = split_key(key);
  if (!parts) return;
  if (counts_in_rows(count)) {
    rows_[std::string(parts->first)][std::string(parts->second)] = count;
    return;
  }
  // A zero, negative or non-finite count stays in the flat table but leaves the rows, and a row
  // goes with its last entry.
  const auto row = rows_.find(parts->first);
  if (row == rows_.end()) return;
  if (const auto entry = row->second.find(parts->second); entry != row->second.end())
    row->second.erase(entry);
  if (row->second.empty()) rows_.erase(row);
}

void PersonalPairs::increment(std::string_view previous, std::string_view next, std::optional<double> cap) {
  const std::string key = pair_key(previous, next);
  const auto existing = flat_.find(key);
  double count = existing == flat_.end() ? 1.0 : existing->second + 1.0;
  // A cap of 1000 turns 999.5 into 1000, not 1000.5; a NaN count is set to the cap.
  if (cap) count = std::isnan(count) ? *cap : std::fmin(count, *cap);
  set_flat(key, count);
}

void PersonalPairs::decay(double factor, std::optional<double> threshold) {
  for (auto& [key, count] : flat_) count *= factor;
  // Negated so that NaN, which fails the comparison, is dropped too; a count equal to the
  // threshold stays.
  if (threshold) std::erase_if(flat_, [&](const auto& entry) { return !(entry.second >= *threshold); });
  rebuild();
}

void PersonalPairs::remove(const std::string& key) {
  if (flat_.erase(key) == 0) return;
  const auto parts = split_key(key);
  if (!parts) return;
  const auto row = rows_.find(parts->first);
  if (row == rows_.end()) return;
  if (const auto entry = row->second.find(parts->second); entry != row->second.end())
    row->second.erase(entry);
  if (row->second.empty()) rows_.erase(row);
}

void PersonalPairs::clear() {
  flat_.clear();
  rows_.clear();
}

const PersonalPairs::Row* PersonalPairs::exact_row(std::string_view previous) const {
  const auto row = rows_.find(previous);
  return row == rows_.end() ? nullptr : &row->second;
}

std::optional<std::pair<std::string, const PersonalPairs::Row*>> PersonalPairs::longest_suffix_row(
    std::string_view context) const {
  std::size_t start = 0;
  // For 我的配 this tries 我的配, then 的配, then 配, so the first hit is the longest. utf8::next moves
  // `start` on by a whole character. The returned pointer refers into `rows_` and must not be used
  // once that row is erased or rebuilt.
  while (start < context.size()) {
    const std::string_view suffix = context.substr(start);
    if (const Row* row = exact_row(suffix); row != nullptr && is_chinese_text(suffix)) {
      return std::pair{std::string(suffix), row};
    }
    utf8::next(context, start);
  }
  return std::nullopt;
}

}  // namespace ime::user_model
