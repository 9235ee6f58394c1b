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

}  // namespace tolv::core
