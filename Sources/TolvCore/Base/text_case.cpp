/*
 * Lower-cases UTF-8 by a round trip through QString, so the byte length may change.
 */
#include "TolvCore/Base/text_case.h"

#include <QString>

namespace tolv::core {

std::string lowerCased(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

}  // namespace tolv::core
