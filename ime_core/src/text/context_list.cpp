/*
 * Cuts a separator-joined text into owned strings.
 */
#include "text/context_list.h"

namespace ime {

std::vector<std::string> ctx_split(std::string_view text) {
  std::vector<std::string> words;
  if (text.empty()) return words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(kContextSeparator, start);
    if (end == std::string_view::npos) {
      // After a trailing separator, start equals the text size, which substr accepts, giving the
      // last empty piece.
      words.emplace_back(text.substr(start));
      return words;
    }
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace ime
