#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "data/overlay/overlay.h"

namespace ime::overlay {

// The building blocks of the searches over one overlay and over a set.

enum class PathMatch : std::uint8_t {
  kPartial = 0,   // the typed code ended inside the path
  kComplete = 1,  // it ended exactly at the path's end
  kNoMatch = 2,
  kCancelled = 3,
};

// How the rest of a typed code matches a path from position `start` on: a
// spelling the rest begins with is consumed, one that begins with the whole
// rest is a partial match.
PathMatch match_path_controlled(const CodePath& positions, std::size_t start, std::string_view rest,
                                const ImeQueryToken* token);

// Results of the layout matchers.
enum class LayoutMatch : std::uint8_t { kNo = 0, kYes = 1, kCancelled = 2 };

// Whether the layout keys spell the path from `start` to its end exactly, a
// spelling's keys being `pinyin::keys_of` on that layout.
LayoutMatch path_matches_layout_exact(const CodePath& positions, std::size_t start, std::string_view keys,
                                      std::int32_t layout, const ImeQueryToken* token);
// Whether the layout keys begin the path from `start` on (keys that end at
// the path's end included).
LayoutMatch path_matches_layout_prefix(const CodePath& positions, std::size_t start, std::string_view keys,
                                       std::int32_t layout, const ImeQueryToken* token);

enum class OverlayHitKind : std::uint8_t { kExact = 0, kPrefix = 1, kAbbrev = 2 };

// On equal weights the better kind wins: exact, then abbreviation, then
// prefix (not the order of the values).
int rank(OverlayHitKind kind);

// One merged result: each word once.
struct OverlayHit {
  std::string word;
  std::uint32_t weight = 0;
  OverlayHitKind kind = OverlayHitKind::kExact;

  friend bool operator==(const OverlayHit&, const OverlayHit&) = default;
};

// The hits of one query in the order their words were first found. Words
// are found again by hash, so a query over a large word pack stays linear.
class HitMerge {
 public:
  // Adds the entry's word, or lifts its hit to the entry's weight and, on
  // equal weights, to the better kind. True when the token fired; the hits
  // are unchanged then.
  bool push_controlled(const OverlayEntry& entry, OverlayHitKind kind, const ImeQueryToken* token);
  std::vector<OverlayHit> take() && { return std::move(hits_); }

 private:
  std::vector<OverlayHit> hits_;
  std::unordered_map<std::string, std::size_t> positions_;  // of each word in hits_
};

}  // namespace ime::overlay
