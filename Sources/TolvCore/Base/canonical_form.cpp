/*
 * Composes text by way of QString's UTF-16: "e" followed by U+0301 becomes U+00E9.
 */
#include "TolvCore/Base/canonical_form.h"

#include <QString>

namespace tolv::core {

std::string canonicalForm(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .normalized(QString::NormalizationForm_C)
      .toStdString();
}

}  // namespace tolv::core
