#pragma once

// The sessions handed out to callers. A handle is accepted only when it is
// one of these, so a foreign or freed pointer is refused without being read.

#include <memory>
#include <mutex>
#include <set>

namespace nuvesk::ocr {

struct S_INTERNAL_SESSION;

class LiveSessions {
 public:
  static LiveSessions& instance();

  LiveSessions(const LiveSessions&) = delete;
  LiveSessions& operator=(const LiveSessions&) = delete;

  // Signs the session and keeps it; returns its handle.
  void* Add(std::unique_ptr<S_INTERNAL_SESSION> session);
  // The live session behind `handle`, or null.
  S_INTERNAL_SESSION* Find(const void* handle);
  // Takes the live session behind `handle` out, or null; only one of several
  // callers ending the same handle gets it.
  std::unique_ptr<S_INTERNAL_SESSION> Take(const void* handle);

 private:
  LiveSessions() = default;

  std::mutex mutex_;
  // Sessions a caller never ended are not freed at exit: their workers may
  // still run.
  std::set<const void*> handles_;
};

}  // namespace nuvesk::ocr
