/*
 * Turns overlay text into a searchable Overlay in three passes: lines are split and checked, then
 * merged into one entry per distinct word, then indexed and sorted. Headers are applied during the
 * first pass, so the language they set also governs entry lines that stand above them. The indexes
 * hold entry and path numbers, so they are built after merging has ended and those numbers are
 * final. Words and codes stay views into the caller's text until entries are made, so that text
 * must stay alive during the call.
 */
#include "data/overlay/overlay.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

#include "base/fatal.h"
#include "mongolian/mvf_translit/mvf_translit.h"
#include "text/ascii.h"
#include "text/lower_case.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::overlay {
namespace {

constexpr char32_t kTsheg = 0x0F0B;

// A decimal 32-bit unsigned number with an optional leading '+'.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  // One '+' is dropped here because from_chars accepts none: "+5" gives 5, while "++5" and "-1"
  // are refused.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const char* last = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), last, value);
  // The end-pointer test refuses trailing text such as "12x"; a number above 4294967295 is refused
  // through the error code.
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != last) return std::nullopt;
  return value;
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty piece.
// Callers can therefore read piece 0 without a check.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count) utf8::next(text, offset);
  return count;
}

// The text must not be empty; callers pass tokens or spellings already tested for that.
char32_t first_char(std::string_view text) {
  std::size_t offset = 0;
  return utf8::next(text, offset);
}

// A raw entry line, kept until every header line has been read.
struct EntryLine {
  // Both views point into the text being parsed and own nothing.
  std::string_view word;
  std::string_view code;
  std::uint32_t weight = kDefaultWeight;
};

// Header fields after the free label; the last occurrence of a key wins.
// "id" is deliberately not read: an overlay stays under its caller's id.
void apply_header(std::string_view line, Overlay& overlay) {
  // The line "#words, tab, lang=bo" splits into "words" and "lang=bo"; the loop starts at 1 to
  // pass over the label.
  const std::vector<std::string_view> fields = split(line.substr(1), '\t');
  for (std::size_t i = 1; i < fields.size(); ++i) {
    // The first '=' divides key from value, so "name=a=b" sets the name "a=b".
    const std::size_t equals = fields[i].find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim_white_space(fields[i].substr(0, equals));
    const std::string_view value = trim_white_space(fields[i].substr(equals + 1));
    if (key == "lang") {
      overlay.lang = value;
    } else if (key == "name") {
      overlay.name = value;
    } else if (key == "version") {
      // An unreadable version becomes 0, even when an earlier header gave a good one.
      overlay.version = parse_u32(value).value_or(0);
    }
  }
}

// Reads the columns word, code and weight, and ignores further ones. An empty result makes the
// caller count the line as skipped.
std::optional<EntryLine> entry_line(std::string_view line) {
  const std::vector<std::string_view> columns = split(line, '\t');
  EntryLine entry;
  entry.word = trim_white_space(columns[0]);
  if (columns.size() > 1) entry.code = trim_white_space(columns[1]);
  if (columns.size() > 2) {
    const std::string_view weight = trim_white_space(columns[2]);
    if (!weight.empty()) {
      const auto parsed = parse_u32(weight);
      // A weight that is given must be a positive number, or the whole line is refused; a blank
      // one leaves the default of 1000.
      if (!parsed || *parsed == 0) return std::nullopt;
      entry.weight = std::min(*parsed, kMaxWeight);
    }
  }
  // The limit is in characters, not bytes: 200 characters of three bytes each, 600 bytes, still
  // pass.
  if (entry.word.empty() || char_count(entry.word) > kMaxWordChars) return std::nullopt;
  return entry;
}

// One code alternative as a path; empty when a token keeps no spelling.
CodePath code_path(std::string_view lang, std::string_view alternative) {
  CodePath path;
  // "Zhong/chong guo" becomes two positions, {zhong, chong} and {guo}.
  for (const std::string_view token : tokens_of(lang, alternative)) {
    std::vector<std::string> spellings;
    for (const std::string_view piece : split(token, '/')) {
      std::string spelling = lower_ascii(trim_white_space(piece));
      // Duplicates are compared after lowering, so "A/a" keeps one spelling. Empty spellings must
      // stay out, since a matcher would step over a position without consuming any typed text.
      if (spelling.empty() || !is_ascii(spelling) || spellings.size() >= kMaxSpellings ||
          std::find(spellings.begin(), spellings.end(), spelling) != spellings.end()) {
        continue;
      }
      spellings.push_back(std::move(spelling));
    }
    // One unusable token discards the whole alternative; leaving out just that position would
    // yield a shorter path that accepts a different code.
    if (spellings.empty()) return {};
    path.push_back(std::make_shared<const std::vector<std::string>>(std::move(spellings)));
  }
  return path;
}

