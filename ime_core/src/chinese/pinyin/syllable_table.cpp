/*
 * Turns the fixed syllable list into lookup tables for each keyboard layout (exact keys, prefixes,
 * initials, typos, swaps) plus the fuzzy alternatives, and answers queries from them. Built
 * computes the tables in ordered maps and writes them into one flat byte block. from_block checks
 * such a block and opens views on it, and the default constructor takes that same path with a
 * block it has just built. Lookups read straight from the block's bytes, which the shared owner
 * keeps alive. The writer and the reader must agree on part names, key forms and record sizes, so
 * a change to one needs the same change in the other.
 */
#include "chinese/pinyin/syllable_table.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/fatal.h"
#include "base/hash_le.h"
#include "chinese/pinyin/fuzzy_pairs.h"
#include "chinese/pinyin/syllable_list.h"

namespace ime::pinyin {
namespace {

// The leading u-umlaut pairs: how many the input-event model counts apart.
constexpr std::size_t kUmlautPairCount = 2;

// Other ways to type a syllable, each with the listed syllable it stands for. After j, q, x and y
// a listed u may also be typed v: juan gives jvan, and yu gives yv. The lue and nue pairs must
// stay in front, because kUmlautPairCount counts them from the start.
std::vector<Variant> make_variants() {
  std::vector<Variant> variants{{"lue", "lve"}, {"nue", "nve"}};
  for (std::string_view syllable : kSyllables) {
    // The length test comes first, so that syllable[1] is not read for a, e or o.
    if (syllable.size() < 2 || syllable[1] != 'u') continue;
    if (std::string_view("jqxy").find(syllable[0]) == std::string_view::npos) continue;
    variants.push_back({std::string(1, syllable[0]) + "v" + std::string(syllable.substr(2)), syllable});
  }
  return variants;
}

// Keeps the order of the variants, on which the leading count depends.
input_events::InputEvents make_input_events(std::span<const std::string_view> syllables,
                                            std::span<const Variant> variants) {
  std::vector<input_events::AlternativeSpelling> pairs;
  for (const Variant& variant : variants) pairs.emplace_back(variant.spelling, variant.canonical);
  return input_events::InputEvents(syllables, pairs, kUmlautPairCount);
}

// Keeps the bytewise smallest text per key, so the stored spelling does not depend on the order in
// which candidates arrive.
template <class Map, class Key, class Value>
void keep_smaller(Map& map, Key&& key, const Value& value) {
  auto [it, inserted] = map.try_emplace(std::forward<Key>(key), value);
  if (!inserted && std::string_view(value) < std::string_view(it->second)) it->second = value;
}

// std::unique drops only neighbouring equals, hence the sort first.
template <class T>
void sort_unique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// A layout out of range is a caller error and stops the process before it can index past the
// per-layout arrays.
void require_layout(std::uint32_t layout) {
  if (layout >= kLayoutCount) fatal("syllable table asked for an unknown layout");
}

// The letter typos of a full spelling with their classes, in a fixed order.
std::vector<std::pair<std::string, std::uint8_t>> typo_spellings_of(std::string_view spelling) {
  // Class 0 holds swapped neighbours and doubled letters, class 1 the altered finals. For liu this
  // gives ilu and lui, then lliu, liiu and liuu, all class 0, and last liou with class 1.
  std::vector<std::pair<std::string, std::uint8_t>> typos;
  for (std::size_t i = 0; i + 1 < spelling.size(); ++i) {
    // Swapping two equal letters would give the correct spelling back, which is no typo.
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
  // The spelling without its last two letters. A one-letter spelling gets an empty stem, which
  // goes unused because each ending tested below has two letters.
  const std::string_view stem2 = spelling.substr(0, spelling.size() >= 2 ? spelling.size() - 2 : 0);
  if (spelling.ends_with("ng")) typos.emplace_back(std::string(stem2) + "mg", 1);
  if (spelling.ends_with("iu")) typos.emplace_back(std::string(stem2) + "iou", 1);
  if (spelling.ends_with("ui")) typos.emplace_back(std::string(stem2) + "uei", 1);
  if (spelling.ends_with("un")) typos.emplace_back(std::string(stem2) + "uen", 1);
  return typos;
}

// High byte first, so that the byte order of keys is the numeric order of ids: 300 becomes 01 2c
// and sorts after 255, which is 00 ff.
void append_sid_key(std::string& key, Sid sid) {
  key.push_back(static_cast<char>(sid >> 8));
  key.push_back(static_cast<char>(sid & 0xff));
}

// The key of a spelling table: the key form's length, the key form, then
// what the spelling is of (a syllable prefix, or a syllable id big-endian
// with a typo class), so that no two pairs share a key. None for key forms
// longer than any stored one.
std::optional<std::string> spelling_key(std::string_view keys, std::string_view what) {
  // The length is stored in one byte, so a longer key form cannot be written. Lookups take the
  // empty result as no spelling found.
  if (keys.size() > 0xff) return std::nullopt;
  // Without the length, keys "ab" with "c" and keys "a" with "bc" would both read "abc"; with it
  // they start with 2 and 1.
  std::string key(1, static_cast<char>(keys.size()));
  key += keys;
  key += what;
  return key;
}

std::optional<std::string> spelling_key(std::string_view keys, Sid sid) {
  auto key = spelling_key(keys, std::string_view());
  if (key) append_sid_key(*key, sid);
  return key;
}

// The class byte comes last, so one syllable reached by the same keys in both classes has two
// separate entries.
std::optional<std::string> spelling_key(std::string_view keys, TypoId id) {
  auto key = spelling_key(keys, id.sid);
  if (key) key->push_back(static_cast<char>(id.typo_class));
  return key;
}

// The key of the fuzzy table; fuzzy_valid decodes the same two bytes, so the two must change
// together.
std::string sid_key(Sid sid) {
  std::string key;
  append_sid_key(key, sid);
  return key;
}

// Writes one length byte and then the text, the form that TextList::well_formed walks. A longer
// text would wrap its length byte and misplace all that follows, so it stops the process.
void append_text(std::vector<std::uint8_t>& out, std::string_view text) {
  if (text.size() > 0xff) fatal("syllable table text beyond 255 bytes");
  out.push_back(static_cast<std::uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Joins fixed-size records without a count. Readers get the count from the byte length, which is
// why the checks below demand a whole number of records.
template <class T>
std::vector<std::uint8_t> records(const std::vector<T>& values) {
  std::vector<std::uint8_t> out;
  for (const T& value : values) LeCodec<T>::append(out, value);
  return out;
}

template <class Map>
std::vector<std::uint8_t> flat_records(const Map& map) {
  KeyedBlock::Builder builder;
  for (const auto& [key, values] : map) builder.add(key, records(values));
  return builder.finish();
}

template <class Map>
std::vector<std::uint8_t> flat_texts(const Map& map) {
  KeyedBlock::Builder builder;
  for (const auto& [key, text] : map) builder.add(key, std::string_view(text));
  return builder.finish();
}

// Stored in the block as a fingerprint of the list. The other tables hold bare ids, which mean
// something only with the same syllables in the same order.
std::vector<std::uint8_t> syllable_list_bytes() {
  std::vector<std::uint8_t> out;
  for (const std::string_view syllable : kSyllables) append_text(out, syllable);
  return out;
}

// The names of the block's tables, per layout where there are three.
constexpr std::string_view kSyllablesPart = "syllables";
constexpr std::string_view kFuzzyPart = "fuzzy";
constexpr std::string_view kIdsByInitialPart = "ids_by_initial";

// Gives names such as "ids_by_keys/0". Both block() and from_block() build names here; a part
// named differently in the two makes from_block refuse the block.
std::string layout_part(std::string_view name, std::uint32_t layout) {
  return std::string(name) + '/' + std::to_string(layout);
}

// The indexes as the builders make them, before they are laid out flat.
// Ordered maps, so that the flat tables come out sorted.
class Built {
 public:
  template <class V>
  using ByKeys = std::map<std::string, V>;
  template <class V>
  using PerLayout = std::array<V, kLayoutCount>;

  // The order matters: the key index looks ids up in sid_by_spelling_, and the typo and swap
  // builders walk the finished key index.
  Built() {
    for (std::size_t sid = 0; sid < kSyllables.size(); ++sid) sid_by_spelling_.emplace(kSyllables[sid], sid);
    build_key_index();
    build_prefixes();
    build_fuzzy();
    build_initials();
    build_typos();
    build_swaps();
  }

  std::vector<std::uint8_t> block() const {
    // Collected in a map first because the parts are made in another order than that of their
    // names; the final loop then adds them sorted by name.
    std::map<std::string, std::vector<std::uint8_t>> parts;
    parts.emplace(kSyllablesPart, syllable_list_bytes());
    KeyedBlock::Builder fuzzy;
    // Ascending ids give ascending keys, as sid_key puts the high byte first. A syllable without
    // alternatives gets no entry.
    for (std::size_t sid = 0; sid < fuzzy_.size(); ++sid) {
      if (!fuzzy_[sid].empty()) fuzzy.add(sid_key(static_cast<Sid>(sid)), records(fuzzy_[sid]));
    }
    parts.emplace(kFuzzyPart, fuzzy.finish());
    parts.emplace(kIdsByInitialPart, flat_records(ids_by_initial_));
    for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
      parts.emplace(layout_part("ids_by_keys", layout), flat_records(ids_by_keys_[layout]));
      KeyedBlock::Builder expansions;
      for (const auto& [keys, prefixes] : prefix_expansions_[layout]) {
        // The prefixes come from a set, so the texts of one entry are in ascending order and free
        // of duplicates.
        std::vector<std::uint8_t> texts;
        for (const std::string& prefix : prefixes) append_text(texts, prefix);
        expansions.add(keys, texts);
      }
      parts.emplace(layout_part("prefix_expansions", layout), expansions.finish());
      parts.emplace(layout_part("prefix_spellings", layout), flat_texts(prefix_spellings_[layout]));
      parts.emplace(layout_part("typo_spellings", layout), flat_texts(typo_spellings_[layout]));
      parts.emplace(layout_part("swap_spellings", layout), flat_texts(swap_spellings_[layout]));
      parts.emplace(layout_part("ids_by_initial_keys", layout), flat_records(ids_by_initial_keys_[layout]));
      parts.emplace(layout_part("typo_ids", layout), flat_records(typo_ids_[layout]));
      parts.emplace(layout_part("legal_swaps", layout), flat_records(legal_swaps_[layout]));
    }
    KeyedBlock::Builder block;
    for (const auto& [name, part] : parts) block.add(name, part);
    return block.finish();
  }

 private:
  // Maps key forms to syllable ids. Listed syllables go in before the variants, so a syllable's
  // own id precedes one that a variant adds; on the full layout sid_of depends on this.
  void build_key_index() {
    const std::vector<Variant> variants = make_variants();
    for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
      auto& index = ids_by_keys_[layout];
      for (std::size_t sid = 0; sid < kSyllables.size(); ++sid) {
        index[keys_of(kSyllables[sid], layout)].push_back(static_cast<Sid>(sid));
      }
      for (const Variant& variant : variants) {
        const Sid sid = sid_by_spelling_.at(variant.canonical);
        auto& list = index[keys_of(variant.spelling, layout)];
        // Where u and v share a key, jv and ju have the same key form, and ju's id is already in
        // the list. The search keeps it from being added twice.
        if (std::find(list.begin(), list.end(), sid) == list.end()) list.push_back(sid);
      }
    }
  }

  // Records what each unfinished key form may grow into, and the letters it stands for.
  void build_prefixes() {
    const std::vector<Variant> variants = make_variants();
    for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
      std::map<std::string, std::set<std::string>> expansions;
      auto add = [&](std::string_view spelling, std::string_view prefix_source) {
        // Stops before the whole spelling, so only proper prefixes are stored. zhuang adds z, zh,
        // zhu, zhua and zhuan, but not itself.
        for (std::size_t n = 1; n < spelling.size(); ++n) {
          const std::string keys = keys_of(spelling.substr(0, n), layout);
          // Cutting both texts at n works because a variant differs from its canonical spelling in
          // one letter and has the same length. For jvan and juan, n = 2 files the prefix ju under
          // the keys jv.
          const std::string syllable_prefix(prefix_source.substr(0, n));
          expansions[keys].insert(syllable_prefix);
          // Several spellings can share keys and prefix. Where u and v are one key, both ju and jv
          // lead here with prefix ju, and ju stays as the smaller. The dereference relies on
          // spellings of a few letters, far below the 255 limit.
          keep_smaller(prefix_spellings_[layout], *spelling_key(keys, syllable_prefix),
                       std::string(spelling.substr(0, n)));
        }
      };
      for (std::string_view syllable : kSyllables) add(syllable, syllable);
      for (const Variant& variant : variants) {
        // lue and nue read as themselves; other variants as their canonical
        // spelling, so a typed jv still expands to ju.
        const bool umlaut = variant.spelling == "lue" || variant.spelling == "nue";
        // With lve as the source of lue, the keys lu would also expand to lv.
        add(variant.spelling, umlaut ? std::string_view(variant.spelling) : variant.canonical);
      }
      for (auto& [keys, prefixes] : expansions) {
        prefix_expansions_[layout].emplace(keys, std::vector<std::string>(prefixes.begin(), prefixes.end()));
      }
    }
  }

  // Lets build_fuzzy drop composed spellings that are no listed syllable.
  std::optional<Sid> sid_of(std::string_view spelling) const {
    const auto it = sid_by_spelling_.find(spelling);
    if (it == sid_by_spelling_.end()) return std::nullopt;
    return static_cast<Sid>(it->second);
  }

  // Builds each syllable's alternatives by replacing its initial, its final, or both, and keeps
  // the results that are syllables. With pairs z/zh and an/ang, zhang yields zang, zhan and zan,
  // the last carrying the bits of both pairs.
  void build_fuzzy() {
    fuzzy_.resize(kSyllables.size());
    for (std::size_t sid = 0; sid < kSyllables.size(); ++sid) {
      const std::string_view spelling = kSyllables[sid];

      // Initial alternatives: a two-letter initial (zh, ch, sh) pairs only
      // with its one-letter side; otherwise the first letter pairs with every
      // initial pair naming it, in pair order (l gets n, then r).
      std::vector<std::pair<std::string_view, std::uint32_t>> initials;  // (replacement, bit)
      std::size_t initial_len = 0;
      for (const FuzzyPair& pair : kFuzzyPairs) {
        if (pair.initial && pair.second.size() == 2 && spelling.starts_with(pair.second)) {
          initials.emplace_back(pair.first, pair.bit);
          initial_len = 2;
        }
      }
      // Runs only if no two-letter initial matched. Otherwise the s of shan could match a pair
      // s/sh as well and give shhan.
      if (initials.empty()) {
        initial_len = 1;
        for (const FuzzyPair& pair : kFuzzyPairs) {
          if (!pair.initial) continue;
          if (spelling.substr(0, 1) == pair.first) initials.emplace_back(pair.second, pair.bit);
          if (spelling.substr(0, 1) == pair.second) initials.emplace_back(pair.first, pair.bit);
        }
      }

      // At most one final alternative: the longest final side the spelling
      // ends with (iang before ang, ian before an).
      std::optional<std::pair<std::string, std::uint32_t>> final_alternative;
      std::size_t matched_len = 0;
      for (const FuzzyPair& pair : kFuzzyPairs) {
        if (pair.initial) continue;
        for (const auto& [side, other] :
             {std::pair{pair.first, pair.second}, std::pair{pair.second, pair.first}}) {
          // The strict comparison keeps the earlier pair when two sides of equal length match.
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
        // The replaced final without its initial, so that each initial alternative can be put in
        // front of it.
        const std::string_view final_text = std::string_view(final_alternative->first).substr(initial_len);
        for (const auto& [initial, bit] : initials) {
          candidates.emplace_back(std::string(initial) + std::string(final_text),
                                  bit | final_alternative->second);
        }
      }
      // Keeps the candidates' order: initial replaced, final replaced, then both. Spellings that
      // are no syllable, or that lead back to the syllable itself, are dropped.
      for (const auto& [candidate, bits] : candidates) {
        const auto other = sid_of(candidate);
        if (other && *other != sid) fuzzy_[sid].push_back({*other, bits});
      }
    }
  }

  // Groups syllables by the letters an abbreviation may use. zhang is listed under both z and zh,
  // and a vowel counts as an initial too, so ai is under a.
  void build_initials() {
    for (std::size_t sid = 0; sid < kSyllables.size(); ++sid) {
      const std::string_view spelling = kSyllables[sid];
      // For a one-letter syllable the initial would be the whole syllable, so there is nothing to
      // abbreviate.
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
        // Initials that share a key are joined into one list. Each run is ascending but the joined
        // list need not be, hence the sort below.
        list.insert(list.end(), sids.begin(), sids.end());
      }
      for (auto& [keys, list] : ids_by_initial_keys_[layout]) sort_unique(list);
    }
  }

  // Starts from the keys of the full layout, which are the spellings themselves, variants
  // included, so mistyped forms of jvan are found as well.
  void build_typos() {
    for (const auto& [spelling, sids] : ids_by_keys_[kLayoutFull]) {
      for (const auto& [typo, typo_class] : typo_spellings_of(spelling)) {
        for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
          const std::string keys = keys_of(typo, layout);
          for (Sid sid : sids) {
            const TypoId id{sid, typo_class};
            keep_smaller(typo_spellings_[layout], *spelling_key(keys, id), typo);
            // A typo that happens to spell another syllable is kept: an with its letters swapped
            // is filed under na. One id can arrive here through several typos with the same keys,
            // so the lists are made unique afterwards.
            typo_ids_[layout][keys].push_back(id);
          }
        }
      }
    }
    for (auto& per_layout : typo_ids_) {
      for (auto& [keys, list] : per_layout) sort_unique(list);
    }
  }

