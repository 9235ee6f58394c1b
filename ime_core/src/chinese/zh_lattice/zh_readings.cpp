/*
 * Turns a text table of words, readings and weights into one keyed block of log shares, and looks
 * readings up in it. `parse` filters the lines, groups them by word, normalizes the weights and
 * serializes the result, which `of_block` passes to `from_block` for checking. A lookup goes from
 * the word id through `first_entry` to a run of entries, and from each entry to its text in
 * `spellings`. The table holds views into the block, so `owner_` has to keep the bytes alive.
 */
#include "chinese/zh_lattice/zh_readings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/little_endian.h"
#include "chinese/zh_lattice/text_table_load.h"

namespace ime::zh_lattice {
namespace {

// Appends the canonical spelling of `reading` to `out`; false when a piece
// does not name exactly one syllable on the full keyboard.
bool append_canonical(std::string_view reading, const pinyin::SyllableTable& table, std::string& out) {
  // The separator test compares against this size, because `out` may already hold other readings.
  // On failure the pieces appended so far stay in `out`, and the caller has to cut them off.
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
    // A tab must be missing at the third field and only there: a line of two fields fails at i =
    // 1, where none is found, and one of four fails at i = 2, where one still is.
    if ((tab == std::string_view::npos) != (i + 1 == fields.size())) return std::nullopt;
    fields[i] = line.substr(0, tab);
    if (tab != std::string_view::npos) line.remove_prefix(tab + 1);
  }
  return fields;
}

std::optional<double> positive_weight(std::string_view field) {
  // `from_chars` accepts no leading plus sign, so one is dropped here; a second one still fails.
  if (field.starts_with('+')) field.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || field.empty()) return std::nullopt;
  // `from_chars` also reads `inf` and `nan`, and a weight of 0 would have no finite logarithm.
  if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
  return value;
}

// The names of the block's parts.
constexpr std::string_view kEntriesPart = "entries";
constexpr std::string_view kFirstEntryPart = "first_entry";
constexpr std::string_view kSpellingsPart = "spellings";
constexpr std::string_view kSyllablesPart = "syllables";
constexpr std::string_view kWordsPart = "words";

// The parts laid out as one block.
std::shared_ptr<const std::vector<std::uint8_t>> readings_block(std::span<const std::uint8_t> entries,
                                                                std::span<const std::uint8_t> first_entry,
                                                                std::string_view spellings,
                                                                std::span<const std::uint8_t> syllables,
                                                                std::uint64_t word_count) {
  // Counts the words that have a reading, which can be fewer than the ids `first_entry` spans.
  std::vector<std::uint8_t> words;
  append_le(words, word_count);
  KeyedBlock::Builder block;
  block.add(kEntriesPart, entries);
  block.add(kFirstEntryPart, first_entry);
  block.add(kSpellingsPart, spellings);
  block.add(kSyllablesPart, syllables);
  block.add(kWordsPart, words);
  return std::make_shared<const std::vector<std::uint8_t>>(block.finish());
}

}  // namespace

ZhReadings::ZhReadings() {
  // A single offset and no entries: `entries_of` needs two offsets for a word, so each lookup in
  // the empty table finds nothing.
  const std::vector<std::uint8_t> first_entry(4, 0);
  *this = of_block(readings_block({}, first_entry, {}, KeyedBlock::Builder().finish(), 0));
}

// The same bytes are passed twice, as the view to read and as the pointer that keeps them alive.
// The block was laid out by this code, so a refusal is treated as fatal and not as bad input.
ZhReadings ZhReadings::of_block(std::shared_ptr<const std::vector<std::uint8_t>> block) {
  auto readings = from_block(*block, block);
  if (!readings) fatal("readings laid out an unreadable block");
  return std::move(*readings);
}

