/*
 * Decodes the UTF-8 before cutting, so the 16 counts UTF-16 units of the text, not bytes.
 */
#include "TolvType/Settings/service_time_text.h"

namespace tolv::app {

QString serviceTimeText(std::string_view serviceTime) {
  if (serviceTime.empty()) return QStringLiteral("\u2014");
  return QString::fromUtf8(serviceTime.data(), static_cast<qsizetype>(serviceTime.size()))
      .left(16)
      .replace(QLatin1Char('T'), QLatin1Char(' '));
}

}  // namespace tolv::app
