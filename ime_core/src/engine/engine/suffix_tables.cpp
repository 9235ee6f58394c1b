/*
 * Keeps suffix entries in frequency order, together with the indexes over them: an order by text,
 * a map from text to entry, completions and follower chains. Entry texts are views into one
 * storage, either a string pooled by the loader or a mapped cache, which storage_ keeps alive. The
 * suffix table has to come before the translit codes and the chains, since both check texts
 * against suffix_map and do nothing while it is empty. A further suffix table renumbers the
 * entries, so existing chains are translated. install fills entries, completions and chains from a
 * cache instead.
 */
#include "engine/engine/suffix_tables.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_set>

#include "base/saturating_add.h"
#include "data/core_aux_cache.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

Harmony harmony_of(std::string_view word) {
  if (word == "back" || word == "hard" || word == "masc") return Harmony::kBack;
  if (word == "front" || word == "soft" || word == "fem") return Harmony::kFront;
  return Harmony::kNone;
}

// Higher counts come first, and equal counts go by the bytes of the text. Entries equal in both
// keep their order only because the sorts that use this are stable.
bool by_count_then_text(const SuffixEntry& a, const SuffixEntry& b) {
  if (a.count != b.count) return a.count > b.count;
  return a.text < b.text;
}

// A suffix read from a table, owning its texts until they are pooled.
struct ReadSuffix {
  std::string text;
  Harmony harmony;
  std::uint64_t count;
  std::string condition;
};

// The size of a text table just read, plus one.
std::uint64_t source_of(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The added one keeps an empty file, recorded as 1, apart from 0, which stands for no file read.
  // A size that cannot be read gives the maximum.
  return error ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(size) + 1;
}

// A second file of one table leaves no size a folder could match.
void note_source(std::uint64_t& recorded, const std::filesystem::path& path) {
  recorded = recorded == 0 ? source_of(path) : std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

// Matches the end of the stem against the condition, one element per character: '.' takes any
// character, "[ae]" one that is listed, "[^ae]" one that is not, and anything else only itself.
// For "[ae]." and the stem "cab", c is skipped, a is listed and b meets the dot, so the result is
// true.
bool stem_meets(std::string_view condition, std::string_view stem) {
  if (condition.empty()) return true;
  // The condition is read twice, in place: to count its elements (each
  // stands for one character of the stem's end), then to match them.
  struct Element {
    std::string_view members;  // UTF-8
    bool negated = false;
    bool any = false;
  };
  const auto each_element = [&](auto&& take) {
    for (std::size_t offset = 0; offset < condition.size();) {
      const std::size_t start = offset;
      const char32_t c = utf8::next(condition, offset);
      Element element;
      if (c == U'.') {
        element.any = true;
      } else if (c == U'[') {
        const std::size_t close = condition.find(']', offset);
        // An unclosed bracket ends the walk with false, so such a condition matches no stem.
        if (close == std::string_view::npos) return false;
        // The members may be empty: "[]" then matches no character, and "[^]" matches whichever
        // one is there.
        element.members = condition.substr(offset, close - offset);
        element.negated = element.members.starts_with('^');
        if (element.negated) element.members.remove_prefix(1);
        offset = close + 1;
      } else {
        element.members = condition.substr(start, offset - start);
      }
      if (!take(element)) return false;
    }
    return true;
  };
  std::size_t elements = 0;
  if (!each_element([&](const Element&) { return ++elements, true; })) return false;
  const std::size_t chars = utf8::count(stem);
  // A stem with fewer characters than the condition has elements cannot match. The test also keeps
  // the subtraction below from wrapping.
  if (chars < elements) return false;
  std::size_t at = 0;
  // Steps over whole characters rather than bytes, so that matching starts on a character
  // boundary.
  for (std::size_t skipped = 0; skipped < chars - elements; ++skipped) utf8::next(stem, at);
  return each_element([&](const Element& element) {
    // Taken before the test for '.', so that a dot also uses up its character of the stem.
    const char32_t c = utf8::next(stem, at);
    if (element.any) return true;
    bool listed = false;
    for (std::size_t i = 0; i < element.members.size() && !listed;) listed = utf8::next(element.members, i) == c;
    return listed != element.negated;
  });
}

// A binary search, which needs the keys sorted by text with each text present once; index_entries
// builds them that way from the text order.
std::optional<std::uint32_t> SuffixMap::entry_of(std::string_view text) const {
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), text,
                                   [](const Key& key, std::string_view t) { return key.text < t; });
  if (it == keys_.end() || it->text != text) return std::nullopt;
  return it->entry;
}

