#include "chinese/pinyin/syllable_table.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/fatal.h"
#include "base/hash_le.h"
#include "chinese/pinyin/fuzzy_pairs.h"
#include "chinese/pinyin/syllable_list.h"

namespace ime::pinyin {
namespace {

// The leading u-umlaut pairs: how many the input-event model counts apart.
constexpr std::size_t kUmlautPairCount = 2;

std::vector<Variant> make_variants() {
  std::vector<Variant> variants{{"lue", "lve"}, {"nue", "nve"}};
  for (std::string_view syllable : kSyllables) {
    if (syllable.size() < 2 || syllable[1] != 'u') continue;
    if (std::string_view("jqxy").find(syllable[0]) == std::string_view::npos) continue;
    variants.push_back({std::string(1, syllable[0]) + "v" + std::string(syllable.substr(2)), syllable});
  }
  return variants;
}

input_events::InputEvents make_input_events(std::span<const std::string_view> syllables,
                                            std::span<const Variant> variants) {
  std::vector<input_events::AlternativeSpelling> pairs;
  for (const Variant& variant : variants) pairs.emplace_back(variant.spelling, variant.canonical);
  return input_events::InputEvents(syllables, pairs, kUmlautPairCount);
}

template <class Map, class Key, class Value>
void keep_smaller(Map& map, Key&& key, const Value& value) {
  auto [it, inserted] = map.try_emplace(std::forward<Key>(key), value);
  if (!inserted && std::string_view(value) < std::string_view(it->second)) it->second = value;
}

template <class T>
void sort_unique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

template <class Map>
auto find_list(const Map& map, std::string_view keys)
    -> std::span<const typename Map::mapped_type::value_type> {
  const auto it = map.find(keys);
  if (it == map.end()) return {};
  return it->second;
}

template <class Map>
std::optional<std::string_view> find_text(const Map& map, const typename Map::key_type& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

void require_layout(std::uint32_t layout) {
  if (layout >= kLayoutCount) fatal("syllable table asked for an unknown layout");
}

std::uint32_t typo_key(TypoId id) { return std::uint32_t{id.sid} << 8 | id.typo_class; }

// The letter typos of a full spelling with their classes, in a fixed order.
std::vector<std::pair<std::string, std::uint8_t>> typo_spellings_of(std::string_view spelling) {
  std::vector<std::pair<std::string, std::uint8_t>> typos;
  for (std::size_t i = 0; i + 1 < spelling.size(); ++i) {
    if (spelling[i] == spelling[i + 1]) continue;
    std::string swapped(spelling);
    std::swap(swapped[i], swapped[i + 1]);
    typos.emplace_back(std::move(swapped), 0);
  }
  for (std::size_t i = 0; i < spelling.size(); ++i) {
    std::string doubled(spelling);
    doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), spelling[i]);
    typos.emplace_back(std::move(doubled), 0);
  }
  const std::string_view stem2 = spelling.substr(0, spelling.size() >= 2 ? spelling.size() - 2 : 0);
  if (spelling.ends_with("ng")) typos.emplace_back(std::string(stem2) + "mg", 1);
  if (spelling.ends_with("iu")) typos.emplace_back(std::string(stem2) + "iou", 1);
  if (spelling.ends_with("ui")) typos.emplace_back(std::string(stem2) + "uei", 1);
  if (spelling.ends_with("un")) typos.emplace_back(std::string(stem2) + "uen", 1);
  return typos;
}

}  // namespace

