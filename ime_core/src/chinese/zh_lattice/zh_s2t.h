#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ime::zh_lattice {

// Simplified to traditional conversion by longest match, and the reverse for
// single characters.
class ZhS2T {
 public:
  struct Parsed;

  // Reads the "<lang>_s2t.tsv" text: per line a simplified text, a tab and its
  // traditional text (later fields ignored). Lines without a tab or with an
  // empty field are skipped. A later line replaces an earlier simplified key;
  // for the reverse map the first line naming a traditional character wins.
  static Parsed parse(std::string_view text);

  // Left to right, the longest simplified key starting at each character wins;
  // a replacement is never scanned again. Bytes that do not decode pass as is.
  std::string convert(std::string_view text) const;
  // Each character with a one-character reverse entry is replaced.
  std::string to_simplified(std::string_view text) const;

  std::size_t size() const { return forward_.size(); }
  bool empty() const { return forward_.empty(); }
  std::size_t longest() const { return longest_; }  // characters of the longest key, at least 1
  // The traditional text of one whole simplified key, or null.
  const std::string* find(const std::string& simplified) const {
    const auto it = forward_.find(simplified);
    return it == forward_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::string, std::string> forward_;
  std::unordered_map<char32_t, char32_t> backward_;
  std::size_t longest_ = 1;
};

struct ZhS2T::Parsed {
  ZhS2T table;
  std::size_t accepted = 0;
  std::size_t skipped = 0;
};

}  // namespace ime::zh_lattice