LoadCount SuffixTables::load_suffix_raw(const std::filesystem::path& path, const format::Lexicon& lexicon) {
  return take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto parts = split_first_tab(line);
    const auto word = parts ? lexicon.word_id(parts->key) : std::nullopt;
    const auto value = parts ? parse_count32(parts->rest) : std::nullopt;
    if (!word || !value) return false;
    // If a word occurs on several lines, the last valid one wins.
    suffix_raw[*word] = *value;
    return true;
  });
}

LoadCount SuffixTables::load_suffix_table(const std::filesystem::path& path) {
  std::vector<ReadSuffix> read;
  std::unordered_set<std::string> excluded;
  const LoadCount count = take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    // Counting fields from 0: 0 is the text, 2 the harmony, 4 the required count, 5 an optional
    // completion switch and 6 an optional stem condition.
    const auto fields = tsv_fields(line);
    const auto value = fields.size() >= 5 ? parse_count64(fields[4]) : std::nullopt;
    if (!value) return false;
    read.push_back({std::string(fields[0]), harmony_of(fields[2]), *value,
                    fields.size() >= 7 ? std::string(fields[6]) : std::string()});
    // The exclusion goes by text, so one line with "0" keeps each entry of that text out of the
    // completions built below, earlier entries included.
    if (fields.size() >= 6 && fields[5] == "0") excluded.emplace(fields[0]);
    return true;
  });
  // No member has been touched up to here, so an unread file leaves the tables as they were.
  if (!count.read) return count;
  note_source(sources_[0], path);

  // Earlier entries stay, ahead of the new ones; every text is pooled anew.
  std::vector<std::string_view> old_texts;
  // Positions here are the old entry numbers, which the existing chains still use; rechain
  // translates them through these texts.
  for (const SuffixEntry& entry : suffix_entries) old_texts.push_back(entry.text);
  auto texts = std::make_shared<std::string>();
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // (text start, condition start)
  const auto pool = [&](std::string_view text, std::string_view condition) {
    // Offsets are noted instead of views because appending can move the string's buffer. With 10
    // bytes pooled, the text "ler" and the condition "[ae]" give (10, 13) and bring the pool to 17
    // bytes.
    spans.emplace_back(texts->size(), texts->size() + text.size());
    *texts += text;
    *texts += condition;
  };
  for (const SuffixEntry& entry : suffix_entries) pool(entry.text, entry.condition);
  for (const ReadSuffix& suffix : read) pool(suffix.text, suffix.condition);

  std::vector<SuffixEntry> entries;
  entries.reserve(spans.size());
  const std::string_view all(*texts);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const auto [text_start, condition_start] = spans[i];
    // A condition ends where the next text starts, or at the end of the pool. For (10, 13) with
    // the next text at 17, the text has 3 bytes and the condition 4.
    const std::size_t end = i + 1 < spans.size() ? spans[i + 1].first : all.size();
    // Spans follow the order of pooling: the first ones belong to the earlier entries, the rest to
    // the lines just read.
    const SuffixEntry& earlier = i < suffix_entries.size() ? suffix_entries[i] : SuffixEntry{};
    const ReadSuffix* added = i < suffix_entries.size() ? nullptr : &read[i - suffix_entries.size()];
    entries.push_back({all.substr(text_start, condition_start - text_start),
                       added ? added->harmony : earlier.harmony, added ? added->count : earlier.count,
                       all.substr(condition_start, end - condition_start)});
  }
  // From here on an entry's number is its place in frequency order, so numbers taken from the old
  // vector no longer apply.
  std::stable_sort(entries.begin(), entries.end(), by_count_then_text);
  const std::shared_ptr<const void> previous = storage_;  // the old texts, until rechained
  suffix_entries = std::move(entries);
  owned_texts_ = texts;
  storage_ = texts;
  mapped_ = false;

  entries_by_text.resize(suffix_entries.size());
  std::iota(entries_by_text.begin(), entries_by_text.end(), std::uint32_t{0});
  // Starting from 0, 1, 2 and so on, the stable sort leaves entries with equal texts in frequency
  // order, which index_entries relies on.
  std::stable_sort(entries_by_text.begin(), entries_by_text.end(), [&](std::uint32_t a, std::uint32_t b) {
    return suffix_entries[a].text < suffix_entries[b].text;
  });
  // Has to run before the completions, which take their rank from the new suffix_map.
  index_entries();

  // Completable suffixes: longest first, then by the rank of the text's last
  // entry.
  struct Completion {
    std::uint32_t entry;
    std::size_t chars;
    std::size_t rank;
  };
  std::vector<Completion> completions;
  for (std::uint32_t i = 0; i < suffix_entries.size(); ++i) {
    const std::string_view text = suffix_entries[i].text;
    const std::size_t chars = utf8::count(text);
    // Suffixes of one character are not offered as completions. The lookup for the rank cannot
    // come back empty, because index_entries has just added the text of each entry.
    if (chars >= 2 && !excluded.contains(std::string(text)))
      completions.push_back({i, chars, *suffix_map.entry_of(text)});
  }
  std::stable_sort(completions.begin(), completions.end(), [](const Completion& x, const Completion& y) {
    // Length is counted in characters, not bytes. Repeated texts tie on both length and rank, and
    // so stay in entry order.
    if (x.chars != y.chars) return x.chars > y.chars;
    return x.rank < y.rank;
  });
  completion_entries_.clear();
  suffix_completions.clear();
  // The two vectors run in parallel: entry numbers for records(), texts for use.
  for (const Completion& c : completions) {
    completion_entries_.push_back(c.entry);
    suffix_completions.push_back(suffix_entries[c.entry].text);
  }
  // Comes last because it needs the new entries and map along with the old texts, whose storage
  // `previous` holds until this function returns.
  rechain(old_texts);
  return count;
}

