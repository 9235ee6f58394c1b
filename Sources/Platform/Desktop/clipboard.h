#pragma once

#include <cstdint>
#include <functional>

class QMimeData;

namespace tolv::platform {

// The system clipboard as a watcher sees it: a count that changes with every
// new content, whoever wrote it, the content itself, and a call on each
// change. Main thread only.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::int64_t changeCount() const = 0;
  // Null when the clipboard holds nothing.
  virtual const QMimeData* contents() const = 0;
  // Calls `changed` after every change of the count from now on, in place of
  // the call given before; an empty function stops the calls.
  virtual void onChange(std::function<void()> changed) = 0;
};

}  // namespace tolv::platform
