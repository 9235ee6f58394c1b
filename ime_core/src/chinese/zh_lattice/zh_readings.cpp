#include "chinese/zh_lattice/zh_readings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "chinese/zh_lattice/text_table_load.h"

namespace ime::zh_lattice {
namespace {

// Each piece must name exactly one syllable on the full keyboard.
std::optional<std::string> canonical_reading(std::string_view reading, const pinyin::SyllableTable& table) {
  std::string canonical;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(reading.find('\'', start), reading.size());
    const auto sids = table.ids_by_keys(reading.substr(start, end - start), pinyin::kLayoutFull);
    if (sids.size() != 1) return std::nullopt;
    if (!canonical.empty()) canonical += '\'';
    canonical += table.syllable(sids[0]);
    if (end == reading.size()) return canonical;
    start = end + 1;
  }
}

std::optional<double> positive_weight(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || field.empty()) return std::nullopt;
  if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
  return value;
}

}  // namespace

ZhReadings::Parsed ZhReadings::parse(std::string_view text, const WordLookup& word_id,
                                     const pinyin::SyllableTable& table) {
  // Per word, its readings in order of first appearance with summed weights.
  std::unordered_map<std::uint32_t, std::vector<std::pair<std::string, double>>> weights;
  Parsed parsed;
  for (std::string_view line : table_lines(text)) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    std::optional<std::uint32_t> word;
    std::optional<std::string> reading;
    std::optional<double> weight;
    if (fields.size() == 3) {
      word = word_id(fields[0]);
      reading = canonical_reading(fields[1], table);
      weight = positive_weight(fields[2]);
    }
    if (!word || !reading || !weight) {
      ++parsed.skipped;
      continue;
    }
    auto& list = weights[*word];
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == *reading; });
    if (it == list.end()) {
      list.emplace_back(std::move(*reading), *weight);
    } else {
      it->second += *weight;
    }
    ++parsed.accepted;
  }
  for (const auto& [word, list] : weights) {
    double total = -0.0;
    for (const auto& entry : list) total += entry.second;
    ByReading& stored = parsed.readings.by_word_[word];
    for (const auto& [reading, weight] : list) {
      stored.emplace(reading, std::log(weight / total));
      for (std::size_t start = 0;;) {
        const std::size_t end = std::min(reading.find('\'', start), reading.size());
        ++parsed.readings.syllable_entries_[reading.substr(start, end - start)];
        if (end == reading.size()) break;
        start = end + 1;
      }
    }
  }
  return parsed;
}

std::size_t ZhReadings::syllable_entries(std::string_view syllable) const {
  const auto entry = syllable_entries_.find(syllable);
  return entry == syllable_entries_.end() ? 0 : entry->second;
}

double ZhReadings::reading_ln(std::uint32_t word, std::string_view reading) const {
  const auto entry = by_word_.find(word);
  if (entry == by_word_.end()) return 0;
  const auto it = entry->second.find(reading);
  return it == entry->second.end() ? 0 : it->second;
}

Result<double, QueryCancelled> ZhReadings::reading_sids_ln_controlled(const pinyin::SyllableTable& table,
                                                                      std::uint32_t word,
                                                                      std::span<const pinyin::Sid> sids,
                                                                      const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (!by_word_.contains(word)) return 0.0;
  std::string reading;
  for (pinyin::Sid sid : sids) {
    if (cancelled(token)) return QueryCancelled{};
    if (!reading.empty()) reading += '\'';
    reading += table.syllable(sid);
  }
  const double value = reading_ln(word, reading);
  if (cancelled(token)) return QueryCancelled{};
  return value;
}

}  // namespace ime::zh_lattice