  // Collects neighbour swaps whose result is itself a full key form of some syllable. On the full
  // layout an is filed under na and na under an, while ba adds nothing, since ab is no syllable.
  void build_swaps() {
    for (const auto& [spelling, sids] : ids_by_keys_[kLayoutFull]) {
      for (std::size_t i = 0; i + 1 < spelling.size(); ++i) {
        if (spelling[i] == spelling[i + 1]) continue;
        std::string swapped = spelling;
        std::swap(swapped[i], swapped[i + 1]);
        for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
          const std::string swap_keys = keys_of(swapped, layout);
          // On shared keys two letters of one key swap invisibly.
          if (swap_keys == keys_of(spelling, layout)) continue;
          // Needs the complete key index of this layout, so this must not run before
          // build_key_index.
          if (!ids_by_keys_[layout].contains(swap_keys)) continue;
          for (Sid sid : sids) {
            keep_smaller(swap_spellings_[layout], *spelling_key(swap_keys, sid), swapped);
            legal_swaps_[layout][swap_keys].push_back(sid);
          }
        }
      }
    }
    for (auto& per_layout : legal_swaps_) {
      for (auto& [keys, list] : per_layout) sort_unique(list);
    }
  }

  // The keys are views into the constant syllable list, so they stay valid.
  std::map<std::string_view, std::size_t> sid_by_spelling_;
  PerLayout<ByKeys<std::vector<Sid>>> ids_by_keys_;
  PerLayout<ByKeys<std::vector<std::string>>> prefix_expansions_;
  // This map and the next two are keyed by spelling_key, not by plain keys, and hold letters as
  // typed.
  PerLayout<ByKeys<std::string>> prefix_spellings_;
  PerLayout<ByKeys<std::string>> typo_spellings_;
  PerLayout<ByKeys<std::string>> swap_spellings_;
  std::vector<std::vector<FuzzyAlternative>> fuzzy_;  // by sid; empty when none
  // Keyed by letters; the next map holds the same groups by the keys of each layout.
  ByKeys<std::vector<Sid>> ids_by_initial_;
  PerLayout<ByKeys<std::vector<Sid>>> ids_by_initial_keys_;
  PerLayout<ByKeys<std::vector<TypoId>>> typo_ids_;
  PerLayout<ByKeys<std::vector<Sid>>> legal_swaps_;
};