// Recomputes the total, the longest length and the text map. Callers must first have set
// suffix_entries, an entries_by_text that matches it, and sources_.
void SuffixTables::index_entries() {
  std::uint64_t total = 0;
  longest_suffix = 0;
  for (const SuffixEntry& entry : suffix_entries) {
    saturating_add(total, entry.count);
    longest_suffix = std::max(longest_suffix, utf8::count(entry.text));
  }
  // A zero total becomes 1 once a suffix table has been noted as a source, and stays 0 when none
  // has.
  suffix_total = total == 0 && sources_[0] != 0 ? 1 : total;
  // A repeated text keeps its last entry in the frequency order, which is
  // its last in the stable text order.
  std::vector<SuffixMap::Key> keys;
  for (const std::uint32_t i : entries_by_text) {
    const std::string_view text = suffix_entries[i].text;
    // Equal texts are neighbours in this order, so comparing with the last key is enough. If "a"
    // belongs to entries 4 and 9, its single key ends up with 9.
    if (!keys.empty() && keys.back().text == text)
      keys.back().entry = i;
    else
      keys.push_back({text, i});
  }
  suffix_map = SuffixMap(std::move(keys));
}

// Translates each follower from its old number to its old text and on to the entry that text has
// now. Chain heads are stored as texts and need no translation. The lookup relies on earlier
// entries having been kept in the table.
void SuffixTables::rechain(const std::vector<std::string_view>& old_texts) {
  if (suffix_chains.empty()) return;
  std::unordered_map<std::string, std::vector<std::uint32_t>> lists;
  const FlatStrIdMap& heads = suffix_chains.heads();
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const std::string_view head = heads.key_at(i);
    std::vector<std::uint32_t>& list = lists[std::string(head)];
    const auto followers = heads.find_values(head);
    for (std::size_t j = 0; j < followers->size(); ++j)
      list.push_back(*suffix_map.entry_of(old_texts[(*followers)[j]]));
    // The counts of the newly resolved entries decide the order, since a repeated text may now
    // lead to a different entry than before.
    std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
      return by_count_then_text(suffix_entries[a], suffix_entries[b]);
    });
  }
  suffix_chains = SuffixChains(FlatStrIdMap::from_hash(lists));
}

