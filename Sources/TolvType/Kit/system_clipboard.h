#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include <QObject>

#include "Platform/Desktop/clipboard.h"

namespace tolv::app {

// The desktop's clipboard. Qt tells when it changes (the display server's
// selection events), which counts the change and tells the watcher.
class SystemClipboard final : public QObject, public platform::Clipboard {
 public:
  static SystemClipboard& shared();

  SystemClipboard();
  std::int64_t changeCount() const override { return changeCount_; }
  const QMimeData* contents() const override;
  void onChange(std::function<void()> changed) override { changed_ = std::move(changed); }

 private:
  std::int64_t changeCount_ = 0;
  std::function<void()> changed_;
};

// Puts `text` on the desktop's clipboard in place of what it held.
void copyTextToClipboard(std::string_view text);

}  // namespace tolv::app
