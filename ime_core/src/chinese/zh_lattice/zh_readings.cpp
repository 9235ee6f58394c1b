#include "chinese/zh_lattice/zh_readings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "chinese/zh_lattice/text_table_load.h"

namespace ime::zh_lattice {
namespace {

// Appends the canonical spelling of `reading` to `out`; false when a piece
// does not name exactly one syllable on the full keyboard.
bool append_canonical(std::string_view reading, const pinyin::SyllableTable& table, std::string& out) {
  const std::size_t begin = out.size();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(reading.find('\'', start), reading.size());
    const auto sids = table.ids_by_keys(reading.substr(start, end - start), pinyin::kLayoutFull);
    if (sids.size() != 1) return false;
    if (out.size() != begin) out += '\'';
    out += table.syllable(sids[0]);
    if (end == reading.size()) return true;
    start = end + 1;
  }
}

// The fields of a line when it has exactly three.
std::optional<std::array<std::string_view, 3>> three_fields(std::string_view line) {
  std::array<std::string_view, 3> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t tab = line.find('\t');
    if ((tab == std::string_view::npos) != (i + 1 == fields.size())) return std::nullopt;
    fields[i] = line.substr(0, tab);
    if (tab != std::string_view::npos) line.remove_prefix(tab + 1);
  }
  return fields;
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
  // A line's word, its reading within `spellings` and its weight.
  struct Row {
    std::uint32_t word;
    std::uint32_t offset;
    std::uint32_t length;
    double weight;
  };
  std::vector<Row> rows;
  std::string spellings;
  Parsed parsed;
  for (std::string_view line : table_lines(text)) {
    const auto fields = three_fields(line);
    const std::size_t offset = spellings.size();
    std::optional<std::uint32_t> word;
    std::optional<double> weight;
    bool spelled = false;
    if (fields) {
      word = word_id((*fields)[0]);
      spelled = append_canonical((*fields)[1], table, spellings);
      weight = positive_weight((*fields)[2]);
    }
    if (!word || !spelled || !weight || spellings.size() > std::numeric_limits<std::uint32_t>::max()) {
      spellings.resize(offset);
      ++parsed.skipped;
      continue;
    }
    rows.push_back({*word, static_cast<std::uint32_t>(offset),
                    static_cast<std::uint32_t>(spellings.size() - offset), *weight});
    ++parsed.accepted;
  }

  // Per word, its readings in order of first appearance with summed weights:
  // the order in which the shares' total is summed.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.word < b.word; });
  const auto spelling = [&](const auto& entry) {
    return std::string_view(spellings).substr(entry.offset, entry.length);
  };
  ZhReadings& readings = parsed.readings;
  std::vector<Row> merged;
  for (auto group = rows.begin(); group != rows.end();) {
    const auto group_end =
        std::find_if(group, rows.end(), [&](const Row& row) { return row.word != group->word; });
    merged.clear();
    for (auto row = group; row != group_end; ++row) {
      const auto same = std::find_if(merged.begin(), merged.end(),
                                     [&](const Row& kept) { return spelling(kept) == spelling(*row); });
      if (same == merged.end()) {
        merged.push_back(*row);
      } else {
        same->weight += row->weight;
      }
    }
    double total = -0.0;
    for (const Row& row : merged) total += row.weight;
    readings.first_entry_.resize(group->word + std::size_t{1},
                                 static_cast<std::uint32_t>(readings.entries_.size()));
    const std::size_t first = readings.entries_.size();
    for (const Row& row : merged)
      readings.entries_.push_back({row.offset, row.length, std::log(row.weight / total)});
    // Sorted by spelling, a word with many readings is searched by bisection.
    std::sort(readings.entries_.begin() + static_cast<std::ptrdiff_t>(first), readings.entries_.end(),
              [&](const Entry& a, const Entry& b) { return spelling(a) < spelling(b); });
    ++readings.word_count_;
    group = group_end;
  }
  readings.first_entry_.push_back(static_cast<std::uint32_t>(readings.entries_.size()));
  readings.spellings_ = std::move(spellings);

  for (const Entry& entry : readings.entries_) {
    const std::string_view reading = readings.spelling_of(entry);
    for (std::size_t start = 0;;) {
      const std::size_t end = std::min(reading.find('\'', start), reading.size());
      const std::string_view syllable = reading.substr(start, end - start);
      if (const auto known = readings.syllable_entries_.find(syllable);
          known != readings.syllable_entries_.end()) {
        ++known->second;
      } else {
        readings.syllable_entries_.emplace(syllable, 1);
      }
      if (end == reading.size()) break;
      start = end + 1;
    }
  }
  return parsed;
}

std::size_t ZhReadings::syllable_entries(std::string_view syllable) const {
  const auto entry = syllable_entries_.find(syllable);
  return entry == syllable_entries_.end() ? 0 : entry->second;
}

std::string_view ZhReadings::spelling_of(const Entry& entry) const {
  return std::string_view(spellings_).substr(entry.offset, entry.length);
}

std::span<const ZhReadings::Entry> ZhReadings::entries_of(std::uint32_t word) const {
  if (std::size_t{word} + 1 >= first_entry_.size()) return {};
  return std::span(entries_).subspan(first_entry_[word], first_entry_[word + 1] - first_entry_[word]);
}

double ZhReadings::reading_ln(std::uint32_t word, std::string_view reading) const {
  const auto entries = entries_of(word);
  // Most words have one or two readings: comparing lengths first beats bisection there.
  if (entries.size() <= 4) {
    for (const Entry& entry : entries) {
      if (spelling_of(entry) == reading) return entry.ln;
    }
    return 0;
  }
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), reading,
                       [&](const Entry& entry, std::string_view key) { return spelling_of(entry) < key; });
  return found != entries.end() && spelling_of(*found) == reading ? found->ln : 0;
}

Result<double, QueryCancelled> ZhReadings::reading_sids_ln_controlled(const pinyin::SyllableTable& table,
                                                                      std::uint32_t word,
                                                                      std::span<const pinyin::Sid> sids,
                                                                      const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (entries_of(word).empty()) return 0.0;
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