LoadCount SuffixTables::load_suffix_translit(const std::filesystem::path& path) {
  if (suffix_map.empty()) return LoadCount{};
  std::vector<std::pair<std::string, std::string>> codes;
  const LoadCount count = take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    if (fields.size() < 2 || !suffix_map.contains(fields[0])) return false;
    // The code goes first so that the sort below orders by code and then by suffix, which the
    // binary searches in suffix_code_bucket need.
    codes.emplace_back(fields[1], fields[0]);
    return true;
  });
  if (!count.read) return count;
  std::stable_sort(codes.begin(), codes.end());
  // The codes replace those of an earlier load, and only if the file was read.
  suffix_codes = std::move(codes);
  return count;
}

LoadCount SuffixTables::load_suffix_chain(const std::filesystem::path& path) {
  if (suffix_map.empty()) return LoadCount{};
  // Earlier chains stay; the table lists each suffix's followers together,
  // so the list of the last suffix is found again without a lookup.
  std::unordered_map<std::string, std::vector<std::uint32_t>> lists;
  // The flat map is rebuilt as a whole at the end, so the present chains are first copied into
  // lists that can grow.
  const FlatStrIdMap& heads = suffix_chains.heads();
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const auto followers = heads.find_values(heads.key_at(i));
    std::vector<std::uint32_t>& list = lists[std::string(heads.key_at(i))];
    for (std::size_t j = 0; j < followers->size(); ++j) list.push_back((*followers)[j]);
  }
  std::string_view last_head;
  std::vector<std::uint32_t>* list = nullptr;
  const LoadCount count = take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    const std::string_view head_text = line.substr(0, tab);
    std::string_view next_text = line.substr(tab + 1);
    // Further fields are ignored. Without a second tab, find gives npos and substr keeps the whole
    // rest.
    next_text = next_text.substr(0, next_text.find('\t'));
    const auto next = suffix_map.entry_of(next_text);
    if (!next) return false;
    if (list == nullptr || head_text != last_head) {
      const auto head = suffix_map.entry_of(head_text);
      if (!head) return false;
      // Views the entry's own text, not the line, whose bytes may be gone by the next callback.
      last_head = suffix_entries[*head].text;
      // The pointer stays good while more lists are added, because an unordered_map does not move
      // its elements when it rehashes.
      list = &lists[std::string(last_head)];
    }
    list->push_back(*next);
    return true;
  });
  if (!count.read) return count;
  note_source(sources_[1], path);
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    return by_count_then_text(suffix_entries[a], suffix_entries[b]);
  };
  for (auto& [suffix, followers] : lists) {
    // Lists already in order skip the sort; others, such as an earlier chain with new followers at
    // its end, are sorted again.
    if (!std::is_sorted(followers.begin(), followers.end(), before))
      std::stable_sort(followers.begin(), followers.end(), before);
  }
  suffix_chains = SuffixChains(FlatStrIdMap::from_hash(lists));
  return count;
}

