/*
 * Keeps a list of words with their reading counts and two indexes over it: text to position, and
 * sorted (reading, position) pairs. Positions serve as word ids, so erasing a word shifts the ids
 * after it and needs a full rebuild, while add updates both indexes in place. The builders and the
 * merge fill the entries first and rebuild at the end. Prefix lookups depend on this, because they
 * binary search the reading index.
 */
#include "user/user_model/zh_user_words.h"

#include <algorithm>
#include <cmath>

#include "base/total_order.h"
#include "text/valid_text.h"
#include "user/user_model/personal_pairs.h"

namespace ime::user_model {
namespace {

// Applied in add only; decoding and merging keep a larger count as it stands.
constexpr double kMaxReadingCount = 1000.0;

}  // namespace

double ZhUserWord::count() const {
  // Adding to -0.0 returns the other operand unchanged, even when that is itself -0.0. A word
  // without readings yields -0.0, which compares equal to 0.
  double sum = -0.0;
  for (const auto& [reading, count] : codes) sum += count;
  return sum;
}

bool ZhUserWord::has_reading(std::string_view reading) const {
  return std::any_of(codes.begin(), codes.end(), [&](const auto& code) { return code.first == reading; });
}

// The map and its sets are ordered, so words come out sorted by text and readings sorted within
// each word, whatever the order of registration.
ZhUserWords ZhUserWords::from_reading_support(const std::map<std::string, std::set<std::string>>& support) {
  ZhUserWords words;
  for (const auto& [text, readings] : support) {
    ZhUserWord word{text, {}, 0.0};
    for (const auto& reading : readings) word.codes.emplace_back(reading, 0.0);
    words.entries_.push_back(std::move(word));
  }
  words.rebuild_index();
  return words;
}

ZhUserWords ZhUserWords::with_registered(const ZhUserWords& learned, const ZhUserWords& registered,
                                         const ZhUserWords& previous) {
  ZhUserWords words = learned;
  // Finds or appends the word, then adds the readings it lacks at count 0, leaving learned counts
  // untouched. The text index is updated at once because the next call looks words up in it; the
  // reading index stays out of date until the rebuild at the end.
  const auto add = [&](const ZhUserWord& word) {
    std::uint32_t id;
    if (const auto known = words.id_by_text(word.text)) {
      id = *known;
    } else {
      id = static_cast<std::uint32_t>(words.entries_.size());
      words.entries_.push_back(ZhUserWord{word.text, {}, 0.0});
      words.text_index_[word.text] = id;
    }
    ZhUserWord& joined = words.entries_[id];
    for (const auto& code : word.codes)
      if (!joined.has_reading(code.first)) joined.codes.emplace_back(code.first, 0.0);
  };
  // Words of the previous list come first, in their old order, if they are still registered. With
  // learned A, previous A, X, Y and registered W, X, Y, the result is A, X, Y, W. The second loop
  // meets X and Y again, but adds nothing because their readings are already there.
  for (const ZhUserWord& word : previous.entries_)
    if (const ZhUserWord* kept = registered.by_text(word.text)) add(*kept);
  for (const ZhUserWord& word : registered.entries_) add(word);
  words.rebuild_index();
  return words;
}

Result<ZhUserWords> ZhUserWords::from_json(const json::Value& value) {
  if (!value.is_object()) return fail("zw must be an object");
  ZhUserWords words;
  for (const auto& [text, row] : value.as_object()) {
    if (!valid_text(text)) return fail("zw word must be nonempty and contain no NUL");
    if (!row.is_object()) return fail("zw row must be an object");
    const json::Members& fields = row.as_object();
    const json::Value* codes = json::ObjExt::field(fields, "c");
    const json::Value* time = json::ObjExt::field(fields, "t");
    // Two fields with both keys found means exactly "c" and "t": a repeated or unknown key would
    // either raise the size or leave one of them missing.
    if (fields.size() != 2 || codes == nullptr || time == nullptr)
      return fail("model schema fields differ or repeat");
    if (!json::is_count(*time)) return fail("zw timestamp must be a finite nonnegative number");
    if (!codes->is_object()) return fail("zw codes must be an object");
    ZhUserWord word{text, {}, time->as_number()};
    double total = -0.0;
    for (const auto& [reading, count] : codes->as_object()) {
      if (!valid_text(reading)) return fail("zw reading must be nonempty and contain no NUL");
      if (!json::is_count(count)) return fail("zw count must be a finite nonnegative number");
      total += count.as_number();
      // Checked after every addition, in the same order and from the same start as count(), so a
      // decoded word's count() is finite.
      if (!std::isfinite(total)) return fail("zw count total is not finite");
      word.codes.emplace_back(reading, count.as_number());
    }
    words.entries_.push_back(std::move(word));
  }
  words.rebuild_index();
  return words;
}

std::optional<std::uint32_t> ZhUserWords::id_by_text(std::string_view text) const {
  const auto entry = text_index_.find(std::string(text));
  if (entry == text_index_.end()) return std::nullopt;
  return entry->second;
}

const ZhUserWord* ZhUserWords::by_text(std::string_view text) const {
  const auto id = id_by_text(text);
  return id ? &entries_[*id] : nullptr;
}

// A word appears once for each matching reading, so ids can repeat: if word 0 has the readings
// "ni" and "nian", the prefix "ni" gives 0 twice. An empty prefix matches the whole index.
std::vector<std::uint32_t> ZhUserWords::by_code_prefix(std::string_view prefix) const {
  std::vector<std::uint32_t> ids;
  auto entry =
      std::lower_bound(code_index_.begin(), code_index_.end(), prefix,
                       [](const CodeEntry& e, std::string_view p) { return std::string_view(e.first) < p; });
  // In sorted order the readings sharing a prefix form one run that begins at the lower bound, so
  // the loop can stop at the first mismatch.
  for (; entry != code_index_.end() && entry->first.starts_with(prefix); ++entry)
    ids.push_back(entry->second);
  return ids;
}

bool ZhUserWords::has_code_prefix(std::string_view prefix) const {
  const auto entry =
      std::lower_bound(code_index_.begin(), code_index_.end(), prefix,
                       [](const CodeEntry& e, std::string_view p) { return std::string_view(e.first) < p; });
  return entry != code_index_.end() && entry->first.starts_with(prefix);
}

void ZhUserWords::add(const std::string& text, const std::string& reading, double amount, double time) {
  std::uint32_t id;
  if (const auto known = id_by_text(text)) {
    id = *known;
  } else {
    id = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(ZhUserWord{text, {}, 0.0});
    text_index_[text] = id;
  }
  ZhUserWord& word = entries_[id];
  // A comparison with NaN is false, so a stored NaN needs its own test or it would never be
  // replaced. A NaN passed in does not displace a valid time.
  if (time > word.time || std::isnan(word.time)) word.time = time;
  for (auto& [known_reading, count] : word.codes) {
    if (known_reading == reading) {
      // The reading index holds no counts, so raising one needs no index update. A count of 999.5
      // plus 1 becomes 1000.
      count = std::fmin(count + amount, kMaxReadingCount);
      return;
    }
  }
  word.codes.emplace_back(reading, std::fmin(amount, kMaxReadingCount));
  const CodeEntry entry{reading, id};
  // Inserting at the upper bound keeps the pairs sorted by reading and then by id without sorting
  // again.
  code_index_.insert(std::upper_bound(code_index_.begin(), code_index_.end(), entry), entry);
}

bool ZhUserWords::decrement(std::string_view text) {
  const auto id = id_by_text(text);
  if (!id) return false;
  auto& codes = entries_[*id].codes;
  if (!codes.empty()) {
    std::size_t largest = 0;
    for (std::size_t i = 1; i < codes.size(); ++i) {
      // Using >= lets the later reading win a tie: counts 3, 5, 5 become 3, 5, 4.
      if (total_order(codes[i].second, codes[largest].second) >= 0) largest = i;
    }
    codes[largest].second -= 1.0;
    // This sweeps all readings, not just the lowered one, so readings held at count 0 go as well.
    // The negated test also drops NaN, which "<= 0" would keep.
    std::erase_if(codes, [](const auto& code) { return !(code.second > 0); });
    if (!codes.empty()) {
      rebuild_index();
      return true;
    }
  }
  return remove(text);
}

bool ZhUserWords::remove(std::string_view text) {
  const auto id = id_by_text(text);
  if (!id) return false;
  // Each later word moves down by one place, so ids obtained before this call no longer fit, and
  // both indexes must be rebuilt.
  entries_.erase(entries_.begin() + *id);
  rebuild_index();
  return true;
}

void ZhUserWords::merge_from(const ZhUserWords& other) {
  for (const ZhUserWord& imported : other.entries_) {
    const auto id = id_by_text(imported.text);
    if (!id) {
      // Lookups in later rounds use the text index, so an appended word is entered right away; the
      // reading index waits for the rebuild after the loop.
      text_index_[imported.text] = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back(imported);
      continue;
    }
    ZhUserWord& word = entries_[*id];
    word.time = larger_count(word.time, imported.time);
    for (const auto& [reading, count] : imported.codes) {
      auto known = std::find_if(word.codes.begin(), word.codes.end(),
                                [&](const auto& code) { return code.first == reading; });
      if (known == word.codes.end())
        word.codes.emplace_back(reading, count);
      else
        known->second = larger_count(known->second, count);
    }
  }
  rebuild_index();
}

void ZhUserWords::clear() {
  entries_.clear();
  code_index_.clear();
  text_index_.clear();
}

void ZhUserWords::rebuild_index() {
  code_index_.clear();
  text_index_.clear();
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    text_index_[entries_[i].text] = i;
    for (const auto& [reading, count] : entries_[i].codes) code_index_.emplace_back(reading, i);
  }
  // The prefix searches need this order. Pairs with equal readings are ordered by word index,
  // which matches where add inserts.
  std::sort(code_index_.begin(), code_index_.end());
}

}  // namespace ime::user_model
