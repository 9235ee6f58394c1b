#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// The result of one PDF page: its recognised text and its translation.
struct PdfPageResult {
  std::string text;
  std::string translated;  // empty while there is none
  std::string source;      // the AI source of the translation ("cloud", "local"), empty without one

  // A blank page needs no translation; any other needs a non-empty one (a
  // translation of spaces counts).
  bool isTranslated() const;
  bool operator==(const PdfPageResult&) const = default;
};

// The bookkeeping of one PDF document in the translation window: which page is
// shown, which pages have results, which page needs work next, the export of
// all results as one text, and the cutting of a page's text into pieces for
// translation requests. A plain value; out-of-range indices are ignored.
class PdfTranslationPages {
 public:
  // None for a count below 1. `fileKey` identifies the document's file (the
  // window passes its SHA-256 in hex); `language` is the recognition language.
  static std::optional<PdfTranslationPages> make(std::string name, std::string fileKey, std::string language,
                                                 int count);

  const std::string& name() const { return name_; }
  const std::string& fileKey() const { return fileKey_; }
  const std::string& language() const { return language_; }
  int count() const { return static_cast<int>(pages_.size()); }
  // Always within 0 ..< count.
  int current() const { return current_; }
  // Whether a run that translates every page is in progress; kept for the caller.
  bool runningAll() const { return runningAll_; }
  void setRunningAll(bool running) { runningAll_ = running; }

  std::optional<PdfPageResult> page(int index) const;
  // Moves the shown page by `delta`; false, changing nothing, for 0 or a move
  // past either end (no wrap-around).
  bool step(long long delta);
  void show(int index);
  void store(int index, PdfPageResult result);
  // Drops every translation and its source; recognised texts stay.
  void clearTranslations();

  // The nearest page from the shown one on, wrapping around, that has no
  // result yet, or text without a translation.
  std::optional<int> nextPending() const;
  // Whether some page has non-blank text to export.
  bool hasResults() const;
  // Each page with non-blank text as its label, a line feed and its trimmed
  // text, then two line feeds and the trimmed translation when there is one;
  // pages separated by two line feeds.
  std::string exportText(const std::function<std::string(int pageIndex)>& pageLabel) const;

  // `text` cut into pieces of at most `limit` user-perceived characters (at
  // least 1), whole lines packed greedily with their line feeds; only a line
  // longer than the limit is cut, and its pieces are kept even when blank.
  // Other pieces that are blank are dropped.
  static std::vector<std::string> chunks(std::string_view text, int limit);

  bool operator==(const PdfTranslationPages&) const = default;

 private:
  PdfTranslationPages(std::string name, std::string fileKey, std::string language, int count);

  bool contains(long long index) const { return index >= 0 && index < count(); }

  std::string name_;
  std::string fileKey_;
  std::string language_;
  int current_ = 0;
  bool runningAll_ = false;
  std::vector<std::optional<PdfPageResult>> pages_;
};

}  // namespace tolv::core