std::size_t SyllableTable::PairHash::operator()(const std::pair<std::string, std::string>& key) const {
  const std::size_t h = std::hash<std::string>{}(key.first);
  return h ^ (std::hash<std::string>{}(key.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

std::size_t SyllableTable::PairHash::operator()(const std::pair<std::string, std::uint32_t>& key) const {
  const std::size_t h = std::hash<std::string>{}(key.first);
  return h ^ (std::size_t{key.second} + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

SyllableTable::SyllableTable()
    : syllables_(kSyllables.begin(), kSyllables.end()),
      variants_(make_variants()),
      input_events_(make_input_events(syllables_, variants_)) {
  for (std::size_t sid = 0; sid < syllables_.size(); ++sid) {
    sid_by_spelling_.emplace(syllables_[sid], static_cast<Sid>(sid));
    max_syllable_len_ = std::max(max_syllable_len_, syllables_[sid].size());
  }
  build_key_index();
  build_prefixes();
  build_fuzzy();
  build_initials();
  build_typos();
  build_swaps();
}

void SyllableTable::build_key_index() {
  for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
    auto& index = ids_by_keys_[layout];
    for (std::size_t sid = 0; sid < syllables_.size(); ++sid) {
      index[keys_of(syllables_[sid], layout)].push_back(static_cast<Sid>(sid));
    }
    for (const Variant& variant : variants_) {
      const Sid sid = sid_by_spelling_.at(variant.canonical);
      auto& list = index[keys_of(variant.spelling, layout)];
      if (std::find(list.begin(), list.end(), sid) == list.end()) list.push_back(sid);
    }
  }
}

void SyllableTable::build_prefixes() {
  for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
    std::unordered_map<std::string, std::set<std::string>> expansions;
    auto add = [&](std::string_view spelling, std::string_view prefix_source) {
      for (std::size_t n = 1; n < spelling.size(); ++n) {
        std::string keys = keys_of(spelling.substr(0, n), layout);
        const std::string syllable_prefix(prefix_source.substr(0, n));
        expansions[keys].insert(syllable_prefix);
        keep_smaller(prefix_spellings_[layout], std::pair{std::move(keys), syllable_prefix},
                     std::string(spelling.substr(0, n)));
      }
    };
    for (std::string_view syllable : syllables_) add(syllable, syllable);
    for (const Variant& variant : variants_) {
      // lue and nue read as themselves; other variants as their canonical
      // spelling, so a typed jv still expands to ju.
      const bool umlaut = variant.spelling == "lue" || variant.spelling == "nue";
      add(variant.spelling, umlaut ? std::string_view(variant.spelling) : variant.canonical);
    }
    for (auto& [keys, prefixes] : expansions) {
      prefix_expansions_[layout].emplace(keys, std::vector<std::string>(prefixes.begin(), prefixes.end()));
    }
  }
}

void SyllableTable::build_fuzzy() {
  fuzzy_.resize(syllables_.size());
  for (std::size_t sid = 0; sid < syllables_.size(); ++sid) {
    const std::string_view spelling = syllables_[sid];

    // Initial alternatives: a two-letter initial (zh, ch, sh) pairs only with
    // its one-letter side; otherwise the first letter pairs with every initial
    // pair naming it, in pair order (l gets n, then r).
    std::vector<std::pair<std::string_view, std::uint32_t>> initials;  // (replacement, bit)
    std::size_t initial_len = 0;
    for (const FuzzyPair& pair : kFuzzyPairs) {
      if (pair.initial && pair.second.size() == 2 && spelling.starts_with(pair.second)) {
        initials.emplace_back(pair.first, pair.bit);
        initial_len = 2;
      }
    }
    if (initials.empty()) {
      initial_len = 1;
      for (const FuzzyPair& pair : kFuzzyPairs) {
        if (!pair.initial) continue;
        if (spelling.substr(0, 1) == pair.first) initials.emplace_back(pair.second, pair.bit);
        if (spelling.substr(0, 1) == pair.second) initials.emplace_back(pair.first, pair.bit);
      }
    }

    // At most one final alternative: the longest final side the spelling ends
    // with (iang before ang, ian before an).
    std::optional<std::pair<std::string, std::uint32_t>> final_alternative;
    std::size_t matched_len = 0;
    for (const FuzzyPair& pair : kFuzzyPairs) {
      if (pair.initial) continue;
      for (const auto& [side, other] :
           {std::pair{pair.first, pair.second}, std::pair{pair.second, pair.first}}) {
        if (side.size() > matched_len && spelling.ends_with(side)) {
          matched_len = side.size();
          final_alternative.emplace(
              std::string(spelling.substr(0, spelling.size() - side.size())) + std::string(other), pair.bit);
        }
      }
    }

    std::vector<std::pair<std::string, std::uint32_t>> candidates;
    for (const auto& [initial, bit] : initials) {
      candidates.emplace_back(std::string(initial) + std::string(spelling.substr(initial_len)), bit);
    }
    if (final_alternative) {
      candidates.push_back(*final_alternative);
      const std::string_view final_text = std::string_view(final_alternative->first).substr(initial_len);
      for (const auto& [initial, bit] : initials) {
        candidates.emplace_back(std::string(initial) + std::string(final_text),
                                bit | final_alternative->second);
      }
    }
    for (const auto& [candidate, bits] : candidates) {
      const auto other = sid_of(candidate);
      if (other && *other != sid) fuzzy_[sid].push_back({*other, bits});
    }
  }
}

void SyllableTable::build_initials() {
  for (std::size_t sid = 0; sid < syllables_.size(); ++sid) {
    const std::string_view spelling = syllables_[sid];
    if (spelling.size() < 2) continue;
    ids_by_initial_[std::string(spelling.substr(0, 1))].push_back(static_cast<Sid>(sid));
    if (spelling.size() > 2 &&
        (spelling.starts_with("zh") || spelling.starts_with("ch") || spelling.starts_with("sh"))) {
      ids_by_initial_[std::string(spelling.substr(0, 2))].push_back(static_cast<Sid>(sid));
    }
  }
  for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
    for (const auto& [initial, sids] : ids_by_initial_) {
      auto& list = ids_by_initial_keys_[layout][keys_of(initial, layout)];
      list.insert(list.end(), sids.begin(), sids.end());
    }
    for (auto& [keys, list] : ids_by_initial_keys_[layout]) sort_unique(list);
  }
}

void SyllableTable::build_typos() {
  for (const auto& [spelling, sids] : ids_by_keys_[kLayoutFull]) {
    for (const auto& [typo, typo_class] : typo_spellings_of(spelling)) {
      for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
        const std::string keys = keys_of(typo, layout);
        for (Sid sid : sids) {
          const TypoId id{sid, typo_class};
          keep_smaller(typo_spellings_[layout], std::pair{keys, typo_key(id)}, typo);
          typo_ids_[layout][keys].push_back(id);
        }
      }
    }
  }
  for (auto& per_layout : typo_ids_) {
    for (auto& [keys, list] : per_layout) sort_unique(list);
  }
}

void SyllableTable::build_swaps() {
  for (const auto& [spelling, sids] : ids_by_keys_[kLayoutFull]) {
    for (std::size_t i = 0; i + 1 < spelling.size(); ++i) {
      if (spelling[i] == spelling[i + 1]) continue;
      std::string swapped = spelling;
      std::swap(swapped[i], swapped[i + 1]);
      for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
        const std::string swap_keys = keys_of(swapped, layout);
        // On shared keys two letters of one key swap invisibly.
        if (swap_keys == keys_of(spelling, layout)) continue;
        if (!ids_by_keys_[layout].contains(swap_keys)) continue;
        for (Sid sid : sids) {
          keep_smaller(swap_spellings_[layout], std::pair{swap_keys, std::uint32_t{sid}}, swapped);
          legal_swaps_[layout][swap_keys].push_back(sid);
        }
      }
    }
  }
  for (auto& per_layout : legal_swaps_) {
    for (auto& [keys, list] : per_layout) sort_unique(list);
  }
}

