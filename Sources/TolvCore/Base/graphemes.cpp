#include "TolvCore/Base/graphemes.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace tolv::core {

std::vector<std::string> graphemes(std::string_view text) {
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  std::vector<std::string> result;
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    result.push_back(string.mid(start, end - start).toStdString());
    start = end;
  }
  return result;
}

std::size_t characterCount(std::string_view text) {
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  std::size_t count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

bool hasMoreCharactersThan(std::string_view text, std::size_t limit) {
  // A character takes at least one byte, and a code point at most four.
  if (text.size() <= limit) return false;
  std::size_t headBytes = (limit + 1) * 4;
  while (true) {
    if (headBytes >= text.size()) return characterCount(text) > limit;
    // Cut before a continuation byte, not inside a code point.
    std::size_t cut = headBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // Every boundary inside the head is one of the whole text: only the head's
    // last character may go on past the cut. So the head's count is at most
    // the whole text's.
    if (characterCount(text.substr(0, cut)) > limit) return true;
    headBytes *= 2;
  }
}

}  // namespace tolv::core