ZhReadings::Parsed ZhReadings::parse(std::string_view text, const WordLookup& word_id,
                                     const pinyin::SyllableTable& table) {
  // A line's word, its reading within `spellings` and its weight.
  struct Row {
    std::uint32_t word;
    // An offset and not a view, since `spellings` may move its text as it grows.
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
    // The size limit keeps each offset and length within 32 bits.
    if (!word || !spelled || !weight || spellings.size() > std::numeric_limits<std::uint32_t>::max()) {
      // Removes what `append_canonical` added for the rejected line, be it a whole reading or a
      // part of one.
      spellings.resize(offset);
      ++parsed.skipped;
      continue;
    }
    rows.push_back({*word, static_cast<std::uint32_t>(offset),
                    static_cast<std::uint32_t>(spellings.size() - offset), *weight});
    // Lines that repeat a word and reading are counted too, though they merge into one entry
    // below.
    ++parsed.accepted;
  }

  // Per word, its readings in order of first appearance with summed weights:
  // the order in which the shares' total is summed.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.word < b.word; });
  // Serves rows and entries alike. Its views point into `spellings`, which must not change from
  // here on.
  const auto spelling = [&](const auto& entry) {
    return std::string_view(spellings).substr(entry.offset, entry.length);
  };
  std::vector<std::uint32_t> first_entry;
  std::vector<Entry> entries;
  std::uint64_t word_count = 0;
  std::vector<Row> merged;
  for (auto group = rows.begin(); group != rows.end();) {
    const auto group_end =
        std::find_if(group, rows.end(), [&](const Row& row) { return row.word != group->word; });
    merged.clear();
    for (auto row = group; row != group_end; ++row) {
      // Lines with the same canonical reading add up: weights 2, 1 and 1 for readings x, y and x
      // become 3 and 1, so the shares are 0.75 and 0.25 and their logarithms about -0.288 and
      // -1.386.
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
    // Ids passed over since the previous word get the same offset as this one, which makes their
    // runs empty. Words 1 and 3 with 2 and 1 readings give 0, 0, 2, 2 and then the closing 3.
    first_entry.resize(group->word + std::size_t{1}, static_cast<std::uint32_t>(entries.size()));
    const std::size_t first = entries.size();
    for (const Row& row : merged) entries.push_back({row.offset, row.length, std::log(row.weight / total)});
    // Sorted by spelling, a word with many readings is searched by bisection.
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
              [&](const Entry& a, const Entry& b) { return spelling(a) < spelling(b); });
    ++word_count;
    group = group_end;
  }
  // Ends the last word's run, as `entries_of` takes the next offset for a word's end.
  first_entry.push_back(static_cast<std::uint32_t>(entries.size()));

  std::map<std::string_view, std::uint32_t> syllable_entries;
  for (const Entry& entry : entries) {
    const std::string_view reading = spelling(entry);
    for (std::size_t start = 0;;) {
      const std::size_t end = std::min(reading.find('\'', start), reading.size());
      // Counts occurrences, so a syllable that appears twice in one reading adds 2.
      ++syllable_entries[reading.substr(start, end - start)];
      if (end == reading.size()) break;
      start = end + 1;
    }
  }

  std::vector<std::uint8_t> entry_bytes;
  entry_bytes.reserve(entries.size() * kEntrySize);
  for (const Entry& entry : entries) {
    // The order and widths must match what `entry` reads: offset at byte 0, length at 4, logarithm
    // at 8.
    append_le(entry_bytes, entry.offset);
    append_le(entry_bytes, entry.length);
    append_le(entry_bytes, entry.ln);
  }
  std::vector<std::uint8_t> first_entry_bytes;
  first_entry_bytes.reserve(first_entry.size() * 4);
  for (const std::uint32_t first : first_entry) append_le(first_entry_bytes, first);
  KeyedBlock::Builder syllables;
  for (const auto& [syllable, count] : syllable_entries) {
    std::vector<std::uint8_t> value;
    append_le(value, count);
    syllables.add(syllable, value);
  }
  parsed.readings = of_block(readings_block(entry_bytes, first_entry_bytes, spellings, syllables.finish(), word_count));
  return parsed;
}