// Checks of a table read from a block: every value a whole number of
// records, every syllable id one of the list's.
bool sids_valid(const KeyedBlock& table) {
  // Done once on loading, so that lookups can index the syllable list with a stored id without
  // testing it again.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto value = table.value(i);
    if (value.size() % LeCodec<Sid>::kSize != 0) return false;
    for (const Sid sid : SidList(value))
      if (sid >= kSyllables.size()) return false;
  }
  return true;
}

bool typo_ids_valid(const KeyedBlock& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto value = table.value(i);
    if (value.size() % LeCodec<TypoId>::kSize != 0) return false;
    for (std::size_t at = 0; at < value.size(); at += LeCodec<TypoId>::kSize) {
      const TypoId id = LeCodec<TypoId>::read(value.data() + at);
      // Accepts only the two classes that typo_spellings_of gives out, and demands a zero in byte
      // 3 of the record.
      if (id.sid >= kSyllables.size() || id.typo_class > 1 || value[at + 3] != 0) return false;
    }
  }
  return true;
}

bool fuzzy_valid(const KeyedBlock& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view key = table.key(i);
    // Checks the key as well, since it holds an id. The casts stop a negative char from spoiling
    // the sum: bytes 01 9d give 256 + 157 = 413, the last id of the 414.
    if (key.size() != 2 || (static_cast<std::uint8_t>(key[0]) << 8 | static_cast<std::uint8_t>(key[1])) >=
                               static_cast<int>(kSyllables.size()))
      return false;
    const auto value = table.value(i);
    if (value.size() % LeCodec<FuzzyAlternative>::kSize != 0) return false;
    for (const FuzzyAlternative alternative : FuzzyList(value))
      if (alternative.sid >= kSyllables.size()) return false;
  }
  return true;
}

