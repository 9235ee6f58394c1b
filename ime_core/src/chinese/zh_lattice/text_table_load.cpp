/*
 * Reads a table file into checked UTF-8 text, splits it into lines and builds the report on how
 * many were accepted.
 */
#include "chinese/zh_lattice/text_table_load.h"

#include "base/mapped_file.h"
#include "text/utf8.h"

namespace ime::zh_lattice {

// The lines are views into `text`, which must outlive them. Blank lines in the middle come out as
// empty views.
std::vector<std::string_view> table_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      // The rest after the last line feed is kept whole, including a carriage return at its end.
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, feed - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = feed + 1;
  }
  return lines;
}

Result<std::string> read_table_text(const std::filesystem::path& path) {
  auto file = MappedFile::open(path);
  if (!file.ok()) return fail("cannot read " + path.string() + ": " + file.error().message());
  const auto bytes = file->bytes();
  // Copied, because the bytes belong to `file`, which ends with this function.
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!utf8::is_valid(text)) return fail(path.string() + " is not UTF-8 text");
  return text;
}

TextTableLoad counted_load(const std::filesystem::path& path, std::size_t accepted, std::size_t skipped) {
  TextTableLoad load{true, accepted, skipped, {}};
  // An empty file ends up here too, with `read` true and 0 skipped.
  if (accepted == 0)
    load.problem = path.string() + " has no valid line (" + std::to_string(skipped) + " skipped)";
  return load;
}

}  // namespace ime::zh_lattice