std::optional<Sid> SyllableTable::sid_of(std::string_view spelling) const {
  const auto it = sid_by_spelling_.find(spelling);
  if (it == sid_by_spelling_.end()) return std::nullopt;
  return it->second;
}

std::span<const Sid> SyllableTable::ids_by_keys(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return find_list(ids_by_keys_[layout], keys);
}

std::span<const Sid> SyllableTable::ids_by_initial(std::string_view initial) const {
  return find_list(ids_by_initial_, initial);
}

std::span<const Sid> SyllableTable::ids_by_initial_keys(std::string_view keys, std::uint32_t layout) const {
  if (layout >= kLayoutCount) return {};
  return find_list(ids_by_initial_keys_[layout], keys);
}

bool SyllableTable::is_key_prefix(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return prefix_expansions_[layout].contains(keys);
}

std::span<const std::string> SyllableTable::prefix_expansions(std::string_view keys,
                                                              std::uint32_t layout) const {
  require_layout(layout);
  return find_list(prefix_expansions_[layout], keys);
}

std::optional<std::string_view> SyllableTable::prefix_spelling(std::string_view keys,
                                                               std::string_view syllable_prefix,
                                                               std::uint32_t layout) const {
  require_layout(layout);
  return find_text(prefix_spellings_[layout], {std::string(keys), std::string(syllable_prefix)});
}