bool texts_valid(const KeyedBlock& table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!TextList::well_formed(table.value(i))) return false;
  return true;
}

}  // namespace

// Steps from length byte to length byte and accepts only if the last text ends exactly at the end.
// The bytes 2, z, h lead from 0 to 3 and pass; 5, z leads to 6, past the size of 2, and fails. No
// bytes at all pass as an empty list.
bool TextList::well_formed(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) at += 1 + bytes[at];
  return at == bytes.size();
}

// Builds the block and reads it back through from_block, so a built table has passed the same
// checks as a loaded one. The block is passed twice: as the bytes to view and as the owner that
// keeps them alive.
SyllableTable::SyllableTable() : SyllableTable([] {
    auto block = std::make_shared<const std::vector<std::uint8_t>>(Built().block());
    auto table = from_block(*block, block);
    if (!table) fatal("syllable table built an unreadable block");
    return std::move(*table);
  }()) {}

// The variants and input events are made anew from the syllable list, not read from the block.
// input_events_ uses syllables_ and variants_, so the class must declare those two before it.
SyllableTable::SyllableTable(std::shared_ptr<const void> owner, std::span<const std::uint8_t> block,
                             Indexes indexes)
    : syllables_(kSyllables.begin(), kSyllables.end()),
      variants_(make_variants()),
      input_events_(make_input_events(syllables_, variants_)),
      owner_(std::move(owner)),
      block_(block),
      indexes_(indexes) {
  for (const std::string_view syllable : syllables_) max_syllable_len_ = std::max(max_syllable_len_, syllable.size());
}

