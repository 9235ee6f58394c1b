#include "TolvCore/Catalogs/clipboard_copy_marking.h"

#include <QMimeData>

namespace tolv::core {

CopyMarking markingOf(const QMimeData& data) {
  static const QString kPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
  return data.data(kPasswordManagerHint) == QByteArrayLiteral("secret") ? CopyMarking::concealed
                                                                        : CopyMarking::plain;
}

}  // namespace tolv::core
