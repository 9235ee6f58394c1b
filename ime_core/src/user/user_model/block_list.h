#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ime::user_model {

// The user's block list: words never learned or offered, and word pairs
// never associated. Texts are kept exactly as written in the file.
struct BlockList {
  std::set<std::string, std::less<>> blocked;
  std::set<std::string, std::less<>> block_word;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> block_assoc;
  // Why the file could not be read in full; the lines that could are kept.
  std::optional<std::string> problem;

  bool operator==(const BlockList& other) const {
    return blocked == other.blocked && block_word == other.block_word && block_assoc == other.block_assoc;
  }
};

// Lines "text<TAB>kind[<TAB>...]"; "#" lines, blank lines, short lines and
// unknown kinds are skipped. Lines that are not UTF-8 are skipped and named
// in `problem`.
BlockList parse_block_list(std::string_view text);

// A missing file is an empty list without a problem; an unreadable file is
// an empty list with one.
BlockList read_block_list(const std::filesystem::path& path);

}  // namespace ime::user_model