// Opens a table over existing bytes without copying the block. `owner` must keep the bytes alive
// for as long as the table or a view taken from it is in use. A block that fails a check gives no
// table; the process goes on.
std::optional<SyllableTable> SyllableTable::from_block(std::span<const std::uint8_t> block,
                                                       std::shared_ptr<const void> owner) {
  const auto parts = KeyedBlock::view(block);
  if (!parts) return std::nullopt;
  const auto syllables = parts->get(kSyllablesPart);
  const std::vector<std::uint8_t> expected = syllable_list_bytes();
  // A block made from another list or another order is refused here, before its ids are read.
  if (!std::equal(syllables.begin(), syllables.end(), expected.begin(), expected.end())) return std::nullopt;
  bool valid = true;
  // A part that is missing, unreadable or fails its check clears `valid` for good and yields an
  // empty view, so one test after all parts is enough.
  const auto table = [&](std::string_view name, bool (*check)(const KeyedBlock&)) {
    const auto part = parts->find(name);
    auto view = part ? KeyedBlock::view(parts->value(*part)) : std::nullopt;
    valid = valid && view && check(*view);
    return view.value_or(KeyedBlock());
  };
  // For tables whose values are plain text, with no records or lengths inside to check.
  const auto any = [](const KeyedBlock&) { return true; };
  Indexes indexes;
  indexes.fuzzy = table(kFuzzyPart, fuzzy_valid);
  indexes.ids_by_initial = table(kIdsByInitialPart, sids_valid);
  for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
    indexes.ids_by_keys[layout] = table(layout_part("ids_by_keys", layout), sids_valid);
    indexes.prefix_expansions[layout] = table(layout_part("prefix_expansions", layout), texts_valid);
    indexes.prefix_spellings[layout] = table(layout_part("prefix_spellings", layout), any);
    indexes.typo_spellings[layout] = table(layout_part("typo_spellings", layout), any);
    indexes.swap_spellings[layout] = table(layout_part("swap_spellings", layout), any);
    indexes.ids_by_initial_keys[layout] = table(layout_part("ids_by_initial_keys", layout), sids_valid);
    indexes.typo_ids[layout] = table(layout_part("typo_ids", layout), typo_ids_valid);
    indexes.legal_swaps[layout] = table(layout_part("legal_swaps", layout), sids_valid);
  }
  if (!valid) return std::nullopt;
  return SyllableTable(std::move(owner), block, indexes);
}