// Holds each distinct spelling list of one overlay once.
class SpellingPool {
 public:
  void share(CodePath& path) {
    for (Spellings& position : path) {
      // The first list with given contents becomes the shared one, and later equal positions are
      // pointed at it. The lists outlive the pool because the paths hold shared pointers to them.
      const auto [slot, added] = lists_.try_emplace(*position, position);
      if (!added) position = slot->second;
    }
  }

 private:
  std::map<std::vector<std::string>, Spellings> lists_;
};

void build_indexes(Overlay& overlay, std::uint32_t entry_index) {
  const OverlayEntry& entry = overlay.entries[entry_index];
  overlay.word_index.push_back({word_key(overlay.lang, entry.word), entry_index});
  if (entry.paths.empty()) {
    const std::vector<std::string_view> tokens = tokens_of(overlay.lang, entry.word);
    // Initials need at least two tokens: for "latin", "New York" gives "NY", filed under "ny".
    // Entries with paths get their abbreviations from head_index instead.
    if (tokens.size() >= 2) {
      std::string initials;
      for (const std::string_view token : tokens) utf8::append(initials, first_char(token));
      overlay.abbrev_index[word_key(overlay.lang, initials)].push_back(entry_index);
    }
  }
}

// Indexes the spellings of the first position alone; a code search finds a path by these and lets
// the matcher follow the other positions.
void index_path(Overlay& overlay, std::uint32_t entry_index, std::uint16_t path_index) {
  const CodePath& path = overlay.entries[entry_index].paths[path_index];
  for (const std::string& spelling : *path.front()) {
    overlay.code_index.push_back({spelling, entry_index, path_index});
  }
  if (path.size() < 2) return;
  std::vector<char32_t> heads;
  for (const std::string& spelling : *path.front()) {
    if (!spelling.empty()) heads.push_back(first_char(spelling));
  }
  std::sort(heads.begin(), heads.end());
  // Without this, spellings such as "zhang" and "zhong" in one position would list the path twice
  // under 'z'.
  heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
  for (const char32_t head : heads) overlay.head_index[{path.size(), head}].emplace_back(entry_index, path_index);
}

}  // namespace

std::string OverlayEntry::primary_code() const {
  std::string code;
  if (paths.empty()) return code;
  for (const Spellings& position : paths.front()) {
    if (!code.empty()) code.push_back(' ');
    code += position->front();
  }
  return code;
}

std::vector<std::string_view> tokens_of(std::string_view lang, std::string_view text) {
  const bool tsheg_separates = lang == "bo";
  std::vector<std::string_view> tokens;
  std::size_t start = std::string_view::npos;
  // `start` is npos between tokens, so a run of separators yields no empty token: "ka''kha" gives
  // "ka" and "kha".
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t here = offset;
    const char32_t c = utf8::next(text, offset);
    const bool separator = is_white_space(c) || c == U'\'' || (tsheg_separates && c == kTsheg);
    if (separator && start != std::string_view::npos) {
      tokens.push_back(text.substr(start, here - start));
      start = std::string_view::npos;
    } else if (!separator && start == std::string_view::npos) {
      start = here;
    }
  }
  if (start != std::string_view::npos) tokens.push_back(text.substr(start));
  return tokens;
}

// Index keys and typed text both pass through here, so a change to the folding affects both sides
// of a word lookup.
std::string word_key(std::string_view lang, std::string_view text) {
  if (lang == "latin" || lang == "mn_cyrl") return lower_case(text);
  return std::string(text);
}

// Merging is by position, so it widens what a path accepts: {a}{b} merged with {c}{d} gives
// {a,c}{b,d}, which also matches "ad" and "cb". Starting from an empty list, this leaves at most
// one path of each length.
void merge_path(std::vector<CodePath>& paths, const CodePath& path) {
  if (path.empty()) return;
  for (CodePath& existing : paths) {
    if (existing.size() != path.size()) continue;
    for (std::size_t j = 0; j < path.size(); ++j) {
      // Lists are immutable and may be shared with other paths, so a copy is extended and swapped
      // in if it grew.
      std::vector<std::string> merged = *existing[j];
      for (const std::string& spelling : *path[j]) {
        if (merged.size() >= kMaxSpellings) break;
        if (std::find(merged.begin(), merged.end(), spelling) == merged.end()) merged.push_back(spelling);
      }
      if (merged.size() != existing[j]->size()) {
        existing[j] = std::make_shared<const std::vector<std::string>>(std::move(merged));
      }
    }
    return;
  }
  if (paths.size() < kMaxPaths) paths.push_back(path);
}

