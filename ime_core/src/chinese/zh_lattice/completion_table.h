#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ime::zh_lattice {

// One lexicon word that completes a code: the transliteration entry that
// holds its code, and the word.
struct CompletionHit {
  std::uint64_t entry = 0;
  std::uint32_t id = 0;
  friend bool operator==(const CompletionHit&, const CompletionHit&) = default;
};

// The few best lexicon completions of each code completed over the whole
// transliteration index, made by the first query of that code. Scanning
// every completion of a one-letter code costs thousands of entries, and the
// same codes come back at nearly every key. Concurrent first readers may
// each make a list; the first one stored stays.
class CompletionTable {
 public:
  using Hits = std::vector<CompletionHit>;

  std::shared_ptr<const Hits> find(std::string_view code) const;
  // Stores `hits` unless a list is stored for `code` already; returns the
  // stored one.
  std::shared_ptr<const Hits> store(std::string_view code, Hits hits) const;
  // Drops every list, as the index or the readings they came from changed.
  void reset();

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const Hits>, std::less<>> lists_;  // a cache of derived data
};

}  // namespace ime::zh_lattice