std::optional<Sid> SyllableTable::sid_of(std::string_view spelling) const {
  // A spelling's own id comes first among the ids of its key form.
  const SidList sids = ids_by_keys(spelling, kLayoutFull);
  // Variants are turned away here: lue finds the id of lve, whose spelling differs from the one
  // asked for, so the result is empty.
  if (sids.empty() || syllables_[sids[0]] != spelling) return std::nullopt;
  return sids[0];
}

SidList SyllableTable::ids_by_keys(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return SidList(indexes_.ids_by_keys[layout].get(keys));
}

SidList SyllableTable::ids_by_initial(std::string_view initial) const {
  return SidList(indexes_.ids_by_initial.get(initial));
}

// Unlike the lookups by layout around it, this one answers an unknown layout with an empty list
// and does not stop the process.
SidList SyllableTable::ids_by_initial_keys(std::string_view keys, std::uint32_t layout) const {
  if (layout >= kLayoutCount) return {};
  return SidList(indexes_.ids_by_initial_keys[layout].get(keys));
}

// True only if a longer spelling continues these keys. On the full layout zhuan qualifies through
// zhuang, but zhuang does not, although it is a syllable.
bool SyllableTable::is_key_prefix(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return indexes_.prefix_expansions[layout].find(keys).has_value();
}

