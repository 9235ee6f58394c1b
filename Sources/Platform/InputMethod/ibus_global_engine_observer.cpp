/*
 * Passes IBus's global-engine signal on to a callback: the constructor ties a bus object to a
 * heap-held Watch, and the destructor takes the two apart again.
 */
#include "Platform/InputMethod/ibus_global_engine_observer.h"

#include <utility>

#include <ibus.h>

namespace tolv::platform {

struct IBusGlobalEngineObserver::Watch {
  std::function<void()> changed;
  IBusBus* bus = nullptr;
  gulong handler = 0;

  static void onChanged(IBusBus*, gchar*, gpointer watch) { static_cast<Watch*>(watch)->changed(); }
};

IBusGlobalEngineObserver::IBusGlobalEngineObserver(std::function<void()> changed)
    : watch_(std::make_unique<Watch>()) {
  watch_->changed = std::move(changed);
  ibus_init();
  watch_->bus = ibus_bus_new();
  if (watch_->bus == nullptr) return;
  // The bus asks the daemon for the signal again whenever it reconnects.
  ibus_bus_set_watch_ibus_signal(watch_->bus, TRUE);
  watch_->handler =
      g_signal_connect(watch_->bus, "global-engine-changed", G_CALLBACK(&Watch::onChanged), watch_.get());
}

IBusGlobalEngineObserver::~IBusGlobalEngineObserver() {
  if (watch_->bus == nullptr) return;
  // Disconnecting comes before the unref: another holder of a reference could keep the bus alive,
  // and a later signal would then reach a freed Watch.
  g_signal_handler_disconnect(watch_->bus, watch_->handler);
  g_object_unref(watch_->bus);
}

}  // namespace tolv::platform
