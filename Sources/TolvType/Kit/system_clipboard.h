#pragma once

#include <cstdint>
#include <string_view>

#include <QObject>

#include "Platform/clipboard.h"

namespace tolv::app {

// The desktop's clipboard. Qt tells when it changes; the count of those
// changes is what a poll compares.
class SystemClipboard final : public QObject, public platform::Clipboard {
 public:
  static SystemClipboard& shared();

  SystemClipboard();
  std::int64_t changeCount() const override { return changeCount_; }
  const QMimeData* contents() const override;

 private:
  std::int64_t changeCount_ = 0;
};

// Puts `text` on the desktop's clipboard in place of what it held.
void copyTextToClipboard(std::string_view text);

}  // namespace tolv::app