TextList SyllableTable::prefix_expansions(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return TextList(indexes_.prefix_expansions[layout].get(keys));
}

namespace {

// An absent key (key form too long) and a key without an entry both give no spelling. The returned
// text is a view into the block.
std::optional<std::string_view> spelling_at(const KeyedBlock& table, const std::optional<std::string>& key) {
  const auto at = key ? table.find(*key) : std::nullopt;
  if (!at) return std::nullopt;
  return table.value_text(*at);
}

}  // namespace

// Gives the letters behind the keys, not the prefix they stand for: on the full layout, keys jv
// with prefix ju give jv.
std::optional<std::string_view> SyllableTable::prefix_spelling(std::string_view keys,
                                                               std::string_view syllable_prefix,
                                                               std::uint32_t layout) const {
  require_layout(layout);
  return spelling_at(indexes_.prefix_spellings[layout], spelling_key(keys, syllable_prefix));
}

TypoIdList SyllableTable::typo_ids(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return TypoIdList(indexes_.typo_ids[layout].get(keys));
}

// Returns the mistyped letters, not the correct spelling. Where several typos share keys and id,
// it is the smallest of them.
std::optional<std::string_view> SyllableTable::typo_spelling(std::string_view keys, TypoId id,
                                                             std::uint32_t layout) const {
  require_layout(layout);
  return spelling_at(indexes_.typo_spellings[layout], spelling_key(keys, id));
}

