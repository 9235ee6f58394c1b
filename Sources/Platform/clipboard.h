#pragma once

#include <cstdint>

class QMimeData;

namespace tolv::platform {

// The system clipboard as a watcher sees it: a count that changes with every
// new content, whoever wrote it, and the content itself. Main thread only.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::int64_t changeCount() const = 0;
  // Null when the clipboard holds nothing.
  virtual const QMimeData* contents() const = 0;
};

}  // namespace tolv::platform
