/*
 * Trims text at its ends in two ways. The white space functions share trimming, which converts to
 * QString and tests UTF-16 units with a predicate, and they return new strings. The slash and the
 * space-and-tab functions just narrow the given view, so their results last no longer than the
 * caller's text.
 */
#include "TolvCore/Base/text_trimming.h"

#include <QString>

namespace tolv::core {
namespace {

// QChar::isSpace accepts these characters too, so trimmingWhitespace has to rule them out itself.
bool isLineBreak(QChar c) {
  const auto u = c.unicode();
  return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

template <class Predicate>
std::string trimming(std::string_view text, Predicate trim) {
  const auto string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  qsizetype begin = 0;
  qsizetype end = string.size();
  while (begin < end && trim(string[begin])) ++begin;
  while (end > begin && trim(string[end - 1])) --end;
  // With nothing to trim, the original bytes come back without a conversion from UTF-16.
  if (begin == 0 && end == string.size()) return std::string(text);
  return string.mid(begin, end - begin).toStdString();
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  return trimming(text, [](QChar c) { return c.isSpace(); });
}

std::string trimmingWhitespace(std::string_view text) {
  return trimming(text, [](QChar c) { return c.isSpace() && !isLineBreak(c); });
}

std::string_view trimmingSuffixSlash(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

std::string_view trimmingSpacesAndTabs(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t");
  // Empty or all-blank text stops here, since substr from npos would throw.
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace tolv::core
