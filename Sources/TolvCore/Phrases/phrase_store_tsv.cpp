/*
 * Exports the stored phrases as tab-separated lines and imports such lines back. Export escapes
 * the text so that its tabs and line feeds cannot be taken for separators, and unescape undoes
 * this on import. parseTsv understands two line layouts, switching when it meets a comment line
 * that mentions "v2", and counts the lines it refuses. importTSV runs the parser inside one
 * commit, where the accepted phrases either replace the stored list or displace just the stored
 * phrases they clash with.
 */
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

#include "TolvCore/Base/text_case.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Phrases/phrase_store.h"

namespace tolv::core {
namespace {

// Backslashes first, so the escapes added after them stay single. A leading
// "#" is escaped too: the line would otherwise read as a comment.
std::string escapeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 1);
  if (text.starts_with('#')) escaped += '\\';
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      // Carriage returns are dropped, so a CR LF pair inside a text is written as the single
      // escape for a line feed.
      case '\r':
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Returns one part more than there are separators, empty parts included; even empty input gives
// one part, so callers may read the first without a check. The parts are views into `text` and
// must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// One key for a phrase's text and shortcut: a shortcut holds no line feed.
std::string textAndShortcut(const UserPhrase& phrase) { return phrase.shortcut + '\n' + phrase.text; }

struct ParsedTsv {
  std::vector<UserPhrase> accepted;
  std::size_t skipped = 0;
};

// Sort orders run on from `firstSortOrder` without gaps, because `next` advances only for accepted
// lines. Blank lines and comments are not counted as skipped.
ParsedTsv parseTsv(std::string_view tsv, std::int64_t firstSortOrder) {
  ParsedTsv parsed;
  bool layout2 = false;
  auto next = firstSortOrder;
  for (auto line : split(tsv, '\n')) {
    while (!line.empty() && line.front() == '\r') line.remove_prefix(1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trimmingWhitespace(line).empty()) continue;
    if (line.front() == '#') {
      // The switch affects only the lines after this one; data lines above it are read as code and
      // text.
      if (lowerCased(line).find("v2") != std::string::npos) layout2 = true;
      continue;
    }
    const auto fields = split(line, '\t');
    std::optional<UserPhrase> phrase;
    if (layout2) {
      // Missing trailing fields are allowed here: no shortcut means an empty one, no third field
      // means not pinned. Fields after the third are ignored.
      const auto shortcut = fields.size() > 1 ? fields[1] : std::string_view();
      phrase = PhraseStore::normalize(PhraseStore::newId(), PhraseStore::unescape(fields[0]), shortcut, next);
      if (phrase) phrase->pinned = fields.size() > 2 && trimmingWhitespace(fields[2]) == "1";
    } else if (fields.size() == 2) {
      // In this layout the code comes first and there must be exactly two fields; a line with any
      // other number leaves `phrase` empty and is counted as skipped.
      const auto code = lowerCased(trimmingWhitespace(fields[0]));
      // A phrase without a code gets a fresh id, since the bare prefix would be the same id for
      // all of them.
      const auto id = code.empty() ? PhraseStore::newId() : std::string(PhraseStore::legacyIdPrefix) + code;
      phrase = PhraseStore::normalize(id, PhraseStore::unescape(fields[1]), code, next);
    }
    if (!phrase) {
      ++parsed.skipped;
      continue;
    }
    parsed.accepted.push_back(std::move(*phrase));
    ++next;
  }
  return parsed;
}

}  // namespace

std::string PhraseStore::exportTSV() const {
  std::string tsv(tsvHeader);
  tsv += '\n';
  for (const auto& phrase : all()) {
    tsv += escapeText(phrase.text);
    tsv += '\t';
    tsv += phrase.shortcut;
    tsv += '\t';
    tsv += phrase.pinned ? "1" : "0";
    tsv += '\n';
  }
  return tsv;
}

std::string PhraseStore::unescape(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash at the very end of the field has nothing to escape and is kept as it is.
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    // Both characters are consumed together, so an escaped backslash followed by "t" becomes a
    // backslash and a "t", not a tab.
    const char escaped = field[++i];
    if (escaped == 't') {
      text += '\t';
    } else if (escaped == 'n') {
      text += '\n';
    } else if (escaped == '\\' || escaped == '#') {
      text += escaped;
    } else {
      // An unknown escape keeps its backslash, so a text such as "C:\dir" written by hand comes
      // through unchanged.
      text += '\\';
      text += escaped;
    }
  }
  return text;
}

std::optional<PhraseStore::TsvImport> PhraseStore::importTSV(std::string_view tsv, bool merge) {
  TsvImport result;
  // Read, merged and stored in one change, so a phrase another process adds
  // meanwhile is merged too instead of overwritten.
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        // Imported phrases are numbered after the highest stored sort order: stored orders 0, 4
        // and 2 give 5, an empty store gives 0.
        std::int64_t first = 0;
        if (!items.empty()) {
          first = std::max_element(items.begin(), items.end(),
                                   [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; })
                      ->sortOrder +
                  1;
        }
        auto parsed = parseTsv(tsv, first);
        result.skipped = parsed.skipped;
        std::vector<UserPhrase> kept;
        if (merge) {
          // These are views into the ids of `parsed.accepted`, so the filtering below must be
          // finished before those phrases are moved into `kept`.
          std::unordered_set<std::string_view> ids;
          std::unordered_set<std::string> textsAndShortcuts;
          for (const auto& phrase : parsed.accepted) {
            ids.insert(phrase.id);
            textsAndShortcuts.insert(textAndShortcut(phrase));
          }
          // On a clash the imported phrase wins: a stored one is dropped if it shares an id, or
          // both text and shortcut, with an accepted line.
          std::copy_if(items.begin(), items.end(), std::back_inserter(kept), [&](const UserPhrase& p) {
            return !ids.contains(p.id) && !textsAndShortcuts.contains(textAndShortcut(p));
          });
        }
        kept.insert(kept.end(), std::make_move_iterator(parsed.accepted.begin()),
                    std::make_move_iterator(parsed.accepted.end()));
        items = sanitize(std::move(kept));
        result.imported = items.size();
        return true;
      },
      /*local=*/true);
  if (outcome == Outcome::failed) return std::nullopt;
  return result;
}

}  // namespace tolv::core
