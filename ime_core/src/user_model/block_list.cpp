/*
 * Turns a tab-separated block list into a BlockList. read_block_list loads the file and hands its
 * bytes to parse_block_list, which cuts them into lines and passes the usable ones to add_line,
 * where the sets are filled. An unreadable file or a line that is not UTF-8 is reported in
 * `problem`; bad lines do not stop the others from being read.
 */
#include "user_model/block_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <unicode/uchar.h>

#include "utf8.h"

namespace ime::user_model {
namespace {

// Unicode white space, as the engine's own block table splits its entries:
// an ideographic space separates words as an ASCII space does.
bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// `end` moves only past characters that are not spaces, so inner spaces stay: " a b " gives start
// 1 and end 4, hence "a b".
std::string_view trim(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t next = start;
    if (!is_space(utf8::next(s, next))) break;
    start = next;
  }
  std::size_t end = start;
  for (std::size_t offset = start; offset < s.size();) {
    if (!is_space(utf8::next(s, offset))) end = offset;
  }
  return s.substr(start, end - start);
}

// The words are views into `s`, which must outlive them. `word_start` is npos between words, so a
// run of several spaces yields no empty word.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t word_start = std::string_view::npos;
  for (std::size_t offset = 0; offset < s.size();) {
    const std::size_t here = offset;
    const bool space = is_space(utf8::next(s, offset));
    if (space && word_start != std::string_view::npos) {
      words.push_back(s.substr(word_start, here - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = here;
    }
  }
  if (word_start != std::string_view::npos) words.push_back(s.substr(word_start));
  return words;
}

void add_line(std::string_view line, BlockList& list) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  const std::string_view text = line.substr(0, tab);
  std::string_view kind = line.substr(tab + 1);
  kind = kind.substr(0, kind.find('\t'));
  const bool word = kind == "block_word";
  if (!word && kind != "block_assoc") return;
  // Both kinds reach `blocked` and the pairs below; only "block_word" also enters the `block_word`
  // set.
  if (word) list.block_word.emplace(text);
  list.blocked.emplace(text);
  const std::vector<std::string_view> parts = split_words(text);
  // Each word is filed under the one before it: "a b c" adds a -> b and b -> c, and a single word
  // adds no pair.
  for (std::size_t i = 1; i < parts.size(); ++i) list.block_assoc[std::string(parts[i - 1])].emplace(parts[i]);
}

}  // namespace

BlockList parse_block_list(std::string_view text) {
  BlockList list;
  std::size_t bad_lines = 0;
  std::size_t first_bad = 0;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Checked before trim, which decodes characters. Blank and comment lines are counted too, so
    // `first_bad` is the line's number in the file.
    if (!utf8::is_valid(raw)) {
      if (bad_lines++ == 0) first_bad = line_number;
      continue;
    }
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    add_line(line, list);
  }
  if (bad_lines > 0)
    list.problem = "block list: " + std::to_string(bad_lines) + " line(s) are not UTF-8, first at line " +
                   std::to_string(first_bad);
  return list;
}

BlockList read_block_list(const std::filesystem::path& path) {
  std::error_code error;
  // A missing file is an empty list without a problem; a failed check goes on to the open below.
  if (!std::filesystem::exists(path, error) && !error) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // Opening a directory can succeed on Linux, hence the separate test. An empty file sets the fail
  // bit on `text`, not on `in`, so it still parses.
  if (!in || in.bad() || std::filesystem::is_directory(path, error)) {
    BlockList list;
    list.problem = "cannot read block list " + path.string() + ": " + std::strerror(errno ? errno : EIO);
    return list;
  }
  BlockList list = parse_block_list(text.str());
  if (list.problem) *list.problem += " in " + path.string();
  return list;
}

}  // namespace ime::user_model
