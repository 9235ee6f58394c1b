#include "TolvCore/Session/unicode_scalars.h"

#include <QList>
#include <QString>

namespace tolv::core {

std::u32string toScalars(std::string_view text) {
  const QList<uint> ucs4 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

std::string toUtf8(std::u32string_view scalars) {
  return QString::fromUcs4(scalars.data(), static_cast<qsizetype>(scalars.size())).toStdString();
}

std::optional<char32_t> firstScalar(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  if (scalars.empty()) return std::nullopt;
  return scalars.front();
}

std::optional<char32_t> lastScalar(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  if (scalars.empty()) return std::nullopt;
  return scalars.back();
}

}  // namespace tolv::core