std::span<const TypoId> SyllableTable::typo_ids(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return find_list(typo_ids_[layout], keys);
}

std::optional<std::string_view> SyllableTable::typo_spelling(std::string_view keys, TypoId id,
                                                             std::uint32_t layout) const {
  require_layout(layout);
  return find_text(typo_spellings_[layout], {std::string(keys), typo_key(id)});
}

std::span<const Sid> SyllableTable::legal_swaps(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return find_list(legal_swaps_[layout], keys);
}

std::optional<std::string_view> SyllableTable::swap_spelling(std::string_view keys, Sid sid,
                                                             std::uint32_t layout) const {
  require_layout(layout);
  return find_text(swap_spellings_[layout], {std::string(keys), std::uint32_t{sid}});
}

std::span<const FuzzyAlternative> SyllableTable::fuzzy(Sid sid) const {
  if (sid >= fuzzy_.size()) return {};
  return fuzzy_[sid];
}

std::vector<FuzzyAlternative> SyllableTable::fuzzy_of(Sid sid, std::uint32_t fuzzy_mask) const {
  std::vector<FuzzyAlternative> matching;
  for (const FuzzyAlternative& alternative : fuzzy(sid)) {
    if ((alternative.pair_bits & fuzzy_mask) != 0) matching.push_back(alternative);
  }
  return matching;
}

std::string_view SyllableTable::source_form(Sid sid, std::string_view keys, std::uint32_t layout,
                                            std::uint8_t event_kind) const {
  for (const input_events::SourceForm& form : input_events_.forms(sid)) {
    if (form.kind == event_kind && keys_of(form.text, layout) == keys) return form.text;
  }
  fatal("syllable table has no source form for these keys");
}

Sha256Digest SyllableTable::lexical_mapping_identity() const {
  static constexpr std::string_view kLabel{"Tolv/LexicalSyllableMapping/1\0", 30};
  Sha256 hash;
  hash.update(kLabel);
  hash_le(hash, static_cast<std::uint32_t>(syllables_.size()));
  for (std::string_view syllable : syllables_) {
    hash_le(hash, static_cast<std::uint32_t>(syllable.size()));
    hash.update(syllable);
  }
  const auto& index = ids_by_keys_[kLayoutFull];
  std::vector<const std::pair<const std::string, std::vector<Sid>>*> entries;
  for (const auto& entry : index) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  hash_le(hash, static_cast<std::uint32_t>(entries.size()));
  for (const auto* entry : entries) {
    hash_le(hash, static_cast<std::uint32_t>(entry->first.size()));
    hash.update(entry->first);
    hash_le(hash, static_cast<std::uint32_t>(entry->second.size()));
    for (Sid sid : entry->second) {
      hash_le(hash, sid);
    }
  }
  return hash.finalize();
}

}  // namespace ime::pinyin
