#include "sdk/live_sessions.h"

#include "sdk/internal_session.h"

namespace nuvesk::ocr {
namespace {

S_INTERNAL_SESSION* SessionOf(const void* handle) {
  return static_cast<S_INTERNAL_SESSION*>(const_cast<void*>(handle));
}

}  // namespace

LiveSessions& LiveSessions::instance() {
  static LiveSessions sessions;
  return sessions;
}

void* LiveSessions::Add(std::unique_ptr<S_INTERNAL_SESSION> session) {
  session->signature.store(g_cOCRSessionSignature);
  const std::lock_guard lock(mutex_);
  handles_.insert(session.get());
  return session.release();
}

S_INTERNAL_SESSION* LiveSessions::Find(const void* handle) {
  const std::lock_guard lock(mutex_);
  if (handle == nullptr || !handles_.contains(handle)) return nullptr;
  S_INTERNAL_SESSION* session = SessionOf(handle);
  return session->signature.load() == g_cOCRSessionSignature ? session : nullptr;
}

std::unique_ptr<S_INTERNAL_SESSION> LiveSessions::Take(const void* handle) {
  const std::lock_guard lock(mutex_);
  if (handle == nullptr || handles_.erase(handle) == 0) return nullptr;
  return std::unique_ptr<S_INTERNAL_SESSION>(SessionOf(handle));
}

}  // namespace nuvesk::ocr
