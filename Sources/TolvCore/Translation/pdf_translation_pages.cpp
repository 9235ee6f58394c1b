/*
 * Keeps one optional result per page of a PDF, together with the index of the shown page, and
 * derives the remaining work and the export from them. A slot without a value means that the page
 * has no result yet, which differs from a stored result with blank text: that one counts as
 * finished. Callers typically ask nextPending for a page, store its result and ask again until
 * none is left. The cutting into chunks uses none of this state.
 */
#include "TolvCore/Translation/pdf_translation_pages.h"

#include <cstddef>
#include <utility>

#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {
namespace {

bool isBlank(std::string_view text) { return trimmingWhitespaceAndNewlines(text).empty(); }

// Empty lines are kept: "a\n" gives "a" and "", and an empty text gives one empty line. The views
// point into `text`.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

bool PdfPageResult::isTranslated() const { return isBlank(text) || !translated.empty(); }

PdfTranslationPages::PdfTranslationPages(std::string name, std::string fileKey, std::string language,
                                         int count)
    : name_(std::move(name)),
      fileKey_(std::move(fileKey)),
      language_(std::move(language)),
      pages_(static_cast<std::size_t>(count)) {}

std::optional<PdfTranslationPages> PdfTranslationPages::make(std::string name, std::string fileKey,
                                                             std::string language, int count) {
  // Must precede the constructor, whose cast to an unsigned size would turn a negative count into
  // a huge one.
  if (count <= 0) return std::nullopt;
  return PdfTranslationPages(std::move(name), std::move(fileKey), std::move(language), count);
}

std::optional<PdfPageResult> PdfTranslationPages::page(int index) const {
  // None therefore means either an index out of range or a page without a result.
  if (!contains(index)) return std::nullopt;
  return pages_[static_cast<std::size_t>(index)];
}

bool PdfTranslationPages::step(long long delta) {
  if (delta == 0) return false;
  // Both terms are far from the limits of long long once delta is bounded.
  if (delta <= -static_cast<long long>(pages_.size()) || delta >= static_cast<long long>(pages_.size()))
    return false;
  const long long target = current_ + delta;
  if (!contains(target)) return false;
  current_ = static_cast<int>(target);
  return true;
}

void PdfTranslationPages::show(int index) {
  if (contains(index)) current_ = index;
}

void PdfTranslationPages::store(int index, PdfPageResult result) {
  if (contains(index)) pages_[static_cast<std::size_t>(index)] = std::move(result);
}

void PdfTranslationPages::clearTranslations() {
  for (auto& page : pages_) {
    if (!page) continue;
    page->translated.clear();
    page->source.clear();
  }
}

std::optional<int> PdfTranslationPages::nextPending() const {
  // Offset 0 is the shown page itself. With 5 pages and page 3 shown, the order is 3, 4, 0, 1, 2.
  for (int offset = 0; offset < count(); ++offset) {
    const int index = (current_ + offset) % count();
    const auto& page = pages_[static_cast<std::size_t>(index)];
    // The second half is the negation of PdfPageResult::isTranslated; the two must stay in step.
    if (!page || (!isBlank(page->text) && page->translated.empty())) return index;
  }
  return std::nullopt;
}

bool PdfTranslationPages::hasResults() const {
  for (const auto& page : pages_) {
    if (page && !isBlank(page->text)) return true;
  }
  return false;
}

std::string PdfTranslationPages::exportText(
    const std::function<std::string(int pageIndex)>& pageLabel) const {
  std::string result;
  for (int index = 0; index < count(); ++index) {
    const auto& page = pages_[static_cast<std::size_t>(index)];
    if (!page) continue;
    const auto text = trimmingWhitespaceAndNewlines(page->text);
    if (text.empty()) continue;
    if (!result.empty()) result += "\n\n";
    result += pageLabel(index) + "\n" + text;
    // A translation of spaces counts as translated elsewhere but adds nothing to the export.
    const auto translated = trimmingWhitespaceAndNewlines(page->translated);
    if (!translated.empty()) result += "\n\n" + translated;
  }
  return result;
}

std::vector<std::string> PdfTranslationPages::chunks(std::string_view text, int limit) {
  // Zero and negative limits become 1, so the loop that cuts long lines moves forward on each
  // turn.
  const std::size_t maxCharacters = limit >= 2 ? static_cast<std::size_t>(limit) : 1;
  std::vector<std::string> pieces;
  std::string buffer;
  std::size_t bufferCharacters = 0;
  const auto flush = [&] {
    if (!isBlank(buffer)) pieces.push_back(buffer);
    buffer.clear();
    bufferCharacters = 0;
  };

  for (const auto line : splitLines(text)) {
    const auto characters = graphemes(line);
    const std::size_t n = characters.size();
    if (n > maxCharacters) {
      // The waiting lines go out first, which keeps the pieces in text order.
      flush();
      // A line of 25 characters with a limit of 10 gives pieces of 10, 10 and 5. The short last
      // one is not filled up with the next line.
      for (std::size_t start = 0; start < n; start += maxCharacters) {
        std::string piece;
        for (std::size_t i = start; i < n && i < start + maxCharacters; ++i) piece += characters[i];
        pieces.push_back(std::move(piece));
      }
    } else if (bufferCharacters > 0) {
      // The 1 is the joining line feed. With a limit of 10, lines of 4 and 5 characters fit
      // exactly (4 + 1 + 5); a following line of 3 would make 14 and starts a new piece.
      if (bufferCharacters + 1 + n > maxCharacters) {
        flush();
      } else {
        buffer += '\n';
        bufferCharacters += 1;
      }
      buffer.append(line);
      bufferCharacters += n;
    } else {
      // A count of zero also covers a buffer holding just an empty line, so empty lines at the
      // start of a piece are overwritten.
      buffer.assign(line);
      bufferCharacters = n;
    }
  }
  flush();
  return pieces;
}

}  // namespace tolv::core
