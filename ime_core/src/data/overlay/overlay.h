#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "base/sha256.h"

namespace ime::overlay {

// An overlay dictionary: a small word list (a word pack or the hotwords)
// consulted beside the lexicon. overlay.md describes its text format.

// The spellings of one position of a code path. Immutable and shared: equal
// lists of one overlay are held once, and copies of an overlay share them.
using Spellings = std::shared_ptr<const std::vector<std::string>>;

// A code path: one non-empty spelling list per position.
using CodePath = std::vector<Spellings>;

inline constexpr std::size_t kMaxEntries = 200'000;
inline constexpr std::size_t kMaxPaths = 4;
inline constexpr std::size_t kMaxSpellings = 16;
inline constexpr std::size_t kMaxWordChars = 200;
inline constexpr std::uint32_t kDefaultWeight = 1000;
inline constexpr std::uint32_t kMaxWeight = 100'000'000;

struct OverlayEntry {
  std::string word;
  std::vector<CodePath> paths;  // at most kMaxPaths
  std::uint32_t weight = kDefaultWeight;

  // The first spelling of every position of the first path, joined by single
  // spaces; empty without a path.
  std::string primary_code() const;
};

struct WordIndexItem {
  std::string key;  // word_key of the entry's word
  std::uint32_t entry = 0;
};

struct CodeIndexItem {
  std::string spelling;  // a spelling of a path's first position
  std::uint32_t entry = 0;
  std::uint16_t path = 0;
};

// (number of positions, first character of a first-position spelling).
using HeadKey = std::pair<std::size_t, char32_t>;
using PathRef = std::pair<std::uint32_t, std::uint16_t>;  // (entry, path)

struct WordHit {
  const OverlayEntry* entry = nullptr;
  bool exact = false;  // the typed key equals the word key
};

struct CodeHit {
  const OverlayEntry* entry = nullptr;
  bool complete = false;  // the typed code ends exactly at the end of a path
};

// One parsed overlay. Never changed once installed; searches read it from any
// number of threads.
struct Overlay {
  std::string id;
  std::string lang;  // decides tokens, word keys and the transliteration path
  std::string name;
  std::vector<OverlayEntry> entries;  // in order of first appearance
  std::vector<WordIndexItem> word_index;  // by key bytes, then entry
  std::vector<CodeIndexItem> code_index;  // by spelling bytes, then entry, then path
  // Initials key → ascending entries; only entries without paths.
  std::unordered_map<std::string, std::vector<std::uint32_t>> abbrev_index;
  // Paths of two or more positions, once under each distinct first
  // character of their first position, in entry then path order.
  std::map<HeadKey, std::vector<PathRef>> head_index;
  Sha256Digest sha256{};  // of the whole text as given, byte for byte
  std::uint32_t version = 0;

  // Entries whose word key begins with the typed text's key, in index order.
  std::vector<WordHit> words_with_prefix(std::string_view typed) const;
  // Entries whose code paths the typed code begins or completes: complete
  // hits first, then by word bytes.
  Result<std::vector<CodeHit>, QueryCancelled> codes_with_prefix_controlled(std::string_view typed,
                                                                            const ImeQueryToken* token) const;
  std::vector<CodeHit> codes_with_prefix(std::string_view typed) const;
  // Entries whose initials the typed text spells, in entry order.
  Result<std::vector<const OverlayEntry*>, QueryCancelled> abbrev_hits_controlled(std::string_view typed,
                                                                                const ImeQueryToken* token) const;
  std::vector<const OverlayEntry*> abbrev_hits(std::string_view typed) const;
};

struct OverlayCounts {
  std::uint64_t loaded = 0;   // entries held, each distinct word once
  std::uint64_t skipped = 0;  // entry lines refused

  friend bool operator==(const OverlayCounts&, const OverlayCounts&) = default;
};

struct ParsedOverlay {
  Overlay overlay;
  OverlayCounts counts;
};

// Parses an overlay text for the caller's id and language. Content never
// fails: unusable lines are skipped and counted. A header "id" is ignored, so
// an overlay always lands under the id its caller names. QueryCancelled when
// the token fired; nothing is kept then.
Result<ParsedOverlay, QueryCancelled> parse_controlled(std::string_view id, std::string_view lang,
                                                       std::string_view text, const ImeQueryToken* token);
ParsedOverlay parse(std::string_view id, std::string_view lang, std::string_view text);

// The runs of a text between separators: Unicode white space, the apostrophe
// and, for "bo" only, the tsheg U+0F0B.
std::vector<std::string_view> tokens_of(std::string_view lang, std::string_view text);

// The form words are found under: full lower case for "latin" and "mn_cyrl",
// the text itself otherwise.
std::string word_key(std::string_view lang, std::string_view text);

// Merges a path into the first path of as many positions, adding spellings
// while a position holds at most 15; otherwise appends it while fewer than
// kMaxPaths exist, else drops it.
void merge_path(std::vector<CodePath>& paths, const CodePath& path);

}  // namespace ime::overlay
