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

}  // namespace tolv::core
