#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.h"
#include "text/json/json_value.h"

namespace ime::user_model {

// One Chinese word the user learnt, with the readings it was learnt under.
struct ZhUserWord {
  std::string text;
  std::vector<std::pair<std::string, double>> codes;  // (reading, count), insertion order
  double time = 0;                                    // latest learning time

  // Sum of the reading counts in list order, starting from -0.0.
  double count() const;
  // Learnt under exactly this reading.
  bool has_reading(std::string_view reading) const;
  bool operator==(const ZhUserWord&) const = default;
};

// The user's Chinese words in insertion order, indexed by text and by
// reading (the reading index is kept sorted for prefix lookups).
class ZhUserWords {
 public:
  using CodeEntry = std::pair<std::string, std::uint32_t>;  // (reading, word index)

  // One word per entry with every reading at count 0 and time 0.
  static ZhUserWords from_reading_support(const std::map<std::string, std::set<std::string>>& support);
  // The learned words and the registered ones as one list: a registered
  // reading of a learned word joins that word at count 0, and a word known
  // only by its registered readings comes after every learned word. Such a
  // word keeps its place in `previous`, and new ones follow in the order of
  // `registered`, so that registering a word never renumbers one a page
  // already showed.
  static ZhUserWords with_registered(const ZhUserWords& learned, const ZhUserWords& registered,
                                     const ZhUserWords& previous);

  // The "zw" object of a snapshot, words and readings in document order;
  // the first failed check is the message.
  static Result<ZhUserWords> from_json(const json::Value& value);

  std::optional<std::uint32_t> id_by_text(std::string_view text) const;
  const ZhUserWord* by_text(std::string_view text) const;
  // Word indexes of the readings that start with `prefix`, in index order.
  std::vector<std::uint32_t> by_code_prefix(std::string_view prefix) const;
  bool has_code_prefix(std::string_view prefix) const;

  // Adds `amount` to the reading's count (capped at 1000), creating the word
  // and the reading as needed; the word keeps the latest time.
  void add(const std::string& text, const std::string& reading, double amount, double time);
  void record(const std::string& text, const std::string& reading, double time) {
    add(text, reading, 1.0, time);
  }
  // Lowers the largest reading count by one and drops readings at or below
  // zero; a word left without readings is removed. False for an unknown word.
  bool decrement(std::string_view text);
  bool remove(std::string_view text);
  // Removes every word whose text `drop` holds, rebuilding the indexes once;
  // true when any was removed.
  template <class Drop>
  bool remove_if(Drop drop) {
    if (std::erase_if(entries_, [&](const ZhUserWord& word) { return drop(word.text); }) == 0) return false;
    rebuild_index();
    return true;
  }
  // Merges imported words: the later time and the larger count of each
  // reading win (the imported value over a NaN), new readings and new words
  // are appended as they are.
  void merge_from(const ZhUserWords& other);
  void clear();
  void rebuild_index();

  const std::vector<ZhUserWord>& entries() const { return entries_; }
  const std::vector<CodeEntry>& code_index() const { return code_index_; }

 private:
  std::vector<ZhUserWord> entries_;
  std::vector<CodeEntry> code_index_;
  std::unordered_map<std::string, std::uint32_t> text_index_;
};

}  // namespace ime::user_model