Result<ParsedOverlay, QueryCancelled> parse_controlled(std::string_view id, std::string_view lang,
                                                       std::string_view text, const ImeQueryToken* token) {
  if (cancelled(token)) return QueryCancelled{};
  ParsedOverlay parsed;
  Overlay& overlay = parsed.overlay;
  overlay.id = id;
  overlay.lang = lang;
  overlay.sha256 = sha256(text);

  // Lines first: a header anywhere decides the language of every entry.
  std::vector<EntryLine> lines;
  for (std::string_view line : split(text, '\n')) {
    if (cancelled(token)) return QueryCancelled{};
    while (line.ends_with('\r')) line.remove_suffix(1);
    // The blank test comes first so that front() has a character to read.
    if (trim_white_space(line).empty()) continue;
    if (line.front() == '#') {
      apply_header(line, overlay);
    } else if (auto entry = entry_line(line)) {
      lines.push_back(*entry);
    } else {
      ++parsed.counts.skipped;
    }
  }

  // The keys view the caller's text rather than the entries' own strings, which can move when the
  // entry vector grows.
  std::unordered_map<std::string_view, std::uint32_t> entry_of_word;
  for (const EntryLine& line : lines) {
    if (cancelled(token)) return QueryCancelled{};
    std::vector<CodePath> paths;
    if (overlay.lang == "mvf") {
      // The transliteration is added before the code column, so its path comes first and
      // primary_code reads from it.
      if (auto codes = mvf_translit::phrase_codes(line.word)) {
        CodePath path;
        for (auto& position : *codes) {
          path.push_back(std::make_shared<const std::vector<std::string>>(std::move(position)));
        }
        paths.push_back(std::move(path));
      }
    }
    // A missing code column still gives one empty alternative; its path is empty and merge_path
    // ignores it.
    for (const std::string_view alternative : split(line.code, '|')) {
      if (cancelled(token)) return QueryCancelled{};
      merge_path(paths, code_path(overlay.lang, alternative));
    }
    // A repeated word keeps its first place, takes the higher weight and gains the new paths, and
    // changes neither count. This is tested before the size limit, so repeats still merge when the
    // overlay is full.
    if (const auto known = entry_of_word.find(line.word); known != entry_of_word.end()) {
      OverlayEntry& entry = overlay.entries[known->second];
      entry.weight = std::max(entry.weight, line.weight);
      for (const CodePath& path : paths) merge_path(entry.paths, path);
    } else if (overlay.entries.size() >= kMaxEntries) {
      ++parsed.counts.skipped;
    } else {
      entry_of_word.emplace(line.word, static_cast<std::uint32_t>(overlay.entries.size()));
      overlay.entries.push_back({std::string(line.word), std::move(paths), line.weight});
      ++parsed.counts.loaded;
    }
  }

  if (cancelled(token)) return QueryCancelled{};
  overlay.entries.shrink_to_fit();
  if (cancelled(token)) return QueryCancelled{};

  SpellingPool pool;
  for (std::uint32_t i = 0; i < overlay.entries.size(); ++i) {
    if (cancelled(token)) return QueryCancelled{};
    build_indexes(overlay, i);
    std::vector<CodePath>& paths = overlay.entries[i].paths;
    for (std::uint16_t p = 0; p < paths.size(); ++p) {
      if (cancelled(token)) return QueryCancelled{};
      pool.share(paths[p]);
      index_path(overlay, i, p);
    }
  }

  if (cancelled(token)) return QueryCancelled{};
  // The searches use binary partitioning and rely on this byte order; the entry number settles
  // equal keys.
  std::sort(overlay.word_index.begin(), overlay.word_index.end(), [](const auto& a, const auto& b) {
    return std::tie(a.key, a.entry) < std::tie(b.key, b.entry);
  });
  if (cancelled(token)) return QueryCancelled{};
  std::sort(overlay.code_index.begin(), overlay.code_index.end(), [](const auto& a, const auto& b) {
    return std::tie(a.spelling, a.entry, a.path) < std::tie(b.spelling, b.entry, b.path);
  });
  if (cancelled(token)) return QueryCancelled{};
  for (auto& [key, list] : overlay.abbrev_index) {
    if (cancelled(token)) return QueryCancelled{};
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  if (cancelled(token)) return QueryCancelled{};
  return parsed;
}

ParsedOverlay parse(std::string_view id, std::string_view lang, std::string_view text) {
  auto parsed = parse_controlled(id, lang, text, nullptr);
  if (!parsed) fatal("uncancelled overlay preparation");
  return std::move(parsed).value();
}

}  // namespace ime::overlay
