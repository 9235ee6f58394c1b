/*
 * Turns the block list's text into the word sets and the pair map of a BlockList. read_block_list
 * loads the whole file and hands it to parse_block_list, which walks it line by line and passes
 * each usable line to add_line. Trouble with the input is reported through `problem`, beside
 * whatever could be parsed.
 */
#include "user/user_model/block_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::user_model {
namespace {

void add_line(std::string_view line, BlockList& list) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  const std::string_view text = line.substr(0, tab);
  std::string_view kind = line.substr(tab + 1);
  kind = kind.substr(0, kind.find('\t'));
  const bool word = kind == "block_word";
  if (!word && kind != "block_assoc") return;
  if (word) list.block_word.emplace(text);
  // Either kind lands in `blocked`, so the whole text of an association is blocked as a word too;
  // `block_word` holds the word kind alone.
  list.blocked.emplace(text);
  const std::vector<std::string_view> parts = white_space_tokens(text);
  // Neighbouring tokens form the pairs: "a b c" blocks a before b and b before c, but not a before
  // c; a single token adds no pair.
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
    // With no newline left `end` is npos, and end + 1 would wrap to 0 and keep the loop running
    // forever, so the rest is dropped whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!utf8::is_valid(raw)) {
      if (bad_lines++ == 0) first_bad = line_number;
      continue;
    }
    const std::string_view line = trim_white_space(raw);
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
  if (!std::filesystem::exists(path, error) && !error) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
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