SidList SyllableTable::legal_swaps(std::string_view keys, std::uint32_t layout) const {
  require_layout(layout);
  return SidList(indexes_.legal_swaps[layout].get(keys));
}

std::optional<std::string_view> SyllableTable::swap_spelling(std::string_view keys, Sid sid,
                                                             std::uint32_t layout) const {
  require_layout(layout);
  return spelling_at(indexes_.swap_spellings[layout], spelling_key(keys, sid));
}

FuzzyList SyllableTable::fuzzy(Sid sid) const { return FuzzyList(indexes_.fuzzy.get(sid_key(sid))); }

// The stored list holds the alternatives of all pairs; the mask is applied at each call, so one
// table serves any fuzzy setting. The stored order is kept.
std::vector<FuzzyAlternative> SyllableTable::fuzzy_of(Sid sid, std::uint32_t fuzzy_mask) const {
  std::vector<FuzzyAlternative> matching;
  for (const FuzzyAlternative alternative : fuzzy(sid)) {
    if (alternative.enabled_by(fuzzy_mask)) matching.push_back(alternative);
  }
  return matching;
}

// Returns the first form of the syllable with this kind and these keys. The caller must pass keys
// that such a form really has, because finding none stops the process.
std::string_view SyllableTable::source_form(Sid sid, std::string_view keys, std::uint32_t layout,
                                            std::uint8_t event_kind) const {
  for (const input_events::SourceForm& form : input_events_.forms(sid)) {
    if (form.kind == event_kind && keys_of(form.text, layout) == keys) return form.text;
  }
  fatal("syllable table has no source form for these keys");
}

// A digest of the syllable list and the full layout's key index, with ids in stored order.
// Reordering syllables or the ids of a key form changes it; the fuzzy, typo, swap and prefix
// tables do not enter it.
Sha256Digest SyllableTable::lexical_mapping_identity() const {
  // The explicit length of 30 takes in the closing zero byte, at which a plain literal conversion
  // would stop.
  static constexpr std::string_view kLabel{"Tolv/LexicalSyllableMapping/1\0", 30};
  Sha256 hash;
  hash.update(kLabel);
  hash_le(hash, static_cast<std::uint32_t>(syllables_.size()));
  for (std::string_view syllable : syllables_) {
    // Each text follows its length, so different splits of the same letters cannot feed the hash
    // the same bytes.
    hash_le(hash, static_cast<std::uint32_t>(syllable.size()));
    hash.update(syllable);
  }
  // The flat index is in key order already.
  const KeyedBlock& index = indexes_.ids_by_keys[kLayoutFull];
  hash_le(hash, static_cast<std::uint32_t>(index.size()));
  for (std::size_t i = 0; i < index.size(); ++i) {
    const std::string_view keys = index.key(i);
    const SidList sids(index.value(i));
    hash_le(hash, static_cast<std::uint32_t>(keys.size()));
    hash.update(keys);
    hash_le(hash, static_cast<std::uint32_t>(sids.size()));
    for (const Sid sid : sids) hash_le(hash, sid);
  }
  return hash.finalize();
}

}  // namespace ime::pinyin
