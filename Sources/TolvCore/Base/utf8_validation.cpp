#include "TolvCore/Base/utf8_validation.h"

#include <QByteArray>
#include <QString>

namespace tolv::core {

bool isValidUtf8(std::string_view bytes) {
  // Ill-formed sequences decode to U+FFFD, so only well-formed text survives
  // the round trip unchanged.
  const auto decoded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return decoded.toUtf8() == QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string utf8Repairing(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

}  // namespace tolv::core
