#include "Platform/Scheduling/main_loop_activity.h"

#include <utility>

#include <glib.h>

namespace tolv::platform {
namespace {

// A GLib source that is never ready: the loop asks every source after each
// poll whether it is, which is the wake-up counted.
struct WakeupSource {
  GSource source;
  CountedMainLoopActivity* activity;
};

gboolean neverReady(GSource*, gint* timeout) {
  *timeout = -1;
  return FALSE;
}

gboolean countWakeup(GSource* source) {
  reinterpret_cast<WakeupSource*>(source)->activity->woke();
  return FALSE;
}

GSourceFuncs wakeupSourceFunctions = {neverReady, countWakeup, nullptr, nullptr, nullptr, nullptr};

}  // namespace

MainLoopActivity& MainLoopActivity::ofMainThread() {
  static auto* const activity = [] {
    auto* counted = new CountedMainLoopActivity;
    GSource* source = g_source_new(&wakeupSourceFunctions, sizeof(WakeupSource));
    reinterpret_cast<WakeupSource*>(source)->activity = counted;
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
    return counted;
  }();
  return *activity;
}

void CountedMainLoopActivity::callAtNextWakeup(std::function<void()> woke) {
  std::lock_guard lock(mutex_);
  call_ = std::move(woke);
  waiting_.store(static_cast<bool>(call_), std::memory_order_release);
}

void CountedMainLoopActivity::woke() {
  wakeups_.fetch_add(1, std::memory_order_relaxed);
  if (!waiting_.load(std::memory_order_acquire)) return;
  std::function<void()> call;
  {
    std::lock_guard lock(mutex_);
    call = std::exchange(call_, nullptr);
    waiting_.store(false, std::memory_order_relaxed);
  }
  if (call) call();
}

}  // namespace tolv::platform
