/*
 * Relays Qt's clipboard signal to a counter and one watcher, and writes plain text; the
 * QGuiApplication must exist before first use.
 */
#include "TolvType/Kit/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tolv::app {

SystemClipboard& SystemClipboard::shared() {
  static auto* const clipboard = new SystemClipboard;
  return *clipboard;
}

SystemClipboard::SystemClipboard() {
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
    // Counted before the call, so a watcher reading changeCount() sees the new number.
    ++changeCount_;
    if (changed_) changed_();
  });
}

const QMimeData* SystemClipboard::contents() const {
  return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

void copyTextToClipboard(std::string_view text) {
  auto* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace tolv::app