// Entries, details and text order are read side by side at the same index, so the three sections
// must agree on their number of records. Texts become views into the map and are not copied.
void SuffixTables::install(std::shared_ptr<const aux_cache::AuxMap> map) {
  const aux_cache::AuxMap& m = *map;
  const std::uint64_t n = m.triple16_len(core_aux::kSuffixEntries);
  const auto text = [&](std::uint32_t offset, std::uint32_t length) {
    // The end is summed in 64 bits, so a large offset plus length cannot wrap around in 32.
    return m.str_slice(core_aux::kSuffixTexts, offset, std::uint64_t{offset} + length);
  };
  suffix_entries.clear();
  suffix_entries.reserve(n);
  entries_by_text.resize(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const aux_cache::Triple16 entry = m.triple16_at(core_aux::kSuffixEntries, i);
    const aux_cache::Triple detail = m.triple_at(core_aux::kSuffixDetails, i);
    suffix_entries.push_back({text(entry.offset, entry.length), static_cast<Harmony>(detail.value), entry.value,
                              text(detail.offset, detail.length)});
    entries_by_text[i] = m.u32_at(core_aux::kSuffixByText, i);
  }
  completion_entries_.clear();
  suffix_completions.clear();
  for (std::uint64_t i = 0; i < m.u32_len(core_aux::kSuffixCompletions); ++i) {
    completion_entries_.push_back(m.u32_at(core_aux::kSuffixCompletions, i));
    suffix_completions.push_back(suffix_entries[completion_entries_.back()].text);
  }
  // Set before index_entries, which reads sources_[0] when the total is zero.
  sources_ = {m.u64_at(core_aux::kSuffixSources, 0), m.u64_at(core_aux::kSuffixSources, 1)};
  index_entries();
  // The chains take the map before it is moved into storage_, since the move leaves `map` empty.
  suffix_chains = SuffixChains(FlatStrIdMap::mapped(map, core_aux::kSuffixChains));
  owned_texts_.reset();
  storage_ = std::move(map);
  mapped_ = true;
}

// Gives nothing while the tables are mapped. Otherwise it turns the views back into offsets by
// pointer distance, which works only because entry texts lie in the owned pool. With no table
// loaded the records are empty.
std::optional<SuffixRecords> SuffixTables::records() const {
  if (mapped_) return std::nullopt;
  SuffixRecords out;
  const std::string_view pool = owned_texts_ ? std::string_view(*owned_texts_) : std::string_view();
  out.texts = std::string(pool);
  const auto offset = [&](std::string_view text) {
    // An empty view need not point into the pool, so it gets offset 0 instead of a pointer
    // difference.
    return static_cast<std::uint32_t>(text.empty() ? 0 : text.data() - pool.data());
  };
  for (const SuffixEntry& entry : suffix_entries) {
    out.entries.push_back({offset(entry.text), static_cast<std::uint32_t>(entry.text.size()), entry.count});
    out.details.push_back({offset(entry.condition), static_cast<std::uint32_t>(entry.condition.size()),
                           static_cast<std::uint32_t>(entry.harmony)});
  }
  out.completions = completion_entries_;
  return out;
}

// Takes the codes from `code` up to, but not including, `code` followed by U+FFFF. For "ab" that
// covers "ab" and "abc" but not "ac". Both ends are found by binary search, so suffix_codes must
// be sorted by code.
std::vector<std::string> SuffixTables::suffix_code_bucket(std::string_view code) const {
  const std::string upper_code = std::string(code) + "\uFFFF";
  const auto lower = std::lower_bound(suffix_codes.begin(), suffix_codes.end(), code,
                                      [](const auto& pair, std::string_view c) { return pair.first < c; });
  const auto upper = std::lower_bound(suffix_codes.begin(), suffix_codes.end(), std::string_view(upper_code),
                                      [](const auto& pair, std::string_view c) { return pair.first < c; });
  std::vector<std::string> out;
  // The limit of 64 counts matches before duplicates are removed, so the result can be shorter
  // even when more codes match. The matches come in code order and must be sorted by suffix for
  // unique to find the duplicates.
  for (auto it = lower; it != upper && out.size() < 64; ++it) out.push_back(it->second);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ime::engine