std::optional<ZhReadings> ZhReadings::from_block(std::span<const std::uint8_t> block,
                                                 std::shared_ptr<const void> owner) {
  const auto parts = KeyedBlock::view(block);
  if (!parts) return std::nullopt;
  const auto first_entry = parts->get(kFirstEntryPart);
  const auto entries = parts->get(kEntriesPart);
  const auto spellings = parts->get(kSpellingsPart);
  const auto syllables = KeyedBlock::view(parts->get(kSyllablesPart));
  if (parts->get(kWordsPart).size() != 8 || !syllables || first_entry.empty() || first_entry.size() % 4 != 0 ||
      entries.size() % kEntrySize != 0)
    return std::nullopt;
  for (std::size_t i = 0; i < syllables->size(); ++i)
    if (syllables->value(i).size() != 4) return std::nullopt;
  const std::uint64_t entry_total = entries.size() / kEntrySize;
  std::uint32_t previous = 0;
  // Offsets that never fall and end at the entry total keep each run from `entries_of` inside the
  // entries.
  for (std::size_t at = 0; at < first_entry.size(); at += 4) {
    const auto first = load_le<std::uint32_t>(first_entry.data() + at);
    if (first < previous || first > entry_total) return std::nullopt;
    previous = first;
  }
  if (previous != entry_total) return std::nullopt;
  for (std::size_t at = 0; at < entries.size(); at += kEntrySize) {
    // Added in 64 bits, because an offset of 4294967295 and a length of 2 would wrap to 1 in 32
    // bits and pass the check.
    const std::uint64_t end =
        std::uint64_t{load_le<std::uint32_t>(entries.data() + at)} + load_le<std::uint32_t>(entries.data() + at + 4);
    const auto ln = load_le<double>(entries.data() + at + 8);
    if (end > spellings.size() || !std::isfinite(ln) || ln > 0) return std::nullopt;
  }
  ZhReadings readings(Unchecked{});
  readings.owner_ = std::move(owner);
  readings.block_ = block;
  readings.first_entry_ = first_entry;
  readings.entries_ = entries;
  readings.spellings_ = {reinterpret_cast<const char*>(spellings.data()), spellings.size()};
  readings.syllable_entries_ = *syllables;
  readings.word_count_ = static_cast<std::size_t>(load_le<std::uint64_t>(parts->get(kWordsPart).data()));
  return readings;
}

std::size_t ZhReadings::syllable_entries(std::string_view syllable) const {
  // `from_block` accepts only 4-byte counts, so an empty value can only mean that the syllable has
  // none.
  const auto count = syllable_entries_.get(syllable);
  return count.empty() ? 0 : load_le<std::uint32_t>(count.data());
}

ZhReadings::Entry ZhReadings::entry(std::size_t i) const {
  // Not bounds-checked: `i` must lie in a run that `entries_of` returned.
  const std::uint8_t* at = entries_.data() + i * kEntrySize;
  return {load_le<std::uint32_t>(at), load_le<std::uint32_t>(at + 4), load_le<double>(at + 8)};
}

std::string_view ZhReadings::spelling_of(const Entry& entry) const {
  return spellings_.substr(entry.offset, entry.length);
}

std::pair<std::size_t, std::size_t> ZhReadings::entries_of(std::uint32_t word) const {
  // A word needs its own offset and the one after it, so ids past the table get an empty run.
  // Widening comes before the addition, so that with a 64-bit `size_t` the largest id does not
  // wrap to 0.
  if (std::size_t{word} + 1 >= first_entry_.size() / 4) return {0, 0};
  return {load_le<std::uint32_t>(first_entry_.data() + 4 * std::size_t{word}),
          load_le<std::uint32_t>(first_entry_.data() + 4 * (std::size_t{word} + 1))};
}

// Gives 0, the logarithm of 1, for a reading the word does not list and for a word without
// readings, so neither is penalized. A word's sole reading gives 0 as well, so the result cannot
// tell these cases apart.
double ZhReadings::reading_ln(std::uint32_t word, std::string_view reading) const {
  const auto [first, last] = entries_of(word);
  // Most words have one or two readings: comparing lengths first beats bisection there.
  if (last - first <= 4) {
    for (std::size_t i = first; i < last; ++i) {
      const Entry found = entry(i);
      if (spelling_of(found) == reading) return found.ln;
    }
    return 0;
  }
  const std::size_t at =
      first_where_not(first, last, [&](std::size_t i) { return spelling_of(entry(i)) < reading; });
  if (at == last) return 0;
  const Entry found = entry(at);
  // The bisection stops at the first spelling not below the reading, which may be a different one.
  return spelling_of(found) == reading ? found.ln : 0;
}

// Polls the token before any work, once per syllable and again after the lookup, so a cancellation
// seen by then is returned in place of the value.
Result<double, QueryCancelled> ZhReadings::reading_sids_ln_controlled(const pinyin::SyllableTable& table,
                                                                      std::uint32_t word,
                                                                      std::span<const pinyin::Sid> sids,
                                                                      const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  const auto [first, last] = entries_of(word);
  // Saves spelling out the syllables, since `reading_ln` would give 0 for an empty run anyway.
  if (first == last) return 0.0;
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
